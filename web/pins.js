// A visitor's own pins: a mark on a chosen tile with a short note, listed
// and removable, kept in the page's address (so that a link shares them)
// and written and read as CSV with the quoting of the page's other CSV.
// answers.js makes them in its panel, handing over what they share. A note
// is the visitor's text: it is put in the page as text, never as markup,
// and bounded (kMostPins of at most kLongestNote characters) wherever it
// comes from.
(function () {
  'use strict';

  var kMostPins = 50;
  var kLongestNote = 120;
  var kLargestCsvBytes = 64 * 1024;
  var kWorldTiles = 3072;

  // A pin from its parts, or null: whole tiles on the map and a note of
  // text, its line ends and other control characters made spaces.
  function makePin(x, y, note) {
    if (!/^[0-9]{1,4}$/.test(String(x)) || !/^[0-9]{1,4}$/.test(String(y))) return null;
    x = Number(x);
    y = Number(y);
    if (x >= kWorldTiles || y >= kWorldTiles) return null;
    note = String(note).replace(/[\u0000-\u001f\u007f]+/g, ' ').trim();
    return { x: x, y: y, note: Array.from(note).slice(0, kLongestNote).join('') };
  }

  // The address's part: "pins=X,Y,NOTE;..." with each note percent-encoded
  // (encodeURIComponent leaves no ',' or ';'), so the part reads back whole.
  function hashOf(pins) {
    if (!pins.length) return '';
    return 'pins=' + pins.map(function (p) {
      return p.x + ',' + p.y + ',' + encodeURIComponent(p.note);
    }).join(';');
  }

  // The pins of an address's part after '?', at most kMostPins; those that
  // are no pin are passed over.
  function pinsOfHash(more) {
    var found = /(?:^|&)pins=([^&]*)/.exec(more || '');
    if (!found) return [];
    var pins = [];
    found[1].split(';').some(function (entry) {
      var parts = /^([0-9]{1,4}),([0-9]{1,4}),(.*)$/.exec(entry);
      var note = null;
      try {
        note = parts ? decodeURIComponent(parts[3]) : null;
      } catch (e) {
        note = null;  // a broken escape
      }
      var pin = note === null ? null : makePin(parts[1], parts[2], note);
      if (pin) pins.push(pin);
      return pins.length >= kMostPins;
    });
    return pins;
  }

  // The address's part without its pins.
  function withoutPins(more) {
    return (more || '').split('&').filter(function (p) { return p && !/^pins=/.test(p); }).join('&');
  }

  // A CSV field as the page's other CSV writes one (RFC 4180; a field a
  // spreadsheet would take for a formula with a ' before it).
  function csvCell(text) {
    text = String(text);
    if (/^[=+\-@\t\r]/.test(text)) text = '\'' + text;
    return /[",\r\n]/.test(text) ? '"' + text.replace(/"/g, '""') + '"' : text;
  }

  function csvOf(pins) {
    return ['x,y,note'].concat(pins.map(function (p) {
      return [p.x, p.y, p.note].map(csvCell).join(',');
    })).join('\r\n') + '\r\n';
  }

  // The records of CSV text (RFC 4180), or null when a quote never closes.
  function csvRecords(text) {
    var rows = [[]], cell = '', quoted = false, i = 0;
    for (; i < text.length; ++i) {
      var c = text[i];
      if (quoted) {
        if (c === '"' && text[i + 1] === '"') { cell += '"'; ++i; }
        else if (c === '"') quoted = false;
        else cell += c;
      } else if (c === '"') {
        quoted = true;
      } else if (c === ',') {
        rows[rows.length - 1].push(cell);
        cell = '';
      } else if (c === '\n' || c === '\r') {
        if (c === '\r' && text[i + 1] === '\n') ++i;
        rows[rows.length - 1].push(cell);
        cell = '';
        rows.push([]);
      } else {
        cell += c;
      }
    }
    if (quoted) return null;
    if (cell || rows[rows.length - 1].length) rows[rows.length - 1].push(cell);
    return rows.filter(function (r) { return r.length > 1 || r[0]; });
  }

  // The pins of CSV text: { pins, refused (rows that are no pin), problem }.
  function pinsOfCsv(text) {
    var rows = csvRecords(text.replace(/^\ufeff/, ''));
    if (!rows || !rows.length) return { pins: [], refused: 0, problem: 'it is not CSV with a header' };
    var head = rows[0].map(function (h) { return h.trim().toLowerCase(); });
    var at = { x: head.indexOf('x'), y: head.indexOf('y'), note: head.indexOf('note') };
    if (at.x < 0 || at.y < 0 || at.note < 0)
      return { pins: [], refused: 0, problem: 'its header names no x, y and note columns' };
    var pins = [], refused = 0;
    rows.slice(1).forEach(function (r) {
      // The formula guard's ' taken off again.
      var note = (r[at.note] || '').replace(/^'(?=[=+\-@\t\r])/, '');
      var pin = makePin((r[at.x] || '').trim(), (r[at.y] || '').trim(), note);
      if (pin) pins.push(pin);
      else ++refused;
    });
    return { pins: pins, refused: refused, problem: '' };
  }

  // A: { map, el, button, tip, centre, fly, selectTile, tile() (the chosen
  // tile or null), changed, parent } from answers.js. Answers { hashPart(),
  // restore(more), refresh() }.
  function pinsPanel(A) {
    var map = A.map, el = A.el, button = A.button;
    var pins = [];
    var marks = L.layerGroup().addTo(map);

    // Folded while there are none: the panel keeps its room for the answers.
    var section = el('details', 'vantrel-pins', null, A.parent);
    section.id = 'pins';
    var heading = el('summary', '', 'Your pins', section);
    var add = el('div', 'vantrel-find', null, section);
    var noteBox = el('input', '', null, add);
    noteBox.id = 'pin-note';
    noteBox.type = 'text';
    noteBox.maxLength = kLongestNote;
    noteBox.placeholder = 'A note for the chosen tile';
    noteBox.setAttribute('aria-label', 'The pin\'s note');
    var pinButton = button('Pin it', 'Pin the chosen tile with this note', add, addPin);
    pinButton.id = 'pin-add';
    noteBox.addEventListener('keydown', function (e) { if (e.key === 'Enter') addPin(); });
    var said = el('div', 'vantrel-summary', '', section);
    said.id = 'pins-said';
    var list = el('ul', 'vantrel-links', null, section);
    list.id = 'pins-list';
    var tools = el('div', 'vantrel-find', null, section);
    var csvButton = button('CSV', 'Download your pins as CSV', tools, downloadCsv);
    csvButton.id = 'pins-csv';
    var fileLabel = el('label', '', 'Read CSV ', tools);
    var file = el('input', '', null, fileLabel);
    file.type = 'file';
    file.id = 'pins-file';
    file.accept = '.csv,text/csv';
    file.setAttribute('aria-label', 'Read pins from a CSV file');
    file.addEventListener('change', function () {
      if (file.files.length) readCsv(file.files[0]);
      file.value = '';
    });

    function addPin() {
      var tile = A.tile();
      if (!tile) {
        said.textContent = 'Choose a tile on the map first, then pin it.';
        return;
      }
      if (pins.length >= kMostPins) {
        said.textContent = 'At most ' + kMostPins + ' pins: remove one first.';
        return;
      }
      pins.push(makePin(tile.x, tile.y, noteBox.value));
      noteBox.value = '';
      said.textContent = '';
      refresh();
      A.changed();
    }

    function remove(i) {
      pins.splice(i, 1);
      refresh();
      A.changed();
    }

    function words(pin) {
      return pin.x + ', ' + pin.y + (pin.note ? ': ' + pin.note : '');
    }

    function refresh() {
      list.textContent = '';
      marks.clearLayers();
      pins.forEach(function (pin, i) {
        var item = el('li', 'vantrel-pin', null, list);
        button(words(pin), 'Go to ' + pin.x + ', ' + pin.y, item, function () {
          A.fly(pin.x, pin.y);
          A.selectTile(pin.x, pin.y, null, true).then(A.changed);
        }).classList.add('vantrel-pin-go');
        button('\u00d7', 'Remove this pin', item, function () { remove(i); })
            .classList.add('vantrel-pin-remove');
        var mark = L.marker(A.centre(pin.x, pin.y), {
          icon: L.divIcon({ className: 'vantrel-pin-icon', html: '<span></span>', iconSize: [14, 14],
                            iconAnchor: [7, 14] }),
          keyboard: false, bubblingMouseEvents: false
        });
        mark.bindTooltip(A.tip(words(pin)), { direction: 'top', className: 'vantrel-pin-tip' });
        mark.on('click', function () { A.selectTile(pin.x, pin.y, null, true).then(A.changed); });
        marks.addLayer(mark);
      });
      csvButton.disabled = !pins.length;
      heading.textContent = 'Your pins' + (pins.length ? ' (' + pins.length + ')' : '');
      if (pins.length) section.open = true;
    }

    function downloadCsv() {
      var csv = csvOf(pins);
      var link = document.createElement('a');
      link.href = URL.createObjectURL(new Blob([csv], { type: 'text/csv' }));
      link.download = 'pins.csv';
      document.body.appendChild(link);
      link.click();
      document.body.removeChild(link);
      window.vantrelLastPinsCsv = csv;
      setTimeout(function () { URL.revokeObjectURL(link.href); }, 1000);
    }

    // Pins from a CSV file join those there are, up to kMostPins.
    function readCsv(chosen) {
      if (chosen.size > kLargestCsvBytes) {
        said.textContent = chosen.name + ' is larger than the ' + kLargestCsvBytes / 1024 +
            ' KB a list of ' + kMostPins + ' pins takes: not read.';
        return Promise.resolve();
      }
      return chosen.text().then(function (text) { takeCsv(text, chosen.name); });
    }

    function takeCsv(text, name) {
      var read = pinsOfCsv(text);
      if (read.problem) {
        said.textContent = name + ' was not read: ' + read.problem + '.';
        return;
      }
      var room = kMostPins - pins.length;
      var taken = read.pins.slice(0, Math.max(0, room));
      pins = pins.concat(taken);
      var left = read.pins.length - taken.length;
      said.textContent = taken.length + (taken.length === 1 ? ' pin' : ' pins') + ' read from ' + name +
          (read.refused ? '; ' + read.refused + (read.refused === 1 ? ' row that is' : ' rows that are') +
                         ' no pin passed over' : '') +
          (left ? '; ' + left + ' past the ' + kMostPins + ' a page keeps left out' : '') + '.';
      refresh();
      A.changed();
    }

    refresh();
    return {
      hashPart: function () { return hashOf(pins); },
      restore: function (more) {
        pins = pinsOfHash(more);
        refresh();
      },
      withoutPins: withoutPins,
      takeCsv: takeCsv,
      refresh: refresh
    };
  }

  window.VantrelPins = pinsPanel;
})();
