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
//   load({ files: [{ path, bytes }], pack: the map's pack or inflated: its
//          members inflated (ArrayBuffers, in order), gameObjects, gamedat })
//     -> { palettes: [768 bytes of RGB each], gameObjects, gamedat }
//     (gamedat, whether a saved game was loaded, as sent or, when not, as
//     the files hold one)
//     with view ({ x, y, width, height }, world pixels): the part of the
//     world that view needs first, the rest on rest() or when a drawing
//     needs it
//   rest() -> true: the whole world read, when only a view's part was in
//   inflate(member, copies) -> [ArrayBuffer, and copies more]: one gzip
//     member of the pack inflated (a worker that holds no world may do it)
//   pick(px, py, roofLift) -> JSON [[shape, frame, tx, ty, lift], ...]: the
//     terrain objects drawn at a world pixel, front to back
//   ground(tx, ty) -> JSON [shape, frame] or null: the ground tile of a tile
//   people(marks) -> how many are drawn: the people that drawings with
//     people draw, marks an Int32Array's buffer of six numbers a person as
//     the answers' worker gives them (index, x, y, lift, shape, frame)
//   draw(request, colours, cycled) -> { bitmap, pixels, animates, cycles, ms }:
//     request holds the fields the module names in VantrelDrawRequestFields
//     (x, y, width, height, scale, objects, gameObjects, roofLift, palette,
//     tick: -1 for the stored frames, people: whether the last people given
//     are drawn). bitmap, an ImageBitmap to show as it is: at 1:1
//     the palette indices in colours (256 RGBA words; none without them),
//     scaled the module's RGB. pixels: at 1:1 the indices, which the page
//     colours again as the colours cycle (null when colours were given and
//     nothing drawn cycles or animates). Both transferred. cycles: whether
//     any index is in cycled ([first, last]) when given.
//   saves({ files: [{ path: 'SAVES/n' or 'SAVES/n/NAME', bytes }] }, count)
//     -> [{ title, saved, played } or { error }]: what each of count saved
//     games (n from 0, a file or a GAMEDAT folder's files) says of itself
//     (VantrelSaveDetails), for the chooser's list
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
    if (m.call === undefined) return;  // the compiled module (starting)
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

// The map's pack: its gzip members, each a byte a character (the
// character's low 8 bits: world-pack.js is read as x-user-defined), each
// inflated into a buffer of the size its gzip trailer gives, at most what
// the bound any game's files keep to leaves; the members' bytes in order
// are the files in the layout of export/webmap_pack.h.
var largestPackBytes = 512 * 1024 * 1024;

// A member inflated, off the page's thread: a promise of its bytes.
function inflateMember(text, most) {
  var zipped = new Uint8Array(text.length);
  for (var i = 0; i < text.length; ++i) zipped[i] = text.charCodeAt(i) & 0xFF;
  if (zipped.length < 18) return Promise.reject(new Refusal('the pack is damaged'));
  var t = zipped.length - 4;
  var size = (zipped[t] | zipped[t + 1] << 8 | zipped[t + 2] << 16 | zipped[t + 3] << 24) >>> 0;
  if (size > most) return Promise.reject(new Refusal('the pack is damaged'));
  var inflating = new DecompressionStream('gzip');
  var writer = inflating.writable.getWriter();
  writer.write(zipped).catch(function () {});
  writer.close().catch(function () {});
  var reader = inflating.readable.getReader();
  var bytes = new Uint8Array(size);
  var at = 0;
  function more() {
    return reader.read().then(function (chunk) {
      if (chunk.done) return at;
      if (at + chunk.value.length > size) throw new Refusal('the pack is damaged');
      bytes.set(chunk.value, at);
      at += chunk.value.length;
      return more();
    });
  }
  return more().then(function (end) {
    if (end !== size) throw new Refusal('the pack is damaged');
    return bytes;
  }, function (error) {
    throw error instanceof Refusal ? error : new Refusal('the pack is damaged');
  });
}

// The members inflated here one after another, as [{ path, bytes }].
function unpack(members) {
  mark('pack in');
  if (!Array.isArray(members)) return Promise.reject(new Refusal('the pack is damaged'));
  var inflated = [];
  return members.reduce(function (before, text) {
    return before.then(function (left) {
      return inflateMember(String(text), left).then(function (bytes) {
        inflated.push(bytes);
        return left - bytes.length;
      });
    });
  }, Promise.resolve(largestPackBytes)).then(function () {
    mark('pack inflated');
    return inflatedFiles(inflated);
  });
}

