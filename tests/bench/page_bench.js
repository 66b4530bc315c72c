// Measures the web map that draws its own tiles side by side with the
// pre-drawn one (--prerendered) of the same world, in the system's headless
// Chromium, opened from disk, and prints what it saw as JSON:
//
//   node page_bench.js NODE_MODULES CHROMIUM DRAWN_DIR PRERENDERED_DIR TILE_X TILE_Y
//
// Figures of both pages (drawn_..., prerendered_...), the medians of 7:
//   near_ms           a 1:1 view opened from its address (about:blank before):
//                     from the navigation to the last tile in view shown
//   first_ms          the same to the first picture in view
//   (drawn) renderer_in_ms, pack_in_ms, pack_inflated_ms, world_in_ms  the
//                     same to the page's marks of its steps: the renderer's
//                     script in, the pack in, its members inflated, the first
//                     worker's world in
//   memory_mb, memory_pss_mb  the page's renderer process's memory once its
//                     1:1 view, opened once in a browser of its own, is
//                     complete (and, drawn, the answers loaded):
//                     resident (RSS) and proportional (PSS, shared pages
//                     shared out)
//   pan_blank_frames  panning at 1:1 at 1,000 px/s for 3 s, the longest run
//                     of frames with a tile in view not yet shown
//   far_ms            the whole world (zoom 2) opened from its address, as
//                     near_ms
// Of the drawn page alone, the whole world as far_ms in other looks than
// the map's own (whose far levels are pre-drawn):
//   far_lift5_ms      the roofs cut at lift 5
//   far_palette_ms    palette 2 (night)
// Of the drawn page alone:
//   redraw_ms, redraw_main_ms  a full redraw of the 1:1 view (a palette
//                     change): until every tile in view is drawn again, and
//                     the main thread's busy time meanwhile (the medians of 7)
//   search_ms         "key" typed into the search 80 ms a key: from the last
//                     key to its results shown (the median of 7)
//   tile_ms           a 256 x 256 tile at 1:1 drawn in one worker: the mean
//                     of the worker's own timings of 400 draws of the 40 tiles
//                     the native benchmark draws, once 200 draws have let the
//                     browser compile the module's optimised code
//   tile_back_to_back_ms  the same drawn back to back in the worker (the best
//                     mean of 8 rounds of 800), as the native benchmark draws
//   animation_core    the page's share of a core (main thread and workers)
//                     with the colours animating at 1280 x 800 for 5 s
'use strict';

const fs = require('fs');
const os = require('os');
const path = require('path');

const [modules, chromium, drawnDir, prerenderedDir, tileX, tileY] = process.argv.slice(2);
const { launch, median } = require('./bench_browser');
const runs = 7;

// The memory of the largest renderer process of the browser whose profile
// folder is profile (not of one that is still closing), in MB: its
// resident set (rss, which counts the pages it shares with the browser's
// other processes whole) and its proportional set (pss, which shares them
// out among those processes).
function rendererMb(profile) {
  let largest = { rss: 0, pss: 0 };
  for (const pid of fs.readdirSync('/proc').filter((n) => /^[0-9]+$/.test(n))) {
    try {
      const cmd = fs.readFileSync('/proc/' + pid + '/cmdline', 'utf8');
      if (!cmd.includes('--type=renderer') || !cmd.includes(profile)) continue;
      const status = fs.readFileSync('/proc/' + pid + '/status', 'utf8');
      const rollup = fs.readFileSync('/proc/' + pid + '/smaps_rollup', 'utf8');
      const rss = Number(/VmRSS:\s+(\d+)/.exec(status)[1]) / 1024;
      if (rss > largest.rss) largest = { rss, pss: Number(/^Pss:\s+(\d+)/m.exec(rollup)[1]) / 1024 };
    } catch (e) {
      // A process that ended meanwhile.
    }
  }
  return largest;
}

// CPU seconds (user + system) of the renderer processes of the browser whose
// profile folder is profile, from /proc.
function rendererCpuSeconds(profile) {
  let ticks = 0;
  for (const pid of fs.readdirSync('/proc').filter((n) => /^[0-9]+$/.test(n))) {
    try {
      const cmd = fs.readFileSync('/proc/' + pid + '/cmdline', 'utf8');
      if (!cmd.includes('--type=renderer') || !cmd.includes(profile)) continue;
      const fields = fs.readFileSync('/proc/' + pid + '/stat', 'utf8').split(') ')[1].split(' ');
      ticks += Number(fields[11]) + Number(fields[12]);
    } catch (e) {
      // A process that ended meanwhile.
    }
  }
  return ticks / 100;
}

