// Draws one rectangle of a game's world with the WebAssembly renderer in
// Node, as a worker of the web map does: the game's STATIC folder copied into
// the module's own file system, then drawn, and coloured as the page colours
// it (palette indices at 1:1 through the palette's RGB), to RGBA.
//
//   node --no-experimental-fetch draw_region.js MODULE GAME_DIR X Y W H SCALE
//        OBJECTS ROOF_LIFT PALETTE TICK OUT.rgba
//
// Prints the milliseconds the drawing took; ends with status 1 and the
// module's message when the world cannot be loaded or drawn.
'use strict';

const fs = require('fs');
const path = require('path');

const [modulePath, gameDir, ...rest] = process.argv.slice(2);
const out = rest.pop();
const [x, y, width, height, scale, objects, roofLift, palette, tick] = rest.map(Number);

async function main() {
  const renderer = await require(path.resolve(modulePath))();
  const staticDir = fs.readdirSync(gameDir).find((n) => n.toLowerCase() === 'static');
  renderer.FS.mkdirTree('/game/STATIC');
  for (const name of fs.readdirSync(path.join(gameDir, staticDir)))
    renderer.FS.writeFile('/game/STATIC/' + name,
                          fs.readFileSync(path.join(gameDir, staticDir, name)));
  if (!renderer.ccall('VantrelLoad', 'number', ['string', 'number', 'string'], ['/game', 0, ''])) {
    console.error(renderer.ccall('VantrelError', 'string', [], []));
    process.exit(1);
  }
  const pixelBytes = scale === 1 ? 1 : 3;
  const buffer = renderer._malloc(width * height * pixelBytes);
  const rgb = renderer._malloc(768);
  const start = process.hrtime.bigint();
  const drawn = renderer._VantrelDraw(x, y, width, height, scale, objects, 0, roofLift, palette,
                                      tick, buffer);
  const elapsed = Number(process.hrtime.bigint() - start) / 1e6;
  if (!drawn || !renderer._VantrelPaletteRgb(palette, rgb)) {
    console.error(renderer.ccall('VantrelError', 'string', [], []));
    process.exit(1);
  }
  const pixels = renderer.HEAPU8.slice(buffer, buffer + width * height * pixelBytes);
  const colours = renderer.HEAPU8.slice(rgb, rgb + 768);
  const rgba = Buffer.alloc(width * height * 4);
  for (let i = 0; i < width * height; ++i) {
    for (let c = 0; c < 3; ++c)
      rgba[4 * i + c] = scale === 1 ? colours[3 * pixels[i] + c] : pixels[3 * i + c];
    rgba[4 * i + 3] = 255;
  }
  fs.writeFileSync(out, rgba);
  console.log(elapsed.toFixed(3));
}

main().catch((e) => {
  console.error(String(e && e.stack || e));
  process.exit(1);
});
