// The map that answers, the code of its worker: the page runs it after the
// renderer's module and worker.js in one Blob (answers.js), where it serves
// calls of its own through worker.js's protocol. Nothing here runs in the
// page itself.
(function () {
  'use strict';

  // The calls:
  //   load({ files or pack, gamedat }) -> { hasSave }
  //   ask(name, args) -> the text (JSON, or the CSV) of the module's question
  //     name, one of those exports.txt lists as answering one
  //   frame(shape, frame, palette) -> { width, height, hotX, hotY, pixels
  //     (RGBA, transferred) }, 0 x 0 when the world has no such frame
  //   text(thing, text, page, palette) -> { width, height, pixels (RGBA,
  //     transferred) }: a page of what a thing says, 0 x 0 when not drawn
  //   people(hour), eggs() -> { marks }: six numbers a person or an egg
  //     (answers_entry.cpp), an Int32Array's buffer, transferred
  //   places() -> the world tiles of the last search's hits, x then y
  //     (an Int32Array's buffer, transferred)
  //   pick(px, py, roofLift, gameObjects, people, hour, terrain) -> JSON
  //     [{ thing } or { person } or { terrain }, ...]: what is drawn at a
  //     world pixel, front to back, among the things, the people drawn at
  //     hour when people, and terrain, the drawing workers' pick there
  //     ([[shape, frame, tx, ty, lift], ...]), each of those by its place in it
  function answersWorker() {
    var module = null;

    function loaded() {
      if (!module) throw new Refusal('nothing is loaded');
      return module;
    }

    // The files the answers read: the things and people, and the shapes and
    // palettes of their pictures. The map's chunks (U7MAP, U7CHUNKS) and its
    // translucency (XFORM.TBL) are the drawing workers' alone.
    function read(path) {
      return /^GAMEDAT(\/|$)/.test(path) ||
          /^(STATIC|patch)\/(SHAPES\.VGA|PALETTES\.FLX|TFA\.DAT|TEXT\.FLX|INITGAME\.DAT|SCHEDULE\.DAT|USECODE|FONTS\.VGA|U7IFIX[0-9A-F]{2})$/i
              .test(path);
    }

    // The people at an hour, or the eggs, as six numbers each, handed over whole.
    function marks(people, hour) {
      var m = loaded();
      var most = people ? m._VantrelPeopleCount() : m._VantrelThingsCount();
      var out = m._malloc(Math.max(1, most) * 24);
      var written = people ? m._VantrelPeoplePlaces(hour, out, most) : m._VantrelEggPlaces(out, most);
      var ints = new Int32Array(m.HEAPU8.slice(out, out + written * 24).buffer);
      m._free(out);
      return new Transfer({ marks: ints.buffer }, [ints.buffer]);
    }

    serve({
      load: function (what) {
        return withGameFiles(what, read, 'the answers', function (made, files) {
          if (!made.ccall('VantrelLoadThings', 'number', ['string', 'string'],
                          ['/game', hasSave(what, files) ? '/game/GAMEDAT' : '']))
            throw new Refusal(made.ccall('VantrelAnswersError', 'string', [], []));
          module = made;
          return { hasSave: made._VantrelHasSave() === 1, game: made.ccall('VantrelGame', 'string', [], []) };
        });
      },

      ask: function (name, args) {
        var signature = VANTREL_EXPORTS.hasOwnProperty(name) ? VANTREL_EXPORTS[name] : null;
        if (!signature || signature[0] !== 'answer') throw new Refusal('no such question: ' + name);
        return loaded().ccall(name, 'string', signature[1], args);
      },

      frame: function (shape, frame, palette) {
        var m = loaded();
        var size = m._VantrelFrameSize(shape, frame);
        var width = size >> 16, height = size & 0xFFFF;
        if (!size) return { width: 0, height: 0 };
        var at = m._malloc(width * height * 4);
        var ok = m._VantrelDrawFrame(shape, frame, palette, at);
        var pixels = m.HEAPU8.slice(at, at + width * height * 4);
        m._free(at);
        if (!ok) return { width: 0, height: 0 };
        var hot = m._VantrelFrameHotSpot(shape, frame);
        return new Transfer({ width: width, height: height, hotX: hot >> 16, hotY: hot & 0xFFFF,
                              pixels: pixels.buffer }, [pixels.buffer]);
      },

      // A page of what a thing says, drawn in its font: RGBA, transferred; 0 x 0
      // when there is no such page or no font.
      text: function (thing, text, page, palette) {
        var m = loaded();
        var packed = m._VantrelTextPicture(thing, text, page, palette);
        if (!packed) return { width: 0, height: 0 };
        var width = packed >> 16, height = packed & 0xFFFF;
        var at = m._VantrelTextPixels();
        var pixels = m.HEAPU8.slice(at, at + width * height * 4);
        return new Transfer({ width: width, height: height, pixels: pixels.buffer }, [pixels.buffer]);
      },

      pick: function (px, py, roofLift, gameObjects, people, hour, terrain) {
        var m = loaded();
        var ints = new Int32Array(5 * terrain.length);
        terrain.forEach(function (t, k) { ints.set(t.slice(0, 5), 5 * k); });
        var at = m._malloc(Math.max(4, ints.byteLength));
        m.HEAP32.set(ints, at >> 2);
        var json = m.ccall('VantrelPick', 'string',
                           ['number', 'number', 'number', 'number', 'number', 'number', 'number', 'number'],
                           [px, py, roofLift, gameObjects ? 1 : 0, people ? 1 : 0, hour, at, terrain.length]);
        m._free(at);
        return json;
      },

      people: function (hour) { return marks(true, hour); },

      eggs: function () { return marks(false); },

      places: function () {
        var m = loaded();
        var count = m._VantrelSearchCount();
        var buffer = m._malloc(Math.max(1, count) * 8);
        var n = m._VantrelSearchPlaces(buffer, count);
        var places = new Int32Array(m.HEAPU8.slice(buffer, buffer + n * 8).buffer);
        m._free(buffer);
        return new Transfer(places.buffer, [places.buffer]);
      }
    }, 'the answers');
  }

  window.VantrelAnswersWorker = answersWorker;
})();