// Installed in the page: how many of the tiles in view are shown, of how
// many. A drawn tile is shown once drawn (a canvas holding its picture),
// a picture once loaded; the top layer's tiles are those counted.
function installProbe() {
  window.benchTilesInView = function () {
    const view = document.querySelector('#map').getBoundingClientRect();
    const panes = document.querySelectorAll('.leaflet-tile-pane .leaflet-layer');
    let any = 0, shown = 0, current = 0, all = 0;
    panes.forEach((pane, p) => {
      for (const t of pane.querySelectorAll('.leaflet-tile')) {
        const r = t.getBoundingClientRect();
        if (r.right <= view.left || r.left >= view.right || r.bottom <= view.top ||
            r.top >= view.bottom)
          continue;
        const img = t.tagName === 'IMG';
        const has = img ? t.complete && t.naturalWidth > 0 && t.classList.contains('leaflet-tile-loaded')
                        : t.vantrel && t.vantrel.shown;
        any += has ? 1 : 0;
        if (p !== panes.length - 1) continue;
        ++all;
        shown += has ? 1 : 0;
        current += (img ? has : t.vantrel && t.vantrel.current) ? 1 : 0;
      }
    });
    return { any, shown, current, all };
  };
}

async function untilInView(page, test) {
  await page.waitForFunction((which) => {
    if (!window.benchTilesInView) return false;
    const seen = window.benchTilesInView();
    return which === 'first' ? seen.any > 0 : seen.all > 0 && seen.current === seen.all;
  }, { timeout: 60000, polling: 2 }, test);
}

// The page's marks of its steps (map.js, workers.js), in ms from its start.
const steps = { renderer_in_ms: 'renderer.js in', pack_in_ms: 'pack in',
                pack_inflated_ms: 'pack inflated', world_in_ms: 'world in' };

async function opened(page, url, hash) {
  await page.goto('about:blank');
  const start = Date.now();
  await page.goto(url + hash, { waitUntil: 'domcontentloaded' });
  await page.evaluate(installProbe);
  await untilInView(page, 'first');
  const first = Date.now() - start;
  await untilInView(page, 'all');
  const near = Date.now() - start;
  const marks = await page.evaluate(() => performance.getEntriesByType('mark').map(
      (m) => [m.name.replace('vantrel page: ', ''), m.startTime]));
  const at = {};
  for (const [name, step] of Object.entries(steps)) {
    const mark = marks.find((m) => m[0] === step);
    if (mark) at[name] = mark[1];
  }
  return { first, near, at };
}

// Pans at 1,000 px/s for 3 s; answers the longest run of frames with a tile
// in view not shown.
async function pan(page) {
  return page.evaluate(() => new Promise((done) => {
    const map = window.VantrelMap ? window.VantrelMap.map : null;
    let last = performance.now(), end = last + 3000, run = 0, longest = 0;
    function frame(now) {
      const seen = window.benchTilesInView();
      run = seen.shown < seen.all ? run + 1 : 0;
      longest = Math.max(longest, run);
      if (now >= end) { done(longest); return; }
      map.panBy([(now - last), 0], { animate: false });
      last = now;
      requestAnimationFrame(frame);
    }
    requestAnimationFrame(frame);
  }));
}

async function mainThreadSeconds(page) {
  return (await page.metrics()).TaskDuration;
}

async function calmPage(browser) {
  const page = await browser.newPage();
  await page.emulateMediaFeatures([{ name: 'prefers-reduced-motion', value: 'reduce' }]);
  return page;
}

function pageUrl(dir) {
  return 'file://' + path.resolve(dir) + '/index.html';
}

// The times of opening a page's views, each the median of runs.
async function measureOpening(browser, dir, hash, drawn, seen) {
  const page = await calmPage(browser);
  const url = pageUrl(dir);
  const prefix = drawn ? 'drawn_' : 'prerendered_';
  const first = [], near = [], at = {};
  for (let i = 0; i < runs; ++i) {
    const t = await opened(page, url, hash);
    first.push(t.first);
    near.push(t.near);
    for (const name of Object.keys(t.at)) (at[name] = at[name] || []).push(t.at[name]);
  }
  seen[prefix + 'first_ms'] = median(first);
  seen[prefix + 'near_ms'] = median(near);
  for (const name of Object.keys(at)) seen[prefix + name] = Math.round(median(at[name]));
  const looks = drawn ? [['far', '/roofs'], ['far_lift5', '/lift5'], ['far_palette', '/roofs/p2']]
                      : [['far', '/roofs']];
  for (const [name, look] of looks) {
    const far = [];
    for (let i = 0; i < runs; ++i) far.push((await opened(page, url, '#2/1536/1536' + look)).near);
    seen[prefix + name + '_ms'] = median(far);
  }
}

// The memory of the page as a visitor opens it once (in a browser of its
// own, which no earlier page has used), then panning it. Answers the page.
async function measureMemory(browser, profile, dir, hash, drawn, seen) {
  const page = await calmPage(browser);
  const prefix = drawn ? 'drawn_' : 'prerendered_';
  await opened(page, pageUrl(dir), hash);
  if (drawn)
    await page.waitForFunction(() => window.vantrelAnswersReady && window.vantrelAnswersReady() &&
                               !window.vantrelBusy(), { timeout: 60000, polling: 20 });
  await new Promise((done) => setTimeout(done, 1000));
  const memory = rendererMb(profile);
  seen[prefix + 'memory_mb'] = memory.rss;
  seen[prefix + 'memory_pss_mb'] = memory.pss;
  seen[prefix + 'pan_blank_frames'] = await pan(page);
  return page;
}

