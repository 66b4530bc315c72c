// The map that answers, the code of its worker: the page runs it after the
// renderer's module and worker.js in one Blob (answers.js), where it takes
// the messages over. Nothing here runs in the page itself.
(function () {
  'use strict';

  // Run after the renderer's module and worker.js in one Blob: it takes the
  // messages over. In: { type: 'load', files, gamedat } and { type: 'ask', id,
  // call, args } (a call of the module's that answers JSON), { type: 'frame',
  // id, shape, frame, palette }, { type: 'text', id, thing, text, page, palette }
  // (a page of what a thing says, drawn), { type: 'places', id }. Out: { id, error |
  // json | width, height, pixels | places }.
  function answersWorker() {
    var module = null;
    var calls = {
      VantrelAt: ['number', 'number'], VantrelThing: ['number'], VantrelPerson: ['number', 'number'],
      VantrelSearch: ['string'], VantrelSearchHits: ['number', 'number'], VantrelSearchCsv: [],
      VantrelPeopleAt: ['number'], VantrelEggs: [], VantrelChanges: [], VantrelTextMarks: []
    };
    function reply(message, transfer) { postMessage(message, transfer || []); }
    self.onmessage = function (e) {
      var m = e.data;
      try {
        if (m.type === 'load') {
          VantrelRenderer({ print: function () {}, printErr: function () {} }).then(function (made) {
            module = made;
            m.files.forEach(function (file) {
              var path = '/game/' + file.path;
              module.FS.mkdirTree(path.slice(0, path.lastIndexOf('/')));
              module.FS.writeFile(path, file.bytes, { canOwn: true });
            });
            var error = '';
            if (!module.ccall('VantrelLoadThings', 'number', ['string', 'string'],
                              ['/game', m.gamedat ? '/game/GAMEDAT' : '']))
              error = module.ccall('VantrelAnswersError', 'string', [], []);
            m.files.forEach(function (file) { module.FS.unlink('/game/' + file.path); });
            reply({ id: m.id, error: error, hasSave: !error && module._VantrelHasSave() === 1 });
          }).catch(function (error) { reply({ id: m.id, error: String(error && error.message || error) }); });
        } else if (m.type === 'ask') {
          if (!calls.hasOwnProperty(m.call)) throw new Error('no such question: ' + m.call);
          reply({ id: m.id, json: module.ccall(m.call, 'string', calls[m.call], m.args) });
        } else if (m.type === 'frame') {
          var size = module._VantrelFrameSize(m.shape, m.frame);
          var width = size >> 16, height = size & 0xFFFF;
          if (!size) { reply({ id: m.id, width: 0, height: 0 }); return; }
          var at = module._malloc(width * height * 4);
          var ok = module._VantrelDrawFrame(m.shape, m.frame, m.palette, at);
          var pixels = module.HEAPU8.slice(at, at + width * height * 4);
          module._free(at);
          if (!ok) width = height = 0;
          reply({ id: m.id, width: width, height: height, pixels: pixels.buffer }, [pixels.buffer]);
        } else if (m.type === 'text') {
          var packed = module._VantrelTextPicture(m.thing, m.text, m.page, m.palette);
          var w = packed >> 16, h = packed & 0xFFFF;
          var at_text = module._VantrelTextPixels();
          var drawn = packed ? module.HEAPU8.slice(at_text, at_text + w * h * 4) : new Uint8Array(0);
          reply({ id: m.id, width: packed ? w : 0, height: packed ? h : 0, pixels: drawn.buffer }, [drawn.buffer]);
        } else if (m.type === 'places') {
          var count = module._VantrelSearchCount();
          var buffer = module._malloc(Math.max(1, count) * 8);
          var n = module._VantrelSearchPlaces(buffer, count);
          var places = new Int32Array(module.HEAPU8.slice(buffer, buffer + n * 8).buffer);
          module._free(buffer);
          reply({ id: m.id, places: places.buffer }, [places.buffer]);
        }
      } catch (error) {
        reply({ id: m.id, error: 'the answers stopped (' + String(error && error.message || error) + ')' });
      }
    };
  }

  window.VantrelAnswersWorker = answersWorker;
})();
