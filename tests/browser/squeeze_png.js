// Writes PNG pictures again as small as they go without a pixel changed: an
// alpha channel that is opaque everywhere is dropped, and a picture of at
// most 256 colours is written with a palette.
//
//   node squeeze_png.js FILE.png...
//
// Reads 8-bit non-interlaced PNGs (greyscale, RGB, palette, RGBA), as
// Chromium's screenshots and vantrel-tool's pictures are; anything else is
// refused by name. Each file is replaced whole, through a file beside it.
'use strict';

const fs = require('fs');
const zlib = require('zlib');

const signature = Buffer.from([137, 80, 78, 71, 13, 10, 26, 10]);

// What a PNG row filter guesses a byte from the bytes left of it, above it
// and above left: none, left, up, their average or Paeth's nearest.
function guess(filter, left, up, corner) {
  if (filter === 1) return left;
  if (filter === 2) return up;
  if (filter === 3) return (left + up) >> 1;
  if (filter === 4) {
    const p = left + up - corner;
    const [a, b, c] = [Math.abs(p - left), Math.abs(p - up), Math.abs(p - corner)];
    return a <= b && a <= c ? left : b <= c ? up : corner;
  }
  return 0;
}

// The picture's width, height and pixels as RGBA, 4 bytes a pixel.
function decode(file) {
  const data = fs.readFileSync(file);
  if (data.length < 8 || !data.subarray(0, 8).equals(signature)) throw new Error(file + ': not a PNG');
  let header = null;
  let palette = null;
  let transparency = null;
  const packed = [];
  for (let at = 8; at + 12 <= data.length;) {
    const length = data.readUInt32BE(at);
    const type = data.toString('latin1', at + 4, at + 8);
    const body = data.subarray(at + 8, at + 8 + length);
    if (type === 'IHDR') header = body;
    else if (type === 'PLTE') palette = body;
    else if (type === 'tRNS') transparency = body;
    else if (type === 'IDAT') packed.push(body);
    else if (type === 'IEND') break;
    at += 12 + length;
  }
  if (!header) throw new Error(file + ': no header');
  const width = header.readUInt32BE(0);
  const height = header.readUInt32BE(4);
  const [depth, kind, , , interlace] = header.subarray(8, 13);
  const channels = { 0: 1, 2: 3, 3: 1, 6: 4 }[kind];
  if (depth !== 8 || !channels || interlace !== 0 || (kind === 3 && !palette))
    throw new Error(file + ': a PNG of a kind this script does not read');
  const rows = zlib.inflateSync(Buffer.concat(packed));
  const stride = width * channels;
  if (rows.length < height * (stride + 1)) throw new Error(file + ': its pixels are cut short');
  const raw = Buffer.alloc(height * stride);
  for (let y = 0; y < height; ++y) {
    const filter = rows[y * (stride + 1)];
    if (filter > 4) throw new Error(file + ': an unknown row filter');
    const line = rows.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let x = 0; x < stride; ++x) {
      const left = x >= channels ? raw[y * stride + x - channels] : 0;
      const up = y > 0 ? raw[(y - 1) * stride + x] : 0;
      const corner = x >= channels && y > 0 ? raw[(y - 1) * stride + x - channels] : 0;
      raw[y * stride + x] = (line[x] + guess(filter, left, up, corner)) & 255;
    }
  }
  const rgba = Buffer.alloc(width * height * 4);
  for (let i = 0; i < width * height; ++i) {
    const s = raw.subarray(i * channels, (i + 1) * channels);
    if (kind === 3) {
      palette.copy(rgba, i * 4, s[0] * 3, s[0] * 3 + 3);
      rgba[i * 4 + 3] = transparency && s[0] < transparency.length ? transparency[s[0]] : 255;
    } else if (kind === 0) {
      rgba.fill(s[0], i * 4, i * 4 + 3);
      rgba[i * 4 + 3] = 255;
    } else {
      s.copy(rgba, i * 4, 0, 3);
      rgba[i * 4 + 3] = kind === 6 ? s[3] : 255;
    }
  }
  return { width, height, rgba };
}

