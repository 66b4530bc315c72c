// Measures the web map's people and eggs layers at the format's limits in
// the system's headless Chromium, and prints one line a figure:
//
//   node crowd_page_bench.js NODE_MODULES CHROMIUM MAP_DIR
//
//   longest_task_ms    the longest task the page ran once its answers were
//                      in, through all of the below (tasks of 50 ms or more
//                      are seen; shorter ones count as 0)
//   long_tasks         how many of those ran 50 ms or more
//   people_ms          from the people layer asked for to its marks drawn,
//                      the whole world in view
//   eggs_ms            the same for the eggs
//   near_ms            the view moved to 1:1 over a crowded place, drawn
//   pan_ms             each of 10 pans at 1:1, the median
//   pick_ms            what is drawn under a point at 1:1 among the crowd
//                      (things, people and terrain, front to back: what a
//                      click or the pointer asks), the median of 20
//   people_shown       how many people and eggs the layers show
//   eggs_shown
//
// With VANTREL_BENCH_PHASES set, how many long tasks were seen by the end of
// each step goes to standard error, to tell which step ran them.
'use strict';

const path = require('path');

const [modules, chromium, mapDir] = process.argv.slice(2);
const { launch, median } = require('./bench_browser');

async function main() {
  const browser = await launch(modules, chromium);
  try {
    const page = await browser.newPage();
    await page.goto('file://' + path.resolve(mapDir) + '/index.html#2/1536/1536/roofs');
    await page.waitForFunction(() => window.vantrelAnswersReady && window.vantrelAnswersReady(),
                               { timeout: 240000, polling: 50 });
    await page.evaluate(() => {
      window.benchLongTasks = [];
      new PerformanceObserver((list) => {
        list.getEntries().forEach((e) => window.benchLongTasks.push(e.duration));
      }).observe({ type: 'longtask' });
    });
    // Until the page is idle and two frames are drawn.
    const settled = () => page.evaluate(() => new Promise((done) => {
      (function wait() {
        if (window.vantrelBusy()) { setTimeout(wait, 5); return; }
        requestAnimationFrame(() => requestAnimationFrame(done));
      })();
    }));
    const phases = [];
    const timed = async (act, name) => {
      const start = await page.evaluate(() => performance.now());
      await page.evaluate(act);
      await settled();
      const n = await page.evaluate(() => window.benchLongTasks.length);
      if (process.env.VANTREL_BENCH_PHASES) phases.push(name + ':' + n);
      return (await page.evaluate(() => performance.now())) - start;
    };
    const people = await timed(() => document.querySelector('#layer-people').click(), 'people');
    const eggs = await timed(() => document.querySelector('#layer-eggs').click(), 'eggs');
    const near = await timed(() => window.VantrelMap.map.setView([1100.5, 900.5], 7, { animate: false }), 'near');
    const pans = [];
    for (let i = 0; i < 10; ++i)
      pans.push(await timed(() => window.VantrelMap.map.panBy([300, 200], { animate: false }), 'pan'));
    // The pointer over the crowd, as a visitor moves it.
    for (let i = 0; i < 40; ++i) {
      await page.evaluate((i) => window.VantrelMap.map.fire(
          'mousemove', { latlng: L.latLng(1100 + i / 2, 900 + i / 3) }), i);
    }
    await settled();
    if (process.env.VANTREL_BENCH_PHASES)
      phases.push('hover:' + await page.evaluate(() => window.benchLongTasks.length));
    const picks = await page.evaluate(async () => {
      const took = [];
      for (let i = 0; i < 20; ++i) {
        const start = performance.now();
        await window.vantrelPickDrawn(1100 + i / 2, 900 + i / 3);
        took.push(performance.now() - start);
      }
      return took;
    });
    const tasks = await page.evaluate(() => window.benchLongTasks);
    if (process.env.VANTREL_BENCH_PHASES) console.error(phases.join(' ') + ' ' + tasks.join(','));
    console.log('longest_task_ms ' + (tasks.length ? Math.max.apply(null, tasks) : 0).toFixed(1));
    console.log('long_tasks ' + tasks.length);
    const shown = await page.evaluate(() => [window.vantrelMarks.people.length / 6,
                                             window.vantrelMarks.eggs.length / 6]);
    console.log('people_shown ' + shown[0]);
    console.log('eggs_shown ' + shown[1]);
    console.log('people_ms ' + people.toFixed(1));
    console.log('eggs_ms ' + eggs.toFixed(1));
    console.log('near_ms ' + near.toFixed(1));
    console.log('pan_ms ' + median(pans).toFixed(1));
    console.log('pick_ms ' + median(picks).toFixed(1));
  } finally {
    await browser.close();
  }
}

main().catch((e) => {
  console.error(e && e.stack ? e.stack : String(e));
  process.exit(1);
});