// The files of the members inflated ([Uint8Array or ArrayBuffer], in order),
// one after another as if in one buffer: each a view of its member, or a
// copy of its pieces where it spans members.
function inflatedFiles(members) {
  var parts = members.map(function (m) { return m instanceof Uint8Array ? m : new Uint8Array(m); });
  var starts = [0];
  parts.forEach(function (part) { starts.push(starts[starts.length - 1] + part.length); });
  var size = starts[parts.length];
  if (size > largestPackBytes) throw new Refusal('the pack is damaged');
  var part = 0;  // the member the bytes asked for last began in
  function bytesAt(at, length) {
    while (part > 0 && at < starts[part]) --part;
    while (at >= starts[part + 1] && part + 1 < parts.length) ++part;
    var from = at - starts[part];
    if (from + length <= parts[part].length) return parts[part].subarray(from, from + length);
    var bytes = new Uint8Array(length);
    for (var done = 0, p = part; done < length; ++p) {
      var piece = parts[p].subarray(done ? 0 : from, Math.min(parts[p].length,
                                                             (done ? 0 : from) + length - done));
      bytes.set(piece, done);
      done += piece.length;
    }
    return bytes;
  }
  function number(at, length) {
    var bytes = bytesAt(at, length), value = 0;
    for (var i = length - 1; i >= 0; --i) value = value * 256 + bytes[i];
    return value;
  }
  var files = [];
  for (var at = 0; at < size;) {
    if (at + 2 > size) throw new Refusal('the pack is damaged');
    var nameLength = number(at, 2);
    if (at + 2 + nameLength + 4 > size) throw new Refusal('the pack is damaged');
    var path = String.fromCharCode.apply(null, bytesAt(at + 2, nameLength));
    var length = number(at + 2 + nameLength, 4);
    var from = at + 2 + nameLength + 4;
    if (from + length > size) throw new Refusal('the pack is damaged at ' + path);
    files.push({ path: path, bytes: bytesAt(from, length) });
    at = from + length;
  }
  return files;
}

// The steps of loading, in the page's timeline (a trace shows them).
function mark(what) {
  if (self.performance && performance.mark) performance.mark('vantrel worker: ' + what);
}

// The module, made as the worker starts: it compiles while the page still
// fetches the world's files. When the page took the WebAssembly out of this
// script (VANTREL_MODULE_GIVEN), its first message hands it compiled
// ({ module }, or module null and why when it could not be).
var starting = typeof VANTREL_MODULE_GIVEN === 'undefined' ?
    VantrelRenderer({ print: function () {}, printErr: function () {} }) :
    new Promise(function (made, fail) {
      self.addEventListener('message', function given(e) {
        if (!e.data || !('module' in e.data)) return;
        self.removeEventListener('message', given);
        var compiled = e.data.module;
        if (!compiled) {
          fail(new Stopped(stoppedWords('the renderer', e.data.why)));
          return;
        }
        VantrelRenderer({
          print: function () {}, printErr: function () {},
          instantiateWasm: function (imports, receive) {
            WebAssembly.instantiate(compiled, imports).then(function (instance) {
              receive(instance, compiled);
            }, fail);
            return {};
          }
        }).then(made, fail);
      });
    });

// Takes the worker's module, hands it the game's files of what was sent
// ({ files }, { pack }: the pack's members, or { inflated }: its members
// inflated) for which wanted(path) holds, in its own file system under /game
// (the bytes themselves rather than copies), answers what read(module,
// files) answers, and takes the files away again: what the module keeps of
// them it has read by then. A trap meanwhile is a Stopped naming the file the
// module opened last. With keep the files stay until the function it sets in
// keep.later is called with what to read from them then (the same read's
// form); it answers what that answers, or throws a Stopped likewise.
function withGameFiles(what, wanted, who, read, keep) {
  var reading = '';
  var files = null;
  // Exult's ZIP archives among them with their members inflated, which the
  // module reads stored (zip_inflate.js).
  var given = what.pack ? unpack(what.pack) :
      what.inflated ? new Promise(function (done) { done(inflatedFiles(what.inflated)); }) :
      Promise.resolve(what.files);
  return Promise.all([given.then(VantrelZipInflate.storeArchives), starting])
      .then(function (both) {
        files = both[0].filter(function (file) { return wanted(file.path); });
        var module = both[1];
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
        mark('files written');
        var answer = read(module, files);
        // The files gone and FS.open the module's own again: nothing of them
        // (nor of the message that brought them) stays reachable, so that the
        // pack, its text and the unpacked files are freed.
        var release = function () {
          files.forEach(function (file) { FS.unlink('/game/' + file.path); });
          FS.open = open;
          files.forEach(function (file) { freeBuffer(file.bytes.buffer); });
          files = null;
          collectSoon();
        };
        if (!keep) {
          release();
          return answer;
        }
        keep.later = function (readLater) {
          try {
            return readLater(module, files);
          } catch (error) {
            if (error instanceof Refusal || error instanceof Stopped) throw error;
            throw new Stopped((reading ? 'reading ' + reading + ', ' : '') +
                              stoppedWords(who, error));
          } finally {
            release();
          }
        };
        return answer;
      }).catch(function (error) {
        if (error instanceof Refusal || error instanceof Stopped) throw error;
        throw new Stopped((reading ? 'reading ' + reading + ', ' : '') + stoppedWords(who, error));
      });
}

