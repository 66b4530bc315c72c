// The map that answers, its layers: people through the day (where each is
// at an hour, and the chosen one's day as a route), the eggs with their
// reach, and what a saved game changed. answers.js makes them, handing over
// what they share with it.
(function () {
  'use strict';

  // A: { map, S, state, ui, ask, send, changed, el, button, tip, centre,
  // goButton, pickDrawn(latlng), hasSave(), clock() (the saved game's, or
  // null) } from answers.js. Answers the layers' calls.
  function answerLayers(A) {
    var map = A.map, S = A.S, state = A.state, ui = A.ui, ask = A.ask, changed = A.changed;
    var M = window.VantrelMap;
    window.vantrelMarks = { people: null, eggs: null };
    var el = A.el, tip = A.tip, centre = A.centre, goButton = A.goButton;

    // ---- People through the day -------------------------------------------------

    var routeLayer = L.layerGroup();
    var routeLabels = L.layerGroup();  // the route's places and their hours, laid out for the zoom
    var routeDay = null;  // the day of the route shown

    // Places closer on the screen than this share one label.
    var sameLabelPx = 12;
    var labelGapPx = 2;

    // The route's places, each a ring, and their hours in labels that never
    // overlap: the periods of places nearer each other than sameLabelPx at
    // this zoom in one label ("6:00 Tend shop, 18:00 Eat"), and a label that
    // would cover another moved down below it. Laid out again at each zoom.
    function labelRoute() {
      routeLabels.clearLayers();
      if (!routeDay) return;
      var groups = [];
      routeDay.forEach(function (e) {
        var at = centre(e.x, e.y), point = map.latLngToLayerPoint(at);
        var group = groups.filter(function (g) { return g.point.distanceTo(point) < sameLabelPx; })[0];
        if (!group) groups.push(group = { point: point, places: [], words: [] });
        group.places.push(at);
        group.words.push(e.hour + ':00 ' + e.activity);
      });
      // The label at the first place of each group.
      var labels = groups.map(function (g) {
        var rings = g.places.map(function (at) { return L.circleMarker(at, { radius: 5, color: '#4ad3ff' }); });
        rings[0].bindTooltip(tip(g.words.join(', ')), { permanent: true, direction: 'right', offset: [6, 0],
                                                        className: 'vantrel-route-hour' });
        rings.forEach(function (ring) { routeLabels.addLayer(ring); });
        return rings[0].getTooltip();
      });
      routeLabels.addTo(map);
      // Top to bottom, each label below those already placed that it meets.
      var boxes = labels.map(function (t) { return { tooltip: t, box: t.getElement().getBoundingClientRect() }; });
      boxes.sort(function (a, b) { return a.box.top - b.box.top; });
      var placed = [];
      boxes.forEach(function (b) {
        var down = 0;
        for (var moved = true; moved;) {
          moved = false;
          placed.forEach(function (p) {
            var top = b.box.top + down;
            if (b.box.left < p.right && p.left < b.box.right && top < p.bottom && p.top < top + b.box.height) {
              down = p.bottom + labelGapPx - b.box.top;
              moved = true;
            }
          });
        }
        if (down) {
          b.tooltip.options.offset = L.point(6, down);
          b.tooltip.update();
        }
        placed.push({ left: b.box.left, right: b.box.right, top: b.box.top + down,
                      bottom: b.box.bottom + down });
      });
    }
    map.on('zoomend', labelRoute);

    function setHour(hour) {
      state.hour = hour;
      state.layers.people = true;
      ui.peopleBox.checked = true;
      showHourControl();
      showPeople().then(changed);
    }

    // The game's eight periods of three hours, by their time of day.
    var periodWords = ['in the night', 'before dawn', 'in the morning', 'late in the morning',
                       'in the afternoon', 'late in the afternoon', 'in the evening', 'late in the evening'];

    // The slider shows the hour chosen, or now: a saved game's clock when
    // it holds one (the knob at its hour), else, faded, where the game has
    // everyone with no hour chosen, said in words.
    function showHourControl() {
      var hour = state.hour, clock = A.clock();
      var chosen = typeof hour === 'number';
      ui.hour.value = chosen ? String(hour) : clock ? String(clock.hour) : '12';
      ui.hour.classList.toggle('vantrel-no-hour', !chosen && !clock);
      var now = clock ? 'Now: ' + clock.words + ', ' + periodWords[Math.floor(clock.hour / 3)] +
                        ' (the saved game\'s clock)'
                      : A.hasSave() ? 'Now, as the saved game has everyone (it holds no clock)'
                                    : 'Where the game starts everyone (no hour chosen, no saved game)';
      ui.hourWords.textContent = chosen ? hour + ':00, ' + periodWords[Math.floor(hour / 3)] : now;
      ui.now.setAttribute('aria-pressed', !chosen ? 'true' : 'false');
      ui.now.title = clock ? 'Back to the saved game\'s clock, ' + clock.words
                           : 'Where the game has everyone now';
    }

    // ---- Marks on canvases ------------------------------------------------------
    //
    // Eggs, and people too far out to be drawn in their shapes, are marked
    // on the canvases of a grid layer, never as an element each: 131,070
    // people or 200,000 eggs cost the page what their numbers do. Their places
    // come as numbers (six a mark: index, x, y, lift, and shape and frame for
    // a person, kind and reach for an egg), sorted into the superchunks they
    // lie in, so that a tile looks at its own. Nearer in, the map's renderer
    // draws the people among the world's objects (map.js's setPeople).

    var stride = 6;
    var superTiles = 256;
    // From this many screen pixels a tile, people are drawn in their shapes
    // (M.peopleZoom) and eggs apart; further out, marks are gathered into
    // dots by the count.
    var shapesFromUnit = S.tilePixels * Math.pow(2, M.peopleZoom - S.maxNativeZoom);
    var cellPx = 8;

    function Marks(ints) {
      this.ints = ints;
      this.count = ints.length / stride;
      this.buckets = {};
      for (var i = 0; i < this.count; ++i) {
        var key = (ints[i * stride + 1] >> 8) * 16 + (ints[i * stride + 2] >> 8);
        (this.buckets[key] = this.buckets[key] || []).push(i);
      }
    }

    // Calls fn(i) for each mark whose tile lies in [x0, x1) x [y0, y1).
    Marks.prototype.each = function (x0, y0, x1, y1, fn) {
      var ints = this.ints;
      for (var sx = Math.max(0, Math.floor(x0 / superTiles)); sx <= Math.floor((x1 - 1) / superTiles); ++sx) {
        for (var sy = Math.max(0, Math.floor(y0 / superTiles)); sy <= Math.floor((y1 - 1) / superTiles); ++sy) {
          var list = this.buckets[sx * 16 + sy];
          if (!list) continue;
          for (var j = 0; j < list.length; ++j) {
            var i = list[j], x = ints[i * stride + 1], y = ints[i * stride + 2];
            if (x >= x0 && x < x1 && y >= y0 && y < y1) fn(i);
          }
        }
      }
    };

    // The mark nearest to a point of the map within reach tiles of it (a
    // square about the point), -1 for none.
    Marks.prototype.nearest = function (latlng, reach) {
      var found = -1, nearest = Infinity, ints = this.ints;
      this.each(Math.floor(latlng.lng - reach - 1), Math.floor(latlng.lat - reach - 1),
                Math.floor(latlng.lng + reach + 1), Math.floor(latlng.lat + reach + 1), function (i) {
        var dx = Math.abs(ints[i * stride + 1] + 0.5 - latlng.lng);
        var dy = Math.abs(ints[i * stride + 2] + 0.5 - latlng.lat);
        if (dx <= reach && dy <= reach && dx + dy < nearest) {
          found = i;
          nearest = dx + dy;
        }
      });
      return found;
    };

    // A grid layer whose tiles paint(g, x0, y0, span, unit, size) draws: the
    // world tiles from (x0, y0), span of them across, unit pixels each.
    var MarksLayer = L.GridLayer.extend({
      initialize: function (paint) {
        this.paint = paint;
        L.GridLayer.prototype.initialize.call(this, { tileSize: S.tileSize, pane: 'overlayPane',
                                                      noWrap: true });
      },
      // Each tile painted in a task of its own, so that a view of many
      // tiles over many marks never holds the page for long.
      createTile: function (coords, done) {
        var size = this.getTileSize().x;
        var canvas = document.createElement('canvas');
        canvas.width = canvas.height = size;
        var paint = this.paint;
        setTimeout(function () {
          var g = canvas.getContext('2d');
          g.imageSmoothingEnabled = false;
          var unit = Math.pow(2, coords.z) * S.tilePixels / Math.pow(2, S.maxNativeZoom);
          paint(g, coords.x * size / unit, coords.y * size / unit, size / unit, unit, size);
          done(null, canvas);
        }, 0);
        return canvas;
      }
    });

    // Marks too many to tell apart at this zoom, gathered: a dot for each
    // cell of cellPx pixels that holds any, larger for more.
    function paintGathered(marks, g, x0, y0, span, unit, size, colour) {
      var cells = size / cellPx;
      var counts = new Uint32Array(cells * cells);
      marks.each(x0, y0, x0 + span, y0 + span, function (i) {
        var cx = Math.floor((marks.ints[i * stride + 1] + 0.5 - x0) * unit / cellPx);
        var cy = Math.floor((marks.ints[i * stride + 2] + 0.5 - y0) * unit / cellPx);
        ++counts[cy * cells + cx];
      });
      g.fillStyle = colour;
      g.strokeStyle = '#000';
      for (var c = 0; c < counts.length; ++c) {
        if (!counts[c]) continue;
        var r = Math.min(cellPx / 2, 1.5 + Math.log(counts[c]) / Math.LN2 / 2);
        g.beginPath();
        g.arc((c % cells + 0.5) * cellPx, (Math.floor(c / cells) + 0.5) * cellPx, r, 0, 2 * Math.PI);
        g.fill();
        g.stroke();
      }
    }

    // ---- People through the day -------------------------------------------------

    var people = null;  // Marks of the hour shown
    // Far out, dots; nearer in the renderer draws them.
    var peopleMarks = new MarksLayer(function (g, x0, y0, span, unit, size) {
      if (people && unit < shapesFromUnit) paintGathered(people, g, x0, y0, span, unit, size, '#4ad3ff');
    });

    // The person whose dot is under a point of the map, far out; -1 for none.
    function personAt(latlng) {
      if (!people || !map.hasLayer(peopleMarks) || map.getZoom() >= M.peopleZoom) return -1;
      var unit = Math.pow(2, map.getZoom()) * S.tilePixels / Math.pow(2, S.maxNativeZoom);
      return people.nearest(latlng, cellPx / unit / 2);  // a dot's reach, in tiles
    }

    // The name of the person under the pointer, in one tooltip: far out, by
    // their dot; nearer in, the one drawn in front there (a roof over them
    // hides them), asked of the answers one position at a time, the last
    // position the pointer was at asked next.
    var hover = L.tooltip({ direction: 'top', offset: [0, -8], className: 'vantrel-hover' });
    var hovered = null;
    var lines = {};
    var hoverAsking = false, hoverNext = null;

    function showHover(key, latlng) {
      if (key === hovered) {
        if (key) hover.setLatLng(latlng);
        return;
      }
      hovered = key;
      if (!key) { map.closeTooltip(hover); return; }
      var hour = typeof state.hour === 'number' ? state.hour : -1;
      var index = Number(key.slice(1).split('@')[0]);
      if (!lines[key]) {
        lines[key] = key[0] === 'p' ? ask('VantrelPersonLine', index, hour).then(function (p) {
          return p ? p.name + (p.activity ? ': ' + p.activity : '') +
                     (p.scheduled ? '' : ' (where the game has them)') : '';
        }) : ask('VantrelThing', index).then(function (t) { return t ? t.egg || t.name : ''; });
      }
      lines[key].then(function (words) {
        if (hovered !== key || !words) return;
        hover.setLatLng(latlng).setContent(tip(words));
        map.openTooltip(hover);
      });
    }

    function hoverDrawn(latlng) {
      if (hoverAsking) {
        hoverNext = latlng;
        return;
      }
      hoverAsking = true;
      A.pickDrawn(latlng).then(function (drawn) {
        var front = drawn[0];
        var key = front && front.person !== undefined ? 'p' + front.person + '@' + state.hour : null;
        if (!hoverNext) showHover(key, latlng);
      }, function () {}).then(function () {
        hoverAsking = false;
        var next = hoverNext;
        hoverNext = null;
        if (next) hoverDrawn(next);
      });
    }

    map.on('mousemove', function (e) {
      var egg = eggAt(e.latlng);
      if (egg >= 0) return showHover('e' + eggs.ints[egg * stride], e.latlng);
      var dot = personAt(e.latlng);
      if (dot >= 0) return showHover('p' + people.ints[dot * stride] + '@' + state.hour, e.latlng);
      if (people && map.getZoom() >= M.peopleZoom) return hoverDrawn(e.latlng);
      showHover(null, e.latlng);
    });
    map.on('mouseout', function () {
      hovered = null;
      hoverNext = null;
      map.closeTooltip(hover);
    });

    // The route goes with Esc, as with a click elsewhere on the map (answers.js).
    document.addEventListener('keydown', function (e) {
      if (e.key === 'Escape' && state.who !== null) hideRoute();
    });
    function hideRoute() {
      state.who = null;
      window.vantrelRoute = null;
      return showPeople().then(changed);
    }

    var peopleShown = 0;  // the hour's slider asks again and again: the last answer counts
    function showPeople() {
      var mine = ++peopleShown;
      routeLayer.clearLayers();
      routeLabels.clearLayers();
      routeDay = null;
      hovered = null;
      map.closeTooltip(hover);
      if (!state.layers.people) {
        people = null;
        map.removeLayer(peopleMarks);
        M.setPeople(null);
      }
      if (!state.layers.people && state.who === null) {
        map.removeLayer(routeLayer);
        map.removeLayer(routeLabels);
        return Promise.resolve();
      }
      var hour = typeof state.hour === 'number' ? state.hour : -1;
      var work = [];
      if (state.layers.people) {
        work.push(A.send('people', hour).then(function (m) {
          if (mine !== peopleShown) return;
          people = new Marks(new Int32Array(m.marks));
          window.vantrelMarks.people = people.ints;
          M.setPeople(m.marks);
          if (map.hasLayer(peopleMarks)) peopleMarks.redraw();
          else peopleMarks.addTo(map);
        }));
      }
      if (state.who !== null) {
        work.push(ask('VantrelPerson', state.who, hour).then(function (person) {
          if (mine !== peopleShown || !person || !person.day.length) return;
          // The day in order, round to its start: each leg a line with an
          // arrow at its middle, each place labelled with the hour it begins.
          var points = person.day.map(function (e) { return centre(e.x, e.y); });
          routeLayer.addLayer(L.polyline(points.concat([points[0]]),
                                         { color: '#4ad3ff', weight: 3, interactive: false }));
          points.forEach(function (from, n) {
            var to = points[(n + 1) % points.length];
            var a = map.latLngToLayerPoint(from), b = map.latLngToLayerPoint(to);
            if (a.distanceTo(b) < 1) return;
            var degrees = Math.atan2(b.y - a.y, b.x - a.x) * 180 / Math.PI;
            var arrow = el('span', 'vantrel-route-arrow', '\u27a4');
            arrow.style.transform = 'rotate(' + degrees + 'deg)';
            routeLayer.addLayer(L.marker(L.latLng((from.lat + to.lat) / 2, (from.lng + to.lng) / 2), {
              interactive: false, keyboard: false,
              icon: L.divIcon({ className: 'vantrel-route-icon', html: arrow, iconSize: [14, 14] })
            }));
          });
          routeLayer.addTo(map);
          routeDay = person.day;
          labelRoute();
          window.vantrelRoute = person.day;
        }));
      }
      return Promise.all(work);
    }

    // ---- Eggs -------------------------------------------------------------------

    var eggGlyphs = { monster: 'M', jukebox: 'J', 'sound effect': 'S', voice: 'V', usecode: 'U',
                      missile: 'X', teleport: 'T', weather: 'W', path: 'P', button: 'B',
                      intermap: 'I', egg: 'E' };
    var eggColours = { M: '#e0457b', J: '#8d6bff', S: '#5aa0ff', V: '#45c4b0', U: '#d9a441',
                       X: '#ff7a45', T: '#ff7ad9', W: '#8fb3c9', P: '#9e9e9e', B: '#c46bff',
                       I: '#ffd54a', E: '#bbbbbb' };
    var eggKinds = null;  // the kinds' names by number, from the module
    var eggs = null;
    var eggMarks = new MarksLayer(function (g, x0, y0, span, unit, size) {
      if (!eggs) return;
      if (unit < shapesFromUnit) {
        paintGathered(eggs, g, x0, y0, span, unit, size, '#ff7ad9');
        return;
      }
      var ints = eggs.ints;
      eggs.each(x0 - 64, y0 - 64, x0 + span + 64, y0 + span + 64, function (i) {
        var r = Math.max(ints[i * stride + 5], 0.5) * unit;
        var cx = (ints[i * stride + 1] + 0.5 - x0) * unit, cy = (ints[i * stride + 2] + 0.5 - y0) * unit;
        if (cx + r < 0 || cy + r < 0 || cx - r > size || cy - r > size) return;
        g.strokeStyle = 'rgba(255, 122, 217, 0.6)';
        g.beginPath();
        g.arc(cx, cy, r, 0, 2 * Math.PI);
        g.stroke();
      });
      var side = Math.max(8, Math.min(16, unit * 2));
      g.font = 'bold ' + Math.round(side * 0.75) + 'px sans-serif';
      g.textAlign = 'center';
      g.textBaseline = 'middle';
      eggs.each(x0 - 1, y0 - 1, x0 + span + 1, y0 + span + 1, function (i) {
        var glyph = eggGlyphs[eggKinds[ints[i * stride + 4]]] || 'E';
        var cx = (ints[i * stride + 1] + 0.5 - x0) * unit, cy = (ints[i * stride + 2] + 0.5 - y0) * unit;
        g.fillStyle = eggColours[glyph];
        g.fillRect(cx - side / 2, cy - side / 2, side, side);
        g.fillStyle = '#fff';
        g.fillText(glyph, cx, cy + 1);
      });
    });

    function eggAt(latlng) {
      if (!eggs || !map.hasLayer(eggMarks)) return -1;
      var unit = Math.pow(2, map.getZoom()) * S.tilePixels / Math.pow(2, S.maxNativeZoom);
      return eggs.nearest(latlng, Math.max(unit < shapesFromUnit ? cellPx : 8, unit) / 2 / unit);
    }

    // What a click picks of the marks, before what is drawn: the egg (drawn
    // over the map), or far out the person, under it, { x, y, card }, or null.
    function pick(latlng) {
      var e = eggAt(latlng);
      if (e >= 0)
        return { x: eggs.ints[e * stride + 1], y: eggs.ints[e * stride + 2], card: 't' + eggs.ints[e * stride] };
      var p = personAt(latlng);
      if (p >= 0) {
        var ints = people.ints;
        return { x: ints[p * stride + 1], y: ints[p * stride + 2], card: 'p' + ints[p * stride] };
      }
      return null;
    }

    var eggsShown = 0;
    function showEggs() {
      var mine = ++eggsShown;
      ui.eggLegend.textContent = '';
      if (!state.layers.eggs) {
        eggs = null;
        map.removeLayer(eggMarks);
        return Promise.resolve();
      }
      var kinds = eggKinds ? Promise.resolve(eggKinds) : ask('VantrelEggKinds');
      return Promise.all([kinds, A.send('eggs')]).then(function (answers) {
        if (mine !== eggsShown) return;
        eggKinds = answers[0];
        eggs = new Marks(new Int32Array(answers[1].marks));
        window.vantrelMarks.eggs = eggs.ints;
        // The legend: each kind the world has, in words, with its count.
        var counts = {};
        for (var i = 0; i < eggs.count; ++i) {
          var kind = eggKinds[eggs.ints[i * stride + 4]] || 'egg';
          counts[kind] = (counts[kind] || 0) + 1;
        }
        Object.keys(counts).sort().forEach(function (kind) {
          var row = el('span', 'vantrel-legend-row', null, ui.eggLegend);
          var glyph = eggGlyphs[kind] || 'E';
          var mark = el('span', 'vantrel-egg-glyph', glyph, row);
          mark.style.background = eggColours[glyph];
          row.appendChild(document.createTextNode(' ' + kind + ' ' + counts[kind]));
        });
        if (map.hasLayer(eggMarks)) eggMarks.redraw();
        else eggMarks.addTo(map);
      });
    }

    // ---- What a save changed ----------------------------------------------------

    var changesLayer = L.layerGroup();

    var changesShown = 0;
    function showChanges() {
      var mine = ++changesShown;
      changesLayer.clearLayers();
      ui.changes.textContent = '';
      if (!state.layers.changes || !A.hasSave()) {
        map.removeLayer(changesLayer);
        return Promise.resolve();
      }
      return ask('VantrelChanges').then(function (changes) {
        if (mine !== changesShown) return;
        el('h2', '', changes.length ? changes.length + (changes.length === 1 ? ' change' : ' changes') +
                                          ' since the new game'
                                    : 'Nothing changed since the new game', ui.changes);
        var list = el('ul', 'vantrel-changes-list', null, ui.changes);
        list.id = 'changes-list';
        // The list a window at a time, the map's marks for the first of them.
        var windowed = 200;
        function listFrom(first) {
          changes.slice(first, first + windowed).forEach(function (c) {
            var at = c.to || c.from;
            var item = el('li', 'vantrel-change vantrel-change-' + c.change.replace(' ', '-'), null, list);
            goButton(c.words, at.x, at.y, item, c.change === 'gone' ? null : 't' + c.index);
          });
          if (changes.length > first + windowed) {
            var more = el('li', 'vantrel-more', null, list);
            A.button('Show the next ' + Math.min(windowed, changes.length - first - windowed), 'Show more changes',
                     more, function () {
              list.removeChild(more);
              listFrom(first + windowed);
            });
          }
        }
        listFrom(0);
        changes.forEach(function (c, i) {
          var at = c.to || c.from;
          if (i < 2000) {
            var colour = changeColours[c.change] || changeColours.moved;
            var ends = (c.from && c.to ? [c.from] : []).concat(c.parts || []);
            ends.forEach(function (end) {
              changesLayer.addLayer(L.polyline([centre(end.x, end.y), centre(at.x, at.y)],
                                               { color: colour, weight: 2, interactive: false }));
            });
            changesLayer.addLayer(L.circleMarker(centre(at.x, at.y), { radius: 5, color: colour })
                                      .bindTooltip(tip(c.words)));
          }
        });
        window.vantrelChangesShown = changes;
        changesLayer.addTo(map);
      });
    }

    var changeColours = { moved: '#ffb347', split: '#ffb347', merged: '#ffb347', given: '#4ad3ff',
                          taken: '#4ad3ff', 'put down': '#4ad3ff', changed: '#ffe14a',
                          recounted: '#ffe14a', 'new': '#6bff8a', gone: '#ff5b5b' };

    return { setHour: setHour, showHourControl: showHourControl, showPeople: showPeople,
             showEggs: showEggs, showChanges: showChanges, pick: pick, hideRoute: hideRoute };
  }

  window.VantrelAnswerLayers = answerLayers;
})();
