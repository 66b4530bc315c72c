// The map that answers, what signs and books say: a card's texts drawn as
// the game draws them, in the font of their gump from the game's FONTS.VGA,
// with the words in plain letters beside them, and the "Texts" layer that
// marks every thing that says something. answers.js makes them.
(function () {
  'use strict';

  // A: { map, state, ask, send, changed, el, tip, centre, selectTile, palette }
  // from answers.js.
  function answerTexts(A) {
    var map = A.map, state = A.state, el = A.el;

    var kinds = { sign: 'Sign', gravestone: 'Gravestone', plaque: 'Plaque', book: 'Book', scroll: 'Scroll' };
    // The game's pixels are small on today's screens: a sign's few words are
    // drawn twice their size, a page as it is, and neither wider than the panel.
    function scaleOf(text) { return text.book ? 1 : 2; }

    // One page as the game draws it, on a canvas; none when there is no font.
    function pagePicture(thing, text, page, scale, holder) {
      var canvas = el('canvas', 'vantrel-text-picture', null, holder);
      canvas.width = canvas.height = 1;
      canvas.hidden = true;
      canvas.style.imageRendering = 'pixelated';
      canvas.setAttribute('role', 'img');
      return A.send('text', thing.index, text, page, A.palette())
          .then(function (m) {
            if (!m.width) return;
            canvas.width = m.width;
            canvas.height = m.height;
            canvas.style.width = m.width * scale + 'px';
            canvas.style.maxWidth = '100%';
            canvas.style.height = 'auto';
            canvas.getContext('2d').putImageData(
                new ImageData(new Uint8ClampedArray(m.pixels), m.width, m.height), 0, 0);
            canvas.hidden = false;
          }, function () {});
    }

    // plain: the text's lines in plain letters, pages split as its one line has them.
    function plainPages(text) {
      return text.plain.split(' // ').map(function (page) { return page.split(' / '); });
    }

    function card(thing, holder) {
      var section = el('section', 'vantrel-texts', null, holder);
      section.id = 'texts';
      thing.texts.forEach(function (text, t) {
        var kind = kinds[text.kind] || 'Text';
        el('h4', '', kind + (text.runes ? ', in runes' : '') + ' (gump ' + text.gump + ', font ' + text.font + ')',
           section);
        var plain = plainPages(text);
        text.pages.forEach(function (lines, p) {
          var row = el('div', 'vantrel-text-page', null, section);
          row.style.display = 'flex';
          row.style.flexWrap = 'wrap';
          row.style.gap = '0.6em';
          row.style.alignItems = 'flex-start';
          row.style.margin = '0.3em 0';
          var drawn = el('div', '', null, row);
          drawn.style.minWidth = '0';
          drawn.style.maxWidth = '100%';
          pagePicture(thing, t, p, scaleOf(text), drawn).then(function () {
            var canvas = drawn.querySelector('canvas');
            if (canvas) canvas.setAttribute('aria-label', plain[p] ? plain[p].join(' ') : '');
          });
          var words = el('div', 'vantrel-text-plain', null, row);
          (plain[p] || lines).forEach(function (line) { el('div', '', line || '\u00a0', words); });
        });
        if (text.depends_on_flag)
          el('p', 'vantrel-note', 'What it says depends on a game flag: this is its text with every flag unset.',
             section);
        if (text.depends_on_time)
          el('p', 'vantrel-note', 'What it says depends on the time of day.', section);
      });
      if (thing.text_fault)
        el('p', 'vantrel-note', 'Its function was stopped: ' + thing.text_fault, section);
    }

    // ---- The "Texts" layer ------------------------------------------------------

    var textsLayer = L.layerGroup();
    var glyphs = { sign: 'S', gravestone: 'G', plaque: 'P', book: 'B', scroll: 'R' };

    var textsShown = 0;
    function showTexts() {
      var mine = ++textsShown;
      textsLayer.clearLayers();
      if (!state.layers.texts) {
        map.removeLayer(textsLayer);
        return Promise.resolve();
      }
      return A.ask('VantrelTextMarks').then(function (marks) {
        if (mine !== textsShown) return;
        marks.forEach(function (mark) {
          var glyph = glyphs[mark.kind] || 'T';
          var span = el('span', 'vantrel-text-mark', glyph);
          span.style.cssText = 'display:block;width:16px;height:16px;line-height:16px;text-align:center;' +
              'font:bold 11px sans-serif;color:#2b1a08;background:#f4d58d;border:1px solid #6b4a1f;' +
              'border-radius:3px';
          var icon = L.divIcon({ className: 'vantrel-icon', iconSize: [18, 18], iconAnchor: [9, 9], html: span });
          var marker = L.marker(A.centre(mark.x, mark.y), { icon: icon, keyboard: true, title: mark.name });
          marker.bindTooltip(A.tip(mark.name + ': ' + mark.text));
          marker.on('click', function () {
            A.selectTile(mark.x, mark.y, 't' + mark.index, true).then(A.changed);
          });
          textsLayer.addLayer(marker);
        });
        window.vantrelTextsShown = marks;
        textsLayer.addTo(map);
      });
    }

    return { card: card, showTexts: showTexts };
  }

  window.VantrelAnswerTexts = answerTexts;
})();