// Frees the memory of a buffer made here now, not at the worker's next
// collection: it is detached, and so of no more use to anyone. (The
// browser's own buffers, such as a stream's, wait for the collection.)
function freeBuffer(buffer) {
  if (buffer.byteLength && buffer.transfer) buffer.transfer(0);
}

// Asks the worker's collector to run soon: what the browser made while the
// files came and were unpacked (the message's copy of the pack, the
// stream's pieces) is freed only when it collects, which an idle worker may
// not do for as long as it idles. A large buffer, never touched and so
// costing no memory, tells it that memory is wanted.
function collectSoon() {
  Promise.resolve().then(function () {
    try {
      void new ArrayBuffer(256 * 1024 * 1024);
    } catch (error) {
      // No room for even that much address space: nothing to tell.
    }
  });
}

// Whether what was sent holds a saved game: as it says, or when it does not
// say (a map's pack), as its files do.
function hasSave(what, files) {
  if (what.gamedat !== undefined) return !!what.gamedat;
  return files.some(function (file) { return file.path.indexOf('GAMEDAT/') === 0; });
}

// The text an entry point of the module answers (its last error, say).
function moduleText(module, call) {
  return module.ccall(call, 'string', [], []);
}

// ---- The drawing worker ------------------------------------------------------

var requestAt = 0;  // the module's DrawRequest
var requestFields = null;
// While the module holds only what the view needs, what reads the rest.
var rest = null;

