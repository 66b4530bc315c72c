// The empty page's chooser: a game folder, and a saved game's if wanted,
// picked with the folder pickers or dropped onto the map; read here, never
// sent anywhere.
(function () {
  'use strict';

  // A control (not yet added) for map: load(files, gamedat) loads the files
  // read (a promise), say(words, isError) tells the visitor, answered() is
  // called once each folder has been loaded or refused.
  function chooserControl(map, load, say, answered) {
    var Chooser = L.Control.extend({
      options: { position: 'topleft' },
      onAdd: function () {
        var div = L.DomUtil.create('div', 'vantrel-panel vantrel-chooser');
        div.id = 'chooser';
        L.DomEvent.disableClickPropagation(div);
        var intro = L.DomUtil.create('p', '', div);
        intro.textContent = 'Choose the folder of a game (the one holding STATIC), or drop it ' +
            'onto the map; its saved game (GAMEDAT, or the newest of Exult\'s saves) is read ' +
            'with it. Its files stay in this browser.';
        var gameLabel = L.DomUtil.create('label', '', div);
        gameLabel.textContent = 'Game folder ';
        var game = L.DomUtil.create('input', '', gameLabel);
        game.type = 'file';
        game.id = 'game-folder';
        game.webkitdirectory = true;
        game.multiple = true;
        var saveLabel = L.DomUtil.create('label', '', div);
        saveLabel.textContent = 'Saved game (GAMEDAT), if wanted ';
        var save = L.DomUtil.create('input', '', saveLabel);
        save.type = 'file';
        save.id = 'gamedat-folder';
        save.webkitdirectory = true;
        save.multiple = true;
        var fileLabel = L.DomUtil.create('label', '', div);
        fileLabel.textContent = 'or a saved game of Exult (exultNNbg.sav, exultNNsi.sav) ';
        var saveFile = L.DomUtil.create('input', '', fileLabel);
        saveFile.type = 'file';
        saveFile.id = 'save-file';
        saveFile.accept = '.sav';
        // The folder's own saved game is read unless the visitor wants the
        // game as it begins.
        var ownLabel = L.DomUtil.create('label', '', div);
        var own = L.DomUtil.create('input', '', ownLabel);
        own.type = 'checkbox';
        own.id = 'own-save';
        own.checked = true;
        ownLabel.appendChild(document.createTextNode(' Read the folder\'s own saved game'));
        // Which saved game was read: the folder's own, when it holds one.
        var told = L.DomUtil.create('p', '', div);
        told.id = 'chosen-save';
        told.hidden = true;
        var chosen = { game: null, gamedat: null };
        function use() {
          if (!chosen.game) return;
          // What was said of an earlier folder goes at once.
          say('Reading the folder\u2026');
          told.hidden = true;
          VantrelWorkers.readChosen(chosen.game, chosen.gamedat, !own.checked).then(function (files) {
            var itsOwn = files.savedGame && files.savedGame !== 'chosen';
            told.textContent = itsOwn ? 'With the folder\'s saved game, ' + files.savedGame +
                ' (choose another above).' : '';
            told.hidden = !itsOwn;
            return load(files, !!files.savedGame);
          }).catch(function (error) {
            say(String(error.message || error), true);
          }).then(answered);
        }
        L.DomEvent.on(game, 'change', function () { chosen.game = game.files; use(); });
        L.DomEvent.on(own, 'change', use);
        L.DomEvent.on(save, 'change', function () { chosen.gamedat = save.files; use(); });
        L.DomEvent.on(saveFile, 'change', function () {
          var file = saveFile.files[0];
          if (!file) return;
          file.vantrelSaveFile = true;
          chosen.gamedat = [file];
          use();
        });
        var container = map.getContainer();
        container.addEventListener('dragover', function (e) { e.preventDefault(); });
        container.addEventListener('drop', function (e) {
          e.preventDefault();
          VantrelWorkers.droppedFiles(e.dataTransfer.items).then(function (files) {
            chosen.game = files;
            use();
          }, function (error) {
            say(String(error.message || error), true);
            answered();
          });
        });
        return div;
      }
    });

    return new Chooser();
  }

  window.VantrelChooser = { control: chooserControl };
})();