const crcTable = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});

function chunk(type, body) {
  const head = Buffer.alloc(8);
  head.writeUInt32BE(body.length, 0);
  head.write(type, 4, 'latin1');
  let crc = 0xffffffff;
  for (const byte of Buffer.concat([head.subarray(4), body])) crc = crcTable[(crc ^ byte) & 255] ^ (crc >>> 8);
  const tail = Buffer.alloc(4);
  tail.writeUInt32BE((crc ^ 0xffffffff) >>> 0, 0);
  return Buffer.concat([head, body, tail]);
}

// The smallest of the filters for each row (the sum of its bytes as signed,
// the usual guess), then the whole deflated at the highest level.
function pack(raw, stride, height, channels) {
  const rows = [];
  for (let y = 0; y < height; ++y) {
    const line = raw.subarray(y * stride, (y + 1) * stride);
    const above = y > 0 ? raw.subarray((y - 1) * stride, y * stride) : Buffer.alloc(stride);
    let best = null;
    for (let filter = 0; filter < (channels === 1 ? 1 : 5); ++filter) {
      const out = Buffer.alloc(stride + 1);
      out[0] = filter;
      let cost = 0;
      for (let x = 0; x < stride; ++x) {
        const left = x >= channels ? line[x - channels] : 0;
        const up = above[x];
        const corner = x >= channels ? above[x - channels] : 0;
        out[x + 1] = (line[x] - guess(filter, left, up, corner)) & 255;
        cost += out[x + 1] < 128 ? out[x + 1] : 256 - out[x + 1];
      }
      if (!best || cost < best.cost) best = { out, cost };
    }
    rows.push(best.out);
  }
  return zlib.deflateSync(Buffer.concat(rows), { level: 9, memLevel: 9 });
}

function encode({ width, height, rgba }) {
  const count = width * height;
  const opaque = rgba.every((v, i) => (i & 3) !== 3 || v === 255);
  const colours = new Map();
  for (let i = 0; i < count && colours.size <= 256; ++i) {
    const key = rgba.readUInt32BE(i * 4);
    if (!colours.has(key)) colours.set(key, colours.size);
  }
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header[8] = 8;
  const parts = [signature];
  let raw;
  let channels;
  if (colours.size <= 256) {
    header[9] = 3;
    channels = 1;
    raw = Buffer.alloc(count);
    for (let i = 0; i < count; ++i) raw[i] = colours.get(rgba.readUInt32BE(i * 4));
    const palette = Buffer.alloc(colours.size * 3);
    const alphas = Buffer.alloc(colours.size);
    for (const [key, index] of colours) {
      palette.writeUIntBE(key >>> 8, index * 3, 3);
      alphas[index] = key & 255;
    }
    parts.push(chunk('IHDR', header), chunk('PLTE', palette));
    if (!opaque) parts.push(chunk('tRNS', alphas));
  } else {
    channels = opaque ? 3 : 4;
    header[9] = opaque ? 2 : 6;
    raw = Buffer.alloc(count * channels);
    for (let i = 0; i < count; ++i) rgba.copy(raw, i * channels, i * 4, i * 4 + channels);
    parts.push(chunk('IHDR', header));
  }
  parts.push(chunk('IDAT', pack(raw, width * channels, height, channels)), chunk('IEND', Buffer.alloc(0)));
  return Buffer.concat(parts);
}

if (require.main !== module) {
  module.exports = { decode };
} else {
  try {
    for (const file of process.argv.slice(2)) {
      const written = encode(decode(file));
      if (written.length < fs.statSync(file).size) {
        const temporary = file + '.squeeze-' + process.pid;
        fs.writeFileSync(temporary, written);
        fs.renameSync(temporary, file);
      }
    }
  } catch (e) {
    console.error('squeeze_png: ' + e.message);
    process.exit(1);
  }
}
