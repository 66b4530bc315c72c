// Drives a page in the system's headless Chromium through its DevTools
// protocol, step by step as a plan says, and writes down what it saw.
//
//   node drive_page.js NODE_MODULES PLAN.json RESULT.json
//
// The plan: { "browser": path, "url": "file:///...", "width": px, "height": px,
//             "steps": [ step... ] }, or "serve": a folder in place of "url" to
// have it served over HTTP from 127.0.0.1, as any static web host would; a
// step one of
//   { "open": "#hash" }             load url + hash, wait for the map's tiles
//                                   (pictures loaded, and those the page draws
//                                   drawn)
//   { "select": "#id", "value": v } choose v in the page's select control #id
//                                   (or slider, as a knob let go at v); with
//                                   "answered": true, wait until the page has
//                                   loaded or refused the game it chose so
//   { "choose": "#id", "folder": p } choose folder p in the file input #id (a
//                                   folder picker), as a visitor would
//   { "drop": p }                   drop p (a path or a list of them) onto the
//                                   map, as dragged from the desktop
//   { "check": "#id" }              click the page's checkbox #id
//   { "button": "#id" }             click the page's button #id and wait until
//                                   the page has loaded or refused the game
//                                   it opens
//   { "tab": true }                 open the page's address in a new tab, the
//                                   old one left open behind it, and go on in
//                                   the new one (a second visit while the
//                                   first is still open)
//   { "pause": ms }                 let ms milliseconds pass
//   { "shot": "file.png" }          screenshot of the map, its controls hidden
//                                   (shown too with "controls": true)
//   { "move": [x, y] }              move the mouse; the result holds the readout
//   { "click": "label text" }       click the control label holding that text
//   { "key": "ArrowRight" }         focus the map and press a key
//   { "copy": true }                press the copy-link button; the result holds
//                                   the button's words and the clipboard's text
//   { "reload": true }              reload the page, wait for the tiles
//   { "eval": "expression" }        evaluate it in the page (awaiting the promise
//                                   it may give), then wait until the page is no
//                                   longer at work; the result holds its value
//                                   as JSON
//   { "type": "words", "into": "#id" } type the words into #id key by key
//   { "press": "Enter" }            press a key where the focus is
//   { "window": [w, h, touch] }     resize the window; with touch true, a touch
//                                   screen's
//   { "tap": [x, y] }               touch the screen there with a finger
//   { "screencast": "prefix", ...a step } the step (open or select) filmed:
//                                   every frame the page shows from before it
//                                   until it has settled, as prefix-NNN.png,
//                                   the last a screenshot once it has
// The result is lines of tab-separated words, line breaks in them written \n:
//   error TEXT            a console error or an uncaught exception
//   failed URL WHY        a request that failed
//   step N hash HASH      the address's hash after step N
//   step N readout TEXT   the readout after a move
//   step N button TEXT    the copy button's words after a copy
//   step N clipboard TEXT the clipboard's text after a copy
//   step N status TEXT    the page's status panel, when it says something
//   step N value JSON     the value of an eval
//   step N frames COUNT   the frames a screencast wrote
'use strict';

const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');

const [modules, planFile, resultFile] = process.argv.slice(2);
const puppeteer = require(path.resolve(modules, 'puppeteer-core'));
const plan = JSON.parse(fs.readFileSync(planFile, 'utf8'));

// Every tile of the map's layers loaded (a picture) or drawn (a canvas), the
// page no longer at work, and two frames drawn since.
async function settle(page) {
  await page.waitForFunction(() => {
    const tiles = Array.from(document.querySelectorAll('.leaflet-tile-pane .leaflet-tile'));
    return tiles.length > 0 && !(window.vantrelBusy && window.vantrelBusy()) &&
        tiles.every((t) => t.classList.contains('leaflet-tile-loaded') &&
                           (t.tagName !== 'IMG' || (t.complete && t.naturalWidth > 0)));
  }, { timeout: 60000, polling: 50 });
  await page.evaluate(() => new Promise((done) => {
    requestAnimationFrame(() => requestAnimationFrame(done));
  }));
}

// The page no longer at work (the tiles may still be drawing), then a frame.
async function idle(page) {
  await new Promise((done) => setTimeout(done, 200));
  await page.waitForFunction(() => !(window.vantrelBusy && window.vantrelBusy()),
                             { timeout: 60000, polling: 50 });
  await page.evaluate(() => new Promise((done) => requestAnimationFrame(done)));
}

const types = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css',
                '.png': 'image/png' };

