// Draws one rectangle of a game's world with the WebAssembly renderer in
// Node, through the web map's own worker code (web/worker.js) and its
// protocol: the game's STATIC folder loaded, the rectangle drawn, and
// coloured as the page colours it (palette indices at 1:1 through the
// palette's RGB), to RGBA.
//
//   node --no-experimental-fetch draw_region.js MODULE WORKER_JS GAME_DIR X Y W H
//        SCALE OBJECTS ROOF_LIFT PALETTE TICK OUT.rgba
//
// Prints the milliseconds the drawing took; ends with status 1 and the
// worker's error when the world cannot be loaded or drawn.
'use strict';

const fs = require('fs');
const path = require('path');
const vm = require('vm');

const [modulePath, workerPath, gameDir, ...rest] = process.argv.slice(2);
const out = rest.pop();
// As the page sends them: numbers from the address may be anything.
const [x, y, width, height, scale, objects, roofLift, palette, tick] = rest.map(Number);

// The worker's script run as a worker runs it, its messages answered here.
function startWorker() {
  const answers = {};
  const context = { self: {}, performance, console, VantrelRenderer: require(path.resolve(modulePath)) };
  context.postMessage = (m) => answers[m.id](m);
  vm.createContext(context);
  vm.runInContext(fs.readFileSync(workerPath, 'utf8'), context);
  let nextId = 1;
  return (call, args) => new Promise((done) => {
    const id = nextId++;
    answers[id] = done;
    context.self.onmessage({ data: { id, call, args } });
  });
}

function fail(answer) {
  console.error(answer.error);
  process.exit(1);
}

async function main() {
  const call = startWorker();
  const staticDir = fs.readdirSync(gameDir).find((n) => n.toLowerCase() === 'static');
  const files = fs.readdirSync(path.join(gameDir, staticDir)).map((name) => ({
    path: 'STATIC/' + name,
    bytes: new Uint8Array(fs.readFileSync(path.join(gameDir, staticDir, name))),
  }));
  const loaded = await call('load', [{ files, gameObjects: false, gamedat: false }]);
  if (loaded.error !== undefined) fail(loaded);
  const drawn = await call('draw', [{ x, y, width, height, scale, objects: objects !== 0,
                                      gameObjects: false, roofLift, palette, tick }]);
  if (drawn.error !== undefined) fail(drawn);
  const pixels = new Uint8Array(drawn.result.pixels);
  const colours = loaded.result.palettes[palette];
  const rgba = Buffer.alloc(width * height * 4);
  for (let i = 0; i < width * height; ++i) {
    for (let c = 0; c < 3; ++c)
      rgba[4 * i + c] = scale === 1 ? colours[3 * pixels[i] + c] : pixels[3 * i + c];
    rgba[4 * i + 3] = 255;
  }
  fs.writeFileSync(out, rgba);
  console.log(drawn.result.ms.toFixed(3));
}

main().catch((e) => {
  console.error(String(e && e.stack || e));
  process.exit(1);
});
