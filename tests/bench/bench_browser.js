// What the page benchmarks share: headless Chromium started through the
// browser tests' puppeteer-core, and the median of a run's figures.
'use strict';

const path = require('path');

// Chromium at executable, with the flags every benchmark takes and more.
function launch(modules, executable, more = []) {
  const puppeteer = require(path.resolve(modules, 'puppeteer-core'));
  const args = ['--headless', '--disable-gpu', '--no-first-run', ...more];
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  return puppeteer.launch({ executablePath: executable, headless: true, args,
                            defaultViewport: { width: 1280, height: 800 } });
}

function median(values) {
  const sorted = values.slice().sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

module.exports = { launch, median };
