// The empty page's chooser: a game folder, picked with the folder picker or
// dropped onto the map, and which of its saved games to read (or one chosen
// apart); remembered in this browser (kept.js) to be opened again. Read
// here, never sent anywhere.
(function () {
  'use strict';

  var MB = 1024 * 1024;
  // Saves read for their titles and times alone: each as its loaders bound
  // one file, all together as reading a world is bound (those past it are
  // listed by their names and files' times).
  var largestDescribedBytes = 64 * MB, mostDescribedBytes = 512 * MB;

  // Two digits.
  function two(n) {
    return (n < 10 ? '0' : '') + n;
  }

  // The words of a saved game in the list: its title as the game shows it,
  // the file or folder it is, when it was saved and the game's day then.
  function saveWords(save) {
    var d = save.details || {};
    var words = d.title ? '\u201c' + d.title + '\u201d (' + save.name + ')'
              : save.key === 'GAMEDAT' ? 'GAMEDAT, the game in progress' : save.name;
    var when = new Date(save.when);
    if (save.when) {
      words += ', ' + when.getFullYear() + '-' + two(when.getMonth() + 1) + '-' +
               two(when.getDate()) + ' ' + two(when.getHours()) + ':' + two(when.getMinutes());
    }
    if (d.played) words += ', day ' + d.played[0] + ' ' + two(d.played[1]) + ':' + two(d.played[2]);
    return words;
  }

  // When a save was made: as its SAVEINFO.DAT says (the saving machine's
  // own time), else its files' newest time.
  function savedWhen(save) {
    var s = save.details && save.details.saved;
    return s ? new Date(s[0], s[1] - 1, s[2], s[3], s[4], s[5]).getTime() : save.time;
  }

  // Newest first; among saves of one time, the higher number.
  function newestFirst(a, b) {
    return b.when - a.when || b.number - a.number;
  }

  // A promise of saves with what each says of itself (details: { title,
  // saved, played } or { error }), read by a worker's module of its own.
  function describe(saves) {
    if (!saves.length) return Promise.resolve(saves);
    var files = [];
    var total = 0;
    var reads = saves.map(function (save, n) {
      var size = save.files.reduce(function (t, f) { return t + f.file.size; }, 0);
      if (size > largestDescribedBytes || (total += size) > mostDescribedBytes)
        return Promise.resolve();
      return Promise.all(save.files.map(function (f) {
        return f.file.arrayBuffer().then(function (buffer) {
          files.push({ path: f.path === 'GAMEDAT' ? 'SAVES/' + n
                                                  : 'SAVES/' + n + f.path.slice('GAMEDAT'.length),
                       bytes: new Uint8Array(buffer) });
        }, function () {});
      }));
    });
    return Promise.all(reads).then(function () {
      var channel = new VantrelWorkers.Channel('the renderer');
      return channel.call('saves', [{ files: files }, saves.length],
                          files.map(function (f) { return f.bytes.buffer; }))
          .then(function (details) {
            channel.close();
            return details;
          }, function () {
            channel.close();
            return saves.map(function () { return {}; });
          });
    }).then(function (details) {
      saves.forEach(function (save, n) {
        save.details = details[n] || {};
        save.when = savedWhen(save);
      });
      return saves;
    });
  }

  // A control (not yet added) for map: load(files, gamedat) loads the files
  // read (a promise), say(words, isError) tells the visitor, answered() is
  // called once each choice has been loaded or refused.
  function chooserControl(map, load, say, answered) {
    var Chooser = L.Control.extend({
      options: { position: 'topleft' },
      onAdd: function () {
        var div = L.DomUtil.create('div', 'vantrel-panel vantrel-chooser');
        div.id = 'chooser';
        L.DomEvent.disableClickPropagation(div);
        // Folded away on a phone once a game is read, its summary naming it.
        var fold = L.DomUtil.create('details', '', div);
        fold.id = 'chooser-fold';
        fold.open = true;
        var summary = L.DomUtil.create('summary', '', fold);
        summary.id = 'chooser-summary';
        summary.textContent = 'Your game';
        div = fold;
        var intro = L.DomUtil.create('p', '', div);
        intro.textContent = 'Choose the folder of a game (the one holding STATIC), or drop it ' +
            'onto the map; its saved games (GAMEDAT, Exult\'s and the game\'s own) are listed ' +
            'below it. Its files stay in this browser.';
        var gameLabel = L.DomUtil.create('label', '', div);
        gameLabel.textContent = 'Game folder ';
        var game = L.DomUtil.create('input', '', gameLabel);
        game.type = 'file';
        game.id = 'game-folder';
        game.webkitdirectory = true;
        game.multiple = true;
        var saveListLabel = L.DomUtil.create('label', '', div);
        saveListLabel.textContent = 'Saved game ';
        saveListLabel.hidden = true;
        var saveList = L.DomUtil.create('select', '', saveListLabel);
        saveList.id = 'saved-game';
        var apartLine = L.DomUtil.create('p', 'vantrel-apart', div);
        apartLine.appendChild(document.createTextNode('Or a saved game kept elsewhere: '));
        var saveLabel = L.DomUtil.create('label', '', apartLine);
        saveLabel.textContent = 'a GAMEDAT folder ';
        var save = L.DomUtil.create('input', '', saveLabel);
        save.type = 'file';
        save.id = 'gamedat-folder';
        save.webkitdirectory = true;
        save.multiple = true;
        var fileLabel = L.DomUtil.create('label', '', apartLine);
        fileLabel.textContent = 'or a save\'s file (exultNNbg.sav, GAMEnn.U7) ';
        var saveFile = L.DomUtil.create('input', '', fileLabel);
        saveFile.type = 'file';
        saveFile.id = 'save-file';
        saveFile.accept = '.sav,.u7';
        // What this browser remembers, and the buttons to open it again or
        // forget it.
        var keptLine = L.DomUtil.create('p', 'vantrel-kept', div);
        keptLine.id = 'kept';
        var keptWords = L.DomUtil.create('span', '', keptLine);
        keptWords.id = 'kept-words';
        var reopen = L.DomUtil.create('button', '', keptLine);
        reopen.id = 'reopen';
        reopen.type = 'button';
        var forget = L.DomUtil.create('button', '', keptLine);
        forget.id = 'forget';
        forget.type = 'button';
        forget.textContent = 'Forget';
        // First, where a returning visitor looks.
        fold.insertBefore(keptLine, intro);
        showKept(null, '');

        // The game chosen: { name, files, saves } (workers.js's chosenGame),
        // the folder's handle when there is one, and the save chosen apart.
        var chosen = null, handle = null, apart = null;
        var kept = null;  // what the browser remembers ({ name, handle or files, apart })
        var keptNow = false;  // whether the game chosen is the one kept
        var busy = 0;

        function showKept(record, words) {
          kept = record;
          keptWords.textContent = words;
          reopen.hidden = forget.hidden = !record;
          if (record) reopen.textContent = 'Reopen ' + record.name;
          keptLine.hidden = !words && !record;
        }

        function fail(error) {
          say(String(error && error.message || error), true);
        }

        function selectedSave() {
          var key = saveList.value;
          return allSaves().filter(function (s) { return s.key === key; })[0] || null;
        }

        function allSaves() {
          return chosen ? (apart ? [apart] : []).concat(chosen.saves) : [];
        }

        // Lists the saves of the game (and the one apart), newest first, and
        // selects the one wanted (a key), else the one apart, else the newest.
        function listSaves(wanted) {
          var saves = allSaves().slice().sort(newestFirst);
          saveList.textContent = '';
          saves.forEach(function (s) {
            var option = L.DomUtil.create('option', '', saveList);
            option.value = s.key;
            option.textContent = saveWords(s);
          });
          var none = L.DomUtil.create('option', '', saveList);
          none.value = '';
          none.textContent = 'None: the game as it begins';
          var keys = saves.map(function (s) { return s.key; });
          saveList.value = wanted !== undefined && (wanted === '' || keys.indexOf(wanted) >= 0) ? wanted
                         : apart ? apart.key : keys.length ? keys[0] : '';
          saveListLabel.hidden = !saves.length;
        }

        // Reads the game with the save selected and loads it; once loaded,
        // remembers it unless it came from what is kept.
        function use(fromKept) {
          var save = selectedSave();
          say('Reading the folder\u2026');
          ++busy;
          return VantrelWorkers.readChosen(chosen, save).then(function (files) {
            return load(files, !!save);
          }).then(function () {
            summary.textContent = chosen.name + (save ? ', ' + (save.details && save.details.title ||
                                                                save.name) : '');
            if (window.matchMedia && window.matchMedia('(max-width: 600px)').matches)
              fold.open = false;
            return fromKept ? VantrelKept.keepSave(saveList.value) : remember();
          }).catch(fail).then(function () {
            --busy;
            answered();
          });
        }

        // Keeps what was chosen in this browser and says so.
        function remember() {
          var key = saveList.value;
          var apartFiles = apart && apart.files.map(function (f) {
            return { path: (apart.oneFile ? 'FILE/' : 'FOLDER/') + VantrelWorkers.relativePath(f.file),
                     file: f.file };
          });
          var keeping;
          if (handle) {
            keeping = VantrelKept.keepHandle(chosen.name, handle, apartFiles, key);
          } else {
            var of = function (entries) {
              return entries.map(function (f) {
                return { path: VantrelWorkers.relativePath(f.file), file: f.file };
              });
            };
            var everySave = [].concat.apply([], chosen.saves.map(function (s) { return s.files; }));
            var mine = selectedSave();
            var ownSave = mine && mine !== apart ? mine.files : [];
            // Every save where they fit, else the one chosen alone.
            var all = of(chosen.files.concat(everySave));
            var some = of(chosen.files.concat(ownSave));
            keeping = VantrelKept.sizeOf(all) + VantrelKept.sizeOf(apartFiles || []) <=
                      VantrelKept.mostKeptBytes || all.length === some.length
                ? VantrelKept.keepFiles(chosen.name, all, apartFiles, key)
                : VantrelKept.keepFiles(chosen.name, some, apartFiles, key).then(function (why) {
                    return why || 'only the saved game chosen';
                  });
          }
          var name = chosen.name;
          return keeping.then(function (why) {
            if (why && why.indexOf('Not kept') === 0) {
              showKept(null, why);
              return;
            }
            keptNow = true;
            return VantrelKept.recall().then(function (record) {
              var words = !record ? 'Not kept: ' + VantrelKept.unavailable() + '.'
                        : handle ? 'This browser remembers the folder ' + name + ' (its files ' +
                                   'stay where they are).'
                        : 'This browser keeps a copy of ' + name + '\'s game files' +
                          (why ? ', with ' + why : '') + '.';
              showKept(record, words);
            });
          });
        }

        // A game chosen: its files (File objects with their relative paths)
        // and its folder's handle, if any. wanted: the save to select (a key).
        function chooseGame(files, folderHandle, wanted, fromKept) {
          say('Reading the folder\u2026');
          ++busy;
          return Promise.resolve().then(function () {
            keptNow = !!fromKept;
            chosen = VantrelWorkers.chosenGame(files);
            handle = folderHandle || null;
            return describe(allSaves());
          }).then(function () {
            listSaves(wanted);
            return use(fromKept);
          }, function (error) {
            chosen = null;
            listSaves();
            fail(error);
            answered();
          }).then(function () { --busy; });
        }

        // A save chosen apart: listed and selected, the game read with it.
        function chooseApart(save) {
          if (!save) return;
          apart = save;
          if (!chosen) {
            say('Choose the game\'s folder too.');
            answered();
            return;
          }
          ++busy;
          describe([apart]).then(function () {
            listSaves(apart.key);
            return use(false);
          }).then(function () { --busy; });
        }

        // The folder of a handle read and chosen, asking the visitor's leave
        // to read it where the browser has not kept it (only in answer to a
        // click, as the browser wants).
        function chooseHandle(folder, wanted, fromKept) {
          ++busy;
          var asked = folder.queryPermission({ mode: 'read' }).then(function (state) {
            return state === 'granted' ? state : folder.requestPermission({ mode: 'read' });
          });
          return asked.then(function (state) {
            if (state !== 'granted') {
              throw new Error('the browser was not let read ' + folder.name + ' again: choose it ' +
                              'with the Game folder button');
            }
            return VantrelWorkers.handleFiles(folder).catch(function (error) {
              throw new Error('the folder ' + folder.name + ' cannot be read again (' +
                              (error.message || error) + '): choose it with the Game folder button');
            });
          }).then(function (files) {
            return chooseGame(files, folder, wanted, fromKept);
          }, function (error) {
            fail(error);
            answered();
          }).then(function () { --busy; });
        }

        L.DomEvent.on(game, 'change', function () {
          if (game.files.length) chooseGame(game.files, null);
        });
        // Where the browser gives folder handles, the picker gives one, which
        // this browser can remember; elsewhere the input's own picker.
        // A picker the page is refused (in a frame of another site, say)
        // leaves the input's own from then on.
        var picker = typeof window.showDirectoryPicker === 'function';
        L.DomEvent.on(game, 'click', function (e) {
          if (!picker) return;
          e.preventDefault();
          window.showDirectoryPicker({ id: 'vantrel-game', mode: 'read' }).then(function (folder) {
            chooseHandle(folder);
          }, function (error) {
            if (error && error.name === 'AbortError') return;
            picker = false;
            game.click();
          });
        });
        L.DomEvent.on(saveList, 'change', function () { use(keptNow); });
        L.DomEvent.on(save, 'change', function () {
          chooseApart(VantrelWorkers.saveApart(save.files, false));
        });
        L.DomEvent.on(saveFile, 'change', function () {
          chooseApart(VantrelWorkers.saveApart(saveFile.files, true));
        });
        L.DomEvent.on(reopen, 'click', function () {
          if (!kept) return;
          var record = kept;
          apart = record.apart && record.apart.length ? apartOf(record.apart) : null;
          if (record.handle) chooseHandle(record.handle, record.save, true);
          else chooseGame(VantrelKept.keptFiles(record.files), null, record.save, true);
        });
        L.DomEvent.on(forget, 'click', function () {
          var name = kept ? kept.name : '';
          VantrelKept.forget().then(function () {
            showKept(null, 'Forgotten: this browser keeps nothing of ' + name + '.');
          });
        });
        var container = map.getContainer();
        container.addEventListener('dragover', function (e) { e.preventDefault(); });
        container.addEventListener('drop', function (e) {
          e.preventDefault();
          var items = e.dataTransfer.items;
          // A dropped folder's handle where the browser gives one; its
          // entries otherwise (both asked for while the drop lasts).
          var handleOf = items.length === 1 && items[0].getAsFileSystemHandle
              ? items[0].getAsFileSystemHandle().catch(function () { return null; })
              : Promise.resolve(null);
          var walked = VantrelWorkers.droppedFiles(items);
          walked.catch(function () {});
          handleOf.then(function (folder) {
            if (folder && folder.kind === 'directory') return chooseHandle(folder);
            return walked.then(function (files) { return chooseGame(files, null); }, function (error) {
              fail(error);
              answered();
            });
          });
        });
        // What this browser kept of an earlier visit is asked as the page
        // opens; the page is at work until it has answered.
        ++busy;
        VantrelKept.recall().then(function (record) {
          --busy;
          if (record) showKept(record, 'Last chosen: ' + record.name + '.');
        });
        this.busy = function () { return busy > 0; };
        return fold.parentNode;
      }
    });

    // A save chosen apart, kept as its files' relative paths under FILE/
    // (one file) or FOLDER/ (a GAMEDAT folder's), as saveApart takes it.
    function apartOf(keptFiles) {
      var oneFile = keptFiles[0].path.indexOf('FILE/') === 0;
      var files = VantrelKept.keptFiles(keptFiles.map(function (k) {
        return { path: k.path.slice(k.path.indexOf('/') + 1), file: k.file,
                 lastModified: k.lastModified };
      }));
      return VantrelWorkers.saveApart(files, oneFile);
    }

    return new Chooser();
  }

  window.VantrelChooser = { control: chooserControl };
})();
