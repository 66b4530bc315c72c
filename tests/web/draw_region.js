// Draws one rectangle of a game's world with the WebAssembly renderer in
// Node, through the web map's own worker code (web/worker.js) and its
// protocol: the game's STATIC folder loaded, the rectangle drawn, and the
// RGBA of the picture the worker makes of it, coloured at 1:1 as the page
// asks (the palette's colours), written out.
//
//   node --no-experimental-fetch draw_region.js MODULE WORKER_JS GAME_DIR X Y W H
//        SCALE OBJECTS ROOF_LIFT PALETTE TICK OUT.rgba [VIEW_X,VIEW_Y,VIEW_W,VIEW_H]
//        [people=X:Y:LIFT:SHAPE:FRAME;...]
//
// With a view the world is loaded as the page loads it for that view, its
// part first: the rectangle is drawn from that part when it can be, else
// after the rest, as the worker decides. Then, after the rest is read,
// drawn again, and the second picture must be the first. Prints then also
// what it was first drawn from: "part" or "whole".
// With people, the worker is given those people (as the answers' marks give
// them) and the rectangle drawn with them among the objects.
// Prints the milliseconds the drawing took; ends with status 1 and the
// worker's error when the world cannot be loaded or drawn.
'use strict';

const fs = require('fs');
const path = require('path');
const vm = require('vm');

const [modulePath, workerPath, gameDir, ...rest] = process.argv.slice(2);
const peopleArg = /^people=/.test(rest[rest.length - 1]) ? rest.pop().slice(7) : null;
const view = /,/.test(rest[rest.length - 1]) ? rest.pop().split(',').map(Number) : null;
const out = rest.pop();
// As the page sends them: numbers from the address may be anything.
const [x, y, width, height, scale, objects, roofLift, palette, tick] = rest.map(Number);

// The worker's script run as a worker runs it, its messages answered here.
let worker = null;  // the worker's global

function startWorker() {
  const answers = {};
  const context = { performance, console, VantrelRenderer: require(path.resolve(modulePath)) };
  // A picture a worker makes is taken here as the RGBA it holds.
  context.ImageData = function (w, h) { this.data = new Uint8ClampedArray(w * h * 4); };
  context.createImageBitmap = (image) => Promise.resolve(image);
  context.postMessage = (m) => answers[m.id](m);
  vm.createContext(context);
  // self is the worker's own global, as in a worker; the archives' inflating
  // runs before worker.js, as in the workers' Blob.
  context.self = context;
  vm.runInContext(fs.readFileSync(path.join(path.dirname(workerPath), 'zip_inflate.js'), 'utf8'),
                  context);
  vm.runInContext(fs.readFileSync(workerPath, 'utf8'), context);
  worker = context;
  let nextId = 1;
  return (call, args) => new Promise((done) => {
    const id = nextId++;
    answers[id] = done;
    context.onmessage({ data: { id, call, args } });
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
  const viewRect = view && { x: view[0], y: view[1], width: view[2], height: view[3] };
  const loaded = await call('load', [{ files, gameObjects: false, gamedat: false,
                                       view: viewRect }]);
  if (loaded.error !== undefined) fail(loaded);
  // The palette's colours as the page gives them for 1:1: RGBA words.
  const colours = new Uint32Array(256);
  const rgb = loaded.result.palettes[palette] || new Uint8Array(768);
  for (let c = 0; c < 256; ++c)
    colours[c] = (255 << 24 | rgb[3 * c + 2] << 16 | rgb[3 * c + 1] << 8 | rgb[3 * c]) >>> 0;
  if (peopleArg !== null) {
    // Six numbers a person, as the answers' marks: index, x, y, lift, shape, frame.
    const marks = new Int32Array(peopleArg.split(';').filter(Boolean).flatMap((p, i) =>
      [i].concat(p.split(':').map(Number))));
    const given = await call('people', [marks.buffer]);
    if (given.error !== undefined) fail(given);
  }
  const request = { x, y, width, height, scale, objects: objects !== 0, gameObjects: false,
                    roofLift, palette, tick, people: peopleArg !== null };
  const drawn = await call('draw', [request, colours]);
  if (drawn.error !== undefined) fail(drawn);
  const rgba = Buffer.from(drawn.result.bitmap.data.buffer);
  // The worker's rest of the world, still to read: drawn from the part.
  const from = vm.runInContext('rest', worker) ? 'part' : 'whole';
  if (view) {
    const rested = await call('rest', []);
    if (rested.error !== undefined) fail(rested);
    const again = await call('draw', [request, colours]);
    if (again.error !== undefined) fail(again);
    if (Buffer.compare(Buffer.from(again.result.bitmap.data.buffer), rgba) !== 0) {
      console.error('drawn before the whole world was read, it differs from after');
      process.exit(1);
    }
  }
  fs.writeFileSync(out, rgba);
  console.log(drawn.result.ms.toFixed(3) + (view ? ' ' + from : ''));
}

main().catch((e) => {
  console.error(String(e && e.stack || e));
  process.exit(1);
});
