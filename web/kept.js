// What the empty page remembers of the game a visitor chose, in this
// browser's own storage (IndexedDB) and nowhere else: the folder's handle
// where the browser gives one (its files stay where they are, read again
// with the visitor's leave), or else a copy of the files the page reads,
// within a bound. One game is remembered, the last one chosen.
(function () {
  'use strict';

  var MB = 1024 * 1024;
  // The most this page copies into the browser: the files a world is read
  // from, and its saves, come to a few MB in the demo and tens of MB in a
  // real game, while a browser may hold a site's storage to a share of a
  // small disk and drop it under pressure; a larger set is refused rather
  // than left to fail half-written.
  var mostKeptBytes = 128 * MB;
  // The game under one key, the saved game chosen in it under another (so
  // that choosing another save copies no file again).
  var database = 'vantrel-chooser', store = 'kept', gameKey = 'game', saveKey = 'save';

  // Why nothing can be kept here, or '' (told once, in words).
  var unavailable = '';

  // A promise of the open database, rejected with a sentence when this
  // browser keeps nothing for the page (a private window, a page opened
  // from disk in a browser that refuses it storage).
  function open() {
    return new Promise(function (done, fail) {
      var refused = function () {
        fail(new Error('this browser keeps nothing for this page' +
                       (location.protocol === 'file:' ? ' opened from disk' : '') +
                       '; choose the folder again on each visit'));
      };
      try {
        var request = indexedDB.open(database, 1);
        request.onupgradeneeded = function () { request.result.createObjectStore(store); };
        request.onsuccess = function () { done(request.result); };
        request.onerror = function (e) { e.preventDefault(); refused(); };
        request.onblocked = refused;
      } catch (error) {
        refused();
      }
    });
  }

  // Runs what(objectStore) in one transaction: a promise of the value of
  // the request it answers, once the transaction is complete.
  function transact(mode, what) {
    return open().then(function (db) {
      return new Promise(function (done, fail) {
        var request = null;
        try {
          var tx = db.transaction(store, mode);
          request = what(tx.objectStore(store));
          tx.oncomplete = function () { db.close(); done(request && request.result); };
          tx.onabort = tx.onerror = function (e) {
            if (e && e.preventDefault) e.preventDefault();
            db.close();
            var quota = tx.error && tx.error.name === 'QuotaExceededError';
            fail(new Error((quota ? 'the browser has no room for its files'
                                  : 'the browser could not keep its files (' +
                                    (tx.error || 'refused') + ')') +
                           '; choose the folder again next time'));
          };
        } catch (error) {
          db.close();
          fail(new Error('the browser could not keep its files (' + (error.message || error) +
                         '); choose the folder again next time'));
        }
      });
    });
  }

  // A promise of what was kept ({ name, handle } or { name, files: [{ path,
  // file, lastModified }] }, with apart: the files of a saved game chosen
  // apart, and save: the key of the saved game chosen), or of null with why
  // in unavailable() when nothing can be.
  function recall() {
    var game = null, save = null;
    return transact('readonly', function (s) {
      var request = s.get(gameKey);
      request.onsuccess = function () { game = request.result; };
      var saved = s.get(saveKey);
      saved.onsuccess = function () { save = saved.result; };
      return null;
    }).then(function () {
      unavailable = '';
      // What another version of the page may have kept is passed over.
      var whole = game && typeof game.name === 'string' &&
          (game.handle ? typeof game.handle.queryPermission === 'function'
                       : Array.isArray(game.files) && game.files.every(keptFile)) &&
          (!game.apart || (Array.isArray(game.apart) && game.apart.every(keptFile)));
      if (!whole) return null;
      if (typeof save === 'string') game.save = save;
      return game;
    }, function (error) {
      unavailable = error.message;
      return null;
    });
  }

  function keptFile(k) {
    return k && typeof k.path === 'string' && k.file instanceof Blob;
  }

  // Keeps a folder's handle, and a copy of the saved game chosen apart
  // (apart: [{ path, file }], or null): a promise of '' or of the sentence
  // saying why not.
  function keepHandle(name, handle, apart, save) {
    var size = sizeOf(apart || []);
    if (size > mostKeptBytes) return Promise.resolve(tooLarge(size));
    return put({ name: name, handle: handle, apart: copies(apart), when: Date.now() }, save);
  }

  function tooLarge(size) {
    return 'Not kept: its files come to ' + (size / MB).toFixed(1) + ' MB, more than the ' +
           mostKeptBytes / MB + ' MB this page keeps in the browser; choose the folder again ' +
           'next time.';
  }

  function copies(files) {
    return files && files.map(function (f) {
      return { path: f.path, file: f.file, lastModified: f.file.lastModified || 0 };
    });
  }

  // The size of files ([{ path, file }]) together.
  function sizeOf(files) {
    return files.reduce(function (n, f) { return n + f.file.size; }, 0);
  }

  // Keeps a copy of files and of the saved game chosen apart ([{ path,
  // file }] each, path the file's relative path; apart may be null), when
  // they come to no more than the bound, and the save chosen (its key): a
  // promise of '' or of the sentence saying why not ('Not kept: ...').
  function keepFiles(name, files, apart, save) {
    var size = sizeOf(files) + sizeOf(apart || []);
    if (size > mostKeptBytes) return Promise.resolve(tooLarge(size));
    return put({ name: name, files: copies(files), apart: copies(apart), when: Date.now() }, save);
  }

  // The game and the save chosen in it, in one transaction.
  function put(record, save) {
    return transact('readwrite', function (s) {
      s.put(record, gameKey);
      return s.put(save, saveKey);
    }).then(function () {
      return '';
    }, function (error) {
      return 'Not kept: ' + error.message + '.';
    });
  }

  // Keeps which saved game was chosen (its key; '' for none), the game kept
  // as it was: a promise of nothing, whatever the storage says.
  function keepSave(save) {
    return transact('readwrite', function (s) { return s.put(save, saveKey); }).catch(function () {});
  }

  // Forgets what was kept: a promise of nothing, whatever the storage says.
  function forget() {
    return transact('readwrite', function (s) {
      s.delete(saveKey);
      return s.delete(gameKey);
    }).catch(function () {});
  }

  // Files kept ([{ path, file, lastModified }]) as File objects carrying the
  // relative path they were chosen with (as a folder picker gives them),
  // their times kept.
  function keptFiles(kept) {
    return kept.map(function (k) {
      var file = new File([k.file], k.path.slice(k.path.lastIndexOf('/') + 1),
                          { lastModified: k.lastModified });
      file.relativePath = k.path;
      return file;
    });
  }

  window.VantrelKept = {
    recall: recall,
    keepHandle: keepHandle,
    keepFiles: keepFiles,
    keepSave: keepSave,
    forget: forget,
    keptFiles: keptFiles,
    sizeOf: sizeOf,
    mostKeptBytes: mostKeptBytes,
    unavailable: function () { return unavailable; }
  };
})();
