// The web map's button that copies the link to the view shown: the
// clipboard's interface where the browser grants it, else a selection
// copied the old way (older browsers, pages opened from disk).
(function () {
  'use strict';

  // A control (not yet added) whose button calls writeHash, then copies the address.
  function copyLinkControl(writeHash) {
    // The button that copies the link to this view.
    var CopyLink = L.Control.extend({
      options: { position: 'topleft' },
      onAdd: function () {
        var button = L.DomUtil.create('button', 'vantrel-copy');
        button.type = 'button';
        button.id = 'copy-link';
        button.textContent = 'Copy link';
        button.title = 'Copy the address of this view';
        L.DomEvent.disableClickPropagation(button);
        L.DomEvent.on(button, 'click', function () {
          writeHash();
          copyText(location.href, function (done) {
            button.textContent = done ? 'Copied' : 'Copy failed';
            setTimeout(function () { button.textContent = 'Copy link'; }, 1500);
          });
        });
        return button;
      }
    });

    function copyText(words, then) {
      if (navigator.clipboard && navigator.clipboard.writeText) {
        navigator.clipboard.writeText(words).then(function () { then(true); },
                                                  function () { then(copyBySelection(words)); });
      } else {
        then(copyBySelection(words));
      }
    }

    // Older browsers, and pages from disk where the clipboard interface is refused.
    function copyBySelection(words) {
      var area = document.createElement('textarea');
      area.value = words;
      area.setAttribute('readonly', '');
      area.style.position = 'fixed';
      area.style.opacity = '0';
      document.body.appendChild(area);
      area.select();
      var done = false;
      try {
        done = document.execCommand('copy');
      } catch (e) {
        done = false;
      }
      document.body.removeChild(area);
      return done;
    }

    return new CopyLink();
  }

  window.VantrelCopyLink = { control: copyLinkControl };
})();
