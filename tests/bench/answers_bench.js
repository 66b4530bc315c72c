// Measures the map's search in the system's headless Chromium, on the demo
// world's web map with its saved game, and prints one line a figure:
//
//   node answers_bench.js NODE_MODULES CHROMIUM MAP_DIR
//
//   search_QUERY_ms  from the search's question leaving the page to its
//                    answer (the groups and their counts) back in it, the
//                    median of 25; QUERY one of the queries below
//   rows_ms          the list's rows drawn once the answer is in (the hits of
//                    the rows in view asked for and shown), the median of 25
//                    for the one-letter search
'use strict';

const path = require('path');

const [modules, chromium, mapDir] = process.argv.slice(2);
const { launch, median } = require('./bench_browser');
const queries = { key: 'key', gems: 'gems', shape: '#641', letter: 'e' };

async function main() {
  const browser = await launch(modules, chromium);
  try {
    const page = await browser.newPage();
    await page.goto('file://' + path.resolve(mapDir) + '/index.html#6/2500/330/roofs');
    await page.waitForFunction(() => window.vantrelAnswersReady && window.vantrelAnswersReady(),
                               { timeout: 60000, polling: 20 });
    for (const [name, query] of Object.entries(queries)) {
      const times = [], rows = [];
      for (let i = 0; i < 25; ++i) {
        const seen = await page.evaluate((q) => {
          const box = document.querySelector('#search');
          box.value = '';
          box.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter' }));
          return new Promise((done) => setTimeout(() => {
            box.value = q;
            box.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter' }));
            const waitForRows = () => {
              const hit = document.querySelector('#search-results .vantrel-hit');
              if (window.vantrelBusy() || !hit) { setTimeout(waitForRows, 1); return; }
              done({ search: window.vantrelSearchMs, shown: performance.now() - started });
            };
            const started = performance.now();
            waitForRows();
          }, 50));
        }, query);
        times.push(seen.search);
        rows.push(seen.shown - seen.search);
      }
      console.log('search_' + name + '_ms ' + median(times).toFixed(2));
      if (name === 'letter') console.log('rows_ms ' + median(rows).toFixed(2));
    }
  } finally {
    await browser.close();
  }
}

main().catch((e) => {
  console.error(e && e.stack ? e.stack : String(e));
  process.exit(1);
});
