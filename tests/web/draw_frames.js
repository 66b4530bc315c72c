// Draws pictures of single frames with the WebAssembly module in Node, as
// the web map's answers draw them: from the game's STATIC folder without the
// map's own files (U7MAP, U7CHUNKS, XFORM.TBL), which the answers are not
// given, loaded by VantrelLoadThings.
//
//   node --no-experimental-fetch draw_frames.js MODULE GAME_DIR PALETTE OUT SHAPE:FRAME...
//
// Writes to OUT, for each frame in turn, its width and height (32-bit little
// endian; 0 and 0 when there is no such frame) and its RGBA; ends with
// status 1 and the module's message when the files cannot be loaded.
'use strict';

const fs = require('fs');
const path = require('path');

const [modulePath, gameDir, palette, out, ...frames] = process.argv.slice(2);

async function main() {
  const module = await require(path.resolve(modulePath))({ print() {}, printErr() {} });
  const staticDir = fs.readdirSync(gameDir).find((n) => n.toLowerCase() === 'static');
  module.FS.mkdirTree('/game/STATIC');
  for (const name of fs.readdirSync(path.join(gameDir, staticDir))) {
    if (!/^(U7MAP|U7CHUNKS|XFORM\.TBL)$/i.test(name))
      module.FS.writeFile('/game/STATIC/' + name,
                          fs.readFileSync(path.join(gameDir, staticDir, name)));
  }
  if (!module.ccall('VantrelLoadThings', 'number', ['string', 'string'], ['/game', ''])) {
    console.error(module.ccall('VantrelAnswersError', 'string', [], []));
    process.exit(1);
  }
  const parts = [];
  for (const asked of frames) {
    const [shape, frame] = asked.split(':').map(Number);
    const size = module._VantrelFrameSize(shape, frame);
    const width = size >> 16, height = size & 0xFFFF;
    const head = Buffer.alloc(8);
    const at = size ? module._malloc(width * height * 4) : 0;
    const drawn = size && module._VantrelDrawFrame(shape, frame, Number(palette), at);
    head.writeInt32LE(drawn ? width : 0, 0);
    head.writeInt32LE(drawn ? height : 0, 4);
    parts.push(head);
    if (drawn) parts.push(Buffer.from(module.HEAPU8.slice(at, at + width * height * 4)));
    if (at) module._free(at);
  }
  fs.writeFileSync(out, Buffer.concat(parts));
}

main().catch((e) => {
  console.error(String(e && e.stack || e));
  process.exit(1);
});
