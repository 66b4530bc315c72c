// The web map's workers, run from one Blob after the renderer's module: the
// one protocol of both of the page's kinds of worker, the one routine that
// hands the game's files to a module, and the drawing workers' own calls.
// The answers' worker runs answers_worker.js after this, with calls of its
// own through the same protocol.
//
// In:  { id, call, args: [...] }
// Out: { id, result } or { id, error }; error with stopped: true when the
//      module trapped (an abort, memory exhausted) and is unusable: the page
//      replaces the worker.
//
// The drawing worker's calls:
//   load({ files: [{ path, bytes }], gameObjects, gamedat })
//     -> { palettes: [768 bytes of RGB each], gameObjects }
//   draw(request) -> { pixels (transferred), animates, ms }: palette indices
//     at 1:1, RGB scaled; request holds the fields the module names in
//     VantrelDrawRequestFields (x, y, width, height, scale, objects,
//     gameObjects, roofLift, palette, tick: -1 for the stored frames).
// A trap while loading is answered with an error naming the file the module
// was reading.
'use strict';

var renderer = null;

// A call's result with the buffers it hands over rather than copies.
function Transfer(result, buffers) {
  this.result = result;
  this.buffers = buffers;
}

// What the module refuses (a damaged file, a rectangle it cannot draw): it
// can go on.
function Refusal(message) {
  this.message = message;
}

// A module that trapped: it cannot go on.
function Stopped(message) {
  this.message = message;
}

function stoppedWords(who, error) {
  return who + ' stopped (' + String(error && error.message || error) + ')';
}

// Answers the page's messages with the functions of calls, each giving its
// result, a Transfer, or a promise of either; who names the worker in
// what it says of a trap ('the renderer').
function serve(calls, who) {
  self.onmessage = function (e) {
    var m = e.data;
    new Promise(function (done) {
      if (!Object.prototype.hasOwnProperty.call(calls, m.call))
        throw new Refusal('no such call: ' + m.call);
      done(calls[m.call].apply(null, m.args || []));
    }).then(function (answer) {
      if (answer instanceof Transfer) postMessage({ id: m.id, result: answer.result }, answer.buffers);
      else postMessage({ id: m.id, result: answer });
    }, function (error) {
      if (error instanceof Refusal) postMessage({ id: m.id, error: error.message });
      else if (error instanceof Stopped) postMessage({ id: m.id, error: error.message, stopped: true });
      else postMessage({ id: m.id, error: stoppedWords(who, error), stopped: true });
    });
  };
}

// Starts a module, hands it the game's files (in its own file system under
// /game, the bytes themselves rather than copies), answers what read(module)
// answers, and takes the files away again: what the module keeps of them it
// has read by then. A trap meanwhile is a Stopped naming the file the module
// opened last.
function withGameFiles(files, who, read) {
  var reading = '';
  return VantrelRenderer({ print: function () {}, printErr: function () {} }).then(function (module) {
    var FS = module.FS;
    files.forEach(function (file) {
      var path = '/game/' + file.path;
      FS.mkdirTree(path.slice(0, path.lastIndexOf('/')));
      FS.writeFile(path, file.bytes, { canOwn: true });
    });
    var open = FS.open;
    FS.open = function (path) {
      var stream = open.apply(this, arguments);
      if (FS.isFile(stream.node.mode)) reading = String(path);
      return stream;
    };
    var answer = read(module);
    files.forEach(function (file) { FS.unlink('/game/' + file.path); });
    return answer;
  }).catch(function (error) {
    if (error instanceof Refusal || error instanceof Stopped) throw error;
    throw new Stopped((reading ? 'reading ' + reading + ', ' : '') + stoppedWords(who, error));
  });
}

// The text an entry point of the module answers (its last error, say).
function moduleText(module, call) {
  return module.ccall(call, 'string', [], []);
}

// ---- The drawing worker ------------------------------------------------------

var requestAt = 0;  // the module's DrawRequest
var requestFields = null;

// Writes request into the module's DrawRequest, field by field as the module
// names them: each a whole number (true and false as 1 and 0) that fits 32
// bits, or the request is refused.
function writeRequest(request) {
  if (!requestFields) {
    requestFields = moduleText(renderer, 'VantrelDrawRequestFields').split(',');
    requestAt = renderer._malloc(4 * requestFields.length);
  }
  requestFields.forEach(function (name, i) {
    var value = request[name];
    if (value === true || value === false) value = value ? 1 : 0;
    if (!Number.isInteger(value) || value < -0x80000000 || value > 0x7fffffff)
      throw new Refusal('the drawing\'s ' + name + ' must be a whole number, not ' + value);
    renderer.HEAP32[(requestAt >> 2) + i] = value;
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

var drawingCalls = {
  load: function (what) {
    return withGameFiles(what.files, 'the renderer', function (module) {
      renderer = module;
      if (!module.ccall('VantrelLoad', 'number', ['string', 'number', 'string'],
                        ['/game', what.gameObjects ? 1 : 0, what.gamedat ? '/game/GAMEDAT' : '']))
        throw new Refusal(moduleText(module, 'VantrelError'));
      return { palettes: palettes(), gameObjects: module._VantrelHasGameObjects() === 1 };
    });
  },

  draw: function (request) {
    if (!renderer) throw new Refusal('no world is loaded');
    writeRequest(request);
    var start = performance.now();
    var drawn = renderer._VantrelDraw(requestAt);
    var ms = performance.now() - start;
    if (!drawn) throw new Refusal(moduleText(renderer, 'VantrelError'));
    var at = renderer._VantrelDrawnPixels();
    var pixels = renderer.HEAPU8.slice(at, at + renderer._VantrelDrawnBytes());
    return new Transfer({ pixels: pixels.buffer, animates: drawn === 2, ms: ms }, [pixels.buffer]);
  }
};

serve(drawingCalls, 'the renderer');
