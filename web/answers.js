// The map that answers: a click on a tile lists what lies there (each thing
// with its frame's picture, containers as trees, people's cards, eggs, keys
// and their locks); a search box over every name and shape, inside
// containers and what people carry; people through the day; layers of eggs
// and of what a saved game changed. Every answer comes from world/answers/answers.h
// in the renderer's module, run in one worker of its own (its code in
// answers_worker.js); this script and its parts (answers_search.js,
// answers_layers.js) only show them. Text from the game's files is put in
// the page as text, never as markup.
(function () {
  'use strict';

  var M = window.VantrelMap;
  if (!M || !window.VANTREL_WEBMAP || window.VANTREL_WEBMAP.kind === 'prerendered') return;
  var map = M.map;
  var S = M.settings;

  // ---- The worker -------------------------------------------------------

  var channel = null;  // to the worker (workers.js)
  var loading = false;
  var loaded = null;  // { hasSave, clock (the saved game's, or null) } once loaded

  // A call of the worker's (answers_worker.js); a trap there is said.
  function call(name, args, transfer) {
    return channel.call(name, args, transfer).catch(function (error) {
      if (error.stopped) M.showStatus(error.message.replace(/^the answers/, 'The answers'), true);
      throw error;
    });
  }

  // One of the worker's own calls (frame, people, eggs) by name.
  function send(name) {
    return call(name, Array.prototype.slice.call(arguments, 1));
  }

  // ask(name, args...): a question of the worker once the page is loaded.
  function ask() {
    if (!loaded) return Promise.reject(new Error('nothing is loaded'));
    return askAnyway.apply(null, arguments);
  }

  // A question of the worker while it loads, before the page is said to be.
  function askAnyway(name) {
    var args = Array.prototype.slice.call(arguments, 1);
    return call('ask', [name, args]).then(function (text) { return JSON.parse(text); });
  }

  // The worker is handed the map's pack, or copies of the chosen files to
  // own whole (the page's may be views of one buffer); it reads only those
  // the answers need (answers_worker.js).
  function handOver(world) {
    if (world.pack) return { what: { pack: world.pack }, transfer: [] };
    var files = world.files.map(function (file) { return { path: file.path, bytes: file.bytes.slice() }; });
    return { what: { files: files }, transfer: files.map(function (file) { return file.bytes.buffer; }) };
  }

  function startAnswers(world, gamedat) {
    // The old world's questions are dropped unanswered: what asked them is gone.
    if (channel) channel.close();
    if (loaded) pending = hashPart();
    loaded = null;
    usable(false);
    channel = new VantrelWorkers.Channel('the answers',
                                         '\n(' + VantrelAnswersWorker.toString() + ')();\n');
    loading = true;
    var given = handOver(world);
    given.what.gamedat = gamedat;
    // The saved game's clock and notebook are asked before the page says it
    // is loaded: the slider starts at the clock's hour.
    call('load', [given.what], given.transfer).then(function (m) {
      return Promise.all([m, askAnyway('VantrelClock'), notes.load()]);
    }).then(function (both) {
      var m = both[0], clock = both[1];
      loading = false;
      loaded = { hasSave: m.hasSave, clock: clock.clock };
      if (m.game) document.title = S.title + ' \u2014 ' + m.game;
      ui.changesRow.hidden = !m.hasSave;
      if (clock.problem) M.showStatus(clock.problem.replace(/\/game\//g, ''), false);
      usable(true);
      restore();
    }, function (error) {
      loading = false;
      M.showStatus((gamedat ? 'The saved game cannot be shown: ' : 'The game\'s things cannot be read: ') +
                   String(error.message || error).replace(/\/game\//g, ''), true);
    });
  }

  // ---- Small helpers ------------------------------------------------------

  function el(tag, className, words, parent) {
    var e = document.createElement(tag);
    if (className) e.className = className;
    if (words !== undefined && words !== null) e.textContent = String(words);
    if (parent) parent.appendChild(e);
    return e;
  }

  function button(words, title, parent, then) {
    var b = el('button', 'vantrel-link', words, parent);
    b.type = 'button';
    if (title) b.title = title;
    b.addEventListener('click', function (e) { e.preventDefault(); then(); });
    return b;
  }

  // A tooltip's words as text: Leaflet would take a string for markup.
  function tip(words) {
    return el('span', '', words);
  }

  // The centre of tile (x, y) in the map's units.
  function centre(x, y) { return L.latLng(y + 0.5, x + 0.5); }

  function fly(x, y) {
    map.setView(centre(x, y), Math.max(map.getZoom(), S.maxNativeZoom), { animate: false });
  }

  function palette() { return M.look.palette || 0; }

  // The picture of shape:frame as our renderer draws it, on a canvas.
  var pictures = {};
  function picture(shape, frame) {
    var canvas = document.createElement('canvas');
    canvas.className = 'vantrel-frame';
    canvas.width = canvas.height = 1;
    canvas.setAttribute('aria-hidden', 'true');
    var key = shape + ':' + frame + ':' + palette();
    if (!pictures[key])
      pictures[key] = call('frame', [shape, frame, palette()]);
    pictures[key].then(function (m) {
      if (!m.width) { canvas.classList.add('vantrel-no-frame'); return; }
      canvas.width = m.width;
      canvas.height = m.height;
      canvas.getContext('2d').putImageData(
          new ImageData(new Uint8ClampedArray(m.pixels.slice(0)), m.width, m.height), 0, 0);
    }, function () { canvas.classList.add('vantrel-no-frame'); });
    return canvas;
  }

  // ---- What is chosen, and the address ------------------------------------

  var state = { query: '', hour: null, tile: null, card: null, layers: {}, who: null };
  // The address's part until the answers are loaded and can show it.
  var pending = location.hash.split('?')[1] || '';

  function hashPart() {
    if (!loaded) return pending;
    var p = new URLSearchParams();
    if (state.query) p.set('q', state.query);
    if (state.hour !== null) p.set('h', String(state.hour));
    if (state.tile) p.set('sel', state.tile.x + ',' + state.tile.y);
    if (state.card) p.set('card', state.card);
    if (state.who !== null) p.set('who', String(state.who));
    var on = Object.keys(state.layers).filter(function (k) { return state.layers[k]; });
    if (on.length) p.set('layers', on.sort().join(','));
    var mine = p.toString().replace(/%2C/g, ',');  // a comma may stand as itself in an address
    var pinned = pins.hashPart();
    return mine + (mine && pinned ? '&' : '') + pinned;
  }

  function readHash() {
    var more = location.hash.split('?')[1] || '';
    var p = new URLSearchParams(more);
    var read = { query: (p.get('q') || '').slice(0, 200), hour: null, tile: null, card: null,
                 layers: {}, who: null };
    var h = p.get('h');
    if (h === 'now' || (/^[0-9]{1,2}$/.test(h || '') && Number(h) <= 23)) read.hour = h === 'now' ? 'now' : Number(h);
    var sel = /^([0-9]{1,4}),([0-9]{1,4})$/.exec(p.get('sel') || '');
    if (sel && Number(sel[1]) < S.worldTiles && Number(sel[2]) < S.worldTiles)
      read.tile = { x: Number(sel[1]), y: Number(sel[2]) };
    if (/^[tpn][0-9]{1,7}$/.test(p.get('card') || '')) read.card = p.get('card');
    if (/^[0-9]{1,5}$/.test(p.get('who') || '')) read.who = Number(p.get('who'));
    (p.get('layers') || '').split(',').forEach(function (k) {
      if (k === 'eggs' || k === 'people' || k === 'changes' || k === 'texts' || k === 'noobjects' ||
          k === 'notes')
        read.layers[k] = true;
    });
    return read;
  }

  function changed() { M.writeHash(); }

  // Puts the page in the state of the address.
  function restore() {
    var read = readHash();
    state.layers = read.layers;
    ui.eggsBox.checked = !!read.layers.eggs;
    ui.peopleBox.checked = !!read.layers.people;
    ui.changesBox.checked = !!read.layers.changes;
    ui.textsBox.checked = !!read.layers.texts;
    ui.objectsBox.checked = !read.layers.noobjects;
    showObjects();
    notes.show();
    pins.restore(location.hash.split('?')[1] || '');
    state.hour = read.hour;
    showHourControl();
    state.who = read.who;
    ui.search.value = read.query;
    var work = [search(read.query), showEggs(), showChanges(), showPeople(), texts.showTexts()];
    if (read.tile) work.push(selectTile(read.tile.x, read.tile.y, read.card, true));
    else clearSelection();
    return Promise.all(work).then(changed);
  }

  M.hooks.hash = hashPart;
  M.hooks.hashChanged = function () {
    if (loaded) restore();
    else pending = location.hash.split('?')[1] || '';
  };
  // Whether the map draws the game's objects: the written map's setting, or
  // on the empty page, whether the chosen files hold them.
  var drawsGameObjects = !!S.gameObjects;
  M.hooks.world = function (world, gamedat, palettes, gameObjects) {
    if (S.kind === 'empty') drawsGameObjects = !!gameObjects;
    startAnswers(world, gamedat);
  };

  // ---- The panel ------------------------------------------------------------

  var ui = {};
  // The search (answers_search.js), made before the panel that calls it.
  var searching = VantrelAnswerSearch({
    map: map, S: S, state: state, ui: ui, ask: ask, call: call, el: el, button: button, fly: fly,
    selectTile: selectTile, changed: changed
  });
  var search = searching.search, drawRows = searching.drawRows;
  var downloadCsv = searching.downloadCsv;
  var Panel = L.Control.extend({
    options: { position: 'topright' },
    onAdd: function () {
      var div = L.DomUtil.create('div', 'vantrel-panel vantrel-answers');
      div.id = 'answers';
      L.DomEvent.disableClickPropagation(div);
      L.DomEvent.disableScrollPropagation(div);

      var find = el('div', 'vantrel-find', null, div);
      ui.search = el('input', '', null, find);
      ui.search.type = 'search';
      ui.search.id = 'search';
      ui.search.placeholder = 'Search: name, #shape, shape:frame, or a place: 2495, 332 or 80N 156E';
      ui.search.setAttribute('aria-label', 'Search names, people, #shape or shape:frame');
      ui.search.maxLength = 200;
      ui.csv = button('CSV', 'Download the results as CSV', find, downloadCsv);
      ui.csv.id = 'search-csv';
      ui.csv.disabled = true;
      ui.summary = el('div', 'vantrel-summary', '', div);
      ui.summary.id = 'search-summary';
      ui.summary.setAttribute('role', 'status');
      ui.results = el('div', 'vantrel-results', null, div);
      ui.results.id = 'search-results';
      ui.results.hidden = true;
      ui.rows = el('div', 'vantrel-rows', null, ui.results);
      ui.results.addEventListener('scroll', drawRows);
      // Asked at each key: while one question is out, only the box's last
      // words wait for its answer, those typed meanwhile never asked.
      var asking = false, typedMeanwhile = false;
      function searchTyped() {
        if (asking) {
          typedMeanwhile = true;
          return;
        }
        asking = true;
        search(ui.search.value).then(changed, function () {}).then(function () {
          asking = false;
          if (typedMeanwhile) {
            typedMeanwhile = false;
            searchTyped();
          }
        });
      }
      ui.search.addEventListener('input', searchTyped);
      ui.search.addEventListener('keydown', function (e) {
        if (e.key === 'Enter') searchTyped();
      });

      var day = el('div', 'vantrel-day', null, div);
      var hourLabel = el('label', '', 'Hour ', day);
      ui.hour = el('input', '', null, hourLabel);
      ui.hour.type = 'range';
      ui.hour.id = 'hour';
      ui.hour.min = 0;
      ui.hour.max = 23;
      ui.hour.step = 1;
      // Until a world says its hour, the knob rests faded at noon (the value
      // a range takes before its bounds are set would leave it at 23).
      ui.hour.value = '12';
      ui.hour.classList.add('vantrel-no-hour');
      ui.hour.setAttribute('list', 'day-periods');
      var ticks = el('datalist', '', null, day);
      ticks.id = 'day-periods';
      for (var p = 0; p < 8; ++p) {
        var o = el('option', '', null, ticks);
        o.value = String(p * 3);
        o.label = String(p * 3);
      }
      ui.now = button('Now', 'Where the game has everyone now', day, function () { setHour('now'); });
      ui.now.id = 'hour-now';
      ui.hourWords = el('output', '', '', day);
      ui.hourWords.id = 'hour-words';
      ui.periods = el('div', 'vantrel-periods', null, day);
      for (var q = 0; q < 8; ++q) {
        (function (hour) {
          button(String(hour), 'From ' + hour + ' o\'clock', ui.periods, function () { setHour(hour); });
        })(q * 3);
      }
      ui.hour.addEventListener('input', function () { setHour(Number(ui.hour.value)); });

      var layers = el('div', 'vantrel-layers', null, div);
      function box(id, words, key) {
        var label = el('label', '', null, layers);
        var input = el('input', '', null, label);
        input.type = 'checkbox';
        input.id = id;
        label.appendChild(document.createTextNode(' ' + words));
        input.addEventListener('change', function () {
          state.layers[key] = input.checked;
          (key === 'eggs' ? showEggs() : key === 'people' ? showPeople() : key === 'texts' ? texts.showTexts()
                                                                                 : showChanges()).then(changed);
        });
        return { label: label, input: input };
      }
      // The game's objects, shown unless hidden: the map drawn again without them.
      ui.objectsRow = el('label', '', null, layers);
      ui.objectsBox = el('input', '', null, ui.objectsRow);
      ui.objectsBox.type = 'checkbox';
      ui.objectsBox.id = 'layer-objects';
      ui.objectsBox.checked = true;
      ui.objectsRow.appendChild(document.createTextNode(' The game\'s objects'));
      ui.objectsRow.hidden = true;
      ui.objectsBox.addEventListener('change', function () {
        state.layers.noobjects = !ui.objectsBox.checked;
        showObjects();
        changed();
      });
      ui.peopleBox = box('layer-people', 'People', 'people').input;
      ui.eggsBox = box('layer-eggs', 'Eggs', 'eggs').input;
      ui.textsBox = box('layer-texts', 'Texts', 'texts').input;
      ui.eggLegend = el('div', 'vantrel-legend', null, layers);
      ui.eggLegend.id = 'egg-legend';
      var changesBox = box('layer-changes', 'What the save changed', 'changes');
      ui.changesBox = changesBox.input;
      ui.changesRow = changesBox.label;
      ui.changesRow.hidden = true;
      ui.changes = el('div', 'vantrel-changes', null, div);
      ui.changes.id = 'changes';
      ui.layers = layers;
      ui.pins = el('div', '', null, div);

      ui.details = el('div', 'vantrel-details', null, div);
      ui.details.id = 'details';
      ui.details.setAttribute('aria-live', 'polite');
      ui.panel = div;
      usable(false);
      return div;
    }
  });
  new Panel().addTo(map);
  // The Avatar's notebook (answers_notes.js) among the layers, and the
  // visitor's own pins (pins.js) below them.
  var notes = VantrelAnswerNotes({
    map: map, state: state, ui: ui, ask: askAnyway, el: el, button: button, tip: tip, centre: centre,
    fly: fly, selectTile: selectTile, changed: changed, parent: ui.layers
  });
  var pins = VantrelPins({
    map: map, el: el, button: button, tip: tip, centre: centre, fly: fly, selectTile: selectTile,
    changed: changed, parent: ui.pins, tile: function () { return state.tile; }
  });

  // The controls wait for the answers: until then there is nothing to ask.
  function usable(on) {
    ui.panel.querySelectorAll('input, button').forEach(function (control) {
      control.disabled = !on;
    });
    if (on) ui.csv.disabled = !searching.hasHits();
  }

  // ---- A click on the map -----------------------------------------------------

  var selection = L.rectangle([[0, 0], [1, 1]], { color: '#ffd54a', weight: 2, fill: false,
                                                  interactive: false });
  var eggMarks = L.layerGroup().addTo(map);  // the chosen egg's circle and destination

  map.on('click', function (e) {
    var x = Math.floor(e.latlng.lng), y = Math.floor(e.latlng.lat);
    if (!loaded || x < 0 || y < 0 || x >= S.worldTiles || y >= S.worldTiles) return;
    // A click elsewhere takes a person's route away.
    if (state.who !== null) layers.hideRoute();
    // An egg's mark (or, far out, a person's dot) under the pointer is what
    // was clicked; else what is drawn in front there (a roof, a lamp post's
    // top, a person, a tree of the terrain), its tile's list after its card,
    // and what lies behind it; else the tile.
    var marked = layers.pick(e.latlng);
    if (marked) {
      selectTile(marked.x, marked.y, marked.card, true).then(changed);
      return;
    }
    var mine = ++clicks;
    pickDrawn(e.latlng).then(function (drawn) {
      if (mine !== clicks) return null;
      if (!drawn.length) return selectTile(x, y, null, false);
      var front = drawn[0];
      if (front.terrain) {
        var t = front.terrain;
        return selectTile(t[2], t[3], null, true).then(function () {
          if (mine === clicks) return showTerrain(t);
        });
      }
      return placeOf(front).then(function (at) {
        if (mine !== clicks || !at) return null;
        return selectTile(at.x, at.y, at.card, true).then(function () {
          if (mine === clicks && drawn.length > 1) return showDrawnBehind(drawn.slice(1));
        });
      });
    }).then(changed);
  });

  // What is drawn under a point of the map, front to back as the renderer
  // draws it: the things, the people it draws, and the chunks' own terrain,
  // which the drawing workers hold. A promise of [{ thing: index } or
  // { person: index } or { terrain: [shape, frame, tx, ty, lift] }, ...].
  function pickDrawn(latlng) {
    var px = Math.floor(latlng.lng * 8), py = Math.floor(latlng.lat * 8);
    var roofs = M.look.roofs === undefined ? S.allRoofs : M.look.roofs;
    var people = !!M.look.people && map.getZoom() >= M.peopleZoom;
    var hour = typeof state.hour === 'number' ? state.hour : -1;
    return M.pickTerrain(px, py).then(function (terrain) {
      return call('pick', [px, py, roofs, drawsGameObjects && M.look.gameObjects, people, hour, terrain])
          .then(function (json) {
        return JSON.parse(json).map(function (p) {
          return p.terrain === undefined ? p : { terrain: terrain[p.terrain] };
        });
      });
    });
  }

  // The card and place of a thing or person picked ({ thing } or { person }):
  // a promise of { x, y, card, name }, or null.
  function placeOf(picked) {
    var hour = typeof state.hour === 'number' ? state.hour : -1;
    if (picked.person !== undefined) {
      return ask('VantrelPerson', picked.person, hour).then(function (person) {
        if (!person) return null;
        var at = person.at_hour && person.at_hour.x !== null ? person.at_hour : person;
        return { x: at.x, y: at.y, card: 'p' + picked.person, name: person.name };
      });
    }
    return ask('VantrelThing', picked.thing).then(function (thing) {
      return thing && { x: thing.x, y: thing.y, card: 't' + picked.thing, name: thing.name };
    });
  }

  var clicks = 0;

  // Whether the map shows the game's objects, as the layer's box says.
  function showObjects() {
    ui.objectsRow.hidden = !drawsGameObjects;
    var shown = !state.layers.noobjects;
    if (M.look.gameObjects === shown) return;
    M.look.gameObjects = shown;
    M.redraw();
  }

  // The card of a terrain object ([shape, frame, tx, ty, lift]) above its
  // tile's list: part of the chunk's own pattern, it has no card of its own.
  function showTerrain(t) {
    var mine = selections;
    return ask('VantrelShapeName', t[0]).then(function (name) {
      if (mine !== selections) return;
      var holder = el('div', 'vantrel-card', null, null);
      holder.id = 'terrain-card';
      var title = el('div', 'vantrel-line', null, holder);
      title.appendChild(picture(t[0], t[1]));
      el('h3', '', name || 'shape ' + t[0], title);
      el('p', 'vantrel-facts', t[0] + ':' + t[1] + ', lift ' + t[4] + ', of the terrain (the chunk\'s own pattern)',
         holder);
      var heading = ui.details.querySelector('h2');
      ui.details.insertBefore(holder, heading ? heading.nextSibling : null);
    });
  }

  // What else is drawn under the pointer, front to back (pickDrawn's), each
  // a way to its card.
  function showDrawnBehind(behind) {
    var mine = selections;
    var cards = behind.filter(function (p) { return !p.terrain; });
    return Promise.all(cards.map(placeOf)).then(function (places) {
      if (mine !== selections) return;
      var holder = el('div', 'vantrel-behind', null, null);
      holder.id = 'drawn-behind';
      el('h4', '', 'Behind it, under the pointer', holder);
      var list = el('ul', 'vantrel-links', null, holder);
      places.forEach(function (at) {
        if (at) goButton(at.name + ' at ' + at.x + ', ' + at.y, at.x, at.y, el('li', '', null, list), at.card);
      });
      var card = ui.details.querySelector('.vantrel-card');
      ui.details.insertBefore(holder, card ? card.nextSibling : null);
    });
  }

  function clearSelection() {
    ++selections;
    state.tile = null;
    state.card = null;
    map.removeLayer(selection);
    eggMarks.clearLayers();
    ui.details.textContent = '';
  }

  // Shows what is at tile (x, y), and the card of thing, person or note card
  // ("t12", "p3", "n0") beneath it when one is chosen.
  var selections = 0;  // a later choice's answers replace an earlier one's
  function selectTile(x, y, card, keepView) {
    var mine = ++selections;
    state.tile = { x: x, y: y };
    state.card = card;
    selection.setBounds([[y, x], [y + 1, x + 1]]);
    selection.addTo(map);
    eggMarks.clearLayers();
    if (!keepView && !map.getBounds().contains(centre(x, y))) fly(x, y);
    var hour = typeof state.hour === 'number' ? state.hour : -1;
    var checked = !card ? Promise.resolve(true)
        : card[0] === 'n' ? Promise.resolve(notes.isAt(Number(card.slice(1)), x, y))
                          : ask('VantrelCardAt', card[0] === 'p' ? 1 : 0, Number(card.slice(1)), x, y, hour);
    return Promise.all([ask('VantrelAt', x, y), checked]).then(function (answers) {
      var at = answers[0];
      if (mine !== selections) return;
      // A card the tile does not hold (a link made on another map) is not shown.
      var refused = card && !answers[1];
      if (refused) card = state.card = null;
      ui.details.textContent = '';
      el('h2', '', 'Tile ' + x + ', ' + y, ui.details);
      if (refused)
        el('p', 'vantrel-none', 'The link\'s card is not of this tile on this map: the tile alone is shown.',
           ui.details).id = 'card-refused';
      if (card) {
        var holder = el('div', 'vantrel-card', null, ui.details);
        var shown = card[0] === 'p' ? showPersonCard(Number(card.slice(1)), holder)
            : card[0] === 'n' ? notes.showCard(Number(card.slice(1)), holder)
                              : showThingCard(Number(card.slice(1)), holder);
        return shown.then(function () {
          if (mine !== selections) return;
          el('h4', '', 'At this tile', ui.details);
          listTile(at);
        });
      }
      listTile(at);
    });
  }

  // The ground of an empty tile named as the game's texts name its tile's
  // shape ("grass", "water"), with its picture; the drawing workers hold the
  // chunks, the answers the names.
  function nameGround(line, tile) {
    var mine = selections;
    M.groundAt(tile.x, tile.y).then(function (ground) {
      if (!ground || mine !== selections) return null;
      return ask('VantrelShapeName', ground[0]).then(function (name) {
        if (mine !== selections) return;
        line.textContent = '';
        line.appendChild(picture(ground[0], ground[1]));
        line.appendChild(document.createTextNode(
            'Nothing but the ground: ' + (name || 'shape ' + ground[0]) + ' (' + ground[0] + ':' +
            ground[1] + ').'));
      });
    });
  }

  function listTile(at) {
    if (!at.people.length && !at.things.length) {
      var nothing = el('p', 'vantrel-none', 'Nothing but the ground.', ui.details);
      nothing.id = 'ground';
      nameGround(nothing, state.tile);
      return;
    }
    var list = el('ul', 'vantrel-tree', null, ui.details);
    list.id = 'tile-list';
    at.people.forEach(function (person) { personEntry(person, list); });
    at.things.forEach(function (thing) { thingEntry(thing, list, 0); });
    // A tile's list tells the first of very many; the search finds the rest.
    var left = (at.people_count || at.people.length) - at.people.length +
        (at.things_count || at.things.length) - at.things.length;
    if (left > 0) el('li', 'vantrel-none', 'and ' + left + ' more at this tile', list);
  }

  // What a thing holds or a person carries, a window at a time: the window
  // given (from first on), then a button for the next while there are more,
  // so that a chest of a million coins shows as quickly as one of ten.
  function heldEntries(items, first, total, isPerson, holder, list, depth) {
    items.forEach(function (t) { thingEntry(t, list, depth); });
    var shown = first + items.length;
    if (!total || total <= shown || !items.length) return;
    var more = el('li', 'vantrel-more', null, list);
    var next = button('Show the next ' + Math.min(items.length, total - shown) + ' of ' + (total - shown) +
                      ' more', 'Show more of what it holds', more, function () {
      next.disabled = true;
      ask('VantrelHeld', isPerson ? 1 : 0, holder, shown).then(function (window) {
        list.removeChild(more);
        heldEntries(window, shown, total, isPerson, holder, list, depth);
      });
    });
  }

  function describe(thing) {
    return thing.shape + ':' + thing.frame + ', lift ' + thing.lift +
        (thing.quality === null ? '' : ', quality ' + thing.quality) +
        (thing.flags && thing.flags.length ? ', ' + thing.flags.join(', ') : '') +
        (thing.door ? ', ' + thing.door : '') +
        (thing.fixed ? ', fixed' : ', movable');
  }

  // One thing of a list, its contents a tree that opens.
  function thingEntry(thing, list, depth) {
    var item = el('li', 'vantrel-thing', null, list);
    item.dataset.index = thing.index;
    var line = el('div', 'vantrel-line', null, item);
    line.appendChild(picture(thing.shape, thing.frame));
    button(thing.name, 'Show this thing', line, function () {
      selectTile(state.tile.x, state.tile.y, 't' + thing.index, true).then(changed);
    }).classList.add('vantrel-name');
    el('span', 'vantrel-facts', describe(thing), line);
    if (thing.egg) el('div', 'vantrel-egg', thing.egg, item);
    if (thing.keys_and_locks) el('div', 'vantrel-keys', thing.keys_and_locks, item);
    if (thing.contents || thing.deeper) {
      var open = el('details', 'vantrel-contents', null, item);
      // The first level unfolded: what a chest on the tile holds is in sight.
      open.open = !depth;
      el('summary', '', thing.contents ? 'Holds ' + (thing.contents_count || thing.contents.length)
                                       : 'Holds more', open);
      var inner = el('ul', 'vantrel-tree', null, open);
      heldEntries(thing.contents || [], 0, thing.contents_count, false, thing.index, inner, (depth || 0) + 1);
      if (thing.deeper) el('li', 'vantrel-none', 'and more, deeper than can be shown', inner);
    }
    return item;
  }

  function personState(person) {
    var words = [];
    if (person.dead) words.push('dead');
    if (person.in_party) words.push('in the party');
    if (person.asleep) words.push('asleep');
    if (person.unused) words.push('not in the game');
    ['met', 'zombie', 'petra', 'polymorphed'].forEach(function (flag) {
      if (person[flag] && !(flag === 'met' && person.number <= 0)) words.push(flag);
    });
    return words.length ? words.join(', ') : 'awake';
  }

  function personEntry(person, list) {
    var item = el('li', 'vantrel-person', null, list);
    var line = el('div', 'vantrel-line', null, item);
    line.appendChild(picture(person.shape, person.frame));
    button(person.name, 'Show this person', line, function () {
      selectTile(state.tile.x, state.tile.y, 'p' + person.index, true).then(changed);
    }).classList.add('vantrel-name');
    el('span', 'vantrel-facts', 'person ' + person.number + ', ' + personState(person), line);
  }

  // A place's button: flies there and shows what is at it.
  function goButton(words, x, y, parent, card) {
    return button(words, 'Go to ' + x + ', ' + y, parent, function () {
      fly(x, y);
      selectTile(x, y, card || null, true).then(changed);
    });
  }

  function showThingCard(index, holder) {
    return ask('VantrelThing', index).then(function (thing) {
      if (!thing) return;
      var title = el('div', 'vantrel-line', null, holder);
      title.appendChild(picture(thing.shape, thing.frame));
      el('h3', '', thing.name, title);
      el('p', 'vantrel-facts', describe(thing) + (thing.quantity > 1 ? ', ' + thing.quantity + ' of them' : ''), holder);
      if (thing.held_by) el('p', 'vantrel-held', thing.held_by, holder);
      if (thing.texts) texts.card(thing, holder);
      if (thing.egg) {
        el('p', 'vantrel-egg', thing.egg, holder);
        var circle = L.circle(centre(thing.x, thing.y), { radius: Math.max(thing.egg_distance, 0.5),
                                                          color: '#ff7ad9', weight: 2, fillOpacity: 0.08,
                                                          interactive: false });
        eggMarks.addLayer(circle);
        if (thing.egg_target) {
          var to = thing.egg_target;
          var go = goButton('Destination ' + to[0] + ', ' + to[1], to[0], to[1], holder);
          go.id = 'egg-destination';
          eggMarks.addLayer(L.polyline([centre(thing.x, thing.y), centre(to[0], to[1])],
                                       { color: '#ff7ad9', dashArray: '4 4', interactive: false }));
        }
      }
      if (thing.links) {
        el('h4', '', thing.opens ? 'Opens' : 'Its keys', holder);
        var list = el('ul', 'vantrel-links', null, holder);
        list.id = 'links';
        if (!thing.links.length) el('li', 'vantrel-none', thing.keys_and_locks, list);
        thing.links.forEach(function (link) {
          var item = el('li', '', null, list);
          goButton(link.name, link.x, link.y, item, 't' + link.index);
          el('span', 'vantrel-held', ' ' + (link.held_by || 'on the ground at ' + link.x + ', ' + link.y), item);
        });
      }
      if (thing.contents) {
        var tree = el('ul', 'vantrel-tree', null, holder);
        heldEntries(thing.contents, 0, thing.contents_count, false, thing.index, tree, 0);
      }
    });
  }

  function showPersonCard(index, holder) {
    return ask('VantrelPerson', index, typeof state.hour === 'number' ? state.hour : -1).then(function (person) {
      if (!person) return;
      var title = el('div', 'vantrel-line', null, holder);
      title.appendChild(picture(person.shape, person.frame));
      el('h3', '', person.name, title);
      el('p', 'vantrel-facts', 'Person ' + person.number + ', shape ' + person.shape + ':' + person.frame +
         ', ' + personState(person), holder);
      if (person.at_hour && person.at_hour.why) {
        el('p', 'vantrel-facts', 'At ' + state.hour + ':00: ' + person.at_hour.why, holder).id = 'at-hour-why';
      }
      button('Show their day as a route', 'Draw this person\'s day on the map', holder, function () {
        state.who = person.index;
        showPeople().then(changed);
      }).id = 'show-route';
      if (person.day.length) {
        var table = el('table', 'vantrel-daytable', null, holder);
        var head = el('tr', '', null, el('thead', '', null, table));
        ['From', 'Activity', 'Place'].forEach(function (w) { el('th', '', w, head); });
        var body = el('tbody', '', null, table);
        person.day.forEach(function (entry) {
          var row = el('tr', '', null, body);
          // A period's hour sets the map's hour.
          button(entry.hour + ':00', 'Show everyone at ' + entry.hour + ':00', el('td', '', null, row),
                 function () { setHour(entry.hour); }).classList.add('vantrel-period-hour');
          el('td', '', entry.activity, row);
          goButton(entry.x + ', ' + entry.y, entry.x, entry.y, el('td', '', null, row));
        });
      } else {
        el('p', 'vantrel-none', 'No day of their own.', holder);
      }
      el('h4', '', 'Carries', holder);
      if (!person.inventory.length) el('p', 'vantrel-none', 'Nothing.', holder);
      var tree = el('ul', 'vantrel-tree', null, holder);
      heldEntries(person.inventory, 0, person.inventory_count, true, person.index, tree, 0);
    });
  }

  // ---- The layers (answers_layers.js) -----------------------------------------

  var layers = VantrelAnswerLayers({
    map: map, S: S, state: state, ui: ui, ask: ask, send: send, changed: changed, el: el, button: button,
    tip: tip, centre: centre, goButton: goButton, pickDrawn: pickDrawn,
    hasSave: function () { return !!(loaded && loaded.hasSave); },
    clock: function () { return loaded && loaded.clock; }
  });
  var setHour = layers.setHour, showHourControl = layers.showHourControl;
  // What signs and books say (answers_texts.js).
  var texts = VantrelAnswerTexts({
    map: map, state: state, ask: ask, send: send, changed: changed, el: el, tip: tip, centre: centre,
    selectTile: selectTile, palette: palette
  });
  var showPeople = layers.showPeople, showEggs = layers.showEggs, showChanges = layers.showChanges;

  // ---- For tests and benchmarks -----------------------------------------------

  var busy = window.vantrelBusy || function () { return false; };
  window.vantrelBusy = function () {
    return busy() || loading || (channel !== null && channel.pending() > 0);
  };
  // Every person where the page puts them at the hour shown, as JSON tells it.
  window.vantrelPeopleAt = function () {
    return ask('VantrelPeopleAt', typeof state.hour === 'number' ? state.hour : -1);
  };
  window.vantrelAnswersReady = function () { return loaded !== null; };
  // What is drawn at a point of the map, front to back (pickDrawn).
  window.vantrelPickDrawn = function (lat, lng) { return pickDrawn(L.latLng(lat, lng)); };
})();
