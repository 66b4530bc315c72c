// The map that answers, the Avatar's notebook: the notes of an Exult saved
// game (notebook.xml, read by world/notebook.h) as a layer, a mark at each
// note's tile, its text and game time on hover and on a click, and a box
// that finds notes by their words. answers.js makes it, handing over what
// they share. A note is the player's text: it is put in the page as text.
(function () {
  'use strict';

  // A: { map, state, ui, ask, el, button, tip, centre, fly, selectTile,
  // changed, parent (the layers' element) } from answers.js. Answers
  // { load(), show(), card(index), isAt(index, x, y), showCard(index, holder) }.
  function answerNotes(A) {
    var map = A.map, state = A.state, el = A.el, button = A.button;
    var notes = [];
    var mostListed = 100;  // past it, the words are to be narrowed
    var marks = L.layerGroup();
    var renderer = L.canvas({ padding: 0.5 });

    var row = el('label', '', null, A.parent);
    var box = el('input', '', null, row);
    box.type = 'checkbox';
    box.id = 'layer-notes';
    var words = el('span', '', ' Notebook notes', row);
    row.hidden = true;
    var section = el('div', 'vantrel-notes', null, A.parent);
    section.id = 'notes';
    section.hidden = true;
    var find = el('input', '', null, section);
    find.type = 'search';
    find.id = 'notes-find';
    find.maxLength = 200;
    find.placeholder = 'Find in the notes';
    find.setAttribute('aria-label', 'Find notes by their words');
    var summary = el('div', 'vantrel-summary', '', section);
    summary.id = 'notes-summary';
    var list = el('ul', 'vantrel-links', null, section);
    list.id = 'notes-list';
    var problem = el('p', 'vantrel-none', '', A.parent);
    problem.id = 'notes-problem';
    problem.hidden = true;

    box.addEventListener('change', function () {
      state.layers.notes = box.checked;
      show();
      A.changed();
    });
    find.addEventListener('input', listNotes);

    // Whether text holds every word of words, any case.
    function holds(text, query) {
      var lower = text.toLowerCase();
      return query.toLowerCase().split(/\s+/).every(function (w) { return lower.indexOf(w) >= 0; });
    }

    function line(note) {
      return note.time + ' at ' + note.x + ', ' + note.y + ': ' + note.text;
    }

    function load() {
      return A.ask('VantrelNotes').then(function (answer) {
        notes = answer.notes;
        problem.textContent = answer.problem;
        problem.hidden = !answer.problem;
        row.hidden = !notes.length;
        words.textContent = ' Notebook notes (' + notes.length + ')';
        marks.clearLayers();
        notes.forEach(function (note) {
          var mark = L.circleMarker(A.centre(note.x, note.y), {
            renderer: renderer, radius: 7, color: '#1b1b1b', weight: 2, fillColor: '#f2e6b8',
            fillOpacity: 1, bubblingMouseEvents: false
          });
          mark.bindTooltip(A.tip(line(note)), { direction: 'top', className: 'vantrel-note-tip' });
          mark.on('click', function () { card(note.index); });
          marks.addLayer(mark);
        });
        listNotes();
      });
    }

    function show() {
      box.checked = !!state.layers.notes;
      section.hidden = !state.layers.notes || !notes.length;
      if (state.layers.notes && notes.length) marks.addTo(map);
      else map.removeLayer(marks);
    }

    function listNotes() {
      var query = find.value.trim();
      var found = notes.filter(function (note) { return !query || holds(note.text, query); });
      list.textContent = '';
      found.slice(0, mostListed).forEach(function (note) {
        var b = button(line(note), 'Go to the note at ' + note.x + ', ' + note.y,
                       el('li', '', null, list), function () { card(note.index); });
        b.classList.add('vantrel-note');
      });
      summary.textContent = (query ? found.length + ' of ' + notes.length : notes.length) +
          (notes.length === 1 ? ' note' : ' notes') +
          (found.length > mostListed ? ', the first ' + mostListed + ' listed: narrow the words' : '');
    }

    // The map at the note's tile, its card above the tile's list.
    function card(index) {
      var note = notes[index];
      if (!note) return Promise.resolve();
      A.fly(note.x, note.y);
      return A.selectTile(note.x, note.y, 'n' + index, true).then(A.changed);
    }

    // Whether note index lies at tile (x, y), as a link's card must.
    function isAt(index, x, y) {
      var note = notes[index];
      return !!note && note.x === x && note.y === y;
    }

    // The card of note index, into holder.
    function showCard(index, holder) {
      var note = notes[index];
      holder.id = 'note-card';
      el('h3', '', note.flag === null ? 'A note' : 'A note of the game\'s', holder);
      el('p', 'vantrel-facts', 'Written ' + note.time + ' at ' + note.x + ', ' + note.y +
         (note.flag === null ? '' : ', when flag ' + note.flag + ' was set'), holder);
      el('p', 'vantrel-note-text', note.text, holder);
      return Promise.resolve();
    }

    return { load: load, show: show, card: card, isAt: isAt, showCard: showCard };
  }

  window.VantrelAnswerNotes = answerNotes;
})();
