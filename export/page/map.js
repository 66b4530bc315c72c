// The web map's page: the tile pyramids of each layer in Leaflet, the chunk
// and superchunk grids drawn here, a readout of the place under the pointer,
// and the view kept in the address as #zoom/x/y/layer.
(function () {
  'use strict';

  var S = window.VANTREL_WEBMAP;
  var worldTiles = S.worldTiles;                          // 3,072 tiles along each side
  var chunkTiles = S.chunkTiles;                          // 16
  var superTiles = S.chunkTiles * S.superchunkChunks;     // 256
  var chunksAcross = worldTiles / chunkTiles;             // 192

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
  S.layers.forEach(function (layer) {
    layers[layer.name] = L.tileLayer(layer.name + '/{z}/{x}/{y}.png', {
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

  // A grid drawn on canvases at each zoom's own resolution, so its lines stay
  // one screen pixel wide and sharp however far the map is zoomed.
  var GridLayer = L.GridLayer.extend({
    options: { tileSize: S.tileSize, bounds: world, noWrap: true, pane: 'overlayPane' },

    createTile: function (coords) {
      var size = this.getTileSize();
      var ratio = window.devicePixelRatio || 1;
      var canvas = document.createElement('canvas');
      canvas.width = size.x * ratio;
      canvas.height = size.y * ratio;
      var g = canvas.getContext('2d');
      g.scale(ratio, ratio);
      var unit = Math.pow(2, coords.z) * unitAtZoom0;  // screen pixels per world tile
      this.drawGrid(g, coords.x * size.x, coords.y * size.y, size.x, unit);
      return canvas;
    },

    // Lines every `every` world tiles that are at least minGap pixels apart,
    // in the tile whose top-left pixel is (x0, y0); calls label(px, py, i, j)
    // for each line crossing inside it, (i, j) the cell below and right of it.
    lines: function (g, x0, y0, size, unit, every, style, label) {
      var gap = every * unit;
      var first = Math.ceil(x0 / gap), last = Math.floor((x0 + size - 1) / gap);
      var top = Math.ceil(y0 / gap), bottom = Math.floor((y0 + size - 1) / gap);
      var limit = worldTiles / every;
      var i, j, p;
      for (i = first; i <= last && i <= limit; ++i) {
        p = Math.round(i * gap) - x0;
        style(g, p, 0, 1, size);
      }
      for (j = top; j <= bottom && j <= limit; ++j) {
        p = Math.round(j * gap) - y0;
        style(g, 0, p, size, 1);
      }
      if (!label) return;
      for (j = top; j <= bottom && j < limit; ++j)
        for (i = first; i <= last && i < limit; ++i)
          label(g, Math.round(i * gap) - x0, Math.round(j * gap) - y0, i, j);
    }
  });

  function text(g, words, x, y, font, colour) {
    g.font = font;
    g.textBaseline = 'top';
    g.lineWidth = 3;
    g.strokeStyle = 'rgba(0, 0, 0, 0.8)';
    g.strokeText(words, x, y);
    g.fillStyle = colour;
    g.fillText(words, x, y);
  }

  function hex(n, digits) {
    var s = n.toString(16).toUpperCase();
    while (s.length < digits) s = '0' + s;
    return s;
  }

  var chunkGrid = new GridLayer();
  chunkGrid.drawGrid = function (g, x0, y0, size, unit) {
    var gap = chunkTiles * unit;
    if (gap < 8) return;  // denser than that, the lines would hide the land
    this.lines(g, x0, y0, size, unit, chunkTiles, function (g, x, y, w, h) {
      g.fillStyle = 'rgba(255, 255, 255, 0.45)';
      g.fillRect(x, y, w, h);
    }, gap >= 128 ? function (g, x, y, i, j) {
      var below = (i % S.superchunkChunks === 0 && j % S.superchunkChunks === 0) ? 16 : 0;
      text(g, i + ',' + j, x + 3, y + 3 + below, '10px sans-serif', '#fff');
    } : null);
  };

  var superchunkGrid = new GridLayer();
  superchunkGrid.drawGrid = function (g, x0, y0, size, unit) {
    var gap = superTiles * unit;
    this.lines(g, x0, y0, size, unit, superTiles, function (g, x, y, w, h) {
      g.fillStyle = 'rgba(0, 0, 0, 0.6)';
      g.fillRect(x + (w > 1 ? 0 : 1), y + (h > 1 ? 0 : 1), w, h);
      g.fillStyle = '#ffd54a';
      g.fillRect(x, y, w, h);
    }, gap >= 32 ? function (g, x, y, i, j) {
      text(g, hex(j * S.superchunksAcross + i, 2), x + 3, y + 2, 'bold 12px sans-serif', '#ffd54a');
    } : null);
  };

  var grids = { chunks: chunkGrid, superchunks: superchunkGrid };
  L.control.layers(layerTitles, { 'Chunk grid': chunkGrid, 'Superchunk grid': superchunkGrid },
                   { collapsed: false }).addTo(map);

  // The readout: the world tile under the pointer, its chunk and superchunk.
  var Readout = L.Control.extend({
    options: { position: 'bottomleft' },
    onAdd: function () {
      this.div = L.DomUtil.create('div', 'vantrel-panel vantrel-readout');
      this.div.id = 'readout';
      this.show(null);
      return this.div;
    },
    show: function (latlng) {
      if (!latlng) {
        this.div.textContent = 'Point at the map';
        return;
      }
      var x = Math.floor(latlng.lng), y = Math.floor(latlng.lat);
      if (x < 0 || y < 0 || x >= worldTiles || y >= worldTiles) {
        this.div.textContent = 'Outside the world';
        return;
      }
      var cx = Math.floor(x / chunkTiles), cy = Math.floor(y / chunkTiles);
      var sc = Math.floor(cy / S.superchunkChunks) * S.superchunksAcross +
               Math.floor(cx / S.superchunkChunks);
      this.div.textContent =
          'Tile ' + x + ', ' + y + '  (hex ' + hex(x, 4) + ', ' + hex(y, 4) + ')\n' +
          'Chunk ' + cx + ', ' + cy + '  of ' + chunksAcross + ' x ' + chunksAcross + '\n' +
          'Superchunk 0x' + hex(sc, 2) + '  (' + sc + ')';
    }
  });
  var readout = new Readout().addTo(map);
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
    var shown = Object.keys(grids).filter(function (k) { return map.hasLayer(grids[k]); });
    if (shown.length) parts.push(shown.join('+'));
    return '#' + parts.join('/');
  }

  function parseHash(hash) {
    var parts = hash.replace(/^#/, '').split('/');
    if (parts.length < 4 || parts.length > 5) return null;
    var zoom = Number(parts[0]), x = Number(parts[1]), y = Number(parts[2]);
    if (!Number.isInteger(zoom) || zoom < 0 || zoom > S.maxZoom) return null;
    if (!isFinite(x) || !isFinite(y) || parts[1] === '' || parts[2] === '') return null;
    if (!layers.hasOwnProperty(parts[3])) return null;
    var shown = parts.length === 5 ? parts[4].split('+') : [];
    for (var i = 0; i < shown.length; ++i)
      if (!grids.hasOwnProperty(shown[i])) return null;
    return {
      zoom: zoom,
      x: Math.min(Math.max(x, 0), worldTiles),
      y: Math.min(Math.max(y, 0), worldTiles),
      layer: parts[3],
      grids: shown
    };
  }

  function showLayer(name) {
    if (currentLayer === name) return;
    if (currentLayer) map.removeLayer(layers[currentLayer]);
    currentLayer = name;
    map.addLayer(layers[name]);
  }

  function applyView(view) {
    showLayer(view.layer);
    Object.keys(grids).forEach(function (k) {
      var on = view.grids.indexOf(k) >= 0;
      if (on && !map.hasLayer(grids[k])) map.addLayer(grids[k]);
      if (!on && map.hasLayer(grids[k])) map.removeLayer(grids[k]);
    });
    map.setView([view.y, view.x], view.zoom, { animate: false });
  }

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
    var view = parseHash(location.hash);
    if (view) applyView(view);
  });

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
  new CopyLink().addTo(map);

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

  map.getContainer().focus();
})();
