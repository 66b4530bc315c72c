// Measures the web map that draws its own tiles, in the system's headless
// Chromium, and prints what it saw as JSON:
//
//   node page_bench.js NODE_MODULES CHROMIUM MAP_DIR TILE_X TILE_Y
//
//   first_picture_ms   from opening index.html from disk to its first tile
//                      shown (the far, pre-drawn view the page opens on)
//   first_near_ms      the same for a page opened on a 1:1 view, whose tiles
//                      the workers draw once they have loaded the world
//   tile_ms            a 256 x 256 tile at 1:1 drawn in one worker: the mean
//                      of the worker's own timings of 400 draws of the 40
//                      tiles the native benchmark draws (a worker's clock
//                      ticks in 0.1 ms, so only a mean of many tells), once
//                      200 draws have let the browser compile the module's
//                      optimised code
//   tile_back_to_back_ms the same drawn back to back in the worker, one
//                      message asking for 800 (the best mean of 8 rounds), as
//                      the native benchmark draws them: tile_ms has the
//                      worker idle between draws, waking to each
//   tile_round_trip_ms the same with the messages to and from the worker, one
//                      tile asked for once the one before is back
//   tile_queued_ms     the same with 400 tiles asked for at once: the time
//                      from the first answer to the last over 399
//   view_ms            a 1280 x 800 view at 1:1 elsewhere, from the move to
//                      its last tile shown
//   animation_core     the page's share of a core (main thread and workers)
//                      with the colours animating at 1280 x 800 for 5 s
//   memory_mb          the resident memory of the page's renderer process
//                      (the largest of the browser's renderers; the others
//                      are its spare and built-in pages) once its 1:1 view
//                      is complete, and memory_end_mb at the end, after the
//                      benchmark's own worker and the animation
'use strict';

const fs = require('fs');
const os = require('os');
const path = require('path');

const [modules, chromium, mapDir, tileX, tileY] = process.argv.slice(2);
const puppeteer = require(path.resolve(modules, 'puppeteer-core'));
const url = 'file://' + path.resolve(mapDir) + '/index.html';

async function settled(page) {
  await page.waitForFunction(() => {
    const tiles = Array.from(document.querySelectorAll('.leaflet-tile-pane .leaflet-tile'));
    return tiles.length > 0 && window.vantrelLoaded() && !window.vantrelBusy() &&
        tiles.every((t) => t.classList.contains('leaflet-tile-loaded'));
  }, { timeout: 60000, polling: 5 });
}

// The resident memory of the largest renderer process of the browser, in MB.
function rendererMb() {
  let kb = 0;
  for (const pid of fs.readdirSync('/proc').filter((n) => /^[0-9]+$/.test(n))) {
    try {
      const cmd = fs.readFileSync('/proc/' + pid + '/cmdline', 'utf8');
      const status = fs.readFileSync('/proc/' + pid + '/status', 'utf8');
      if (!cmd.includes('--type=renderer') || !cmd.includes('vantrel-bench-')) continue;
      kb = Math.max(kb, Number(/VmRSS:\s+(\d+)/.exec(status)[1]));
    } catch (e) {
      // A process that ended meanwhile.
    }
  }
  return kb / 1024;
}

// CPU seconds (user + system) of the renderer processes, from /proc.
function rendererCpuSeconds() {
  let ticks = 0;
  for (const pid of fs.readdirSync('/proc').filter((n) => /^[0-9]+$/.test(n))) {
    try {
      const cmd = fs.readFileSync('/proc/' + pid + '/cmdline', 'utf8');
      if (!cmd.includes('--type=renderer') || !cmd.includes('vantrel-bench-')) continue;
      const fields = fs.readFileSync('/proc/' + pid + '/stat', 'utf8').split(') ')[1].split(' ');
      ticks += Number(fields[11]) + Number(fields[12]);
    } catch (e) {
      // A process that ended meanwhile.
    }
  }
  return ticks / 100;
}

