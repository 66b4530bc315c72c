// The web map's workers, as the page sees them: the game's files read from
// a folder the visitor chose (the map's pack is unpacked in the workers), a channel to
// a worker that speaks worker.js's protocol, and the drawing workers that
// load the files into the renderer with a queue of tiles to draw.
// Nothing here leaves the browser.
(function () {
  'use strict';

  // The bounds the commands read a game's files within (world/), held
  // against the sizes of the files chosen before a byte of them is read.
  var MB = 1024 * 1024;
  var readingBudgetBytes = 512 * MB;  // all that reading a world may take
  var largestFixedBytes = 64 * MB;    // the U7IFIXnn files together
  var largestGameObjectsBytes = 32 * MB;  // the saved game's U7IREGnn together
  var largestBytes = [
    [/^SHAPES\.VGA$/, 256 * MB], [/^INITGAME\.DAT$/, 512 * MB], [/^U7CHUNKS$/, 48 * MB + 10],
    [/^(U7MAP|TFA\.DAT|XFORM\.TBL)$/, MB], [/^(TEXT\.FLX|SCHEDULE\.DAT)$/, 16 * MB],
    [/^(PALETTES\.FLX|U7IFIX[0-9A-F]{2})$/, 64 * MB]
  ];
  var largestSavedFileBytes = 64 * MB;

  // Why the files chosen ({ path, file }) cannot be read as the commands
  // read them, naming the file or the files and the bound, or ''.
  function sizeProblem(chosen) {
    var all = 0, fixed = 0, gameObjects = 0;
    for (var i = 0; i < chosen.length; ++i) {
      var c = chosen[i], size = c.file.size;
      var name = c.path.slice(c.path.lastIndexOf('/') + 1).toUpperCase();
      var most = largestSavedFileBytes;
      if (!/^GAMEDAT\//.test(c.path))
        largestBytes.forEach(function (b) { if (b[0].test(name)) most = b[1]; });
      if (size > most)
        return c.path + ' is ' + size + ' bytes, more than the ' + most / MB +
               ' MB a file of its kind may be';
      all += size;
      if (/^U7IFIX/.test(name)) fixed += size;
      if (/^GAMEDAT\/U7IREG/.test(c.path.toUpperCase())) gameObjects += size;
    }
    if (fixed > largestFixedBytes)
      return 'the U7IFIX files come to ' + fixed + ' bytes, more than the 64 MB that a ' +
             'world\'s fixed objects can justify';
    if (gameObjects > largestGameObjectsBytes)
      return 'the saved game\'s U7IREG files come to ' + gameObjects + ' bytes, more than the ' +
             '32 MB that a world\'s game objects can justify';
    if (all > readingBudgetBytes)
      return 'the files chosen come to ' + all + ' bytes, more than the 512 MiB that reading ' +
             'a world may take';
    return '';
  }

  // The files the world is made of, by their upper-case names in STATIC.
  function wantedInStatic(name) {
    return /^(U7MAP|U7CHUNKS|SHAPES\.VGA|TFA\.DAT|PALETTES\.FLX|XFORM\.TBL|INITGAME\.DAT|TEXT\.FLX|SCHEDULE\.DAT|USECODE|FONTS\.VGA|U7IFIX[0-9A-F]{2})$/
        .test(name);
  }

  // The game among the files of a chosen folder (File objects with a
  // relative path), as the commands read it: the files of the folder called
  // STATIC (or of the folder itself when it is STATIC), each in place of by
  // the file of its name in the patch folder beside it; and the saved games
  // beside STATIC (savesBeside). Answers { name, files: [{ path, file }],
  // saves }, name the chosen folder's, or throws an Error naming what is
  // missing.
  function chosenGame(gameFiles) {
    var chosen = [];
    // One STATIC folder, the first in name order that holds a U7MAP, should
    // the chosen folder hold more than one game.
    var statics = null;
    var games = Array.prototype.map.call(gameFiles, function (file) {
      var parts = relativePath(file).split('/');
      var entry = { file: file, folder: parts.slice(0, -1).join('/'),
                    name: parts[parts.length - 1],
                    kind: parts.length > 1 ? parts[parts.length - 2].toUpperCase() : 'STATIC' };
      if (entry.kind === 'STATIC' && entry.name.toUpperCase() === 'U7MAP' &&
          (statics === null || entry.folder < statics))
        statics = entry.folder;
      return entry;
    });
    var top = statics === null ? '' : statics.slice(0, statics.lastIndexOf('/') + 1);
    var patched = {};
    games.forEach(function (g) {
      if (g.kind === 'PATCH' && g.folder.toUpperCase() === (top + 'patch').toUpperCase() &&
          wantedInStatic(g.name.toUpperCase()) && !patched[g.name.toUpperCase()]) {
        patched[g.name.toUpperCase()] = true;
        chosen.push({ path: 'patch/' + g.name, file: g.file });
      }
    });
    var seen = {};
    games.forEach(function (g) {
      var name = g.name.toUpperCase();
      if (g.kind !== 'STATIC' || g.folder !== statics || !wantedInStatic(name) || seen[name])
        return;
      seen[name] = true;
      // A patch folder's USECODE lies over STATIC's (its functions in the place
      // of those of the same id): both are read.
      if (!patched[name] || name === 'USECODE') chosen.push({ path: 'STATIC/' + g.name, file: g.file });
    });
    if (!seen.U7MAP && !seen.U7CHUNKS && !seen['SHAPES.VGA'])
      throw new Error('the folder has no STATIC folder with the game\'s map ' +
                      '(U7MAP, U7CHUNKS, SHAPES.VGA)');
    var first = gameFiles.length ? relativePath(gameFiles[0]).split('/') : [];
    return { name: first.length > 1 ? first[0] : 'STATIC', files: chosen,
             saves: savesBeside(games, top) };
  }

  function relativePath(file) {
    return file.webkitRelativePath || file.relativePath || file.name;
  }

  // The game's files and the saved game's (one of chosenGame's saves, or
  // of savesApart; none when null) read, each file's size held against the
  // commands' bounds first: a promise of [{ path, bytes }], rejected with a
  // message naming the file and the bound passed before any is read.
  function readChosen(game, save) {
    var chosen = game.files.concat(save ? save.files : []);
    var problem = sizeProblem(chosen);
    if (problem) return Promise.reject(new Error(problem));
    return Promise.all(chosen.map(function (c) {
      return c.file.arrayBuffer().then(function (buffer) {
        return { path: c.path, bytes: new Uint8Array(buffer) };
      }, function () {
        throw new Error(c.path + ' cannot be read');
      });
    }));
  }

  // The people's and game objects' files at the top of a saved game's folder.
  var savedGameFile = /^(U7IREG[0-9A-F]{2}|NPC\.DAT|MONSNPCS\.DAT|SCHEDULE\.DAT|SAVEINFO\.DAT)$/i;
  // A saved game as one file: Exult's (exultNNbg.sav, exultNNsi.sav) and the
  // game's own (GAMEnn.U7).
  var saveFile = /^(exult[0-9]{1,4}(bg|si)\.sav|game[0-9]{1,4}\.u7)$/i;

  // A saved game: key (what the visitor's choice is kept as), name (its
  // folder's or file's), files [{ path, file }] as the module reads them
  // (GAMEDAT/NAME, or GAMEDAT for a file), number (its file's; -1 for a
  // folder) and time (its files' newest, ms).
  function savedGame(key, name, files, number) {
    return { key: key, name: name, files: files, number: number,
             time: Math.max.apply(null, files.map(function (f) { return f.file.lastModified || 0; })) };
  }

  // The saved games that a chosen game folder holds beside its STATIC (top:
  // the folder above STATIC, with its '/'): its GAMEDAT folder and the files
  // of saves there.
  function savesBeside(games, top) {
    var gamedat = (top + 'GAMEDAT').toUpperCase();
    var found = games.filter(function (g) {
      return g.folder.toUpperCase() === gamedat && savedGameFile.test(g.name);
    }).map(function (g) { return { path: 'GAMEDAT/' + g.name, file: g.file }; });
    var saves = found.length ? [savedGame('GAMEDAT', 'GAMEDAT', found, -1)] : [];
    games.forEach(function (g) {
      if (g.folder === top.slice(0, -1) && saveFile.test(g.name))
        saves.push(savedGame(g.name, g.name, [{ path: 'GAMEDAT', file: g.file }],
                             Number(/[0-9]+/.exec(g.name)[0])));
    });
    return saves;
  }

  // A saved game chosen apart from the game: a GAMEDAT folder's files (its
  // files at the top alone) or one file; null when it holds nothing a saved
  // game has.
  function saveApart(files, oneFile) {
    if (oneFile) {
      var file = files[0];
      if (!file) return null;
      var one = savedGame('apart:' + file.name, file.name, [{ path: 'GAMEDAT', file: file }], -1);
      one.oneFile = true;
      return one;
    }
    var found = [];
    Array.prototype.forEach.call(files, function (f) {
      var parts = relativePath(f).split('/');
      var name = parts[parts.length - 1];
      if (parts.length <= 2 && savedGameFile.test(name))
        found.push({ path: 'GAMEDAT/' + name, file: f });
    });
    if (!found.length) return null;
    var folder = relativePath(files[0]).split('/')[0];
    return savedGame('apart:' + folder + '/', folder, found, -1);
  }

  // Every file (with its path below the dropped folder) of the entries of a
  // drop, as File objects carrying relativePath: the game's files lie at
  // most a few folders down, so the walk goes no deeper, nor past a bound
  // of entries, whatever was dropped. Called during the drop event, whose
  // items are gone after it. Rejects, naming it, when a dropped folder could
  // not be listed and nothing else was dropped: a page opened from disk may
  // be refused the folders of a drop (and the files in them) but not the
  // files dropped themselves.
  var deepestDrop = 4, mostDropped = 20000;
  function droppedFiles(items) {
    var files = [];
    var unlisted = [];
    var entriesSeen = 0;
    function walk(entry, prefix, dropped) {
      if (++entriesSeen > mostDropped || prefix.split('/').length > deepestDrop)
        return Promise.resolve();
      if (entry.isFile) {
        return new Promise(function (done) {
          function keep(file) {
            file.relativePath = prefix + entry.name;
            files.push(file);
            done();
          }
          entry.file(keep, function () {
            if (dropped) keep(dropped);
            else done();
          });
        });
      }
      var reader = entry.createReader();
      return new Promise(function (done) {
        var all = [];
        (function more() {
          reader.readEntries(function (batch) {
            if (!batch.length) {
              Promise.all(all.map(function (e) { return walk(e, prefix + entry.name + '/'); }))
                  .then(done);
              return;
            }
            all = all.concat(Array.prototype.slice.call(batch));
            more();
          }, function () {
            unlisted.push(prefix + entry.name);
            done();
          });
        })();
      });
    }
    var walks = [];
    for (var i = 0; i < items.length; ++i) {
      var entry = items[i].webkitGetAsEntry && items[i].webkitGetAsEntry();
      var dropped = entry && entry.isFile && items[i].getAsFile ? items[i].getAsFile() : null;
      if (entry) walks.push(walk(entry, '', dropped));
    }
    return Promise.all(walks).then(function () {
      if (!files.length && unlisted.length)
        throw new Error('this browser does not let the page read the dropped folder ' +
                        unlisted[0] + ' (a page opened from disk may not): choose it with ' +
                        'the Game folder button');
      return files;
    });
  }

  // The renderer's module compiled once for all the workers: its
  // WebAssembly, which the module's script holds as a data address, is taken
  // out of the workers' source and compiled here, off the workers' start,
  // and each worker is handed the compiled module (worker.js). Where the
  // script holds it otherwise, each worker compiles its own. The workers'
  // scripts are made once for each kind (by what they add to the source),
  // an address many workers start from: making one costs the page's thread
  // about a millisecond.
  var wasmAddress = 'wasmBinaryFile="data:application/octet-stream;base64,';
  // { of: the source it was made from, source, compiled, urls: by more }
  var renderer = null;

  function rendererModule() {
    var source = window.VANTREL_WORKER_SOURCE;
    if (renderer && renderer.of === source) return renderer;
    if (renderer) {
      Object.keys(renderer.urls).forEach(function (more) {
        URL.revokeObjectURL(renderer.urls[more]);
      });
    }
    renderer = { of: source, source: source, compiled: null, urls: {} };
    var at = source.indexOf(wasmAddress);
    var end = at < 0 ? -1 : source.indexOf('"', at + wasmAddress.length);
    if (end < 0) return renderer;
    var wasm = base64Bytes(source.slice(at + wasmAddress.length, end));
    renderer.compiled = WebAssembly.compile(wasm);
    renderer.source = 'var VANTREL_MODULE_GIVEN = true;\n' + source.slice(0, at) +
                      'wasmBinaryFile="' + source.slice(end);
    return renderer;
  }

  // Every file below a folder's handle (FileSystemDirectoryHandle: one
  // picked, dropped or kept), as File objects carrying relativePath from the
  // folder's own name on, within the bounds a drop's walk keeps to. Rejects
  // when the folder cannot be listed (its permission withdrawn, say).
  function handleFiles(folder) {
    var files = [];
    var entriesSeen = 0;
    function walk(handle, prefix) {
      if (++entriesSeen > mostDropped || prefix.split('/').length > deepestDrop)
        return Promise.resolve();
      if (handle.kind === 'file') {
        return handle.getFile().then(function (file) {
          file.relativePath = prefix + handle.name;
          files.push(file);
        }, function () {});
      }
      var inside = handle.values();
      var walks = [];
      function more() {
        return inside.next().then(function (step) {
          if (step.done) return Promise.all(walks);
          walks.push(walk(step.value, prefix + handle.name + '/'));
          return more();
        });
      }
      return more();
    }
    return walk(folder, '').then(function () { return files; });
  }

  // The bytes of base64 text.
  function base64Bytes(text) {
    if (Uint8Array.fromBase64) return Uint8Array.fromBase64(text);
    var binary = atob(text);
    var bytes = new Uint8Array(binary.length);
    for (var i = 0; i < binary.length; ++i) bytes[i] = binary.charCodeAt(i);
    return bytes;
  }

  // A worker made from the renderer's module, worker.js and then more (the
  // answers' code), spoken to by worker.js's protocol (bare: one that never
  // starts its module, for worker.js's calls that need none): call(name, args,
  // transfer) answers a promise of the call's result, rejected with an Error
  // whose stopped is set when the module trapped (the worker is then of no
  // more use). A worker that dies rejects every call still waiting, saying
  // that who ('the renderer') stopped.
  function Channel(who, more, bare) {
    var module = rendererModule();
    more = more || '';
    if (!module.urls[more]) {
      module.urls[more] =
          URL.createObjectURL(new Blob([module.source + more], { type: 'text/javascript' }));
    }
    this.worker = new Worker(module.urls[more]);
    this.waiting = {};
    this.nextId = 1;
    var channel = this;
    if (module.compiled && !bare) {
      module.compiled.then(function (compiled) {
        channel.worker.postMessage({ module: compiled });
      }, function (error) {
        channel.worker.postMessage({ module: null, why: String(error && error.message || error) });
      });
    }
    this.worker.onmessage = function (e) {
      var m = e.data;
      var job = channel.waiting[m.id];
      if (!job) return;
      delete channel.waiting[m.id];
      if (m.error === undefined) {
        job.done(m.result);
        return;
      }
      var error = new Error(m.error);
      error.stopped = !!m.stopped;
      job.fail(error);
    };
    this.worker.onerror = function (e) {
      e.preventDefault();
      channel.fail(who + ' stopped (' + (e.message || 'an error') + ')');
    };
  }

  Channel.prototype.call = function (name, args, transfer) {
    var channel = this;
    return new Promise(function (done, fail) {
      var id = channel.nextId++;
      channel.waiting[id] = { done: done, fail: fail };
      channel.worker.postMessage({ id: id, call: name, args: args || [] }, transfer || []);
    });
  };

  // Every call still waiting fails with words, as a trap.
  Channel.prototype.fail = function (words) {
    var waiting = this.waiting;
    this.waiting = {};
    Object.keys(waiting).forEach(function (id) {
      var error = new Error(words);
      error.stopped = true;
      waiting[id].fail(error);
    });
  };

  // The worker is stopped; what waits is dropped unanswered.
  Channel.prototype.close = function () {
    this.worker.terminate();
    this.waiting = {};
  };

  Channel.prototype.pending = function () {
    return Object.keys(this.waiting).length;
  };

  // Drawing workers that all hold the same world, and the tiles waiting for one.
  function Pool(count) {
    this.count = count;
    this.workers = [];
    this.queue = [];
    this.jobs = {};
    this.nextId = 1;
    this.load = null;
    this.spares = [];
    this.unpackers = [];
    this.restWanted = false;  // see readRest
    this.cycled = null;  // [first, last]: the indices whose colours cycle, for draw's cycles
    this.people = null;  // the marks of the people drawings with people draw (setPeople)
    this.onTrap = function () {};
  }

  // Makes the workers of the next load now, so that their modules compile
  // while the world's files are still on their way.
  Pool.prototype.prepare = function () {
    for (var i = 0; i < this.count; ++i)
      if (!this.spares[i]) this.spares[i] = new Channel('the renderer');
    while (this.unpackers.length < unpackerCount)
      this.unpackers.push(new Channel('the unpacker', '', true));
  };

  // The members of the map's pack (export/webmap_pack.h) are inflated at
  // once, shared among workers of their own (made beforehand by prepare: as
  // many as the cores beside the page's thread allow, and no more than
  // four, for each worker made costs the page's thread while it starts the
  // map), which are closed once done: a promise of their buffers, in order,
  // count times (each worker's its own).
  var mostUnpackers = 4;
  var unpackerCount =
      Math.max(1, Math.min((navigator.hardwareConcurrency || 2) - 1, mostUnpackers));

  Pool.prototype.inflate = function (members, count) {
    // What the members say they inflate to (their gzip trailers) is held
    // against the bound of reading a world before any is inflated.
    var declared = Array.isArray(members) ? members.reduce(function (sum, member) {
      var n = String(member).length, c = function (i) { return member.charCodeAt(i) & 0xFF; };
      return sum + (n < 4 ? 0 : (c(n - 4) | c(n - 3) << 8 | c(n - 2) << 16 | c(n - 1) << 24) >>> 0);
    }, 0) : Infinity;
    if (declared > readingBudgetBytes) return Promise.reject(new Error('the pack is damaged'));
    var unpackers = this.unpackers;
    this.unpackers = [];
    while (unpackers.length < Math.min(members.length, unpackerCount))
      unpackers.push(new Channel('the unpacker', '', true));
    var inflated = members.map(function (member, i) {
      return unpackers[i % unpackers.length].call('inflate', [member, count - 1]);
    });
    var close = function () { unpackers.forEach(function (c) { c.close(); }); };
    return Promise.all(inflated).then(function (copies) {
      // A step of loading, in the page's timeline (as map.js marks its own).
      if (window.performance && performance.mark) performance.mark('vantrel page: pack inflated');
      var each = [];
      for (var w = 0; w < count; ++w) each.push(copies.map(function (c) { return c[w]; }));
      return each;
    }).finally(close);
  };

  // A worker of the pool loads the world: from the pack's members inflated
  // when given (a promise of each worker's buffers, its own handed over),
  // else from what the load was given.
  Pool.prototype.spawn = function (slot, inflated) {
    var pool = this;
    var channel = this.spares[slot] || new Channel('the renderer');
    this.spares[slot] = null;
    // partial: it holds only the view's part of the world yet; drawing: the
    // jobs it was sent, by id; resting: it reads the rest of the world.
    var worker = { channel: channel, drawing: {}, resting: false, ready: false, slot: slot,
                   partial: !!pool.load.what.view };
    pool.workers[slot] = worker;
    (inflated || Promise.resolve(null)).then(function (each) {
      if (!each) {
        return pool.given().then(function (what) {
          return worker.channel.call('load', [what]);
        });
      }
      var given = Object.assign({}, pool.load.what, { pack: null, inflated: each[slot] });
      return worker.channel.call('load', [given], each[slot]);
    }).then(function (reply) {
      worker.ready = true;
      if (pool.people) worker.channel.call('people', [pool.people]).catch(function () {});
      if (!pool.load.done) {
        pool.load.done = true;
        pool.load.resolve(reply);
      }
      pool.next(worker);
    }, function (error) {
      if (pool.workers[slot] !== worker) return;
      worker.channel.close();
      if (!pool.load.done) {
        pool.load.done = true;
        pool.stop();
        pool.load.reject(error);
      }
    });
    return worker;
  };

  // Loads the game's files into every worker: world holds them ({ files })
  // or the map's pack ({ pack }, worker.js); view ({ x, y, width, height },
  // world pixels), when given, is read first. Answers a promise of the first
  // worker's reply ({ palettes, gameObjects }), rejected with its error.
  Pool.prototype.start = function (world, gameObjects, gamedat, view) {
    var pool = this;
    this.stop();
    this.people = null;
    return new Promise(function (resolve, reject) {
      pool.load = { what: { files: world.files, pack: world.pack, gameObjects: gameObjects,
                            gamedat: gamedat, view: view },
                    resolve: resolve, reject: reject, done: false };
      var inflated = world.pack ? pool.inflate(world.pack, pool.count) : null;
      for (var i = 0; i < pool.count; ++i) pool.spawn(i, inflated);
    });
  };

  // Once every worker has the map's pack, the page keeps no copy of it (some
  // 6 MB as text): reread() answers a promise of it again, for a worker that
  // replaces one that failed.
  Pool.prototype.forgetPack = function (reread) {
    if (!this.load || !this.load.what.pack) return;
    this.load.what.pack = null;
    this.load.reread = reread;
  };

  // A promise of what the workers are given to load, the pack read again
  // when forgotten.
  Pool.prototype.given = function () {
    var load = this.load;
    if (load.what.pack !== null) return Promise.resolve(load.what);
    return load.reread().then(function (pack) {
      var again = {};
      Object.keys(load.what).forEach(function (key) { again[key] = load.what[key]; });
      again.pack = pack;
      return again;
    });
  };

  // The view is drawn: the workers that hold only its part of the world
  // read the rest once idle (a drawing beyond the part reads it at once).
  Pool.prototype.readRest = function () {
    this.restWanted = true;
    for (var i = 0; i < this.workers.length; ++i) this.next(this.workers[i]);
  };

  Pool.prototype.stop = function () {
    this.restWanted = false;
    this.workers.forEach(function (w) { w.channel.close(); });
    this.workers = [];
    var jobs = this.jobs;
    this.queue = [];
    this.jobs = {};
    Object.keys(jobs).forEach(function (id) { jobs[id].then('stopped'); });
  };

  // A worker whose module trapped is replaced; the tile it drew fails with
  // the reason, which the page shows, and the others it was sent wait for
  // another worker.
  Pool.prototype.trapped = function (worker, why) {
    var pool = this;
    Object.keys(worker.drawing).reverse().forEach(function (id) {
      var job = worker.drawing[id];
      if (job.then === dropped) delete pool.jobs[id];
      else pool.queue.unshift(job);
    });
    worker.drawing = {};
    worker.channel.close();
    this.onTrap(why);
    if (this.workers[worker.slot] === worker) this.spawn(worker.slot);
  };

  // Tiles sent to a worker at once: it draws the next while the page shows
  // the last.
  var mostDrawing = 3;

  Pool.prototype.next = function (worker) {
    if (!worker.ready || worker.resting) return;
    while (this.queue.length && Object.keys(worker.drawing).length < mostDrawing)
      this.send(worker, this.queue.shift());
    var pool = this;
    // The view drawn, an idle worker reads the rest of the world.
    if (!this.queue.length && !Object.keys(worker.drawing).length && worker.partial &&
        pool.restWanted) {
      worker.partial = false;
      worker.resting = true;
      worker.channel.call('rest', []).then(function () {
        worker.resting = false;
        pool.next(worker);
      }, function (error) {
        if (pool.workers[worker.slot] !== worker) return;
        worker.resting = false;
        if (error.stopped) pool.trapped(worker, error.message);
        else pool.onTrap(error.message);
      });
    }
  };

  Pool.prototype.send = function (worker, job) {
    var pool = this;
    worker.drawing[job.id] = job;
    worker.channel.call('draw', [job.request, job.colours, job.cycled]).then(function (drawn) {
      delete worker.drawing[job.id];
      delete pool.jobs[job.id];
      if (job.then === dropped && drawn.bitmap) drawn.bitmap.close();
      job.then(null, drawn);
      pool.next(worker);
    }, function (error) {
      if (pool.workers[worker.slot] !== worker) return;  // stopped meanwhile
      delete worker.drawing[job.id];
      delete pool.jobs[job.id];
      job.then(error.message);
      if (error.stopped) pool.trapped(worker, error.message);
      else pool.next(worker);
    });
  };

  // Queues a rectangle to draw (the fields of the module's drawing request:
  // x, y, width, height, scale, objects, gameObjects, roofLift, palette,
  // tick, people), coloured at 1:1 in colours when given (worker.js's draw);
  // then(error, drawn) is called once, drawn { bitmap, pixels, animates,
  // cycles, ms }.
  // Answers the job's id for cancel.
  Pool.prototype.draw = function (request, colours, then) {
    var id = this.nextId++;
    var job = { id: id, request: request, colours: colours, cycled: this.cycled, then: then };
    this.jobs[id] = job;
    this.queue.push(job);
    for (var i = 0; i < this.workers.length; ++i) this.next(this.workers[i]);
    return id;
  };

  // The people that drawings asking for people draw from now on: marks, an
  // Int32Array's buffer of six numbers a person (worker.js's people), given
  // to every worker (a copy each) before any drawing asked after this.
  Pool.prototype.setPeople = function (marks) {
    this.people = marks;
    this.workers.forEach(function (w) {
      if (w && w.ready) w.channel.call('people', [marks]).catch(function () {});
    });
  };

  // A queued job is dropped; one being drawn is let finish, unseen.
  Pool.prototype.cancel = function (id) {
    var job = this.jobs[id];
    if (!job) return;
    var at = this.queue.indexOf(job);
    if (at >= 0) {
      this.queue.splice(at, 1);
      delete this.jobs[id];
    } else {
      job.then = dropped;
    }
  };

  function dropped() {}

  // Asks a worker that holds the world a question of its own (not a tile):
  // a promise of its answer, or of null when none is ready.
  Pool.prototype.ask = function (name, args) {
    var ready = this.workers.filter(function (w) { return w && w.ready; })[0];
    return ready ? ready.channel.call(name, args) : Promise.resolve(null);
  };

  Pool.prototype.pending = function () {
    return Object.keys(this.jobs).length;
  };

  window.VantrelWorkers = {
    Channel: Channel,
    Pool: Pool,
    chosenGame: chosenGame,
    relativePath: relativePath,
    readChosen: readChosen,
    saveApart: saveApart,
    sizeProblem: sizeProblem,
    droppedFiles: droppedFiles,
    handleFiles: handleFiles
  };
})();
