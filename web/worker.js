// The web map's worker, run from one Blob with the renderer's module before
// it: it loads the world from the files the page sends into the module's own
// file system, then draws the tiles the page asks for: palette indices at
// 1:1, RGB scaled.
//
// Messages in:  { type: 'load', files: [{ path, bytes }], gameObjects, gamedat }
//               { type: 'draw', id, x, y, width, height, scale, objects,
//                 gameObjects, roofLift, palette, tick (-1: stored frames) }
// Messages out: { type: 'loaded', error | palettes: [768 bytes of RGB each],
//                 gameObjects }
//               { type: 'drawn', id, error, trapped | pixels, ms, animates }
// A trap in the module (an abort, memory exhausted) while loading is
// answered with an error naming the file it was reading; while drawing, with
// trapped: true. The module is then unusable and the page replaces the worker.
'use strict';

var renderer = null;
var buffer = 0;
var bufferBytes = 0;

function stopped(error) {
  return 'the renderer stopped (' + String(error && error.message || error) + ')';
}

function load(m) {
  var reading = '';  // the game's file the module opened last
  VantrelRenderer({ print: function () {}, printErr: function () {} }).then(function (module) {
    renderer = module;
    var FS = renderer.FS;
    m.files.forEach(function (file) {
      var path = '/game/' + file.path;
      FS.mkdirTree(path.slice(0, path.lastIndexOf('/')));
      // The file system keeps the message's bytes themselves: no copy.
      FS.writeFile(path, file.bytes, { canOwn: true });
    });
    // The module's file calls go through FS.open: should it trap, the
    // message names the file it was reading.
    var open = FS.open;
    FS.open = function (path) {
      var stream = open.apply(this, arguments);
      if (FS.isFile(stream.node.mode)) reading = String(path);
      return stream;
    };
    var loaded = renderer.ccall('VantrelLoad', 'number', ['string', 'number', 'string'],
                                ['/game', m.gameObjects ? 1 : 0, m.gamedat ? '/game/GAMEDAT' : '']);
    var reply = loaded ? { type: 'loaded', palettes: palettes(),
                           gameObjects: renderer._VantrelHasGameObjects() === 1 }
                       : { type: 'loaded', error: renderer.ccall('VantrelError', 'string', [], []) };
    // The world holds what it needs: the files' copies go.
    m.files.forEach(function (file) { FS.unlink('/game/' + file.path); });
    postMessage(reply);
  }).catch(function (error) {
    postMessage({ type: 'loaded',
                  error: (reading ? 'reading ' + reading + ', ' : '') + stopped(error) });
  });
}

function palettes() {
  var rgb = renderer._malloc(768);
  var all = [];
  for (var i = 0; i < renderer._VantrelPaletteCount(); ++i)
    if (renderer._VantrelPaletteRgb(i, rgb)) all.push(renderer.HEAPU8.slice(rgb, rgb + 768));
  renderer._free(rgb);
  return all;
}

function draw(m) {
  try {
    var bytes = m.width * m.height * (m.scale === 1 ? 1 : 3);
    if (bytes > bufferBytes) {
      if (buffer) renderer._free(buffer);
      buffer = renderer._malloc(bytes);
      bufferBytes = buffer ? bytes : 0;
      if (!buffer) throw new Error('out of memory');
    }
    var start = performance.now();
    var ok = renderer._VantrelDraw(m.x, m.y, m.width, m.height, m.scale, m.objects ? 1 : 0,
                                   m.gameObjects ? 1 : 0, m.roofLift, m.palette,
                                   m.tick === undefined ? -1 : m.tick, buffer);
    var ms = performance.now() - start;
    if (!ok) {
      postMessage({ type: 'drawn', id: m.id, error: renderer.ccall('VantrelError', 'string', [], []) });
      return;
    }
    var pixels = renderer.HEAPU8.slice(buffer, buffer + bytes);
    postMessage({ type: 'drawn', id: m.id, pixels: pixels.buffer, ms: ms, animates: ok === 2 },
                [pixels.buffer]);
  } catch (error) {
    postMessage({ type: 'drawn', id: m.id, error: stopped(error), trapped: true });
  }
}

self.onmessage = function (e) {
  if (e.data.type === 'load') load(e.data);
  else if (e.data.type === 'draw') draw(e.data);
};
