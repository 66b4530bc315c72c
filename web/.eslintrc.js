// eslint over the page's scripts (scripts/test): faults only, no style. Each
// part may name the parts that parts.txt says it may call; the workers' code
// runs in one Blob, the answers' after worker.js.
'use strict';
const fs = require('fs');
const path = require('path');

function readonly(names) {
  const globals = {};
  for (const name of names) globals[name] = 'readonly';
  return globals;
}

// "script  defines  may call..." lines, as parts.txt has them.
const parts = fs.readFileSync(path.join(__dirname, 'parts.txt'), 'utf8')
  .split('\n')
  .filter((line) => line.trim() !== '' && !line.startsWith('#'))
  .map((line) => line.trim().split(/\s+/));

// The names worker.js declares at its top level, which the answers' worker,
// run after it, may call.
const workerNames = Array.from(
  fs.readFileSync(path.join(__dirname, 'worker.js'), 'utf8').matchAll(
    /^(?:function|var|let|const)\s+([A-Za-z_$][\w$]*)/gm),
  (match) => match[1]);

module.exports = {
  root: true,
  parserOptions: { ecmaVersion: 2020, sourceType: 'script' },
  env: { browser: true, worker: true, es2017: true },
  // Leaflet, and what the browsers have that eslint's lists do not yet.
  globals: readonly(['L', 'DecompressionStream']),
  overrides: parts
    .map(([script, , ...calls]) => ({ files: [script], globals: readonly(calls) }))
    .concat([
      // The renderer's module factory and the archives' inflating, which run
      // first in the workers' Blob.
      { files: ['worker.js'], globals: readonly(['VantrelRenderer', 'VantrelZipInflate']) },
      {
        // worker.js's protocol, and the module's exports the build writes
        // from exports.txt.
        files: ['answers_worker.js'],
        globals: readonly(workerNames.concat(['VANTREL_EXPORTS'])),
      },
    ]),
  rules: {
    'no-undef': 'error',
    'no-unused-vars': ['error', { vars: 'all', args: 'after-used' }],
    'no-unreachable': 'error',
    'no-dupe-keys': 'error',
    'no-dupe-args': 'error',
    'no-duplicate-case': 'error',
    'no-redeclare': 'error',
    'no-const-assign': 'error',
    'no-func-assign': 'error',
    'no-self-assign': 'error',
    'no-unsafe-finally': 'error',
    'no-unsafe-negation': 'error',
    'use-isnan': 'error',
    'valid-typeof': 'error',
    'no-sparse-arrays': 'error',
    'no-global-assign': 'error',
    'no-shadow-restricted-names': 'error',
    'getter-return': 'error',
    'for-direction': 'error',
    'no-compare-neg-zero': 'error',
    'no-cond-assign': ['error', 'except-parens'],
    'no-unused-labels': 'error',
    'constructor-super': 'error',
    'no-this-before-super': 'error',
  },
};
