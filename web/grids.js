// The web map's chunk and superchunk grids, drawn on canvases over the map,
// and the readout of the tile under the pointer: its chunk, superchunk and
// the sextant's reading. map.js lays them on its map.
(function () {
  'use strict';

  // S: the page's settings; world: the world's bounds in map units;
  // unitAtZoom0: screen pixels per world tile at zoom 0. Answers
  // { grids: { chunks, superchunks }, readout } (a control, not yet added).
  function gridsAndReadout(S, world, unitAtZoom0) {
    var worldTiles = S.worldTiles;
    var chunkTiles = S.chunkTiles;
    var superTiles = S.chunkTiles * S.superchunkChunks;
    var chunksAcross = worldTiles / chunkTiles;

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
      var s = n.toString(16);  // lower case, as the grid of the drawn map and the file names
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
            'Superchunk 0x' + hex(sc, 2) + '  (' + sc + ')\n' +
            'Sextant ' + sextant(x, y);
      }
    });
    // The sextant's reading as the game gives it: whole tenths of the tiles
    // from latitude 0 (y 1134) and longitude 0 (x 933), cut towards zero.
    function sextant(x, y) {
      var latitude = Math.trunc((y - 1134) / 10), longitude = Math.trunc((x - 933) / 10);
      return Math.abs(latitude) + (latitude < 0 ? ' North ' : ' South ') +
          Math.abs(longitude) + (longitude < 0 ? ' West' : ' East');
    }

    return { grids: grids, readout: new Readout() };
  }

  window.VantrelGrids = { gridsAndReadout: gridsAndReadout };
})();
