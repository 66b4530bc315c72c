// The web map's page: the world in Leaflet, its near tiles drawn here by the
// renderer in workers (workers.js) and its far ones pre-drawn, or every tile
// pre-drawn; controls for the roofs' cut, the palette and the animation, the
// chunk and superchunk grids and the readout of the place under the pointer
// (grids.js), the view kept in the address as #zoom/x/y/view[/pN][/grids]
// with a button that copies it (copy_link.js), and on the empty page the
// chooser of a game's folder (chooser.js).
(function () {
  'use strict';

  var S = window.VANTREL_WEBMAP;
  var drawn = S.kind !== 'prerendered';
  var worldTiles = S.worldTiles;                          // 3,072 tiles along each side

  // One map unit per world tile, y growing downwards. At zoom z a unit is
  // 2^z / 16 screen pixels, so zoom maxNativeZoom (7) shows 8 pixels per tile:
  // the world's own pixels, 1:1.
  var unitAtZoom0 = S.tilePixels / Math.pow(2, S.maxNativeZoom);
  var crs = L.extend({}, L.CRS.Simple, {
    transformation: new L.Transformation(unitAtZoom0, 0, unitAtZoom0, 0)
  });
  // A hair inside the world's edge, so that no tile past it is asked for.
  var edge = 1e-6;
  var world = L.latLngBounds([edge, edge], [worldTiles - edge, worldTiles - edge]);

  // People who ask for less motion get none, and so do tests.
  var calm = window.matchMedia && window.matchMedia('(prefers-reduced-motion: reduce)').matches;

  var map = L.map('map', {
    crs: crs,
    minZoom: 0,
    maxZoom: S.maxZoom,
    zoomSnap: 1,
    maxBounds: world.pad(0.25),
    maxBoundsViscosity: 0.8,
    attributionControl: false,
    fadeAnimation: !calm,
    zoomAnimation: !calm,
    markerZoomAnimation: !calm,
    inertia: !calm,
    keyboard: true
  });
  if (calm) {
    // The keyboard pans through panBy, which glides unless told not to.
    var panBy = map.panBy;
    map.panBy = function (offset, options) {
      return panBy.call(this, offset, L.extend({}, options, { animate: false }));
    };
  }
  document.title = S.title;
  map.getContainer().style.background = S.background;

  var layers = {};
  var layerTitles = {};
  if (!drawn) {
    S.layers.forEach(function (layer) {
      layers[layer.name] = L.tileLayer(S.tilePath, {
        layer: layer.name,
        tileSize: S.tileSize,
        minZoom: 0,
        maxZoom: S.maxZoom,
        maxNativeZoom: S.maxNativeZoom,
        bounds: world,
        noWrap: true,
        keepBuffer: 1
      });
      layerTitles[layer.title] = layers[layer.name];
    });
  }

  // What the drawn map shows: the roofs (kAllRoofs: every one; a lift from
  // 1 to 15: objects from it up left out; 0: the ground alone), the palette.
  var look = { roofs: S.allRoofs, palette: S.palette };
  var pool = null;
  var loaded = null;  // the workers' answer once the world is in them
  var status = null;  // the panel that says what is happening

  function lookName() {
    if (look.roofs === S.allRoofs) return 'roofs';
    if (look.roofs === 0) return 'ground';
    return 'lift' + look.roofs;
  }

  function parseLook(name) {
    if (name === 'roofs') return S.allRoofs;
    if (name === 'ground') return 0;
    if (name === 'noroofs') return S.storeyLifts;  // the prerendered map's layer without roofs
    var m = /^lift([0-9]+)$/.exec(name);
    var lift = m ? Number(m[1]) : -1;
    return lift >= 1 && lift < S.allRoofs ? lift : null;
  }

  // The far levels' files are the map's own look: with roofs, its palette.
  function preDrawn(z) {
    return S.kind === 'drawn' && z <= S.farLevel && look.roofs === S.allRoofs &&
        look.palette === S.palette;
  }

  var DrawnLayer = L.GridLayer.extend({
    options: { tileSize: S.tileSize, bounds: world, noWrap: true, minZoom: 0, maxZoom: S.maxZoom,
               maxNativeZoom: S.maxNativeZoom, keepBuffer: 1 },

    createTile: function (coords, done) {
      var size = S.tileSize;
      if (preDrawn(coords.z)) {
        var img = document.createElement('img');
        img.alt = '';
        img.onload = function () { done(null, img); };
        img.onerror = function () { done(new Error('no tile'), img); };
        // The far levels are pre-drawn for the first layer alone.
        img.src = L.Util.template(S.tilePath,
                                  { layer: S.layers[0].name, z: coords.z, x: coords.x, y: coords.y });
        return img;
      }
      var canvas = document.createElement('canvas');
      canvas.width = canvas.height = size;
      var g = canvas.getContext('2d');
      g.fillStyle = S.background;
      g.fillRect(0, 0, size, size);
      var scale = Math.pow(2, S.maxNativeZoom - coords.z);
      var across = S.worldTiles * S.tilePixels / scale;
      var x = coords.x * size, y = coords.y * size;
      var width = Math.min(size, across - x), height = Math.min(size, across - y);
      if (!pool || !loaded || width <= 0 || height <= 0) {
        setTimeout(function () { done(null, canvas); }, 0);
        return canvas;
      }
      var request = {
        x: x, y: y, width: width, height: height, scale: scale,
        objects: look.roofs !== 0, gameObjects: loaded.gameObjects,
        roofLift: look.roofs === 0 ? S.allRoofs : look.roofs, palette: look.palette
      };
      canvas.vantrelJob = pool.draw(L.extend({ tick: tickFor(scale) }, request),
                                    function (error, pixels, ms, animates) {
        if (error === 'stopped') return;
        if (error) {
          showStatus(error, true);
        } else {
          canvas.vantrelTile = newTile(g, pixels, scale, width, height, look.palette);
          canvas.vantrelTile.request = request;
          if (animates && scale === 1) moving.add(canvas.vantrelTile);
          paintTile(canvas.vantrelTile);
        }
        done(null, canvas);
      });
      return canvas;
    }
  });
  // The animation runs in steps of 100 ms, as the game's does. The colours
  // the game cycles: each range turns by one entry a step, its last colour
  // becoming its first; all of them are back where they began after 24
  // steps. The frames of animated objects: the tiles at 1:1 that hold any are
  // drawn again for each step (those further out stay still, as their
  // colours do).
  var cycledRanges = [[0xfc, 3], [0xf8, 4], [0xf4, 4], [0xf0, 4], [0xe8, 8], [0xe0, 8]];
  var cycleSteps = 24;
  var firstCycled = 0xe0, lastCycled = 0xfe;
  var animation = { on: false, tick: 0, timer: null };
  var cycling = new Set();  // the tiles on the map that hold cycled colours
  var moving = new Set();   // those that hold animated objects
  var coloursCache = {};

  // The step a tile at scale is drawn for: -1, every object in its stored frame.
  function tickFor(scale) {
    return animation.on && scale === 1 ? animation.tick : -1;
  }

  // The palette's colours as RGBA words after step steps of cycling.
  function coloursAt(palette, step) {
    step %= cycleSteps;
    var key = palette + '/' + step;
    if (coloursCache[key]) return coloursCache[key];
    var rgb = loaded.palettes[palette];
    var source = [];
    for (var i = 0; i < 256; ++i) source.push(i);
    cycledRanges.forEach(function (range) {
      for (var k = 0; k < range[1]; ++k)
        source[range[0] + k] = range[0] + ((k - step) % range[1] + range[1]) % range[1];
    });
    var words = new Uint32Array(256);
    var bytes = new Uint8Array(words.buffer);
    for (var c = 0; c < 256; ++c) {
      bytes.set(rgb.subarray(3 * source[c], 3 * source[c] + 3), 4 * c);
      bytes[4 * c + 3] = 255;
    }
    return (coloursCache[key] = words);
  }

  // A drawn tile: palette indices at 1:1 (coloured as they are shown), RGB
  // scaled (coloured once).
  function newTile(g, pixels, scale, width, height, palette) {
    var tile = { g: g, image: new ImageData(width, height), palette: palette, indices: null,
                 request: null, redraw: 0 };
    if (scale === 1) {
      setIndices(tile, pixels);
    } else {
      var out = tile.image.data;
      for (var p = 0, q = 0; p < pixels.length; p += 3, q += 4) {
        out[q] = pixels[p];
        out[q + 1] = pixels[p + 1];
        out[q + 2] = pixels[p + 2];
        out[q + 3] = 255;
      }
    }
    return tile;
  }

  // A tile's palette indices, and whether it is among those that cycle.
  function setIndices(tile, pixels) {
    tile.indices = pixels;
    cycling.delete(tile);
    for (var i = 0; i < pixels.length; ++i)
      if (pixels[i] >= firstCycled && pixels[i] <= lastCycled) {
        cycling.add(tile);
        break;
      }
  }

  // Draws a tile with animated objects again for the step it should show; one
  // still being drawn is left to finish (a slow worker skips a step, not
  // falls behind).
  function redrawMoving(tile) {
    if (tile.redraw || !pool) return;
    var tick = tickFor(1);
    tile.redraw = pool.draw(L.extend({ tick: tick }, tile.request), function (error, pixels) {
      tile.redraw = 0;
      if (error === 'stopped' || !moving.has(tile)) return;
      if (error) {
        showStatus(error, true);
        return;
      }
      setIndices(tile, pixels);
      paintTile(tile);
      // Stopped while this step was being drawn: back to the stored frames.
      if (tick !== tickFor(1) && !animation.on) redrawMoving(tile);
    });
  }

  function forgetTile(tile) {
    cycling.delete(tile);
    moving.delete(tile);
    if (tile.redraw && pool) pool.cancel(tile.redraw);
    tile.redraw = 0;
  }

  function paintTile(tile) {
    if (tile.indices) {
      var colours = coloursAt(tile.palette, animation.on ? animation.tick : 0);
      var out = new Uint32Array(tile.image.data.buffer);
      var indices = tile.indices;
      for (var i = 0; i < indices.length; ++i) out[i] = colours[indices[i]];
    }
    tile.g.putImageData(tile.image, 0, 0);
  }

  function animate(on) {
    animation.on = on;
    clearInterval(animation.timer);
    animation.timer = null;
    if (on) {
      animation.timer = setInterval(function () {
        ++animation.tick;
        moving.forEach(redrawMoving);
        cycling.forEach(paintTile);
      }, 100);
    }
    moving.forEach(redrawMoving);
    cycling.forEach(paintTile);
  }

  var drawnLayer = null;
  if (drawn) {
    drawnLayer = new DrawnLayer();
    drawnLayer.on('tileunload', function (e) {
      if (e.tile.vantrelJob && pool) pool.cancel(e.tile.vantrelJob);
      if (e.tile.vantrelTile) forgetTile(e.tile.vantrelTile);
    });
    ['roofs', 'ground', 'noroofs'].forEach(function (name) { layers[name] = drawnLayer; });
  }

  // The chunk and superchunk grids and the readout of the place under the
  // pointer (grids.js).
  var overlays = VantrelGrids.gridsAndReadout(S, world, unitAtZoom0);
  var grids = overlays.grids;
  L.control.layers(layerTitles, { 'Chunk grid': grids.chunks, 'Superchunk grid': grids.superchunks },
                   { collapsed: false }).addTo(map);
  var readout = overlays.readout.addTo(map);
  map.on('mousemove click', function (e) { readout.show(e.latlng); });
  map.on('mouseout', function () { readout.show(null); });

  // The view in the address: #zoom/x/y/layer[/grids], x and y the world tile
  // at the centre of the window.
  var currentLayer = null;

  function coordinate(v) {
    return String(Math.round(v * S.tilePixels) / S.tilePixels);  // to a world pixel
  }

  function viewHash() {
    var c = map.getCenter();
    var parts = [map.getZoom(), coordinate(c.lng), coordinate(c.lat), currentLayer];
    if (drawn && look.palette !== S.palette) parts.push('p' + look.palette);
    var shown = Object.keys(grids).filter(function (k) { return map.hasLayer(grids[k]); });
    if (shown.length) parts.push(shown.join('+'));
    var more = hooks.hash ? hooks.hash() : keptMore;
    return '#' + parts.join('/') + (more ? '?' + more : '');
  }

  function parseHash(hash) {
    var parts = hash.replace(/^#/, '').split('?')[0].split('/');
    var palette = S.palette;
    if (drawn && parts.length >= 5 && /^p[0-9]+$/.test(parts[4])) {
      palette = Number(parts[4].slice(1));
      if (palette > 255) return null;
      parts.splice(4, 1);
    }
    if (parts.length < 4 || parts.length > 5) return null;
    var zoom = Number(parts[0]), x = Number(parts[1]), y = Number(parts[2]);
    if (!Number.isInteger(zoom) || zoom < 0 || zoom > S.maxZoom) return null;
    if (!isFinite(x) || !isFinite(y) || parts[1] === '' || parts[2] === '') return null;
    if (drawn ? parseLook(parts[3]) === null : !layers.hasOwnProperty(parts[3])) return null;
    var shown = parts.length === 5 ? parts[4].split('+') : [];
    for (var i = 0; i < shown.length; ++i)
      if (!grids.hasOwnProperty(shown[i])) return null;
    return {
      zoom: zoom,
      x: Math.min(Math.max(x, 0), worldTiles),
      y: Math.min(Math.max(y, 0), worldTiles),
      layer: parts[3],
      palette: palette,
      grids: shown
    };
  }

  function showLayer(name) {
    if (drawn) {
      setLook(parseLook(name), look.palette);
      return;
    }
    if (currentLayer === name) return;
    if (currentLayer) map.removeLayer(layers[currentLayer]);
    currentLayer = name;
    map.addLayer(layers[name]);
  }

  // The drawn map's look changed: every tile is drawn again.
  function setLook(roofs, palette) {
    var changed = roofs !== look.roofs || palette !== look.palette;
    look.roofs = roofs;
    look.palette = palette;
    currentLayer = lookName();
    if (!map.hasLayer(drawnLayer)) map.addLayer(drawnLayer);
    else if (changed) drawnLayer.redraw();
    showControls();
  }

  function applyView(view) {
    if (drawn) setLook(parseLook(view.layer), view.palette);
    else showLayer(view.layer);
    Object.keys(grids).forEach(function (k) {
      var on = view.grids.indexOf(k) >= 0;
      if (on && !map.hasLayer(grids[k])) map.addLayer(grids[k]);
      if (!on && map.hasLayer(grids[k])) map.removeLayer(grids[k]);
    });
    map.setView([view.y, view.x], view.zoom, { animate: false });
  }

  // What the page's other scripts add (answers.js): hash() answers more of the
  // address (after '?'), hashChanged() is told when the visitor changes it,
  // world(files, gamedat, palettes) when a world is loaded.
  var hooks = {};
  var keptMore = location.hash.split('?')[1] || '';  // until hooks.hash takes over
  window.VantrelMap = { map: map, settings: S, hooks: hooks, look: look,
                        writeHash: function () { writeHash(); },
                        showStatus: function (words, isError) { showStatus(words, isError); } };

  var writing = false;
  function writeHash() {
    if (!currentLayer) return;
    var hash = viewHash();
    if (hash === location.hash) return;
    writing = true;
    if (window.history && history.replaceState) {
      history.replaceState(null, '', hash);
    } else {
      location.replace(hash);
    }
    writing = false;
  }

  var initial = parseHash(location.hash);
  if (initial) {
    applyView(initial);
  } else {
    showLayer(S.layers[0].name);
    map.fitBounds(world, { animate: false });
  }
  writeHash();

  map.on('moveend zoomend overlayadd overlayremove', writeHash);
  map.on('baselayerchange', function (e) {
    for (var name in layers)
      if (layers[name] === e.layer) currentLayer = name;
    writeHash();
  });
  window.addEventListener('hashchange', function () {
    if (writing) return;
    // The other scripts take their part first: applying the view writes the
    // address again, with what they hold.
    if (hooks.hashChanged) hooks.hashChanged();
    var view = parseHash(location.hash);
    if (view) applyView(view);
  });

  // The button that copies the link to this view (copy_link.js).
  VantrelCopyLink.control(writeHash).addTo(map);

  // The drawn map's controls: the roofs' cut and the palette.
  var paletteNames = ['Daylight', 'Dusk and dawn', 'Night', 'Invisible', 'Overcast', 'Fog',
                      'Light spell', 'Candlelight', 'Hit in combat', 'Dark', 'Lightning',
                      'One light at night', 'Many lights at night'];
  var roofsSelect = null, paletteSelect = null;

  function option(select, value, words) {
    var o = document.createElement('option');
    o.value = String(value);
    o.textContent = words;
    select.appendChild(o);
  }

  function fillPalettes(count) {
    coloursCache = {};
    paletteSelect.textContent = '';
    for (var i = 0; i < Math.max(count, 1); ++i)
      option(paletteSelect, i, i + ': ' + (paletteNames[i] || 'Palette ' + i));
    showControls();
  }

  function showControls() {
    if (!roofsSelect) return;
    roofsSelect.value = String(look.roofs);
    paletteSelect.value = String(look.palette);
  }

  var Look = L.Control.extend({
    options: { position: 'topright' },
    onAdd: function () {
      var div = L.DomUtil.create('div', 'vantrel-panel vantrel-look');
      L.DomEvent.disableClickPropagation(div);
      L.DomEvent.disableScrollPropagation(div);
      var roofsLabel = L.DomUtil.create('label', '', div);
      roofsLabel.textContent = 'Roofs ';
      roofsSelect = L.DomUtil.create('select', '', roofsLabel);
      roofsSelect.id = 'roofs';
      option(roofsSelect, S.allRoofs, 'All');
      for (var lift = S.allRoofs - 1; lift >= 1; --lift)
        option(roofsSelect, lift, 'Cut at lift ' + lift);
      option(roofsSelect, 0, 'Ground only');
      var paletteLabel = L.DomUtil.create('label', '', div);
      paletteLabel.textContent = 'Palette ';
      paletteSelect = L.DomUtil.create('select', '', paletteLabel);
      paletteSelect.id = 'palette';
      var animateLabel = L.DomUtil.create('label', '', div);
      var animateBox = L.DomUtil.create('input', '', animateLabel);
      animateBox.type = 'checkbox';
      animateBox.id = 'animate';
      animateLabel.appendChild(document.createTextNode(' Animate'));
      animateLabel.title = 'The colours the game cycles and the frames of animated objects, ' +
          'as the game runs them';
      L.DomEvent.on(animateBox, 'change', function () { animate(animateBox.checked); });
      L.DomEvent.on(roofsSelect, 'change', function () {
        setLook(Number(roofsSelect.value), look.palette);
        writeHash();
      });
      L.DomEvent.on(paletteSelect, 'change', function () {
        setLook(look.roofs, Number(paletteSelect.value));
        writeHash();
      });
      return div;
    }
  });

  // What the page is doing, or what went wrong with which file.
  var Status = L.Control.extend({
    options: { position: 'bottomright' },
    onAdd: function () {
      this.div = L.DomUtil.create('div', 'vantrel-panel vantrel-status');
      this.div.id = 'status';
      this.div.setAttribute('role', 'status');
      return this.div;
    }
  });

  function showStatus(words, isError) {
    if (!status) return;
    // The module's own paths are those of its file system: the game's
    // folder is /game there.
    status.div.textContent = String(words).replace(/\/game\//g, '');
    status.div.className = 'vantrel-panel vantrel-status' + (isError ? ' vantrel-error' : '');
    status.div.style.display = words ? '' : 'none';
  }

  function loadScript(name) {
    return new Promise(function (done, fail) {
      var script = document.createElement('script');
      script.src = name;
      script.onload = done;
      script.onerror = function () { fail(new Error(name + ' is missing from the map\'s folder')); };
      document.head.appendChild(script);
    });
  }

  // Each worker holds the whole world (about 50 MB of the page's memory for
  // the demo world). A tile at 1:1 takes a fraction of a millisecond, so one
  // keeps up with any near view; a second is worth its memory only for the
  // far views of another look than the pre-drawn one, which it halves.
  var workerCount = 1;

  function startWorld(files, gameObjects, gamedat) {
    showStatus('Loading the world\u2026');
    loaded = null;
    // Exult's ZIP archives with their members inflated, for the module.
    return VantrelZipInflate.storeArchives(files).then(function (stored) {
      files = stored;
      return pool.start(files, gameObjects, gamedat);
    }).then(function (reply) {
      loaded = reply;
      if (hooks.world) hooks.world(files, gamedat, reply.palettes);
      fillPalettes(reply.palettes.length);
      showStatus('');
      drawnLayer.redraw();
    }, function (error) {
      showStatus(String(error.message || error), true);
      drawnLayer.redraw();
      throw error;
    });
  }

  if (drawn) {
    status = new Status().addTo(map);
    showStatus('');
    new Look().addTo(map);
    fillPalettes(S.palettes);
    var ready = loadScript('renderer.js').then(function () {
      pool = new VantrelWorkers.Pool(workerCount);
      pool.onTrap = function (why) { showStatus(why, true); };
    });
    if (S.kind === 'drawn') {
      ready.then(function () { return loadScript('world-pack.js'); })
          .then(function () { return VantrelWorkers.unpack(window.VANTREL_PACK); })
          .then(function (files) {
            // The files are all the page needs from here on.
            window.VANTREL_PACK = null;
            var gamedat = files.some(function (f) { return f.path.indexOf('GAMEDAT/') === 0; });
            return startWorld(files, S.gameObjects, gamedat);
          })
          .catch(function (error) { showStatus(String(error.message || error), true); });
    } else {
      ready.then(function () {
        // The chooser of chooser.js.
        VantrelChooser.control(map, function (files, gamedat) {
          return startWorld(files, gamedat, gamedat);
        }, showStatus, function () { ++foldersAnswered; }).addTo(map);
      },
                 function (error) { showStatus(String(error.message || error), true); });
    }
  }

  // Whether the page is still at work: loading the world or drawing tiles
  // (for tests and benchmarks, which wait until it is not).
  window.vantrelBusy = function () {
    if (drawn && S.kind === 'drawn' && !loaded && !(status && /error/.test(status.div.className)))
      return true;
    return (pool && pool.pending() > 0) || (drawnLayer && drawnLayer.isLoading &&
                                            drawnLayer.isLoading());
  };

  // Whether the workers hold a world to draw.
  window.vantrelLoaded = function () { return loaded !== null; };
  // How many folders chosen or dropped have been loaded or refused.
  var foldersAnswered = 0;
  window.vantrelFoldersAnswered = function () { return foldersAnswered; };
  // The game's files the workers were given (a benchmark gives them to its own).
  window.vantrelFiles = function () { return pool && pool.load ? pool.load.what.files : []; };

  map.getContainer().focus();
})();