async function main() {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'vantrel-bench-'));
  const args = ['--headless', '--disable-gpu', '--no-first-run', '--disable-background-networking',
                '--disable-component-update', '--disable-sync', '--force-color-profile=srgb',
                '--hide-scrollbars', '--user-data-dir=' + profile];
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({ executablePath: chromium, headless: true, args,
                                           defaultViewport: { width: 1280, height: 800 } });
  const seen = {};
  try {
    const page = await browser.newPage();
    await page.emulateMediaFeatures([{ name: 'prefers-reduced-motion', value: 'reduce' }]);
    const firstTile = () => page.waitForFunction(
        () => document.querySelector('.leaflet-tile-pane .leaflet-tile-loaded') !== null &&
              Array.from(document.querySelectorAll('.leaflet-tile-pane .leaflet-tile-loaded'))
                  .some((t) => t.tagName === 'IMG' || (t.vantrelTile !== undefined)),
        { timeout: 60000, polling: 2 });

    let start = Date.now();
    await page.goto(url, { waitUntil: 'domcontentloaded' });
    await firstTile();
    seen.first_picture_ms = Date.now() - start;

    const near = '#7/' + tileX + '/' + tileY + '/roofs';
    await page.goto('about:blank');
    start = Date.now();
    await page.goto(url + near, { waitUntil: 'domcontentloaded' });
    await firstTile();
    seen.first_near_ms = Date.now() - start;
    await settled(page);
    await new Promise((done) => setTimeout(done, 1000));
    seen.memory_mb = rendererMb();

    // One worker drawing tiles, made as the page makes its own.
    Object.assign(seen, await page.evaluate(async (x0, y0) => {
      // The page's own workers hold the files it unpacked.
      const files = window.vantrelFiles();
      const pool = new VantrelWorkers.Pool(1);
      await pool.start(files, false, false);
      let sum = 0;
      const count = 400, warming = 200;
      let start = 0;
      for (let i = -warming; i < count; ++i) {
        if (i === 0) {
          sum = 0;
          start = performance.now();
        }
        sum += await new Promise((done) => pool.draw(
            { x: x0 + 256 * (i % 8), y: y0 + 256 * (Math.floor(i / 8) % 5), width: 256,
              height: 256, scale: 1, objects: true, gameObjects: false, roofLift: 16, palette: 0,
              tick: -1 },
            (error, pixels, ms) => done(ms)));
      }
      const round = (performance.now() - start) / count;
      let first = 0;
      const queued = await new Promise((done) => {
        let answered = 0;
        for (let i = 0; i < count; ++i) {
          pool.draw({ x: x0 + 256 * (i % 8), y: y0 + 256 * (Math.floor(i / 8) % 5), width: 256,
                      height: 256, scale: 1, objects: true, gameObjects: false, roofLift: 16,
                      palette: 0, tick: -1 }, () => {
            if (++answered === 1) first = performance.now();
            if (answered === count) done((performance.now() - first) / (count - 1));
          });
        }
      });
      pool.stop();
      return { tile_ms: sum / count, tile_round_trip_ms: round, tile_queued_ms: queued };
    }, Number(tileX) * 8 - 1024, Number(tileY) * 8 - 640));

    // The same tiles back to back: the page's worker with a loop of the
    // benchmark's own added, given the files the page's workers hold.
    seen.tile_back_to_back_ms = await page.evaluate(async (x0, y0) => {
      const loop = function () {
        drawingCalls.loop = function (x0, y0) {
          let best = Infinity;
          for (let round = 0; round < 8; ++round) {
            const start = performance.now();
            for (let i = 0; i < 800; ++i) {
              writeRequest({ x: x0 + 256 * (i % 8), y: y0 + 256 * (Math.floor(i / 8) % 5),
                             width: 256, height: 256, scale: 1, objects: true, gameObjects: false,
                             roofLift: 16, palette: 0, tick: -1 });
              renderer._VantrelDraw(requestAt);
            }
            best = Math.min(best, (performance.now() - start) / 800);
          }
          return best;
        };
      };
      const channel = new VantrelWorkers.Channel('the benchmark', '\n(' + loop.toString() + ')();');
      await channel.call('load', [{ files: window.vantrelFiles(), gameObjects: false, gamedat: false }]);
      const ms = await channel.call('loop', [x0, y0]);
      channel.close();
      return ms;
    }, Number(tileX) * 8 - 1024, Number(tileY) * 8 - 640);

    // A complete view elsewhere at 1:1, its tiles all new.
    start = Date.now();
    await page.evaluate((x, y) => { location.hash = '#7/' + x + '/' + y + '/roofs'; },
                        Number(tileX) + 400, Number(tileY));
    await page.waitForFunction(() => window.vantrelBusy(), { timeout: 5000, polling: 1 })
        .catch(() => {});
    await settled(page);
    seen.view_ms = Date.now() - start;

    // The colours animating for 5 s.
    await page.click('#animate');
    await new Promise((done) => setTimeout(done, 500));
    const cpu0 = rendererCpuSeconds();
    const wall0 = Date.now();
    await new Promise((done) => setTimeout(done, 5000));
    seen.animation_core = (rendererCpuSeconds() - cpu0) / ((Date.now() - wall0) / 1000);
    seen.memory_end_mb = rendererMb();
  } finally {
    await browser.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
  console.log(JSON.stringify(seen));
}

main().catch((e) => {
  console.error(e && e.stack ? e.stack : String(e));
  process.exit(1);
});
