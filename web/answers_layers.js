// The map that answers, its layers: people through the day (where each is
// at an hour, and the chosen one's day as a route), the eggs with their
// reach, and what a saved game changed. answers.js makes them, handing over
// what they share with it.
(function () {
  'use strict';

  // A: { map, state, ui, ask, changed, el, tip, centre, picture, goButton,
  // selectTile, hasSave() } from answers.js. Answers the layers' calls.
  function answerLayers(A) {
    var map = A.map, state = A.state, ui = A.ui, ask = A.ask, changed = A.changed;
    var el = A.el, tip = A.tip, centre = A.centre, picture = A.picture;
    var goButton = A.goButton, selectTile = A.selectTile;

    // ---- People through the day -------------------------------------------------

    var peopleLayer = L.layerGroup();
    var routeLayer = L.layerGroup();

    function setHour(hour) {
      state.hour = hour;
      state.layers.people = true;
      ui.peopleBox.checked = true;
      showHourControl();
      showPeople().then(changed);
    }

    function showHourControl() {
      var hour = state.hour;
      ui.hour.value = typeof hour === 'number' ? String(hour) : '12';
      ui.hourWords.textContent = hour === null ? '' : hour === 'now' ? 'Now, as the game has them'
                                                     : hour + ':00, period ' + Math.floor(hour / 3);
      ui.now.setAttribute('aria-pressed', hour === 'now' ? 'true' : 'false');
    }

    function personIcon(person) {
      var div = document.createElement('div');
      div.className = 'vantrel-person-mark';
      var canvas = picture(person.shape, person.frame);
      div.appendChild(canvas);
      return L.divIcon({ html: div, className: 'vantrel-icon', iconSize: [20, 20], iconAnchor: [10, 10] });
    }

    var peopleShown = 0;  // the hour's slider asks again and again: the last answer counts
    function showPeople() {
      var mine = ++peopleShown;
      peopleLayer.clearLayers();
      routeLayer.clearLayers();
      if (!state.layers.people && state.who === null) {
        map.removeLayer(peopleLayer);
        map.removeLayer(routeLayer);
        return Promise.resolve();
      }
      var hour = typeof state.hour === 'number' ? state.hour : -1;
      var work = [];
      if (state.layers.people) {
        work.push(ask('VantrelPeopleAt', hour).then(function (people) {
          if (mine !== peopleShown) return;
          people.forEach(function (person) {
            var mark = L.marker(centre(person.x, person.y), { icon: personIcon(person), keyboard: true,
                                                              title: person.name });
            mark.bindTooltip(tip(person.name + ': ' + person.activity +
                                 (person.scheduled ? '' : ' (where the game has them)')));
            mark.on('click', function () {
              selectTile(person.x, person.y, 'p' + person.index, true).then(changed);
            });
            peopleLayer.addLayer(mark);
          });
          window.vantrelPeopleShown = people;
          peopleLayer.addTo(map);
        }));
      }
      if (state.who !== null) {
        work.push(ask('VantrelPerson', state.who, hour).then(function (person) {
          if (mine !== peopleShown || !person || !person.day.length) return;
          var points = person.day.map(function (e) { return centre(e.x, e.y); });
          routeLayer.addLayer(L.polyline(points, { color: '#4ad3ff', weight: 3, interactive: false }));
          person.day.forEach(function (e) {
            routeLayer.addLayer(L.circleMarker(centre(e.x, e.y), { radius: 5, color: '#4ad3ff' })
                                    .bindTooltip(tip(person.name + ' from ' + e.hour + ':00: ' + e.activity)));
          });
          routeLayer.addTo(map);
          window.vantrelRoute = person.day;
        }));
      }
      return Promise.all(work);
    }

    // ---- Eggs -------------------------------------------------------------------

    var eggsLayer = L.layerGroup();
    var eggGlyphs = { monster: 'M', jukebox: 'J', 'sound effect': 'S', voice: 'V', usecode: 'U',
                      missile: 'X', teleport: 'T', weather: 'W', path: 'P', button: 'B',
                      intermap: 'I', egg: 'E' };

    var eggsShown = 0;
    function showEggs() {
      var mine = ++eggsShown;
      eggsLayer.clearLayers();
      if (!state.layers.eggs) {
        map.removeLayer(eggsLayer);
        return Promise.resolve();
      }
      return ask('VantrelEggs').then(function (eggs) {
        if (mine !== eggsShown) return;
        eggs.forEach(function (egg) {
          var glyph = eggGlyphs[egg.kind] || 'E';
          var icon = L.divIcon({ className: 'vantrel-icon', iconSize: [18, 18], iconAnchor: [9, 9],
                                 html: el('span', 'vantrel-egg-mark vantrel-egg-' + glyph, glyph) });
          var mark = L.marker(centre(egg.x, egg.y), { icon: icon, keyboard: true, title: egg.kind + ' egg' });
          mark.bindTooltip(tip(egg.summary));
          mark.on('click', function () { selectTile(egg.x, egg.y, 't' + egg.index, true).then(changed); });
          eggsLayer.addLayer(mark);
          eggsLayer.addLayer(L.circle(centre(egg.x, egg.y), { radius: Math.max(egg.distance, 0.5), weight: 1,
                                                               color: '#ff7ad9', fillOpacity: 0.05,
                                                               interactive: false }));
        });
        window.vantrelEggsShown = eggs;
        eggsLayer.addTo(map);
      });
    }

    // ---- What a save changed ----------------------------------------------------

    var changesLayer = L.layerGroup();

    var changesShown = 0;
    function showChanges() {
      var mine = ++changesShown;
      changesLayer.clearLayers();
      ui.changes.textContent = '';
      if (!state.layers.changes || !A.hasSave()) {
        map.removeLayer(changesLayer);
        return Promise.resolve();
      }
      return ask('VantrelChanges').then(function (changes) {
        if (mine !== changesShown) return;
        el('h2', '', changes.length ? changes.length + (changes.length === 1 ? ' change' : ' changes') +
                                          ' since the new game'
                                    : 'Nothing changed since the new game', ui.changes);
        var list = el('ul', 'vantrel-changes-list', null, ui.changes);
        list.id = 'changes-list';
        changes.forEach(function (c, i) {
          var at = c.to || c.from;
          var item = el('li', 'vantrel-change vantrel-change-' + c.change.replace(' ', '-'), null, list);
          goButton(c.words, at.x, at.y, item, c.change === 'gone' ? null : 't' + c.index);
          if (i < 2000) {
            var colour = changeColours[c.change] || changeColours.moved;
            var ends = (c.from && c.to ? [c.from] : []).concat(c.parts || []);
            ends.forEach(function (end) {
              changesLayer.addLayer(L.polyline([centre(end.x, end.y), centre(at.x, at.y)],
                                               { color: colour, weight: 2, interactive: false }));
            });
            changesLayer.addLayer(L.circleMarker(centre(at.x, at.y), { radius: 5, color: colour })
                                      .bindTooltip(tip(c.words)));
          }
        });
        window.vantrelChangesShown = changes;
        changesLayer.addTo(map);
      });
    }

    var changeColours = { moved: '#ffb347', split: '#ffb347', merged: '#ffb347', given: '#4ad3ff',
                          taken: '#4ad3ff', 'put down': '#4ad3ff', changed: '#ffe14a',
                          recounted: '#ffe14a', 'new': '#6bff8a', gone: '#ff5b5b' };

    return { setHour: setHour, showHourControl: showHourControl, showPeople: showPeople,
             showEggs: showEggs, showChanges: showChanges };
  }

  window.VantrelAnswerLayers = answerLayers;
})();
