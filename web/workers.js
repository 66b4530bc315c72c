// The web map's drawing workers, as the page sees them: the game's files
// unpacked from the map's pack or read from a folder the visitor chose, the
// workers that load them into the renderer, and a queue of tiles to draw.
// Nothing here leaves the browser.
(function () {
  'use strict';

  // No game file is anywhere near this; a bigger one is refused, unread.
  var largestFileBytes = 256 * 1024 * 1024;

  // The files the world is made of, by their upper-case names in STATIC.
  function wantedInStatic(name) {
    return /^(U7MAP|U7CHUNKS|SHAPES\.VGA|TFA\.DAT|PALETTES\.FLX|XFORM\.TBL|INITGAME\.DAT|TEXT\.FLX|SCHEDULE\.DAT|USECODE|FONTS\.VGA|U7IFIX[0-9A-F]{2})$/
        .test(name);
  }

  // The pack's gzip stream (base64) as [{ path, bytes }], its layout that of
  // export/webmap_pack.h.
  function unpack(base64) {
    var raw = atob(base64);
    var zipped = new Uint8Array(raw.length);
    for (var i = 0; i < raw.length; ++i) zipped[i] = raw.charCodeAt(i);
    var stream = new Blob([zipped]).stream().pipeThrough(new DecompressionStream('gzip'));
    return new Response(stream).arrayBuffer().then(function (buffer) {
      var bytes = new Uint8Array(buffer);
      var view = new DataView(buffer);
      var files = [];
      var at = 0;
      while (at < bytes.length) {
        if (at + 2 > bytes.length) throw new Error('the pack is damaged');
        var nameLength = view.getUint16(at, true);
        if (at + 2 + nameLength + 4 > bytes.length) throw new Error('the pack is damaged');
        var path = String.fromCharCode.apply(null, bytes.subarray(at + 2, at + 2 + nameLength));
        var size = view.getUint32(at + 2 + nameLength, true);
        var from = at + 2 + nameLength + 4;
        if (from + size > bytes.length) throw new Error('the pack is damaged at ' + path);
        // Views of the one unpacked buffer: the files are not copied again.
        files.push({ path: path, bytes: bytes.subarray(from, from + size) });
        at = from + size;
      }
      return files;
    });
  }

  // The game's files among those of a chosen folder (File objects with a
  // relative path): those of the folder called STATIC (or of the folder
  // itself when it is STATIC), and when gamedat, every U7IREGnn of the saved
  // game's folder and its people's files (NPC.DAT, MONSNPCS.DAT, SCHEDULE.DAT).
  // Answers a promise of [{ path, bytes }], or rejects with a
  // message naming what is missing or too large.
  function readChosen(gameFiles, gamedatFiles) {
    var chosen = [];
    var seen = {};
    // One STATIC folder, the first in name order that holds a U7MAP, should
    // the chosen folder hold more than one game.
    var statics = null;
    var inStatic = Array.prototype.filter.call(gameFiles, function (file) {
      var parts = (file.webkitRelativePath || file.relativePath || file.name).split('/');
      var folder = parts.length > 1 ? parts[parts.length - 2].toUpperCase() : 'STATIC';
      file.vantrelFolder = parts.slice(0, -1).join('/');
      file.vantrelName = parts[parts.length - 1];
      if (folder === 'STATIC' && file.vantrelName.toUpperCase() === 'U7MAP' &&
          (statics === null || file.vantrelFolder < statics))
        statics = file.vantrelFolder;
      return folder === 'STATIC';
    });
    inStatic.forEach(function (file) {
      var name = file.vantrelName.toUpperCase();
      if (file.vantrelFolder !== statics || !wantedInStatic(name) || seen['STATIC/' + name])
        return;
      seen['STATIC/' + name] = true;
      chosen.push({ path: 'STATIC/' + file.vantrelName, file: file });
    });
    if (!seen['STATIC/U7MAP'] && !seen['STATIC/U7CHUNKS'] && !seen['STATIC/SHAPES.VGA'])
      return Promise.reject(new Error('the folder has no STATIC folder with the game\'s map ' +
                                      '(U7MAP, U7CHUNKS, SHAPES.VGA)'));
    Array.prototype.forEach.call(gamedatFiles || [], function (file) {
      var parts = (file.webkitRelativePath || file.relativePath || file.name).split('/');
      var name = parts[parts.length - 1];
      if (/^(U7IREG[0-9A-F]{2}|NPC\.DAT|MONSNPCS\.DAT|SCHEDULE\.DAT)$/i.test(name)) chosen.push({ path: 'GAMEDAT/' + name, file: file });
    });
    return Promise.all(chosen.map(function (c) {
      if (c.file.size > largestFileBytes)
        return Promise.reject(new Error(c.path + ' is too large to be a game file (' +
                                        c.file.size + ' bytes)'));
      return c.file.arrayBuffer().then(function (buffer) {
        return { path: c.path, bytes: new Uint8Array(buffer) };
      }, function () {
        throw new Error(c.path + ' cannot be read');
      });
    }));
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

  // Workers that all hold the same world, and the tiles waiting for one.
  function Pool(count) {
    this.count = count;
    this.workers = [];
    this.queue = [];
    this.jobs = {};
    this.nextId = 1;
    this.load = null;
    this.onTrap = function () {};
  }

  Pool.prototype.spawn = function (slot) {
    var pool = this;
    var blob = new Blob([window.VANTREL_WORKER_SOURCE], { type: 'text/javascript' });
    var url = URL.createObjectURL(blob);
    var worker = { thread: new Worker(url), busy: null, ready: false, slot: slot };
    URL.revokeObjectURL(url);
    worker.thread.onmessage = function (e) { pool.answer(worker, e.data); };
    worker.thread.onerror = function (e) {
      e.preventDefault();
      pool.trapped(worker, 'the renderer stopped (' + (e.message || 'an error') + ')');
    };
    pool.workers[slot] = worker;
    worker.thread.postMessage(pool.load.message);
    return worker;
  };

  // Loads files into every worker; answers a promise of the first worker's
  // reply ({ palettes, gameObjects }), rejected with its error.
  Pool.prototype.start = function (files, gameObjects, gamedat) {
    var pool = this;
    this.stop();
    return new Promise(function (resolve, reject) {
      pool.load = { message: { type: 'load', files: files, gameObjects: gameObjects,
                               gamedat: gamedat },
                    resolve: resolve, reject: reject, done: false };
      for (var i = 0; i < pool.count; ++i) pool.spawn(i);
    });
  };

  Pool.prototype.stop = function () {
    this.workers.forEach(function (w) { w.thread.terminate(); });
    this.workers = [];
    var jobs = this.jobs;
    this.queue = [];
    this.jobs = {};
    Object.keys(jobs).forEach(function (id) { jobs[id].then('stopped'); });
  };

  Pool.prototype.answer = function (worker, m) {
    if (m.type === 'loaded') {
      var load = this.load;
      if (m.error) {
        worker.thread.terminate();
        if (!load.done) {
          load.done = true;
          this.stop();
          load.reject(new Error(m.error));
        }
        return;
      }
      worker.ready = true;
      if (!load.done) {
        load.done = true;
        load.resolve(m);
      }
      this.next(worker);
      return;
    }
    var job = worker.busy;
    worker.busy = null;
    if (job && job.id === m.id) {
      delete this.jobs[job.id];
      if (m.trapped) {
        this.trapped(worker, m.error, job);
        return;
      }
      job.then(m.error || null, m.pixels && new Uint8ClampedArray(m.pixels), m.ms, !!m.animates);
    }
    this.next(worker);
  };

  // A worker whose module trapped is replaced; the tile it drew fails with
  // the reason, which the page shows.
  Pool.prototype.trapped = function (worker, why, job) {
    worker.thread.terminate();
    job = job || worker.busy;
    worker.busy = null;
    if (job) {
      delete this.jobs[job.id];
      job.then(why);
    }
    this.onTrap(why);
    if (this.workers[worker.slot] === worker) this.spawn(worker.slot);
  };

  Pool.prototype.next = function (worker) {
    if (!worker.ready || worker.busy) return;
    var job = this.queue.shift();
    if (!job) return;
    worker.busy = job;
    worker.thread.postMessage(job.message);
  };

  // Queues a rectangle to draw; then(error, pixels, ms, animates) is called
  // once. Answers the job's id for cancel.
  Pool.prototype.draw = function (request, then) {
    var id = this.nextId++;
    request.type = 'draw';
    request.id = id;
    var job = { id: id, message: request, then: then };
    this.jobs[id] = job;
    this.queue.push(job);
    for (var i = 0; i < this.workers.length; ++i) this.next(this.workers[i]);
    return id;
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
      job.then = function () {};
    }
  };

  Pool.prototype.pending = function () {
    return Object.keys(this.jobs).length;
  };

  window.VantrelWorkers = {
    Pool: Pool,
    unpack: unpack,
    readChosen: readChosen,
    droppedFiles: droppedFiles
  };
})();