// Serves the files of folder; answers the server once it listens.
function serve(folder) {
  const server = http.createServer((request, response) => {
    const name = decodeURIComponent(new URL(request.url, 'http://host').pathname);
    const file = path.join(folder, path.normalize(name));
    if (!file.startsWith(folder + path.sep) || !fs.existsSync(file) ||
        !fs.statSync(file).isFile()) {
      response.writeHead(404);
      response.end();
      return;
    }
    response.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream' });
    fs.createReadStream(file).pipe(response);
  });
  return new Promise((done) => server.listen(0, '127.0.0.1', () => done(server)));
}

async function main() {
  let server = null;
  if (plan.serve) {
    server = await serve(path.resolve(plan.serve));
    plan.url = 'http://127.0.0.1:' + server.address().port + '/index.html';
  }
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'vantrel-chromium-'));
  const args = [
    '--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
    '--disable-background-networking', '--disable-component-update', '--disable-sync',
    '--force-color-profile=srgb', '--hide-scrollbars', '--user-data-dir=' + profile,
    // A prompt for a permission is answered no, as a visitor may: shown in
    // a headless browser (reading a kept folder again) it ends the browser.
    '--deny-permission-prompts',
  ];
  // The sandbox needs user namespaces that root (a container's root, too) does not get.
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  const result = { errors: [], failed: [], steps: [] };
  const browser = await puppeteer.launch({
    executablePath: plan.browser,
    headless: true,
    args,
    defaultViewport: { width: plan.width, height: plan.height, deviceScaleFactor: 1 },
  });
  try {
    await browser.defaultBrowserContext().overridePermissions(
        new URL(plan.url).protocol === 'file:' ? plan.url : new URL(plan.url).origin,
        ['clipboard-read', 'clipboard-sanitized-write', 'clipboard-write']);
    const newPage = async () => {
      const made = await browser.newPage();
      await made.emulateMediaFeatures([{ name: 'prefers-reduced-motion', value: 'reduce' }]);
      made.on('console', (m) => {
        if (m.type() === 'error') result.errors.push(m.text());
      });
      made.on('pageerror', (e) => result.errors.push(String(e)));
      made.on('requestfailed', (r) => result.failed.push(r.url() + ' ' + r.failure()?.errorText));
      made.on('response', (r) => {
        if (r.status() >= 400) result.failed.push(r.url() + ' ' + r.status());
      });
      return made;
    };
    let page = await newPage();
    for (const step of plan.steps) {
      const seen = {};
      let filming = null;
      if (step.screencast) {
        const session = await page.target().createCDPSession();
        const frames = [];
        session.on('Page.screencastFrame', (e) => {
          frames.push(e.data);
          session.send('Page.screencastFrameAck', { sessionId: e.sessionId }).catch(() => {});
        });
        await session.send('Page.startScreencast', { format: 'png', everyNthFrame: 1 });
        filming = { session, frames };
      }
      if (step.open !== undefined) {
        await page.goto(plan.url + step.open, { waitUntil: 'load' });
        await settle(page);
      } else if (step.shot && step.controls) {
        await page.screenshot({ path: step.shot, type: 'png' });
      } else if (step.shot) {
        await page.addStyleTag({ content: '.leaflet-control-container{visibility:hidden}' });
        await page.evaluate(() => new Promise((done) => requestAnimationFrame(done)));
        await page.screenshot({ path: step.shot, type: 'png' });
        await page.evaluate(() => {
          document.querySelectorAll('style').forEach((s) => {
            if (s.textContent.includes('.leaflet-control-container')) s.remove();
          });
        });
      } else if (step.move) {
        await page.mouse.move(step.move[0], step.move[1]);
        seen.readout = await page.$eval('#readout', (e) => e.textContent);
      } else if (step.click) {
        const labels = await page.$$('.leaflet-control-layers label');
        let clicked = false;
        for (const label of labels) {
          const words = await label.evaluate((e) => e.textContent.trim());
          if (words === step.click) {
            await label.click();
            clicked = true;
            break;
          }
        }
        if (!clicked) throw new Error('no control labelled ' + step.click);
        await settle(page);
      } else if (step.key) {
        await page.focus('#map');
        await page.keyboard.press(step.key);
        await settle(page);
      } else if (step.copy) {
        await page.click('#copy-link');
        await page.waitForFunction(
            () => document.querySelector('#copy-link').textContent !== 'Copy link', { timeout: 5000 });
        seen.button = await page.$eval('#copy-link', (e) => e.textContent);
        seen.clipboard = await page.evaluate(() => navigator.clipboard.readText());
      } else if (step.reload) {
        await page.reload({ waitUntil: 'load' });
        await settle(page);
      } else if (step.check) {
        await page.click(step.check);
      } else if (step.button) {
        const answered = await page.evaluate(() => window.vantrelFoldersAnswered());
        await page.click(step.button);
        await page.waitForFunction((before) => window.vantrelFoldersAnswered() > before,
                                   { timeout: 60000, polling: 50 }, answered);
        await settle(page);
      } else if (step.tab) {
        const address = page.url();
        page = await newPage();
        await page.goto(address, { waitUntil: 'load' });
        await settle(page);
      } else if (step.pause) {
        await new Promise((done) => setTimeout(done, step.pause));
      } else if (step.select) {
        const answered = await page.evaluate(() => window.vantrelFoldersAnswered?.() ?? 0);
        const isSelect = await page.$eval(step.select, (e) => e.tagName === 'SELECT');
        if (isSelect) {
          await page.select(step.select, String(step.value));
        } else {
          await page.$eval(step.select, (e, v) => {
            e.value = v;
            e.dispatchEvent(new Event('input', { bubbles: true }));
            e.dispatchEvent(new Event('change', { bubbles: true }));
          }, String(step.value));
        }
        if (step.answered) {
          await page.waitForFunction((before) => window.vantrelFoldersAnswered() > before,
                                     { timeout: 60000, polling: 50 }, answered);
        }
        await settle(page);
      } else if (step.eval !== undefined) {
        const value = await page.evaluate(step.eval);
        await idle(page);
        seen.value = JSON.stringify(value === undefined ? null : value);
      } else if (step.type !== undefined) {
        await page.focus(step.into);
        await page.keyboard.type(step.type);
        await idle(page);
      } else if (step.press) {
        await page.keyboard.press(step.press);
        await idle(page);
      } else if (step.window) {
        await page.setViewport({ width: step.window[0], height: step.window[1], deviceScaleFactor: 1,
                                 hasTouch: !!step.window[2], isMobile: !!step.window[2] });
        await idle(page);
      } else if (step.tap) {
        await page.touchscreen.tap(step.tap[0], step.tap[1]);
        await idle(page);
      } else if (step.drop) {
        // The folder dragged from the desktop onto the middle of the map, as
        // the browser hands a drop of the file manager's to the page.
        const answered = await page.evaluate(() => window.vantrelFoldersAnswered());
        const session = await page.target().createCDPSession();
        const at = { x: Math.floor(plan.width / 2), y: Math.floor(plan.height / 2) };
        const dropped = [].concat(step.drop).map((p) => path.resolve(p));
        const data = { items: [], files: dropped, dragOperationsMask: 1 };
        for (const type of ['dragEnter', 'dragOver', 'drop'])
          await session.send('Input.dispatchDragEvent', { type, ...at, data });
        await page.waitForFunction((before) => window.vantrelFoldersAnswered() > before,
                                   { timeout: 60000, polling: 50 }, answered);
        await settle(page);
      } else if (step.choose) {
        const input = await page.waitForSelector(step.choose);
        const answered = await page.evaluate(() => window.vantrelFoldersAnswered());
        await input.uploadFile(step.folder);
        // The files are read, then the workers load them: settled once the
        // page has either drawn the world or said why it cannot.
        await page.waitForFunction((before) => window.vantrelFoldersAnswered() > before,
                                   { timeout: 60000, polling: 50 }, answered);
        await settle(page);
      }
      if (filming) {
        await new Promise((done) => setTimeout(done, 300));
        await filming.session.send('Page.stopScreencast');
        // The screencast may leave out the last change: the film ends on a
        // screenshot of the page as it now is.
        filming.frames.push((await page.screenshot({ type: 'png', encoding: 'base64' })));
        filming.frames.forEach((data, i) => {
          fs.writeFileSync(step.screencast + '-' + String(i).padStart(3, '0') + '.png',
                           Buffer.from(data, 'base64'));
        });
        seen.frames = filming.frames.length;
      }
      const status = await page.evaluate(() => {
        const panel = document.querySelector('#status');
        return panel ? panel.textContent : '';
      });
      if (status) seen.status = status;
      seen.hash = await page.evaluate(() => location.hash);
      result.steps.push(seen);
    }
  } finally {
    if (server) server.close();
    await browser.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
  const clean = (t) => String(t).replace(/\\/g, '\\\\').replace(/\n/g, '\\n').replace(/\t/g, ' ');
  const lines = [];
  result.errors.forEach((e) => lines.push('error\t' + clean(e)));
  result.failed.forEach((f) => lines.push('failed\t' + clean(f)));
  result.steps.forEach((seen, i) => {
    for (const key of Object.keys(seen)) lines.push(['step', i, key, clean(seen[key])].join('\t'));
  });
  fs.writeFileSync(resultFile, lines.join('\n') + '\n');
}

main().catch((e) => {
  console.error(e && e.stack ? e.stack : String(e));
  process.exit(1);
});
