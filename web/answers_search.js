// The map that answers, its search: a box over every name and shape, the
// hits in a list drawn a screenful at a time, every hit marked on the map,
// and the hits as CSV. answers.js makes it, handing over what they share.
(function () {
  'use strict';

  // A: { map, S, state, ui, ask, call, el, button, fly, selectTile, changed }
  // from answers.js. Answers the search's calls.
  function answerSearch(A) {
    var map = A.map, S = A.S, state = A.state, ui = A.ui, ask = A.ask, call = A.call;
    var el = A.el, button = A.button, fly = A.fly, selectTile = A.selectTile, changed = A.changed;

    // ---- Search ---------------------------------------------------------------

    var results = null;  // { groups, total, rows: [[group] or hit number], pages: {} }
    var rowPx = 24;
    var pageHits = 100;
    var searchMarks = null;
    var searches = 0;  // a newer search's answer replaces an older one's

    // A place as guides give one: a tile ("2495, 332"; in hex with 0x or
    // a letter, or after "hex", as the readout writes it) or the sextant's
    // reading ("80N 156E", "80 North 156 East"), taken at the middle of the
    // tenths it names. Null for anything else, or a place off the map.
    function placeOf(query) {
      var words = query.trim();
      var tile = /^(hex\s+)?(0x)?([0-9a-f]{1,4})\s*[,\s]\s*(0x)?([0-9a-f]{1,4})$/i.exec(words);
      if (tile) {
        var hex = !!tile[1] || !!tile[2] || !!tile[4] || /[a-f]/i.test(tile[3] + tile[5]);
        var x = parseInt(tile[3], hex ? 16 : 10), y = parseInt(tile[5], hex ? 16 : 10);
        return x < S.worldTiles && y < S.worldTiles ? { x: x, y: y } : null;
      }
      var reading = /^([0-9]{1,3})\s*(n|s|north|south)[\s,]+([0-9]{1,3})\s*(e|w|east|west)$/i.exec(words);
      if (!reading) return null;
      var latitude = Number(reading[1]), longitude = Number(reading[3]);
      var south = /^s/i.test(reading[2]), east = /^e/i.test(reading[4]);
      var py = 1134 + (latitude === 0 ? 0 : (south ? 1 : -1) * (10 * latitude + 5));
      var px = 933 + (longitude === 0 ? 0 : (east ? 1 : -1) * (10 * longitude + 5));
      return px >= 0 && py >= 0 && px < S.worldTiles && py < S.worldTiles ? { x: px, y: py } : null;
    }

    function search(query) {
      query = String(query).slice(0, 200);
      state.query = query.trim() ? query : '';
      var mine = ++searches;
      results = null;
      ui.rows.textContent = '';
      if (searchMarks) { map.removeLayer(searchMarks); searchMarks = null; }
      ui.results.hidden = true;
      if (!state.query) {
        ui.summary.textContent = '';
        ui.csv.disabled = true;
        return Promise.resolve();
      }
      var place = placeOf(state.query);
      if (place) {
        ui.summary.textContent = 'The place at tile ' + place.x + ', ' + place.y;
        ui.csv.disabled = true;
        fly(place.x, place.y);
        return selectTile(place.x, place.y, null, true);
      }
      var start = performance.now();
      return ask('VantrelSearch', state.query).then(function (found) {
        window.vantrelSearchMs = performance.now() - start;
        if (mine !== searches) return;
        results = { groups: found.groups, total: found.total, pages: {}, rows: [] };
        // Row r: a group's header, or a hit; hits of a group follow its header.
        found.groups.forEach(function (g, i) {
          results.rows.push(-1 - i);
          for (var h = 0; h < g.hits; ++h) results.rows.push(g.first + h);
        });
        ui.summary.textContent = found.total === 0 ? 'Nothing found' :
            found.total + (found.total === 1 ? ' found' : ' found') + ' in ' + found.groups.length +
            (found.groups.length === 1 ? ' name' : ' names');
        ui.csv.disabled = found.total === 0;
        window.vantrelSearchShown = state.query;
        ui.results.hidden = found.total === 0;
        ui.rows.style.height = (results.rows.length * rowPx) + 'px';
        ui.results.scrollTop = 0;
        drawRows();
        return markHits(mine);
      });
    }

    // Draws the rows in view (and a few around), asking for their hits a page
    // at a time: a search of thousands shows its counts at once.
    function drawRows() {
      if (!results) return;
      var first = Math.max(0, Math.floor(ui.results.scrollTop / rowPx) - 5);
      var last = Math.min(results.rows.length, first + Math.ceil(ui.results.clientHeight / rowPx) + 15);
      ui.rows.textContent = '';
      var shown = results;
      for (var r = first; r < last; ++r) {
        var row = results.rows[r];
        var div = el('div', 'vantrel-row', null, ui.rows);
        div.style.top = (r * rowPx) + 'px';
        if (row < 0) {
          var g = results.groups[-1 - row];
          div.classList.add('vantrel-group');
          div.textContent = g.name + ' \u2014 ' + g.hits + (g.quantity > g.hits ? ' (' + g.quantity + ' in all)' : '');
          continue;
        }
        fillHit(div, row, shown);
      }
    }

    function fillHit(div, hit, shown) {
      var page = Math.floor(hit / pageHits);
      if (!shown.pages[page])
        shown.pages[page] = ask('VantrelSearchHits', page * pageHits, pageHits);
      shown.pages[page].then(function (hits) {
        if (results !== shown) return;
        var h = hits[hit - page * pageHits];
        if (!h) return;
        var card = ['t', 'p', 'n'][h[0]] + h[1], x = h[3], y = h[4];
        var words = h[5] + ' at ' + x + ', ' + y + (h[6] ? ', ' + h[6] : '');
        // The whole place under the pointer, where the row has no room for it.
        var b = button(words, 'Go there: ' + words, div, function () {
          fly(x, y);
          selectTile(x, y, card, true).then(changed);
        });
        b.classList.add('vantrel-hit');
      });
    }

    // Every hit marked on the map: dots on canvases, the hits sorted into the
    // superchunks they lie in so that each tile of the map looks at its own.
    function markHits(mine) {
      return call('places').then(function (buffer) {
        if (mine !== searches) return;
        var places = new Int32Array(buffer);
        var buckets = {};
        for (var i = 0; i < places.length; i += 2) {
          var key = (places[i] >> 8) + ',' + (places[i + 1] >> 8);
          (buckets[key] = buckets[key] || []).push(places[i], places[i + 1]);
        }
        var Marks = L.GridLayer.extend({
          options: { tileSize: S.tileSize, pane: 'overlayPane', noWrap: true },
          createTile: function (coords) {
            var size = this.getTileSize().x;
            var canvas = document.createElement('canvas');
            canvas.width = canvas.height = size;
            var g = canvas.getContext('2d');
            var unit = Math.pow(2, coords.z) * S.tilePixels / Math.pow(2, S.maxNativeZoom);
            var x0 = coords.x * size / unit, y0 = coords.y * size / unit, span = size / unit;
            g.fillStyle = '#ff3b3b';
            g.strokeStyle = '#fff';
            for (var sx = Math.floor(x0 / 256); sx <= Math.floor((x0 + span) / 256); ++sx) {
              for (var sy = Math.floor(y0 / 256); sy <= Math.floor((y0 + span) / 256); ++sy) {
                var list = buckets[sx + ',' + sy] || [];
                for (var j = 0; j < list.length; j += 2) {
                  var px = (list[j] + 0.5 - x0) * unit, py = (list[j + 1] + 0.5 - y0) * unit;
                  if (px < -4 || py < -4 || px > size + 4 || py > size + 4) continue;
                  g.beginPath();
                  g.arc(px, py, Math.max(2.5, Math.min(5, unit / 2)), 0, 2 * Math.PI);
                  g.fill();
                  g.stroke();
                }
              }
            }
            return canvas;
          }
        });
        searchMarks = new Marks().addTo(map);
      });
    }

    function downloadCsv() {
      call('ask', ['VantrelSearchCsv', []]).then(function (csv) {
        var link = document.createElement('a');
        link.href = URL.createObjectURL(new Blob([csv], { type: 'text/csv' }));
        link.download = 'search.csv';
        document.body.appendChild(link);
        link.click();
        document.body.removeChild(link);
        window.vantrelLastCsv = csv;
        setTimeout(function () { URL.revokeObjectURL(link.href); }, 1000);
      });
    }

    return { search: search, drawRows: drawRows, downloadCsv: downloadCsv,
             hasHits: function () { return !!results && results.total > 0; } };
  }

  window.VantrelAnswerSearch = answerSearch;
})();