// Reads the whole world when the module holds only the view's part.
function loadRest() {
  if (!rest) return;
  var later = rest;
  rest = null;
  later.later(function (module) {
    if (!module.ccall('VantrelLoad', 'number', ['string', 'number', 'string'],
                      ['/game', later.gameObjects ? 1 : 0, later.gamedat ? '/game/GAMEDAT' : '']))
      throw new Refusal(moduleText(module, 'VantrelError'));
  });
  mark('the rest of the world read');
}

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
  // what.view, when given ({ x, y, width, height } in world pixels): the
  // part of the world it needs is read first and the rest when a drawing
  // needs it or on rest(), so that the view is drawn sooner, as exactly.
  load: function (what) {
    var all = function () { return true; };
    var view = what.view;
    var keep = view ? { later: null, gameObjects: what.gameObjects, gamedat: false } : null;
    return withGameFiles(what, all, 'the renderer', function (module, files) {
      renderer = module;
      var gamedat = hasSave(what, files);
      var args = ['/game', what.gameObjects ? 1 : 0, gamedat ? '/game/GAMEDAT' : ''];
      var loaded = view ?
          module.ccall('VantrelLoadView', 'number',
                       ['string', 'number', 'string', 'number', 'number', 'number', 'number'],
                       args.concat([view.x, view.y, view.width, view.height].map(Math.round))) :
          module.ccall('VantrelLoad', 'number', ['string', 'number', 'string'], args);
      if (!loaded) throw new Refusal(moduleText(module, 'VantrelError'));
      if (keep) keep.gamedat = gamedat;
      mark(view ? 'the view\'s part of the world read' : 'the world read');
      return { palettes: palettes(), gameObjects: module._VantrelHasGameObjects() === 1,
               gamedat: gamedat };
    }, keep).then(function (answer) {
      rest = keep;
      return answer;
    });
  },

  // One member of the map's pack inflated, and copies of it (copies more
  // ArrayBuffers, all handed over): a worker's share of unpacking the pack
  // at once for as many workers.
  inflate: function (text, copies) {
    return inflateMember(String(text), largestPackBytes).then(function (bytes) {
      var buffers = [bytes.buffer];
      for (var i = 0; i < Math.min(copies, 8); ++i) buffers.push(bytes.buffer.slice(0));
      return new Transfer(buffers, buffers);
    });
  },

  saves: function (what, count) {
    var all = function () { return true; };
    return withGameFiles(what, all, 'the renderer', function (module) {
      var details = [];
      for (var n = 0; n < count; ++n) {
        details.push(JSON.parse(module.ccall('VantrelSaveDetails', 'string', ['string'],
                                             ['/game/SAVES/' + n])));
      }
      return details;
    });
  },

  // Reads the rest of the world now, when only a view's part is in.
  rest: function () {
    loadRest();
    return true;
  },

  // The terrain objects drawn at a world pixel, front to back (JSON): what a
  // click may pick beside the answers' things. The whole world is read first.
  pick: function (px, py, roofLift) {
    if (!renderer) throw new Refusal('no world is loaded');
    loadRest();
    return renderer.ccall('VantrelPickTerrain', 'string', ['number', 'number', 'number'],
                          [px, py, roofLift]);
  },

  // The ground tile of a world tile (JSON), null where an object stands in
  // the chunk's cell. The whole world is read first (a view's part holds
  // only its own chunks' patterns).
  ground: function (tx, ty) {
    if (!renderer) throw new Refusal('no world is loaded');
    loadRest();
    return renderer.ccall('VantrelGroundAt', 'string', ['number', 'number'], [tx, ty]);
  },

  // The people drawings with people draw, among the world's objects.
  people: function (marks) {
    if (!renderer) throw new Refusal('no world is loaded');
    var ints = new Int32Array(marks);
    var at = renderer._malloc(Math.max(4, ints.byteLength));
    renderer.HEAP32.set(ints, at >> 2);
    var count = renderer._VantrelSetPeople(at, Math.floor(ints.length / 6));
    renderer._free(at);
    return count;
  },

  draw: function (request, colours, cycled) {
    if (!renderer) throw new Refusal('no world is loaded');
    writeRequest(request);
    if (rest && !renderer._VantrelCovers(requestAt)) {
      loadRest();
      writeRequest(request);
    }
    var start = performance.now();
    var drawn = renderer._VantrelDraw(requestAt);
    var ms = performance.now() - start;
    if (!drawn) throw new Refusal(moduleText(renderer, 'VantrelError'));
    var at = renderer._VantrelDrawnPixels();
    var pixels = renderer.HEAPU8.subarray(at, at + renderer._VantrelDrawnBytes());
    var answer = { pixels: null, animates: drawn === 2, ms: ms, bitmap: null,
                   cycles: !!cycled && holdsAny(pixels, cycled[0], cycled[1]) };
    // The indices are kept by the page only to colour a tile again as its
    // colours cycle or its objects move.
    if (request.scale === 1 && (!colours || answer.cycles || answer.animates))
      answer.pixels = pixels.slice().buffer;
    if (request.scale === 1 && !colours) return new Transfer(answer, [answer.pixels]);
    var image = picture(request, pixels, request.scale === 1 ? colours : null);
    return createImageBitmap(image).then(function (bitmap) {
      spareImage = image;
      answer.bitmap = bitmap;
      return new Transfer(answer, answer.pixels ? [bitmap, answer.pixels] : [bitmap]);
    });
  }
};

// Whether any of the indices is from first to last.
function holdsAny(indices, first, last) {
  for (var i = 0; i < indices.length; ++i)
    if (indices[i] >= first && indices[i] <= last) return true;
  return false;
}

// The picture of a drawing, to be shown as it is: palette indices (1:1) in
// colours (256 RGBA words), or RGB. The last one made is used again once its
// bitmap is made, when of the same size: a tile leaves no garbage behind.
var spareImage = null;

function picture(request, pixels, colours) {
  var image = spareImage && spareImage.width === request.width &&
      spareImage.height === request.height ? spareImage : new ImageData(request.width, request.height);
  spareImage = null;
  var i = 0, n = request.width * request.height;
  if (colours) {
    var words = new Uint32Array(image.data.buffer);
    for (; i < n; ++i) words[i] = colours[pixels[i]];
  } else {
    var out = image.data;
    for (var p = 0, q = 0; i < n; ++i, p += 3, q += 4) {
      out[q] = pixels[p];
      out[q + 1] = pixels[p + 1];
      out[q + 2] = pixels[p + 2];
      out[q + 3] = 255;
    }
  }
  return image;
}

serve(drawingCalls, 'the renderer');