async function measureDrawnOnly(page, profile, seen) {
  // A full redraw at 1:1: the palette changed, back and forth.
  await page.evaluate((h) => { location.hash = h; }, '#7/' + tileX + '/' + tileY + '/roofs');
  await untilInView(page, 'all');
  const redraw = [], main = [];
  for (let i = 0; i < runs; ++i) {
    const busy = await mainThreadSeconds(page);
    const start = Date.now();
    await page.select('#palette', String((i + 1) % 2));
    await untilInView(page, 'all');
    redraw.push(Date.now() - start);
    main.push((await mainThreadSeconds(page) - busy) * 1000);
  }
  seen.drawn_redraw_ms = median(redraw);
  seen.drawn_redraw_main_ms = median(main);

  // Search while typing.
  const searches = [];
  for (let i = 0; i < runs; ++i) {
    await page.evaluate(() => {
      const box = document.querySelector('#search');
      box.value = '';
      box.dispatchEvent(new Event('input'));
    });
    await new Promise((done) => setTimeout(done, 300));
    await page.focus('#search');
    for (const key of 'ke') {
      await page.keyboard.type(key);
      await new Promise((done) => setTimeout(done, 80));
    }
    const start = Date.now();
    await page.keyboard.type('y');
    await page.waitForFunction(() => document.querySelector('#search-summary').textContent !== '' &&
                               window.vantrelSearchShown === 'key', { timeout: 10000, polling: 1 });
    searches.push(Date.now() - start);
  }
  seen.drawn_search_ms = median(searches);

  // A tile at a time in one worker of the benchmark's own, given what the
  // page's workers were given.
  Object.assign(seen, await page.evaluate(async (x0, y0) => {
    const draw = function () {
      drawingCalls.loop = function (x0, y0, count) {
        let best = Infinity;
        for (let round = 0; round < 8; ++round) {
          const start = performance.now();
          for (let i = 0; i < count; ++i) {
            writeRequest({ x: x0 + 256 * (i % 8), y: y0 + 256 * (Math.floor(i / 8) % 5),
                           width: 256, height: 256, scale: 1, objects: true, gameObjects: true,
                           roofLift: 16, palette: 0, tick: -1, people: false });
            renderer._VantrelDraw(requestAt);
          }
          best = Math.min(best, (performance.now() - start) / count);
        }
        return best;
      };
    };
    const channel = new VantrelWorkers.Channel('the benchmark', '\n(' + draw.toString() + ')();');
    await channel.call('load', [await window.vantrelWorld()]);
    let sum = 0;
    for (let i = 0; i < 600; ++i) {
      if (i === 200) sum = 0;
      const drawn = await channel.call('draw', [{
        x: x0 + 256 * (i % 8), y: y0 + 256 * (Math.floor(i / 8) % 5), width: 256, height: 256,
        scale: 1, objects: true, gameObjects: true, roofLift: 16, palette: 0, tick: -1,
        people: false }, null]);
      sum += drawn.ms;
    }
    const backToBack = await channel.call('loop', [x0, y0, 800]);
    channel.close();
    return { drawn_tile_ms: sum / 400, drawn_tile_back_to_back_ms: backToBack };
  }, Number(tileX) * 8 - 1024, Number(tileY) * 8 - 640));

  // The colours animating for 5 s.
  await page.click('#animate');
  await new Promise((done) => setTimeout(done, 500));
  const cpu0 = rendererCpuSeconds(profile);
  const wall0 = Date.now();
  await new Promise((done) => setTimeout(done, 5000));
  seen.drawn_animation_core = (rendererCpuSeconds(profile) - cpu0) / ((Date.now() - wall0) / 1000);
}

// Runs measure(browser, profile) in a headless Chromium of its own, whose
// profile folder is profile.
async function inBrowser(measure) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'vantrel-bench-'));
  const browser = await launch(modules, chromium,
                               ['--disable-background-networking', '--disable-component-update',
                                '--disable-sync', '--force-color-profile=srgb',
                                '--hide-scrollbars', '--user-data-dir=' + profile]);
  try {
    await measure(browser, profile);
  } finally {
    await browser.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
}

async function main() {
  const seen = {};
  const near = '#7/' + tileX + '/' + tileY + '/roofs';
  for (const [dir, drawn] of [[prerenderedDir, false], [drawnDir, true]]) {
    await inBrowser((browser) => measureOpening(browser, dir, near, drawn, seen));
    await inBrowser(async (browser, profile) => {
      const page = await measureMemory(browser, profile, dir, near, drawn, seen);
      if (drawn) await measureDrawnOnly(page, profile, seen);
    });
  }
  console.log(JSON.stringify(seen));
}

main().catch((e) => {
  console.error(e && e.stack ? e.stack : String(e));
  process.exit(1);
});
