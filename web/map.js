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
  // people: whether the people the workers were last given are drawn.
  var look = { roofs: S.allRoofs, palette: S.palette, gameObjects: true, people: false };
  // People are drawn by the renderer in their shapes from this zoom in (a
  // tile two screen pixels or more); further out the answers mark them.
  var peopleZoom = S.maxNativeZoom - 2;
  var pool = null;
  var loaded = null;  // the workers' answer once the world is in them

  // Each drawing worker holds the whole world: their number is bounded by
  // the memory they take together (about 40 MB each for the demo world, its
  // module and its thread), one where the browser tells of less than 4 GB
  // (deviceMemory, which tells at most 8), and by the cores beside the
  // page's own thread.
  var mostWorkers = (navigator.deviceMemory || 8) < 4 ? 1 : 2;
  var workerCount = Math.max(1, Math.min((navigator.hardwareConcurrency || 2) - 1, mostWorkers));

  // The drawing workers, made once renderer.js is in: when it is in already,
  // before the map is built, so that they start and compile meanwhile.
  function makePool() {
    if (pool) return;
    pool = new VantrelWorkers.Pool(workerCount);
    pool.onTrap = function (why) { showStatus(why, true); };
    if (S.kind === 'drawn') pool.prepare();
  }
  var rendererIn = drawn ? loadScript('renderer.js') : null;
  if (drawn && scriptIn('renderer.js')) makePool();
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

  // The folder of the look's pre-drawn far levels (the map's own look and a
  // few common ones, with the map's objects and no people), or null: the
  // workers draw it.
  function preDrawn(z) {
    if (S.kind !== 'drawn' || z > S.farLevel || !look.gameObjects || drawsPeople(z)) return null;
    for (var i = 0; i < S.farLooks.length; ++i) {
      var far = S.farLooks[i];
      if (far.roofs === look.roofs && far.palette === look.palette) return far.name;
    }
    return null;
  }

  function drawsPeople(z) {
    return look.people && z >= peopleZoom;
  }

  // The drawn map's tiles are canvases that keep what they show until what
  // replaces it is ready: a look changed, or the world loaded, draws each
  // again in place, never blank. Until a tile is first drawn it shows the
  // far picture enlarged (a blurred view, not none).
  var fills = 0;  // tiles being drawn or drawn again

  var DrawnLayer = L.GridLayer.extend({
    options: { tileSize: S.tileSize, bounds: world, noWrap: true, minZoom: 0, maxZoom: S.maxZoom,
               maxNativeZoom: S.maxNativeZoom, keepBuffer: 1, updateInterval: 50, zIndex: 1 },

    createTile: function (coords, done) {
      var canvas = document.createElement('canvas');
      canvas.width = canvas.height = S.tileSize;
      // shown: it holds a picture; current: the picture of the look now
      // (or, past the world's edge, none); painted: its own pixels hold one.
      canvas.vantrel = { coords: coords, g: canvas.getContext('2d'), tile: null, job: 0,
                         generation: 0, finish: null, shown: false, current: false,
                         painted: false };
      fillTile(canvas, function () { done(null, canvas); });
      return canvas;
    },

    // The tiles one tile past the view are made too, nearest first after
    // those in view: panning finds the next ones drawn.
    _getTiledPixelBounds: function (center) {
      var bounds = L.GridLayer.prototype._getTiledPixelBounds.call(this, center);
      var pad = L.point(S.tileSize, S.tileSize);
      return L.bounds(bounds.min.subtract(pad), bounds.max.add(pad));
    }
  });

  // Draws the tile on canvas for the look now, then calls then(); what an
  // earlier fill of it was waiting for is dropped.
  function fillTile(canvas, then) {
    var t = canvas.vantrel;
    dropFill(t);
    t.current = false;
    var mine = t.generation;
    var coords = t.coords;
    var size = S.tileSize;
    ++fills;
    var finished = false;
    var finish = t.finish = function () {
      if (finished) return;
      finished = true;
      --fills;
      then();
      if (fills === 0) drawnAll();
    };
    var farFolder = preDrawn(coords.z);
    if (farFolder) {
      var img = new Image();
      img.onload = img.onerror = function () {
        if (mine !== t.generation) return finish();
        if (img.naturalWidth) {
          forgetTile(canvas);
          clearTile(canvas);
          t.g.drawImage(img, 0, 0);
          t.painted = t.shown = t.current = true;
        }
        finish();
      };
      img.src = L.Util.template(S.tilePath,
                                { layer: farFolder, z: coords.z, x: coords.x, y: coords.y });
      return;
    }
    var scale = Math.pow(2, S.maxNativeZoom - coords.z);
    var across = S.worldTiles * S.tilePixels / scale;
    var x = coords.x * size, y = coords.y * size;
    var width = Math.min(size, across - x), height = Math.min(size, across - y);
    if (!pool || !loaded || width <= 0 || height <= 0) {
      forgetTile(canvas);
      clearTile(canvas);
      t.shown = false;
      t.current = width <= 0 || height <= 0;
      if (!t.current) showFar(canvas, mine);
      setTimeout(finish, 0);
      return;
    }
    if (!t.shown) showFar(canvas, mine);
    var request = {
      x: x, y: y, width: width, height: height, scale: scale,
      objects: look.roofs !== 0, gameObjects: loaded.gameObjects && look.gameObjects,
      roofLift: look.roofs === 0 ? S.allRoofs : look.roofs, palette: look.palette,
      people: drawsPeople(coords.z)
    };
    var palette = look.palette;
    t.job = pool.draw(L.extend({ tick: tickFor(scale) }, request), colourFor(scale, palette),
                      function (error, drawn) {
      t.job = 0;
      if (error === 'stopped' || mine !== t.generation) {
        if (drawn && drawn.bitmap) drawn.bitmap.close();
        return finish();
      }
      if (error) {
        showStatus(error, true);
      } else {
        forgetTile(canvas);
        t.tile = newTile(t.g, drawn, scale, width, height, palette);
        t.tile.request = request;
        if (drawn.animates && scale === 1) moving.add(t.tile);
        clearTile(canvas);
        if (drawn.bitmap) {
          t.g.drawImage(drawn.bitmap, 0, 0);
          drawn.bitmap.close();
        } else {
          paintTile(t.tile);
        }
        t.painted = t.shown = t.current = true;
      }
      finish();
    });
  }

  // A tile's canvas shows nothing: its pixels cleared (a fresh canvas has
  // none to clear, and leaving it untouched keeps it out of the frames the
  // page hands the compositor), its far picture taken away.
  function clearTile(canvas) {
    var t = canvas.vantrel;
    if (t.painted) t.g.clearRect(0, 0, S.tileSize, S.tileSize);
    t.painted = false;
    canvas.style.backgroundImage = '';
  }

  // Until a tile is drawn it shows its part of the far picture that holds
  // it, enlarged, behind its pixels: the look's own where it is pre-drawn,
  // else the map's own look's (a map that draws has them; an empty page
  // shows none). The picture as the canvas's background costs the page no
  // pixels of its own to hand on.
  var farPictures = {};
  function showFar(canvas, mine) {
    if (S.kind !== 'drawn') return;
    var t = canvas.vantrel;
    var z = Math.min(t.coords.z, S.farLevel);
    var f = Math.pow(2, t.coords.z - z);
    var src = L.Util.template(S.tilePath, { layer: preDrawn(z) || S.layers[0].name, z: z,
                                            x: Math.floor(t.coords.x / f),
                                            y: Math.floor(t.coords.y / f) });
    var img = farPictures[src];
    if (!img) {
      img = farPictures[src] = new Image();
      img.src = src;
    }
    var paint = function () {
      if (mine !== t.generation || t.shown || !img.naturalWidth) return;
      var style = canvas.style;
      style.backgroundImage = 'url("' + src + '")';
      style.backgroundSize = S.tileSize * f + 'px';
      style.backgroundPosition = -(t.coords.x % f) * S.tileSize + 'px ' +
                                 -(t.coords.y % f) * S.tileSize + 'px';
      t.shown = true;
    };
    if (img.complete) paint();
    else img.addEventListener('load', paint);
  }

  // Calls then once no tile is being drawn, or after a second at most.
  var whenDrawn = [];
  function afterDrawing(then) {
    if (fills === 0) {
      then();
      return;
    }
    var once = function () {
      var at = whenDrawn.indexOf(once);
      if (at < 0) return;
      whenDrawn.splice(at, 1);
      then();
    };
    whenDrawn.push(once);
    setTimeout(once, 1000);
  }

  function drawnAll() {
    mark('every tile drawn');
    whenDrawn.slice().forEach(function (then) { then(); });
  }

  // What a tile's fill waits for is dropped, the fill ended.
  function dropFill(t) {
    ++t.generation;
    if (t.job && pool) pool.cancel(t.job);
    t.job = 0;
    if (t.finish) t.finish();
    t.finish = null;
  }

  // Every tile on the map drawn again for the look now, in place; with
  // which(coords), those it holds alone.
  function refreshTiles(which) {
    if (!drawnLayer || !map.hasLayer(drawnLayer)) return;
    var all = drawnLayer._tiles, tiles = {};
    Object.keys(all).forEach(function (key) {
      if (!which || which(all[key].coords)) tiles[key] = all[key];
    });
    // Those in view first: nearest the centre.
    var centre = map.project(map.getCenter(), map.getZoom()).divideBy(S.tileSize);
    var distance = function (key) {
      var c = tiles[key].coords;
      return Math.abs(c.x + 0.5 - centre.x) + Math.abs(c.y + 0.5 - centre.y);
    };
    Object.keys(tiles).sort(function (a, b) { return distance(a) - distance(b); })
        .forEach(function (key) { fillTile(tiles[key].el, function () {}); });
  }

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

  // The colours a worker paints a tile at scale in: at 1:1 the palette's as
  // they are shown now (scaled tiles come coloured).
  function colourFor(scale, palette) {
    return scale === 1 ? coloursAt(palette, animation.on ? animation.tick : 0) : null;
  }

  // A drawn tile: its palette indices at 1:1, kept to colour it again as the
  // colours cycle (a tile that neither cycles nor animates comes without).
  function newTile(g, drawn, scale, width, height, palette) {
    var tile = { g: g, image: null, width: width, height: height, palette: palette,
                 indices: null, request: null, redraw: 0 };
    if (scale === 1 && drawn.pixels) setIndices(tile, new Uint8Array(drawn.pixels), drawn.cycles);
    return tile;
  }

  // A tile's palette indices, and whether it is among those that cycle.
  function setIndices(tile, pixels, cycles) {
    tile.indices = pixels;
    if (cycles) cycling.add(tile);
    else cycling.delete(tile);
  }

  // Draws a tile with animated objects again for the step it should show; one
  // still being drawn is left to finish (a slow worker skips a step, not
  // falls behind).
  function redrawMoving(tile) {
    if (tile.redraw || !pool) return;
    var tick = tickFor(1);
    tile.redraw = pool.draw(L.extend({ tick: tick }, tile.request), null, function (error, drawn) {
      tile.redraw = 0;
      if (error === 'stopped' || !moving.has(tile)) return;
      if (error) {
        showStatus(error, true);
        return;
      }
      setIndices(tile, new Uint8Array(drawn.pixels), drawn.cycles);
      paintTile(tile);
      // Stopped while this step was being drawn: back to the stored frames.
      if (tick !== tickFor(1) && !animation.on) redrawMoving(tile);
    });
  }

  // A canvas's drawn tile is no longer shown.
  function forgetTile(canvas) {
    var tile = canvas.vantrel.tile;
    canvas.vantrel.tile = null;
    if (!tile) return;
    cycling.delete(tile);
    moving.delete(tile);
    if (tile.redraw && pool) pool.cancel(tile.redraw);
    tile.redraw = 0;
  }

  // Colours a tile at 1:1 again from its indices, for the step shown.
  function paintTile(tile) {
    if (!tile.image) tile.image = new ImageData(tile.width, tile.height);
    var colours = coloursAt(tile.palette, animation.on ? animation.tick : 0);
    var out = new Uint32Array(tile.image.data.buffer);
    var indices = tile.indices;
    for (var i = 0; i < indices.length; ++i) out[i] = colours[indices[i]];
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
      dropFill(e.tile.vantrel);
      forgetTile(e.tile);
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
    else if (changed) refreshTiles();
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
  // world(world, gamedat, palettes, gameObjects) when a world ({ pack } or
  // { files }) is loaded, gameObjects whether its game's objects are drawn.
  var hooks = {};
  var keptMore = location.hash.split('?')[1] || '';  // until hooks.hash takes over
  window.VantrelMap = { map: map, settings: S, hooks: hooks, look: look,
                        writeHash: function () { writeHash(); },
                        redraw: function () { if (drawnLayer && map.hasLayer(drawnLayer)) drawnLayer.redraw(); },
                        peopleZoom: peopleZoom,
                        // The people drawn among the world's objects: marks, six numbers a
                        // person (worker.js's people), or null for none. The tiles that
                        // draw people are drawn again in place.
                        setPeople: function (marks) {
                          if (!pool || (!marks && !look.people)) return;
                          look.people = !!marks;
                          if (marks) pool.setPeople(marks);
                          refreshTiles(function (c) { return c.z >= peopleZoom; });
                        },
                        // The terrain objects drawn at world pixel (px, py) as the map shows
                        // them: a promise of [[shape, frame, tx, ty, lift], ...].
                        pickTerrain: function (px, py) {
                          if (!pool || !loaded || look.roofs === 0) return Promise.resolve([]);
                          return pool.ask('pick', [px, py, look.roofs]).then(function (json) {
                            return json ? JSON.parse(json) : [];
                          }, function () { return []; });
                        },
                        // The ground tile of tile (tx, ty): a promise of [shape, frame] or null.
                        groundAt: function (tx, ty) {
                          if (!pool || !loaded) return Promise.resolve(null);
                          return pool.ask('ground', [tx, ty]).then(function (json) {
                            return json ? JSON.parse(json) : null;
                          }, function () { return null; });
                        },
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
  var roofsSlider = null, roofsWords = null, paletteSelect = null;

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

  // The roofs' cut in words: what the slider at lift shows.
  function roofsText(lift) {
    if (lift >= S.allRoofs) return 'all';
    if (lift <= 0) return 'ground only';
    return 'cut at lift ' + lift;
  }

  function showRoofs(lift) {
    roofsWords.textContent = roofsText(lift);
    roofsSlider.setAttribute('aria-valuetext', roofsText(lift));
  }

  function showControls() {
    if (!roofsSlider) return;
    roofsSlider.value = String(look.roofs);
    showRoofs(look.roofs);
    paletteSelect.value = String(look.palette);
  }

  // The animation shows at 1:1 and nearer alone (the tiles further out stay
  // still): the box says so where the view is too far out for it.
  var animateLabel = null, animateWords = null;

  function showAnimateReach() {
    if (!animateLabel) return;
    var far = Math.round(map.getZoom()) < S.maxNativeZoom;
    animateWords.textContent = far ? ' Animate (zoom in to see it)' : ' Animate';
    animateLabel.classList.toggle('vantrel-far', far);
    animateLabel.title = far
      ? 'Too far out: the animation shows from zoom ' + S.maxNativeZoom + ' (1:1) in'
      : 'The colours the game cycles and the frames of animated objects, as the game runs them';
  }

  map.on('zoomend', showAnimateReach);

  var Look = L.Control.extend({
    options: { position: 'topright' },
    onAdd: function () {
      var div = L.DomUtil.create('div', 'vantrel-panel vantrel-look');
      L.DomEvent.disableClickPropagation(div);
      L.DomEvent.disableScrollPropagation(div);
      // The roofs' cut: a slider from the ground alone up to every roof,
      // its lift in words beside it.
      var roofsLabel = L.DomUtil.create('label', 'vantrel-roofs', div);
      roofsLabel.textContent = 'Roofs ';
      roofsLabel.title = 'Leaves out everything from the chosen lift up (a storey is ' +
          S.storeyLifts + ' lifts), to look inside houses';
      roofsWords = L.DomUtil.create('output', '', roofsLabel);
      roofsWords.id = 'roofs-words';
      roofsSlider = L.DomUtil.create('input', '', roofsLabel);
      roofsSlider.type = 'range';
      roofsSlider.id = 'roofs';
      roofsSlider.min = '0';
      roofsSlider.max = String(S.allRoofs);
      roofsSlider.step = '1';
      var paletteLabel = L.DomUtil.create('label', '', div);
      paletteLabel.textContent = 'Palette ';
      paletteSelect = L.DomUtil.create('select', '', paletteLabel);
      paletteSelect.id = 'palette';
      animateLabel = L.DomUtil.create('label', '', div);
      animateLabel.id = 'animate-label';
      var animateBox = L.DomUtil.create('input', '', animateLabel);
      animateBox.type = 'checkbox';
      animateBox.id = 'animate';
      animateWords = L.DomUtil.create('span', '', animateLabel);
      showAnimateReach();
      L.DomEvent.on(animateBox, 'change', function () { animate(animateBox.checked); });
      // Dragging tells the lift; the map is drawn again where the knob stops.
      L.DomEvent.on(roofsSlider, 'input', function () { showRoofs(Number(roofsSlider.value)); });
      L.DomEvent.on(roofsSlider, 'change', function () {
        setLook(Number(roofsSlider.value), look.palette);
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

  // The script element of name that index.html asked for first, if any.
  function firstScript(name) {
    return document.querySelector('script[src="' + name + '"]');
  }

  // Whether index.html's script of name is in already.
  function scriptIn(name) {
    var script = firstScript(name);
    return !!script && script.vantrelIn === 1;
  }

  // A script of the map's folder, the one index.html asked for first when it
  // did (vantrelIn tells when it is in), else asked for now; charset, how its
  // bytes are read when not as the page's. A promise of its element, once
  // run.
  function loadScript(name, charset) {
    return new Promise(function (done, fail) {
      var missing = function () { fail(new Error(name + ' is missing from the map\'s folder')); };
      var script = firstScript(name);
      if (script && script.vantrelIn) {
        if (script.vantrelIn === 1) done(script);
        else missing();
        return;
      }
      if (!script) {
        script = document.createElement('script');
        if (charset) script.charset = charset;
        script.src = name;
        document.head.appendChild(script);
      }
      script.addEventListener('load', function () { done(script); });
      script.addEventListener('error', missing);
    });
  }

  // The map's pack, read from its script (whose element goes again, and with
  // it the script's text): a promise of its text.
  function readPack() {
    return loadScript('world-pack.js', 'x-user-defined').then(function (script) {
      script.remove();
      var pack = window.VANTREL_PACK;
      window.VANTREL_PACK = null;
      return pack;
    });
  }

  // The steps of loading, in the page's timeline (a trace shows them).
  function mark(what) {
    if (window.performance && performance.mark) performance.mark('vantrel page: ' + what);
  }

  // At 1:1 or nearer, the world pixels of the view and of the ring of tiles
  // drawn beside it: the workers read what they need first.
  function viewToReadFirst() {
    if (map.getZoom() < S.maxNativeZoom) return undefined;
    var scale = Math.pow(2, S.maxNativeZoom - map.getZoom());
    var bounds = map.getPixelBounds();
    var pad = S.tileSize;
    return { x: (bounds.min.x - pad) * scale, y: (bounds.min.y - pad) * scale,
             width: (bounds.max.x - bounds.min.x + 2 * pad) * scale,
             height: (bounds.max.y - bounds.min.y + 2 * pad) * scale };
  }

  // Loads world ({ pack } or { files }) into the workers; gamedat: whether it
  // holds a saved game (undefined: as its files say).
  var worldLoads = 0;  // a later load's world replaces an earlier one's
  function startWorld(world, gameObjects, gamedat) {
    showStatus('Loading the world\u2026');
    loaded = null;
    look.people = false;  // until the answers of this world give them
    var mine = ++worldLoads;
    return pool.start(world, gameObjects, gamedat, viewToReadFirst()).then(function (reply) {
      mark('world in');
      loaded = reply;
      fillPalettes(reply.palettes.length);
      showStatus('');
      refreshTiles();
      // The view is drawn first; the rest of the world and the answers'
      // worker, which loads its own world, after it.
      afterDrawing(function () {
        if (mine !== worldLoads) return;
        pool.readRest();
        if (hooks.world) hooks.world(world, reply.gamedat, reply.palettes, reply.gameObjects);
        if (world.pack) pool.forgetPack(readPack);
      });
    }, function (error) {
      showStatus(String(error.message || error), true);
      refreshTiles();
      throw error;
    });
  }

  if (drawn) {
    status = new Status().addTo(map);
    showStatus('');
    new Look().addTo(map);
    fillPalettes(S.palettes);
    // The renderer and the pack are fetched at once; the workers unpack
    // the pack, off this thread.
    var ready = rendererIn.then(function () {
      mark('renderer.js in');
      makePool();
      pool.cycled = [firstCycled, lastCycled];
    });
    if (S.kind === 'drawn') {
      Promise.all([ready, readPack()])
          .then(function (both) {
            mark('pack in');
            return startWorld({ pack: both[1] }, S.gameObjects, undefined);
          })
          .catch(function (error) { showStatus(String(error.message || error), true); });
    } else {
      ready.then(function () {
        // The chooser of chooser.js.
        chooser = VantrelChooser.control(map, function (files, gamedat) {
          // The game's objects wherever the files hold them, as the commands
          // draw them: the saved game's, else those of INITGAME.DAT.
          var starts = files.some(function (f) {
            return /^(STATIC|patch)\/INITGAME\.DAT$/i.test(f.path);
          });
          return startWorld({ files: files }, gamedat || starts, gamedat);
        }, showStatus, function () { ++foldersAnswered; }).addTo(map);
      },
                 function (error) { showStatus(String(error.message || error), true); });
    }
  }

  var chooser = null;  // the empty page's, once made

  // Whether the page is still at work: loading the world or drawing tiles
  // (for tests and benchmarks, which wait until it is not).
  window.vantrelBusy = function () {
    if (drawn && S.kind === 'drawn' && !loaded && !(status && /error/.test(status.div.className)))
      return true;
    return (pool && pool.pending() > 0) || fills > 0 || (chooser && chooser.busy()) ||
        (drawnLayer && drawnLayer.isLoading && drawnLayer.isLoading());
  };

  // Whether the workers hold a world to draw.
  window.vantrelLoaded = function () { return loaded !== null; };
  // How many folders chosen or dropped have been loaded or refused.
  var foldersAnswered = 0;
  window.vantrelFoldersAnswered = function () { return foldersAnswered; };
  // A promise of what the workers were given to load (a benchmark gives it
  // to its own).
  window.vantrelWorld = function () {
    return pool && pool.load ? pool.given() : Promise.resolve(null);
  };

  map.getContainer().focus();
})();
