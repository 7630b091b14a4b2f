// The browser build in real headless Chromium with phone emulation (390x844 CSS pixels, device pixel
// ratio 3, touch): the server answers as a static host should (compressed copies, ETag and 304, hashed
// files immutable), the splash hands over to the board, Animals through its tutorial opens stage 1, the
// guided demonstration runs, tracing every word with touch drags completes the stage, a second tab
// saving its own change keeps that stage, the browser killed right after (SIGKILL) and started again on
// the same profile keeps the progress, a lost WebGL context draws the same screen again, the side
// menu's sound switch silences and restores sound, its share rows share, copy or say what the browser
// cannot do, turning the phone to landscape and back mid-puzzle keeps the puzzle, drawn in the design's
// aspect, a round badge is round on a landscape phone and a tablet, the back gesture opens "Exit
// Puzzle?", a rewarded video counts down (paused while the page is hidden) and grants time, links open
// in a new tab (http and https only), the script hook takes any size of text under the desktop's line
// rules, the page links its manifest, older localStorage settings are read once, a full storage quota
// is told once and retried, a page without WebGL says so, the back key on the board leaves the page or
// offers to start again, a loading bar shows until the first frame, a repeat visit downloads almost
// nothing, a reload offline plays, a new version waits for the next launch, a fresh profile that asks for
// reduced motion and more contrast plays stage 1 by keyboard alone with the screen reader's copy in the
// accessibility tree, and nothing logs a console error. Screenshots of every step and the measured figures go to the output folder.
//
// node web.test.mjs [--site DIR] [--out DIR] [--only CHECK]   (defaults: build/web/site, build/web/test-output)
// The scene is read with the game's own script language (window.glyphtrail.run(['dump'])); every input
// is a real touch event from the DevTools protocol.
import assert from 'node:assert/strict';
import {execFileSync} from 'node:child_process';
import {createHash} from 'node:crypto';
import http from 'node:http';
import {existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, statSync, writeFileSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {dirname, join, resolve} from 'node:path';
import {fileURLToPath} from 'node:url';
import puppeteer from 'puppeteer-core';

import {serve} from '../../apps/web/serve.mjs';
import {pngPixels} from './png.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const root = resolve(here, '../..');
const option = (name, fallback) => {
  const i = process.argv.indexOf(name);
  return i > 0 && process.argv[i + 1] ? resolve(process.argv[i + 1]) : fallback;
};
const site = option('--site', join(root, 'build/web/site'));
const out = option('--out', join(root, 'build/web/test-output'));
const desktop = option('--desktop', join(root, 'build/debug/apps/desktop/glyphtrail'));
const CHROMIUM = process.env.CHROMIUM || '/usr/bin/chromium';
// --only NAME runs one self-contained check (one that opens its own pages), for working on it.
const only = process.argv.includes('--only') ? process.argv[process.argv.indexOf('--only') + 1] : null;
// The seeded session both front ends play (tests/web/session.txt).
const SESSION = {seed: 7, clock: 1700000000, width: 390, height: 844};
const PHONE = {width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true};
// The canvas's pixels per CSS pixel once the game has picked its screen profile (apps/web/shell/page.js).
const DRAWN_SCALE_CAP = 2;
const PHONE_AGENT = 'Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 (KHTML, like Gecko) Mobile Safari/537.36';
// Points between two touch samples of a drag, in CSS pixels (the desktop script moves 8 design points).
const DRAG_STEP_CSS = 4;

// Waits on the game's own clock (the script language's `wait`), never on a wall-clock timer.
const gameWait = (page, seconds) => page.evaluate((s) => window.glyphtrail.run([`wait ${s}`]), seconds);
// Lets the browser run `count` animation frames: for a hidden page, whose game clock stands still.
const browserFrames = (page, count) =>
  page.evaluate(
    (n) => new Promise((done) => {
      const step = () => (--n <= 0 ? done() : requestAnimationFrame(step));
      requestAnimationFrame(step);
    }),
    count);
const figures = {};
// The test server's files beside the site (a step may add one for a while).
let servedExtra = {};
// Bytes the test server has written (headers and bodies), for the repeat visit's count.
let sent = null;
function countBytes(server) {
  const counter = {bytes: 0};
  server.on('request', (request, response) => {
    const before = request.socket.bytesWritten;
    response.on('finish', () => { counter.bytes += request.socket.bytesWritten - before; });
  });
  return counter;
}
const consoleErrors = [];
let step = 0;

async function main() {
  mkdirSync(out, {recursive: true});
  // A body over the downloader's 2 MB cap.
  const big = join(out, 'big.bin');
  writeFileSync(big, Buffer.alloc(3 * 1024 * 1024, 0x47));
  servedExtra = {
    '/canvas-only.html': join(here, 'canvas-only.html'),
    '/session.txt': join(here, 'session.txt'),
    '/picture.png': join(root, 'assets/w800/dialog.png'),
    '/big.bin': big,
  };
  const server = await serve(site, 0, '127.0.0.1', servedExtra);
  sent = countBytes(server);
  const base = `http://127.0.0.1:${server.address().port}/`;
  const profile = mkdtempSync(join(tmpdir(), 'glyphtrail-chromium-'));
  const args = ['--headless=new', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
    '--disable-background-networking', '--disable-component-update', '--disable-sync', '--no-first-run',
    `--user-data-dir=${profile}`];
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  // The browser is killed once on purpose and started again with the same profile.
  const session = {browser: null, launch: async () => {
    session.browser = await puppeteer.launch({executablePath: CHROMIUM, headless: true, args, protocolTimeout: 60000});
    return session.browser;
  }};
  await session.launch();
  try {
    await run(session, base);
  } finally {
    await session.browser.close();
    server.close();
    rmSync(profile, {recursive: true, force: true});
    rmSync(big, {force: true});
    writeFileSync(join(out, 'figures.json'), JSON.stringify(figures, null, 2) + '\n');
  }
}

async function phonePage(browser) {
  const page = await browser.newPage();
  await page.emulate({viewport: PHONE, userAgent: PHONE_AGENT});
  page.on('console', (message) => {
    if (message.type() === 'error') consoleErrors.push(message.text());
  });
  page.on('pageerror', (error) => consoleErrors.push(String(error)));
  return page;
}

// The running scene as the desktop's dump gives it, with helpers to find nodes and tap them.
async function dump(page) {
  const {result, rect} = await page.evaluate(async () => {
    const box = document.getElementById('canvas').getBoundingClientRect();
    return {result: await window.glyphtrail.run(['dump']), rect: {left: box.left, top: box.top, width: box.width, height: box.height}};
  });
  assert.equal(result.failed, false, 'the dump script failed');
  const scene = JSON.parse(result.dumps[0]);
  scene.rect = rect; // the canvas's box on the page, CSS pixels
  const byId = new Map(scene.nodes.map((n) => [n.id, n]));
  scene.design = {width: scene.nodes[0].w, height: scene.nodes[0].h};
  scene.find = (match) => scene.nodes.find((n) => n.visible && match(n));
  scene.children = (node) => scene.nodes.filter((n) => n.parent === node.id);
  scene.parentOf = (node) => byId.get(node.parent);
  scene.text = (text) => scene.find((n) => n.text === text);
  // A label that has slid all the way onto the screen.
  scene.shown = (text) => scene.find((n) => n.text === text && n.x >= 0 && n.x + n.w <= scene.design.width);
  return scene;
}

// The emulated phone's viewport in CSS pixels (it turns to landscape and back in one step).
const viewport = {width: PHONE.width, height: PHONE.height};
async function turn(page, landscape) {
  viewport.width = landscape ? PHONE.height : PHONE.width;
  viewport.height = landscape ? PHONE.width : PHONE.height;
  await page.setViewport({...PHONE, ...viewport, isLandscape: landscape});
}

// Design points (origin bottom-left) to CSS pixels (origin top-left) through the canvas's box.
function toCss(scene, x, y) {
  const box = scene.rect;
  return {x: box.left + (x / scene.design.width) * box.width, y: box.top + (1 - y / scene.design.height) * box.height};
}
const centre = (scene, node) => toCss(scene, node.x + node.w / 2, node.y + node.h / 2);

async function tap(page, scene, node) {
  assert.ok(node, 'nothing to tap');
  const at = centre(scene, node);
  await page.touchscreen.tap(at.x, at.y);
}

async function drag(page, points) {
  await page.touchscreen.touchStart(points[0].x, points[0].y);
  await gameWait(page, 0.02);
  for (let i = 1; i < points.length; ++i) {
    const from = points[i - 1], to = points[i];
    const steps = Math.max(1, Math.round(Math.hypot(to.x - from.x, to.y - from.y) / DRAG_STEP_CSS));
    for (let s = 1; s <= steps; ++s)
      await page.touchscreen.touchMove(from.x + ((to.x - from.x) * s) / steps, from.y + ((to.y - from.y) * s) / steps);
  }
  await gameWait(page, 0.02);
  await page.touchscreen.touchEnd();
}

// The first finger traces `points`; a second one goes down on `elsewhere` after the first key, wanders
// and lifts before the first finger does (raw DevTools touch events, as a phone sends them).
async function dragWithSecondFinger(page, points, elsewhere) {
  const cdp = await page.createCDPSession();
  const finger = (p, id) => ({x: p.x, y: p.y, id, radiusX: 4, radiusY: 4, force: 1});
  const send = (type, touchPoints) => cdp.send('Input.dispatchTouchEvent', {type, touchPoints});
  await send('touchStart', [finger(points[0], 1)]);
  await send('touchStart', [finger(points[0], 1), finger(elsewhere, 2)]);
  let last = points[0];
  for (let i = 1; i < points.length; ++i) {
    const from = points[i - 1], to = points[i];
    const steps = Math.max(1, Math.round(Math.hypot(to.x - from.x, to.y - from.y) / DRAG_STEP_CSS));
    for (let s = 1; s <= steps; ++s) {
      last = {x: from.x + ((to.x - from.x) * s) / steps, y: from.y + ((to.y - from.y) * s) / steps};
      const wander = i < points.length - 1 ? [finger({x: elsewhere.x + s, y: elsewhere.y}, 2)] : [];
      await send('touchMove', [finger(last, 1), ...wander]);
    }
    if (i === points.length - 1) await send('touchEnd', [finger(last, 1)]); // the second finger lifts
  }
  await send('touchEnd', []);
  await cdp.detach();
}

// Waits up to `seconds` of the game's own clock, so a slow or loaded machine waits as long in game
// time as a fast one; a wall-clock cap (generous) only stops a page whose clock no longer runs.
async function waitFor(page, what, test, seconds) {
  const STEP = 0.15;
  const wallUntil = Date.now() + Math.max(120, seconds * 20) * 1000;
  for (let waited = 0; ; waited += STEP) {
    const scene = await dump(page);
    const found = test(scene);
    if (found) return {scene, found};
    if (waited > seconds || Date.now() > wallUntil) {
      const texts = scene.nodes.filter((n) => n.visible && n.text).map((n) => `${n.text}@${Math.round(n.x)},${Math.round(n.y)}`);
      assert.fail(`timed out waiting for ${what} (on ${scene.scene}, showing ${texts.join(' | ')})`);
    }
    await gameWait(page, STEP);
  }
}

async function shot(page, name) {
  const file = join(out, `${String(++step).padStart(2, '0')}-${name}.png`);
  await page.screenshot({path: file});
  console.log(`web: screenshot ${file}`);
}

// The path of a word over the 5 x 5 keys (key index order, king moves, no key twice), as the game's
// own path search reads the board.
function findPath(word, letters) {
  const path = [];
  const bonded = (a, b) => a !== b && Math.abs(Math.floor(a / 5) - Math.floor(b / 5)) <= 1 && Math.abs((a % 5) - (b % 5)) <= 1;
  const next = (depth) => {
    if (depth === word.length) return true;
    for (let key = 0; key < 25; ++key) {
      if (letters[key] !== word[depth] || path.includes(key)) continue;
      if (depth > 0 && !bonded(path[depth - 1], key)) continue;
      path.push(key);
      if (next(depth + 1)) return true;
      path.pop();
    }
    return false;
  };
  return next(0) ? path : null;
}

async function navigationMs(page) {
  return page.evaluate(() => performance.now());
}

// The same seeded script gives the same analytics log in the browser as on desktop.
async function compareSessions(browser, base) {
  if (!existsSync(desktop)) {
    console.log(`web: skipping the session comparison: no desktop program at ${desktop}`);
    return;
  }
  const dataDir = mkdtempSync(join(tmpdir(), 'glyphtrail-session-'));
  try {
    execFileSync(desktop, ['--headless', '--seed', String(SESSION.seed), '--clock', String(SESSION.clock),
      '--window', `${SESSION.width}x${SESSION.height}`, '--data-dir', dataDir, '--script', join(here, 'session.txt')],
    {env: {...process.env, LANG: 'en_US.UTF-8', LC_ALL: '', LC_MESSAGES: '', SDL_AUDIODRIVER: 'dummy'}, stdio: ['ignore', 'ignore', 'inherit'], timeout: 120000});
    const desktopLog = readFileSync(join(dataDir, 'analytics.jsonl'), 'utf8').split('\n').filter((l) => l);
    const page = await browser.newPage();
    await page.emulate({viewport: {...PHONE, deviceScaleFactor: 1}, userAgent: PHONE_AGENT});
    page.on('pageerror', (error) => consoleErrors.push(String(error)));
    await page.goto(`${base}?seed=${SESSION.seed}&clock=${SESSION.clock}&script=session.txt`);
    await page.waitForFunction(() => window.glyphtrail && window.glyphtrail.scriptResult, {timeout: 60000});
    const result = await page.evaluate(() => window.glyphtrail.scriptResult);
    assert.equal(result.failed, false, 'the session script runs in the browser');
    assert.equal(JSON.parse(result.dumps[0]).scene, 'GameScene');
    const browserLog = await page.evaluate(() => window.glyphtrail.analytics);
    assert.ok(desktopLog.length > 5, 'the desktop session logged its platform calls');
    assert.deepEqual(browserLog, desktopLog, 'the browser logs the same platform calls as the desktop');
    figures.sessionAnalyticsCalls = browserLog.length;
    await page.close();
    // The page wrote its settings when it was hidden; start the next run as a new player.
    const blank = await browser.newPage();
    await blank.goto(base + 'canvas-only.html');
    await blank.evaluate(() => new Promise((done) => {
      const r = indexedDB.deleteDatabase('glyphtrail');
      r.onsuccess = r.onerror = r.onblocked = done;
    }));
    await blank.close();
  } finally {
    rmSync(dataDir, {recursive: true, force: true});
  }
}

// The custom-message picture comes through fetch under the desktop downloader's caps: a body over
// the size cap and a body that is no image are refused and leave no file; a picture is kept.
async function checkMessagePicture(page, base) {
  const offer = async (url) => {
    await page.evaluate((link) => window.Module.FS.writeFile('/params.json', JSON.stringify({
      showCustomMessage: true, cmTitleText: 'News', cmButtonText: 'OK', cmButtonLink: 'https://example.com/', cmImageLink: link,
    })), url);
    await page.evaluate(() => window.glyphtrail.run(['platform params /params.json', 'wait 0.5']));
  };
  const exists = (path) => page.evaluate((p) => window.Module.FS.analyzePath(p).exists, path);
  const refusals = () => page.evaluate(() => window.glyphtrail.log.filter((l) => l.includes('message image from')).length);
  for (const [url, why] of [[base + 'big.bin', 'over the size cap'], [base + 'index.html', 'not an image']]) {
    const before = await refusals();
    await offer(url);
    await page.waitForFunction((n) => window.glyphtrail.log.filter((l) => l.includes('message image from')).length > n, {timeout: 15000}, before);
    assert.equal(await exists('/data/message.png'), false, `a body ${why} is not kept`);
    assert.equal(await exists('/data/message.png.part'), false, `a body ${why} leaves no partial file`);
  }
  await offer(base + 'picture.png');
  await page.waitForFunction(() => window.Module.FS.analyzePath('/data/message.png').exists, {timeout: 15000});
  const head = await page.evaluate(() => Array.from(window.Module.FS.readFile('/data/message.png').slice(0, 4)));
  assert.deepEqual(head, [0x89, 0x50, 0x4e, 0x47], 'the picture is stored whole');
  await gameWait(page, 1);
  await shot(page, 'custom-message');
}

// The page answers each fetch to the downloader that asked (the number it was given) with that
// downloader's own id, and never answers a fetch its downloader cancelled on going: no answer, no
// partial file. The answers of this check's made-up downloader are caught before they reach the game.
async function checkFetchAnswers(page, base) {
  const result = await page.evaluate(async (url) => {
    const owner = 7;
    const answers = [];
    const ccall = Module.ccall;
    Module.ccall = (name, returns, types, args) => {
      if (name === 'gt_fetch_done' && args[0] === owner) {
        answers.push(args);
        return undefined;
      }
      return ccall(name, returns, types, args);
    };
    try {
      Module.fetchToFile(owner, 2, url, '/data/cancelled.part', 4 << 20, 10, 20);
      Module.cancelFetch(owner, 2);
      Module.fetchToFile(owner, 1, url, '/data/answered.part', 4 << 20, 10, 20);
      const until = Date.now() + 15000;
      while (!answers.length && Date.now() < until) await new Promise((done) => setTimeout(done, 50));
      const exists = (path) => Module.FS.analyzePath(path).exists;
      const result = {answers, answered: exists('/data/answered.part'), cancelled: exists('/data/cancelled.part')};
      try { Module.FS.unlink('/data/answered.part'); } catch (ignored) { /* not written */ }
      return result;
    } finally {
      Module.ccall = ccall;
    }
  }, base + 'picture.png');
  const size = statSync(join(root, 'assets/w800/dialog.png')).size;
  assert.deepEqual(result.answers, [[7, 1, 200, '', size]], 'the fetch is answered once, to its downloader and id');
  assert.equal(result.answered, true, 'the answered fetch wrote its body');
  assert.equal(result.cancelled, false, 'a cancelled fetch writes nothing');
}

// Settings an older version of the page kept in localStorage are read once, in a new profile: a damaged
// document is set aside (kept under its own name) and the game starts with the defaults, the board
// tutorial showing again; a good one keeps the player's progress. Either way the database holds it
// afterwards and the older copy is gone.
async function checkDamagedSettings(browser, base) {
  const damaged = '{"stage_animals": 3, broken';
  const cases = [
    {name: 'damaged', legacy: damaged, tutorial: true, stored: {'settings.json.damaged': damaged}},
    {name: 'kept', legacy: '{"animals_pos":3,"tut1_shown":true}', tutorial: false, progress: 3},
    // The database already has the settings: the older copy is left unread (and removed).
    {name: 'older copy beside the database', database: '{"animals_pos":5,"tut1_shown":true}', legacy: '{"animals_pos":1}',
      tutorial: false, progress: 5},
  ];
  for (const c of cases) {
    const {context, page} = await boardInNewProfile(browser, base, {
      comeFrom: base + 'canvas-only.html',
      prepare: (blank) => blank.evaluate((legacy, database) => {
        localStorage.setItem('glyphtrail:settings.json', legacy);
        if (!database) return null;
        return new Promise((done, failed) => {
          const open = indexedDB.open('glyphtrail', 1);
          open.onupgradeneeded = () => open.result.createObjectStore('files');
          open.onerror = () => failed(open.error);
          open.onsuccess = () => {
            const tx = open.result.transaction('files', 'readwrite');
            tx.objectStore('files').put(database, 'settings.json');
            tx.oncomplete = () => {
              open.result.close();
              done();
            };
          };
        });
      }, c.legacy, c.database || null),
    });
    await gameWait(page, 0.8);
    const scene = await dump(page);
    assert.equal(Boolean(scene.find((n) => n.name === 'tut')), c.tutorial, `${c.name}: the board tutorial`);
    await page.evaluate(() => window.glyphtrail.run(['wait 2.5'], {fast: true})); // the deferred flush
    await page.waitForFunction(() => window.glyphtrail.storage.commits > 0 && localStorage.length === 0, {timeout: 10000});
    const files = await storedFiles(page);
    for (const [name, text] of Object.entries(c.stored || {})) assert.equal(files[name], text, `${c.name}: ${name} is kept`);
    if (c.progress) assert.equal(JSON.parse(files['settings.json']).animals_pos, c.progress, `${c.name}: the progress is stored`);
    if (c.tutorial) await shot(page, 'damaged-settings-defaults');
    await context.close();
  }
}

// The page hidden or shown as a phone's browser does it when the player switches apps (headless
// Chromium keeps its one tab visible, so the page's visibility is set and announced here).
async function setPageHidden(page, hidden) {
  await page.evaluate((h) => {
    Object.defineProperty(document, 'visibilityState', {configurable: true, get: () => (h ? 'hidden' : 'visible')});
    Object.defineProperty(document, 'hidden', {configurable: true, get: () => h});
    document.dispatchEvent(new Event('visibilitychange'));
  }, hidden);
}
const soundLines = (page) => page.evaluate(() => window.glyphtrail.log.filter((l) => l.startsWith('sound ')));
const drawnFrames = (page) => page.evaluate(() => window.glyphtrail.frames.length);
// The settings files as the page stored them: file name -> text, read from IndexedDB by the test itself.
const storedFiles = (page) => page.evaluate(() => new Promise((resolve, reject) => {
  const open = indexedDB.open('glyphtrail');
  open.onerror = () => reject(open.error);
  open.onsuccess = () => {
    const db = open.result;
    if (!db.objectStoreNames.contains('files')) {
      db.close();
      resolve({});
      return;
    }
    const store = db.transaction('files').objectStore('files');
    const keys = store.getAllKeys(), values = store.getAll();
    values.onsuccess = () => {
      db.close();
      resolve(Object.fromEntries(keys.result.map((k, i) => [k, values.result[i]])));
    };
  };
}));
const storedSettings = async (page) => JSON.parse((await storedFiles(page))['settings.json'] || '{}');

// A second tab on the board, opened after the first one.
async function openSecondTab(browser, base) {
  const other = await phonePage(browser);
  await other.goto(base);
  await other.waitForFunction(() => window.glyphtrail && window.glyphtrail.firstFrameAt !== null, {timeout: 30000});
  await other.evaluate(() => window.glyphtrail.run(['wait 4.5'], {fast: true}));
  await waitFor(other, 'the board in the second tab', (s) => s.scene === 'HomeScene', 10);
  return other;
}

// The second tab, opened before the first one won its stage, changes a setting of its own and saves
// when it is hidden: the stored document then has both, the stage the first tab won and the second
// tab's change (a remote parameter no screen reads).
async function checkSecondTabKeepsProgress(page, other) {
  await other.bringToFront(); // the first tab is hidden now and saves
  await other.evaluate(() => window.Module.FS.writeFile('/params.json', JSON.stringify({progressionWordCountChange: '3,1'})));
  const result = await other.evaluate(() => window.glyphtrail.run(['platform params /params.json', 'wait 0.1']));
  assert.equal(result.failed, false);
  const commits = await other.evaluate(() => window.glyphtrail.storage.commits);
  await page.bringToFront(); // the second tab is hidden now and saves
  await other.waitForFunction((n) => window.glyphtrail.storage.commits > n, {polling: 50, timeout: 10000}, commits);
  const stored = await storedSettings(page);
  assert.equal(stored.animals_pos, 1, 'the second tab does not take back the stage the first one won');
  assert.equal(stored.progressionWordCountChange, '3,1', 'the second tab\'s own change is stored');
  await other.close();
}

// The browser's storage quota full (IndexedDB's put refuses with QuotaExceededError, from the first
// write): the player is told once that progress cannot be saved, nothing is lost meanwhile, and once
// there is room again the waiting write is made without a new change, and a reload finds it.
async function checkQuotaFull(browser, base) {
  const {context, page} = await boardInNewProfile(browser, base, {
    prepare: (tab) => tab.evaluateOnNewDocument(() => {
      window.quotaFull = true;
      const put = IDBObjectStore.prototype.put;
      IDBObjectStore.prototype.put = function (...args) {
        if (window.quotaFull) throw new DOMException('The quota has been exceeded.', 'QuotaExceededError');
        return put.apply(this, args);
      };
    }),
  });
  const notices = () => page.evaluate(() => window.glyphtrail.log.filter((l) => l.startsWith('notice ')));
  for (const value of ['2,1', '4,2']) {
    await page.evaluate((v) => window.Module.FS.writeFile('/params.json', JSON.stringify({progressionWordCountChange: v})), value);
    await page.evaluate(() => window.glyphtrail.run(['platform params /params.json', 'wait 2.5'], {fast: true}));
    await page.waitForFunction((n) => window.glyphtrail.storage.failures > n, {timeout: 5000}, value === '2,1' ? 0 : 1);
  }
  assert.deepEqual(await notices(), ['notice Progress cannot be saved: this browser\'s storage is full.'], 'the player is told once');
  await shot(page, 'storage-full-notice');
  assert.equal(await page.evaluate(() => window.glyphtrail.storage.commits), 0);
  await page.evaluate(() => { window.quotaFull = false; });
  await page.waitForFunction(() => window.glyphtrail.storage.commits > 0, {timeout: 20000});
  assert.equal((await storedSettings(page)).progressionWordCountChange, '4,2', 'the waiting write is made');
  await page.reload();
  await page.waitForFunction(() => window.glyphtrail && window.glyphtrail.storage.stored !== null, {timeout: 30000});
  assert.equal(JSON.parse(await page.evaluate(() => window.glyphtrail.storage.stored)).progressionWordCountChange, '4,2');
  await context.close();
}

// SIGKILL of the browser's whole process group (puppeteer starts it in a group of its own), then the
// same profile again.
async function killAndRestart(session) {
  const process_ = session.browser.process();
  const exited = new Promise((done) => process_.once('exit', done));
  process.kill(-process_.pid, 'SIGKILL');
  await exited;
  return session.launch();
}

// Colours of the canvas at a grid of points (the drawing buffer is kept, so it can be read any time).
const canvasSamples = (page) => page.evaluate(() => {
  const canvas = document.getElementById('canvas');
  const copy = document.createElement('canvas');
  copy.width = canvas.width;
  copy.height = canvas.height;
  const context = copy.getContext('2d');
  context.drawImage(canvas, 0, 0);
  const samples = [];
  for (let y = 0.05; y < 1; y += 0.1) {
    for (let x = 0.05; x < 1; x += 0.1) samples.push(Array.from(context.getImageData(Math.floor(x * copy.width), Math.floor(y * copy.height), 1, 1).data));
  }
  return samples;
});
const sameColours = (a, b) => a.length === b.length && a.every((p, i) => p.every((c, k) => Math.abs(c - b[i][k]) <= 2));
const sceneShape = (scene) => scene.nodes.map((n) => [n.class, n.name, n.text, n.frame, n.visible, Math.round(n.x), Math.round(n.y)]);

// The WebGL context lost (WEBGL_lose_context) and given back: the page keeps the game where it was
// and draws the same screen again once the textures are made again.
async function checkContextLoss(page, {still = true} = {}) {
  const before = {scene: sceneShape(await dump(page)), pixels: await canvasSamples(page)};
  await page.evaluate(() => {
    window.loseContext = document.getElementById('canvas').getContext('webgl').getExtension('WEBGL_lose_context');
    window.loseContext.loseContext();
  });
  await page.waitForFunction(() => window.glyphtrail.log.includes('context lost'), {polling: 50, timeout: 5000});
  assert.ok(!sameColours(await canvasSamples(page), before.pixels), 'the lost context took the picture with it');
  await page.evaluate(() => window.loseContext.restoreContext());
  await page.waitForFunction(() => window.glyphtrail.log.includes('context restored'), {polling: 50, timeout: 5000});
  await gameWait(page, 0.3);
  assert.ok(sameColours(await canvasSamples(page), before.pixels), 'the screen is drawn again as it was');
  if (still) assert.deepEqual(sceneShape(await dump(page)), before.scene, 'the game is where it was');
  figures.contextRestored = await page.evaluate(() => window.glyphtrail.log.find((l) => l.includes('context restored:')));
  await shot(page, 'context-restored');
}

// A browser without WebGL (getContext gives nothing): the page says so instead of staying blank.
async function checkNoWebGL(browser, base) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.emulate({viewport: PHONE, userAgent: PHONE_AGENT});
  await page.evaluateOnNewDocument(() => {
    const getContext = HTMLCanvasElement.prototype.getContext;
    HTMLCanvasElement.prototype.getContext = function (type, ...rest) {
      return /webgl/.test(type) ? null : getContext.call(this, type, ...rest);
    };
  });
  await page.goto(base);
  await page.waitForSelector('#failure', {visible: true, timeout: 30000});
  const text = await page.$eval('#failure', (e) => e.textContent);
  assert.match(text, /needs WebGL/, 'the page names what is missing');
  await shot(page, 'no-webgl');
  await context.close();
}

// Records the page's animation frames from now on; stopRafTimes gives the gaps between them in ms,
// sorted.
async function startRafTimes(page) {
  await page.evaluate(() => {
    window.__rafTimes = [];
    const tick = (t) => {
      if (!window.__rafTimes) return;
      window.__rafTimes.push(t);
      requestAnimationFrame(tick);
    };
    requestAnimationFrame(tick);
  });
}
async function stopRafTimes(page) {
  const raf = await page.evaluate(() => {
    const times = window.__rafTimes;
    window.__rafTimes = null;
    return times;
  });
  assert.ok(raf.length > 1, 'the page ran animation frames');
  return raf.slice(1).map((t, i) => t - raf[i]).sort((a, b) => a - b);
}

// The side menu's sound switch: off, the menu's own sounds are silent; on again, they play. Hiding the
// page right after the switch writes it to browser storage at once (the deferred flush waits 2 s) and
// stops the frame loop.
async function checkSoundSwitch(page) {
  let scene = await dump(page);
  await tap(page, scene, scene.find((n) => n.name === 'menu'));
  ({scene} = await waitFor(page, 'the side menu', (s) => s.shown('Sound Enabled'), 4));
  await gameWait(page, 0.3);
  scene = await dump(page);
  await tap(page, scene, scene.text('Sound Enabled'));
  ({scene} = await waitFor(page, 'the sound switched off', (s) => s.text('Sound Disabled'), 4));
  await shot(page, 'sound-disabled');

  await setPageHidden(page, true);
  await page.waitForFunction(() => JSON.parse(window.glyphtrail.storage.stored || '{}').sound === false, {polling: 50, timeout: 5000});
  assert.equal((await storedSettings(page)).sound, false, 'hiding the page writes the settings at once');
  const hiddenFrom = await drawnFrames(page);
  await browserFrames(page, 48);
  assert.equal(await drawnFrames(page), hiddenFrom, 'a hidden page draws no frames');
  await setPageHidden(page, false);

  const before = (await soundLines(page)).length;
  await page.keyboard.press('Escape'); // closes the menu
  await gameWait(page, 0.9);
  scene = await dump(page);
  assert.ok(!scene.text('Sound Disabled'), 'the back key closes the side menu');
  // The animation frames while the menu slides in again (nothing else asked of the page meanwhile).
  await startRafTimes(page);
  await tap(page, scene, scene.find((n) => n.name === 'menu'));
  await gameWait(page, 0.9);
  const slide = await stopRafTimes(page);
  Object.assign(figures, {
    menuSlideAnimationFrames: slide.length + 1,
    menuSlideFrameP95Ms: Number(slide[Math.floor(slide.length * 0.95)].toFixed(1)),
    menuSlideFrameMaxMs: Number(slide[slide.length - 1].toFixed(1)),
    menuSlideFramesOver17ms: slide.filter((g) => g > 17.5).length,
  });
  ({scene} = await waitFor(page, 'the side menu again', (s) => s.shown('Sound Disabled'), 4));
  await gameWait(page, 0.3);
  scene = await dump(page);
  assert.deepEqual((await soundLines(page)).slice(before), [], 'with the sound off the menu plays nothing');

  await tap(page, scene, scene.text('Sound Disabled'));
  await waitFor(page, 'the sound switched on', (s) => s.text('Sound Enabled'), 4);
  await page.keyboard.press('Escape');
  await gameWait(page, 0.9);
  const after = (await soundLines(page)).slice(before);
  assert.ok(after.includes('sound /assets/sounds/SideBar_Close.mp3'), `with the sound on again the menu plays (${after})`);
}

// The side menu's rows for services of a phone's platform: the share rows offer the game's text and
// the page's address through the Web Share API (an invite shared counts as sent), or copy them to the
// clipboard with a notice where the browser offers no sharing; a Facebook login and achievements say
// in a notice that the browser has none.
async function checkShareRows(page, base) {
  await page.evaluate(() => {
    window.shared = [];
    window.copied = [];
    window.webShare = (data) => {
      window.shared.push(data);
      return Promise.resolve();
    };
    Object.defineProperty(navigator, 'clipboard', {configurable: true, value: {writeText: (text) => {
      window.copied.push(text);
      return Promise.resolve();
    }}});
  });
  const cases = [
    {row: 'Share', webShare: true, shared: 1},
    {row: 'Share on Facebook', webShare: false, copied: 1, notice: 'Link copied: ' + base},
    {row: 'Invite Friends', webShare: true, shared: 1, analytics: '"facebookInvite"'},
    {row: 'Invite Friends', webShare: false, copied: 1, notice: 'Link copied: ' + base},
    {row: 'Achievements', notice: 'Achievements are not available in the browser.'},
    {row: 'Login to Facebook', notice: 'Facebook login is not available in the browser.'},
  ];
  for (const c of cases) {
    const what = `${c.row} (${c.webShare ? 'with' : 'without'} the Web Share API)`;
    await page.evaluate((offered) => {
      navigator.share = offered ? window.webShare : undefined;
      window.shared.length = window.copied.length = 0;
    }, Boolean(c.webShare));
    const before = await page.evaluate(() => ({log: window.glyphtrail.log.length, analytics: window.glyphtrail.analytics.length}));
    let scene = await dump(page);
    await tap(page, scene, scene.find((n) => n.name === 'menu'));
    ({scene} = await waitFor(page, 'the side menu', (s) => s.shown(c.row), 4));
    await gameWait(page, 0.3);
    await tap(page, await dump(page), (await dump(page)).text(c.row));
    await gameWait(page, 1);
    const after = await page.evaluate((b) => ({
      shared: window.shared, copied: window.copied,
      notices: window.glyphtrail.log.slice(b.log).filter((l) => l.startsWith('notice ')),
      analytics: window.glyphtrail.analytics.slice(b.analytics).join('\n'),
    }), before);
    assert.equal(after.shared.length, c.shared || 0, `${what} shares`);
    for (const data of after.shared) {
      assert.deepEqual(data, {title: 'Glyph Trail', text: 'Find the hidden words in Glyph Trail, a word-search puzzle game.', url: base}, what);
    }
    assert.equal(after.copied.length, c.copied || 0, `${what} copies`);
    for (const text of after.copied) assert.ok(text.endsWith(' ' + base), `${what} copies the address (${text})`);
    assert.deepEqual(after.notices, c.notice ? ['notice ' + c.notice] : [], `${what}: its notice`);
    if (c.analytics) assert.ok(after.analytics.includes(c.analytics), `${what} counts the invite (${after.analytics})`);
    else assert.ok(!after.analytics.includes('"facebookInvite"'), `${what} counts no invite`);
    if (c.notice) await shot(page, 'notice-' + c.row.toLowerCase().replaceAll(' ', '-'));
    if ((await dump(page)).shown(c.row)) {
      await page.keyboard.press('Escape'); // a menu still open closes
      await gameWait(page, 0.9);
    }
  }
}

// The puzzle as the dump shows it: its 5 x 5 keys and their letters, its words, which are found, and the
// countdown.
function puzzleOf(scene) {
  const board = scene.find((n) => n.name === 'boardLayer');
  const wordsLayer = scene.find((n) => n.name === 'wordsLayer');
  const keys = [], letters = [];
  for (const key of board ? scene.children(board) : []) {
    if (key.class !== 'Sprite' || key.tag < 0 || key.tag >= 25) continue;
    keys[key.tag] = key;
    const label = scene.children(key).find((n) => typeof n.text === 'string');
    letters[key.tag] = label ? label.text : '';
  }
  const words = wordsLayer ? scene.children(wordsLayer).filter((n) => typeof n.text === 'string' && n.visible && n.name) : [];
  const clock = scene.find((n) => typeof n.text === 'string' && /^\d+:\d\d$/.test(n.text));
  const [minutes, seconds] = clock ? clock.text.split(':').map(Number) : [0, NaN];
  // A found word gets a coloured background behind its label.
  const backgrounds = wordsLayer ? scene.children(wordsLayer).filter((n) => n.visible && typeof n.text !== 'string') : [];
  const middle = (n) => [n.x + n.w / 2, n.y + n.h / 2];
  const behind = (word) => backgrounds.some((b) => Math.hypot(middle(b)[0] - middle(word)[0], middle(b)[1] - middle(word)[1]) < 2);
  return {keys, letters, words, found: words.filter(behind).map((w) => w.name).sort(),
    secondsLeft: minutes * 60 + seconds};
}

async function traceWord(page, scene, word) {
  const {keys, letters} = puzzleOf(scene);
  const path = findPath(word, letters);
  assert.ok(path, `${word} is on the board`);
  await drag(page, path.map((key) => centre(scene, keys[key])));
  await gameWait(page, 0.5);
}

// On screen, the canvas's box has the design's aspect and lies inside the viewport.
function assertDesignAspect(scene, what) {
  const box = scene.rect;
  const ratio = (box.width / box.height) / (scene.design.width / scene.design.height);
  assert.ok(Math.abs(ratio - 1) < 0.01, `${what}: the canvas keeps the design's aspect (${box.width}x${box.height} CSS px)`);
  assert.ok(box.left >= -0.5 && box.top >= -0.5 && box.left + box.width <= viewport.width + 0.5 &&
    box.top + box.height <= viewport.height + 0.5, `${what}: the canvas lies inside the viewport`);
}

// Rotation mid-puzzle: the canvas takes the landscape frame keeping the design's aspect, and the running
// puzzle stays as it was (the same board and design, its found words, the time left), playable in
// landscape and again in portrait.
async function checkRotation(page) {
  let scene = await dump(page);
  await tap(page, scene, scene.find((n) => n.name === 'stage' && n.tag === 2));
  ({scene} = await waitFor(page, 'stage 2', (s) => s.scene === 'GameScene' && puzzleOf(s).words.length > 1 &&
    !Number.isNaN(puzzleOf(s).secondsLeft), 5));
  const startedAt = puzzleOf(scene).secondsLeft;
  ({scene} = await waitFor(page, 'the countdown of stage 2', (s) => puzzleOf(s).secondsLeft < startedAt, 10));
  const words = puzzleOf(scene).words.map((w) => w.name);
  await traceWord(page, scene, words[0]);
  let before = puzzleOf(scene = await dump(page));
  assert.deepEqual(before.found, [words[0]], 'the first word is found before the turn');
  const design = scene.design;
  for (const [landscape, word] of [[true, words[1]], [false, null]]) {
    const name = landscape ? 'landscape' : 'portrait again';
    await turn(page, landscape);
    await gameWait(page, 0.3);
    scene = await dump(page);
    const after = puzzleOf(scene);
    assert.equal(scene.scene, 'GameScene', `${name}: the puzzle is still running`);
    assert.deepEqual(scene.design, design, `${name}: the design size stays`);
    assert.deepEqual(after.letters, before.letters, `${name}: the board is not dealt again`);
    assert.deepEqual(after.found, before.found, `${name}: the found words stay found`);
    assert.ok(after.secondsLeft <= before.secondsLeft && after.secondsLeft >= before.secondsLeft - 3,
      `${name}: the time left goes on (${before.secondsLeft} s, then ${after.secondsLeft} s)`);
    assertDesignAspect(scene, name);
    const backing = await page.evaluate(() => [canvas.width, canvas.height]);
    const drawnScale = Math.min(PHONE.deviceScaleFactor, DRAWN_SCALE_CAP);
    assert.ok(Math.abs(backing[0] - scene.rect.width * drawnScale) <= 1 &&
      Math.abs(backing[1] - scene.rect.height * drawnScale) <= 1, `${name}: the canvas has ${drawnScale} pixels per CSS pixel (${backing})`);
    await shot(page, landscape ? 'landscape-puzzle' : 'portrait-puzzle-again');
    if (word) {
      await traceWord(page, scene, word);
      before = puzzleOf(await dump(page));
      assert.deepEqual(before.found, [words[0], word].sort(), `${name}: a word traced through the fitted box is found`);
    }
  }
}

// The server answers as the README asks of a static host: the brotli or gzip copy the browser takes,
// with Content-Encoding; an ETag, and 304 with no body for what the browser has; hashed files immutable,
// the page's own files checked each time; nothing outside the site.
async function checkServing(base) {
  const files = JSON.parse(readFileSync(join(site, 'files.json'), 'utf8')).files;
  const get = (path, headers = {}) => new Promise((done, fail) => {
    http.get(base + path, {headers}, (response) => {
      let bytes = 0;
      response.on('data', (chunk) => { bytes += chunk.length; });
      response.on('end', () => done({status: response.statusCode, headers: response.headers, bytes}));
    }).on('error', fail);
  });
  const wasm = files['glyphtrail.wasm'];
  const etags = new Set();
  for (const [path, accept, encoding, cache] of [
    [wasm, 'gzip, deflate, br', 'br', /^public, max-age=31536000, immutable$/],
    [wasm, 'gzip, br;q=0', 'gzip', /immutable/],
    [wasm, '', undefined, /immutable/],
    ['page.js', 'br', 'br', /^no-cache$/],
    ['', 'gzip', 'gzip', /^no-cache$/],
    ['icon-192.png', 'gzip, br', undefined, /^no-cache$/],
  ]) {
    const what = `/${path} taking "${accept}"`;
    const asked = accept ? {'accept-encoding': accept} : {};
    const first = await get(path, asked);
    assert.equal(first.status, 200, what);
    assert.equal(first.headers['content-encoding'], encoding, `${what}: its encoding`);
    assert.match(first.headers['cache-control'], cache, `${what}: its caching`);
    assert.equal(Number(first.headers['content-length']), first.bytes, `${what}: its length`);
    assert.ok(first.headers.etag && !etags.has(first.headers.etag), `${what}: an ETag of its own (${first.headers.etag})`);
    etags.add(first.headers.etag);
    const again = await get(path, {...asked, 'if-none-match': first.headers.etag});
    assert.deepEqual([again.status, again.bytes], [304, 0], `${what}: 304 for the ETag it has`);
    const stale = await get(path, {...asked, 'if-none-match': '"stale"'});
    assert.deepEqual([stale.status, stale.bytes], [200, first.bytes], `${what}: the whole file for another ETag`);
  }
  const sizes = {};
  for (const accept of ['br', 'gzip', '']) sizes[accept] = (await get(wasm, accept ? {'accept-encoding': accept} : {})).bytes;
  assert.ok(sizes.br < sizes.gzip && sizes.gzip < sizes[''], `the copies are smaller (${JSON.stringify(sizes)})`);
  for (const [path, status] of [['%2e%2e/%2e%2e/README.md', 404], ['..%2f..%2fREADME.md', 403], ['..%2f..%2fapps%2fweb%2fserve.mjs', 403]])
    assert.equal((await get(path)).status, status, `nothing outside the site (/${path})`);
}

// The page a phone keeps: a new player's first visit shows a loading bar until the first frame and has the
// service worker keep this version; a second
// visit downloads almost nothing (at most REPEAT_VISIT_BYTES from the server) and a reload with the network
// gone still plays, with the stored progress (the badge of a category 20 % done) and opens its stages; a
// cache missing a file or holding a damaged one falls back to the network; a new version installs beside
// the running one and takes over on the next launch.
const REPEAT_VISIT_BYTES = 50 * 1024;
async function checkRepeatAndOffline(browser, base) {
  const context = await browser.createBrowserContext();
  try {
    const seed = await context.newPage();
    await seed.goto(base + 'canvas-only.html');
    await seed.evaluate(() => localStorage.setItem('glyphtrail:settings.json',
      JSON.stringify({tut1_shown: true, tut2_shown: true, animals_pos: 5, consent_dialog_shown: true})));
    await seed.close();
    const open = async () => {
      const page = await context.newPage();
      page.on('pageerror', (error) => consoleErrors.push(String(error)));
      await page.emulate({viewport: PHONE, userAgent: PHONE_AGENT});
      return page;
    };
    const first = await open();
    const firstFrom = sent.bytes;
    await first.goto(base, {waitUntil: 'domcontentloaded'});
    assert.deepEqual(await first.evaluate(() => [window.glyphtrail.firstFrameAt, !!document.getElementById('loading')]),
      [null, true], 'the loading bar shows before the first frame');
    await waitFor(first, 'the board on the first visit', (s) => s.scene === 'HomeScene', 20);
    const bar = await first.evaluate(() => [window.glyphtrail.loadingPercent, !!document.getElementById('loading')]);
    assert.ok(bar[0] > 0 && bar[0] <= 100 && !bar[1], `the loading bar filled (${bar[0]} %) and left with the first frame`);
    await first.waitForFunction(() => window.glyphtrail.kept, {timeout: 20000});
    assert.equal(await first.evaluate(() => window.glyphtrail.kept), true, 'the service worker keeps this version');
    figures.firstVisitBytes = sent.bytes - firstFrom;
    await first.close();

    const again = await open();
    const againFrom = sent.bytes;
    await again.goto(base);
    await waitFor(again, 'the board on the second visit', (s) => s.scene === 'HomeScene', 20);
    figures.repeatVisitBytes = sent.bytes - againFrom;
    assert.ok(figures.repeatVisitBytes <= REPEAT_VISIT_BYTES,
      `a repeat visit downloads at most ${REPEAT_VISIT_BYTES} bytes (${figures.repeatVisitBytes})`);

    await again.setOfflineMode(true);
    await again.reload();
    let {scene} = await waitFor(again, 'the board offline', (s) => s.scene === 'HomeScene', 20);
    await gameWait(again, 1);
    scene = await dump(again);
    const badge = scene.nodes.find((n) => n.visible && n.name === 'badge');
    assert.ok(badge && scene.children(badge).some((n) => n.text === '20%'), 'offline, the stored progress shows on the board');
    await tap(again, scene, scene.find((n) => n.name === 'animals'));
    await waitFor(again, 'the stages offline', (s) => s.scene === 'StageSelectScene', 6);
    await gameWait(again, 1);
    await shot(again, 'offline-stages');
    await again.setOfflineMode(false);

    // A partial or damaged cache: one kept file gone, another kept as an error. The network answers
    // for both and the game starts as before.
    await again.evaluate(async (files) => {
      const cache = await caches.open('glyphtrail-' + window.glyphtrail.version);
      await cache.delete(new URL(files['glyphtrail.wasm'], location.href).href);
      await cache.put(new URL(files['common.data.js'], location.href).href, new Response('', {status: 500}));
    }, JSON.parse(readFileSync(join(site, 'files.json'), 'utf8')).files);
    await again.reload();
    await waitFor(again, 'the board from a damaged cache', (s) => s.scene === 'HomeScene', 20);

    // A new version (here: the worker under another version) installs while the page runs and waits;
    // the running page keeps its version, and the next launch, once the page has closed, has the new one.
    const running = await again.evaluate(() => window.glyphtrail.version);
    const next = join(out, 'sw-next.js');
    writeFileSync(next, readFileSync(join(site, 'sw.js'), 'utf8').replace(`"version":"${running}"`, '"version":"next"'));
    servedExtra['/sw.js'] = next;
    try {
      const waiting = await again.evaluate(async () => {
        const registration = await navigator.serviceWorker.getRegistration();
        await registration.update();
        const until = Date.now() + 15000;
        while (!(registration.waiting && registration.waiting.state === 'installed') && Date.now() < until)
          await new Promise((done) => setTimeout(done, 100));
        return {waiting: !!registration.waiting, caches: (await caches.keys()).sort()};
      });
      assert.deepEqual(waiting, {waiting: true, caches: ['glyphtrail-' + running, 'glyphtrail-next'].sort()},
        'the new version waits beside the running one');
      await gameWait(again, 0.5);
      assert.equal((await dump(again)).scene, 'HomeScene', 'the running page goes on');
      await again.close();
      const later = await open();
      await later.goto(base);
      await waitFor(later, 'the board on the next launch', (s) => s.scene === 'HomeScene', 20);
      const kept = await later.evaluate(async () => {
        const until = Date.now() + 15000;
        let names = await caches.keys();
        while (names.length !== 1 && Date.now() < until) {
          await new Promise((done) => setTimeout(done, 100));
          names = await caches.keys();
        }
        return names;
      });
      assert.deepEqual(kept, ['glyphtrail-next'], 'the next launch has the new version, the old one is gone');
      await later.close();
    } finally {
      delete servedExtra['/sw.js'];
      rmSync(next, {force: true});
    }
  } finally {
    await context.close();
  }
}

// A round sprite is drawn round in frames whose shape no screen profile matches: the badge on a category
// with progress, on a landscape phone and on a tablet. Each page is a new player in its own browser
// context with some progress stored; its width and height are measured in the canvas's own pixels.
async function checkRoundSprite(browser, base) {
  const settings = JSON.stringify({tut1_shown: true, tut2_shown: true, animals_pos: 5, consent_dialog_shown: true});
  for (const frame of [{name: 'landscape', width: 844, height: 390}, {name: 'tablet', width: 820, height: 1180}]) {
    const context = await browser.createBrowserContext();
    try {
      const seed = await context.newPage();
      await seed.goto(base + 'canvas-only.html');
      await seed.evaluate((text) => localStorage.setItem('glyphtrail:settings.json', text), settings);
      await seed.close();
      const page = await context.newPage();
      page.on('pageerror', (error) => consoleErrors.push(String(error)));
      await page.emulate({viewport: {...PHONE, width: frame.width, height: frame.height, deviceScaleFactor: 2}, userAgent: PHONE_AGENT});
      viewport.width = frame.width;
      viewport.height = frame.height;
      await page.goto(base);
      let {scene} = await waitFor(page, `the board on the ${frame.name}`, (s) => s.scene === 'HomeScene', 20);
      await gameWait(page, 1);
      scene = await dump(page);
      assertDesignAspect(scene, frame.name);
      const badge = scene.nodes.find((n) => n.visible && n.name === 'badge');
      assert.ok(badge, `${frame.name}: the badge of a category with progress shows`);
      await shot(page, `round-badge-${frame.name}`);
      // The badge's blue disc, measured where the dump places it (with a margin), in canvas pixels.
      const at = centre(scene, badge);
      const reach = Math.max(badge.w / scene.design.width * scene.rect.width, badge.h / scene.design.height * scene.rect.height);
      const size = await page.evaluate((cx, cy, r) => {
        const gl = document.getElementById('canvas');
        const box = gl.getBoundingClientRect();
        const sx = gl.width / box.width, sy = gl.height / box.height;
        const x0 = Math.max(0, Math.floor((cx - box.left - r) * sx)), y0 = Math.max(0, Math.floor((cy - box.top - r) * sy));
        const w = Math.min(gl.width - x0, Math.ceil(2 * r * sx)), h = Math.min(gl.height - y0, Math.ceil(2 * r * sy));
        const copy = document.createElement('canvas');
        copy.width = gl.width;
        copy.height = gl.height;
        const context2d = copy.getContext('2d');
        context2d.drawImage(gl, 0, 0);
        const pixels = context2d.getImageData(x0, y0, w, h).data;
        let left = Infinity, right = -Infinity, top = Infinity, bottom = -Infinity;
        for (let y = 0; y < h; ++y) {
          for (let x = 0; x < w; ++x) {
            const i = (y * w + x) * 4;
            if (pixels[i + 2] < 150 || pixels[i + 2] - pixels[i] < 80) continue; // not the disc's blue
            left = Math.min(left, x); right = Math.max(right, x); top = Math.min(top, y); bottom = Math.max(bottom, y);
          }
        }
        // Back to CSS pixels, as the player sees them.
        return {width: (right - left + 1) / sx, height: (bottom - top + 1) / sy};
      }, at.x, at.y, reach);
      const ratio = size.width / size.height;
      figures[`badgeAspect_${frame.name}`] = Number(ratio.toFixed(3));
      assert.ok(size.width > 8 && Math.abs(ratio - 1) < 0.02,
        `${frame.name}: the round badge is round (${size.width.toFixed(1)} x ${size.height.toFixed(1)} CSS px)`);
      await page.close();
    } finally {
      await context.close();
      viewport.width = PHONE.width;
      viewport.height = PHONE.height;
    }
  }
}

// The rewarded video on the web is the desktop's countdown overlay, then success, with a notice that
// there is no video: a stage whose remote time limit is 2 s runs out, "Times Up" offers the video, the
// overlay counts down (paused while the page is hidden) and the granted time restarts the countdown.
async function checkRewardedVideo(page) {
  // "Exit Puzzle?" is still up from the back gesture.
  let scene = await dump(page);
  await tap(page, scene, scene.text('Exit'));
  ({scene} = await waitFor(page, 'the stage selection', (s) => s.scene === 'StageSelectScene', 5));
  await page.evaluate(() => window.Module.FS.writeFile('/params.json', JSON.stringify({progressionTimeChange: '230,2'})));
  await page.evaluate(() => window.glyphtrail.run(['platform params /params.json']));
  await gameWait(page, 1.5);
  ({scene} = await waitFor(page, 'stage 2 open', (s) => s.find((n) => n.name === 'stage' && n.tag === 2 && n.frame === 'key-green.png'), 4));
  await tap(page, scene, scene.find((n) => n.name === 'stage' && n.tag === 2));
  ({scene} = await waitFor(page, 'the video offer', (s) => s.find((n) => n.frame === 'watch_video.png'), 10));
  await gameWait(page, 0.7);
  scene = await dump(page);
  await tap(page, scene, scene.find((n) => n.frame === 'watch_video.png'));
  const overlayText = (s) => {
    const overlay = s.find((n) => n.name === 'reward_video_overlay');
    const label = overlay && s.children(overlay).find((n) => typeof n.text === 'string');
    return label ? label.text : null;
  };
  ({scene} = await waitFor(page, 'the video overlay', (s) => overlayText(s), 3));
  await shot(page, 'rewarded-video');
  const videoNotices = await page.evaluate(() => window.glyphtrail.log.filter((l) => l.startsWith('notice No video')));
  assert.deepEqual(videoNotices, ['notice No video ads in the browser: the reward comes after a short countdown.'],
    'the player is told once that there is no video');
  // Longer hidden than the whole 3 s video: it would have ended had its countdown kept running.
  const secondsLeft = (text) => (text ? Number(text.split('\n')[1]) : 0);
  const beforeHiding = secondsLeft(overlayText(await dump(page)));
  await setPageHidden(page, true);
  await browserFrames(page, 192);
  await setPageHidden(page, false);
  const afterShowing = secondsLeft(overlayText(await dump(page)));
  assert.ok(beforeHiding > 0 && afterShowing >= beforeHiding - 1,
    `the video's countdown waits while the page is hidden (${beforeHiding} s left, then ${afterShowing} s)`);
  ({scene} = await waitFor(page, 'the granted time', (s) => !overlayText(s) && !s.find((n) => n.frame === 'watch_video.png') &&
    s.find((n) => n.text === '0:30' || n.text === '0:29'), 6));
  await shot(page, 'video-granted-time');
  const analytics = await page.evaluate(() => window.glyphtrail.analytics.join('\n'));
  assert.ok(analytics.includes('"PCWatchRewardVideo","args":["MORE_TIME_AFTER"]'), 'the offer asked for the video');
  assert.ok(analytics.includes('"handleRewardVideoSuccess"'), 'the video reported success');
}

// Links from the game open in a new tab, http and https only: the custom message's button with a link
// of this site opens it; a javascript: link is refused with one log line and opens nothing.
async function checkLinks(browser, page, base) {
  let scene = await dump(page);
  await page.keyboard.press('Escape');
  ({scene} = await waitFor(page, '"Exit Puzzle?"', (s) => s.text('Exit Puzzle?'), 4));
  await gameWait(page, 0.5);
  await tap(page, scene, (await dump(page)).text('Exit'));
  await waitFor(page, 'the stage selection', (s) => s.scene === 'StageSelectScene', 5);
  await gameWait(page, 1.5);
  const offer = async (link) => {
    await page.evaluate((l) => window.Module.FS.writeFile('/params.json', JSON.stringify({
      showCustomMessage: true, cmTitleText: 'News', cmButtonText: 'Open', cmButtonLink: l})), link);
    await page.evaluate(() => window.glyphtrail.run(['platform params /params.json']));
    const {scene: shown} = await waitFor(page, 'the message', (s) => s.text('Open'), 4);
    await gameWait(page, 0.6);
    await tap(page, shown, (await dump(page)).text('Open'));
  };
  const link = base + 'canvas-only.html?opened';
  const opened = browser.waitForTarget((t) => t.url() === link, {timeout: 5000});
  await offer(link);
  const tab = await (await opened).page();
  if (tab) await tab.close();
  await gameWait(page, 0.8);
  const tabs = (await browser.pages()).length;
  await offer('javascript:alert(1)');
  await gameWait(page, 0.8);
  assert.equal((await browser.pages()).length, tabs, 'a javascript: link opens no tab');
  const refusals = await page.evaluate(() => window.glyphtrail.log.filter((l) => l.includes('javascript:alert(1)')));
  assert.ok(refusals.length === 1 && /refused|ignored|not a web link/i.test(refusals[0]), `one log line refuses the link (${refusals})`);
}

// A page of the game on its category board, in a new tab of a profile of its own (a new player): the
// splash's seconds pass on the game's clock as fast as the page allows.
async function boardInNewProfile(browser, url, {comeFrom, prepare} = {}) {
  const context = await browser.createBrowserContext();
  // A tab opened at the game's address has no entry before it (puppeteer's own pages start blank).
  const cdp = await browser.target().createCDPSession();
  const first = comeFrom || url;
  const opened = context.waitForTarget((t) => t.url() === first);
  await cdp.send('Target.createTarget', {url: first, browserContextId: context.id});
  await cdp.detach();
  const page = await (await opened).page();
  await page.emulate({viewport: PHONE, userAgent: PHONE_AGENT});
  page.on('console', (message) => {
    if (message.type() === 'error') consoleErrors.push(message.text());
  });
  page.on('pageerror', (error) => consoleErrors.push(String(error)));
  await page.waitForFunction(() => document.readyState === 'complete', {timeout: 30000});
  assert.equal(await page.evaluate(() => history.length), comeFrom ? 1 : 2, 'the tab starts at its first page');
  if (prepare) await prepare(page);
  if (comeFrom) await page.goto(url);
  else await page.reload();
  await page.waitForFunction(() => window.glyphtrail && window.glyphtrail.firstFrameAt !== null, {timeout: 30000});
  await page.evaluate(() => window.glyphtrail.run(['wait 4.5'], {fast: true}));
  await waitFor(page, 'the category board', (s) => s.scene === 'HomeScene', 10);
  return {context, page};
}

async function pollUntil(what, test, seconds) {
  const until = Date.now() + seconds * 1000;
  while (!(await test())) {
    if (Date.now() > until) assert.fail(`timed out waiting for ${what}`);
    await new Promise((done) => setTimeout(done, 50));
  }
}

// The build's pictures shipped as WebP, by their path in the game's file system, and the PNG each came
// from (site/pngs.json).
const builtPngs = () => {
  const files = JSON.parse(readFileSync(join(site, 'files.json'), 'utf8')).files;
  return JSON.parse(readFileSync(join(site, files['pngs.json']), 'utf8'));
};
// What the page's file system holds for each of `names`: {name, form: 'raw' | 'png' | 'webp' | 'empty',
// width, height, digest (SHA-256 of a raw file's pixels)}; names it does not hold are left out.
const heldPictures = (page, names) => page.evaluate(async (names) => {
  const hex = (buffer) => Array.from(new Uint8Array(buffer), (b) => b.toString(16).padStart(2, '0')).join('');
  const held = [];
  for (const name of names) {
    if (!window.Module.FS.analyzePath(name).exists) continue;
    const bytes = window.Module.FS.readFile(name);
    const start = String.fromCharCode(...bytes.subarray(0, 8));
    const form = bytes.length === 0 ? 'empty' : start === 'GTRGBA8\n' ? 'raw' : start.startsWith('\x89PNG') ? 'png'
      : start.startsWith('RIFF') ? 'webp' : 'other';
    const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
    held.push({name, form, width: form === 'raw' ? view.getUint32(8, true) : 0, height: form === 'raw' ? view.getUint32(12, true) : 0,
      digest: form === 'raw' ? hex(await crypto.subtle.digest('SHA-256', bytes.subarray(16))) : null,
      pngDigest: form === 'png' ? hex(await crypto.subtle.digest('SHA-256', bytes)) : null});
  }
  return held;
}, names);
const sha256 = (bytes) => createHash('sha256').update(bytes).digest('hex');

// Every WebP picture the page holds was decoded by the browser to exactly the pixels of the PNG it came
// from (all of them, every pixel, among them pictures with soft alpha edges and colour under alpha 0),
// off the main thread; only this device's art set and font pages were downloaded.
async function checkPicturesAreThePngs(page) {
  const pngs = builtPngs();
  const stats = await page.evaluate(() => ({...window.glyphtrail.pictures}));
  assert.ok(stats.decoder && stats.decoder.endsWith('in the worker'), `pictures are decoded off the main thread (${stats.decoder})`);
  assert.equal(stats.fallback, 0, 'no picture needed its PNG');
  assert.equal(stats.missing, 0, 'no picture is missing');
  const held = await heldPictures(page, Object.keys(pngs));
  let soft = null;
  for (const picture of held) {
    assert.equal(picture.form, 'raw', `${picture.name} is held as the pixels the browser decoded`);
    const {width, height, pixels} = pngPixels(readFileSync(join(site, pngs[picture.name])));
    assert.deepEqual([picture.width, picture.height], [width, height], `${picture.name}: the PNG's size`);
    assert.equal(picture.digest, sha256(pixels), `${picture.name}: every pixel is the PNG's`);
    let partial = 0, hiddenColour = 0;
    for (let i = 3; i < pixels.length; i += 4) {
      if (pixels[i] > 0 && pixels[i] < 255) ++partial;
      else if (pixels[i] === 0 && (pixels[i - 3] | pixels[i - 2] | pixels[i - 1]) !== 0) ++hiddenColour;
    }
    if (partial > 0 && hiddenColour > 0 && (!soft || partial > soft.partial)) soft = {name: picture.name, partial, hiddenColour};
  }
  assert.ok(soft, 'among the pictures compared is one with soft alpha edges and colour under alpha 0');
  const names = held.map((p) => p.name);
  for (const prefix of ['/assets/w1600/', '/assets/pictures/animals/icon.png', '/assets/bmfonts/font-192.png', '/assets/bmfonts/font-56.png']) {
    assert.ok(names.some((n) => n.startsWith(prefix)), `the first screens' ${prefix} came as WebP`);
  }
  const downloaded = await page.evaluate((names) => names.filter((n) => window.Module.FS.analyzePath(n).exists), Object.keys(pngs));
  for (const other of ['/assets/w800/', '/assets/bmfonts/font-24.png', '/assets/bmfonts/font-28.png']) {
    assert.ok(!downloaded.some((n) => n.startsWith(other)), `${other} (another screen profile's) is not downloaded`);
  }
  figures.pictures = {decoder: stats.decoder, comparedWithTheirPngs: held.length, softEdgedExample: soft};
}

// A browser that decodes no WebP (no ImageDecoder, createImageBitmap or workers) plays with the PNGs; one
// whose decoding worker fails decodes on the page; a damaged WebP comes as its PNG; one whose PNG does not come either is one log line and reads as missing,
// and the game still reaches its board.
async function checkPictureFallbacks(browser, base) {
  const pngs = builtPngs();
  const files = JSON.parse(readFileSync(join(site, 'files.json'), 'utf8')).files;
  const listing = readFileSync(join(site, files['pictures.data.js']), 'utf8');
  const span = (name) => {
    const found = new RegExp(`"filename":\\s*"${name}",\\s*"start":\\s*(\\d+),\\s*"end":\\s*(\\d+)`).exec(listing);
    assert.ok(found, `pictures.data holds ${name}`);
    return [Number(found[1]), Number(found[2])];
  };
  const REPLACED = '/assets/pictures/animals/icon.png', LOST = '/assets/pictures/food/icon.png';
  const cases = [
    {name: 'no WebP decoder', prepare: (page) => page.evaluateOnNewDocument(() => {
      delete window.ImageDecoder;
      window.createImageBitmap = undefined;
      window.Worker = undefined;
    })},
    {name: 'a worker that fails', prepare: (page) => page.evaluateOnNewDocument(() => {
      const Native = window.Worker;
      window.Worker = class extends Native {
        constructor() {
          super('data:text/javascript,throw new Error("broken")');
        }
      };
    })},
    {name: 'damaged pictures', prepare: async (page) => {
      const packed = Buffer.from(readFileSync(join(site, files['pictures.data'])));
      for (const name of [REPLACED, LOST]) {
        const [start] = span(name);
        assert.equal(packed.subarray(start + 8, start + 12).toString('latin1'), 'WEBP', `${name} ships as WebP`);
        packed[start + 20] = 0; // the lossless bitstream's signature byte
      }
      await page.setRequestInterception(true);
      page.on('request', (request) => {
        const path = new URL(request.url()).pathname.slice(1);
        if (path === files['pictures.data']) request.respond({status: 200, contentType: 'application/octet-stream', body: packed});
        else if (path === pngs[LOST]) request.respond({status: 404, body: ''});
        else request.continue();
      });
    }},
  ];
  for (const c of cases) {
    const context = await browser.createBrowserContext();
    const page = await context.newPage();
    await page.emulate({viewport: PHONE, userAgent: PHONE_AGENT});
    const errors = [];
    page.on('pageerror', (error) => errors.push(String(error)));
    await c.prepare(page);
    await page.goto(base);
    await page.waitForFunction(() => window.glyphtrail && window.glyphtrail.firstFrameAt !== null, {timeout: 30000});
    await page.evaluate(() => window.glyphtrail.run(['wait 4.5'], {fast: true}));
    await waitFor(page, `the category board (${c.name})`, (s) => s.scene === 'HomeScene', 10);
    const {stats, log} = await page.evaluate(() => ({stats: {...window.glyphtrail.pictures}, log: window.glyphtrail.log}));
    const held = await heldPictures(page, Object.keys(pngs));
    const byName = new Map(held.map((p) => [p.name, p]));
    assert.deepEqual(errors, [], `${c.name}: no page error`);
    if (c.name === 'no WebP decoder') {
      assert.equal(stats.decoder, null, 'no decoder is used');
      assert.equal(stats.webp, 0);
      assert.ok(stats.fallback > 20 && stats.missing === 0, `every picture came as its PNG (${JSON.stringify(stats)})`);
      assert.ok(held.every((p) => p.form === 'png'), 'the file system holds the PNGs');
      assert.equal(log.filter((l) => l.includes('decodes no WebP exactly')).length, 1, 'one line says why');
      assert.ok(!log.some((l) => l.includes('[error]')), `nothing fails (${log.filter((l) => l.includes('[error]'))})`);
    } else if (c.name === 'a worker that fails') {
      assert.ok(stats.decoder && stats.decoder.endsWith('in the page'), `the page decodes instead (${stats.decoder})`);
      assert.ok(stats.webp > 20 && stats.fallback === 0 && stats.missing === 0, JSON.stringify(stats));
      assert.ok(held.every((p) => p.form === 'raw'), 'every picture decoded');
    } else {
      assert.equal(stats.fallback, 1, 'the damaged picture with a PNG came as its PNG');
      assert.equal(stats.missing, 1, 'the one without reads as missing');
      assert.equal(byName.get(REPLACED).form, 'png');
      assert.equal(byName.get(REPLACED).pngDigest, sha256(readFileSync(join(site, pngs[REPLACED]))), 'the very PNG');
      assert.equal(byName.get(LOST).form, 'other', 'the missing picture is a file that is no picture');
      const lines = log.filter((l) => l.startsWith('pictures: '));
      assert.equal(lines.filter((l) => l.includes(LOST)).length, 1, `one line for the missing picture (${lines})`);
      assert.ok(lines.every((l) => !l.includes(REPLACED) || !l.includes('missing')), 'the replaced picture is not missing');
      assert.ok(held.filter((p) => p.name !== REPLACED && p.name !== LOST).every((p) => p.form === 'raw'), 'the others decoded');
      await shot(page, 'board-with-a-missing-picture');
    }
    figures.pictureFallbacks = {...figures.pictureFallbacks, [c.name]: stats};
    await context.close();
  }
}

// The splash shows as soon as the code, the shared package and its own sheet are in: with the rest of the
// art set held back, the game draws its splash, keeps it past its 4 s while the art is away, and hands
// over to a whole board once the art has arrived, with nothing missing.
async function checkSplashBeforeTheArt(browser, base) {
  const files = JSON.parse(readFileSync(join(site, 'files.json'), 'utf8')).files;
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.emulate({viewport: PHONE, userAgent: PHONE_AGENT});
  const errors = [];
  page.on('pageerror', (error) => errors.push(String(error)));
  page.on('console', (message) => { if (message.type() === 'error') errors.push(message.text()); });
  let release = null;
  const held = new Promise((resolve) => { release = resolve; });
  let asked = false;
  await page.setRequestInterception(true);
  page.on('request', (request) => {
    const path = new URL(request.url()).pathname.slice(1);
    if (path !== files['w1600.data']) {
      request.continue();
      return;
    }
    asked = true;
    held.then(() => request.continue());
  });
  await page.goto(base);
  await page.waitForFunction(() => window.glyphtrail && window.glyphtrail.firstFrameAt !== null, {timeout: 30000});
  let scene = await dump(page);
  assert.equal(scene.scene, 'SplashScene', 'the splash is drawn while the art set is away');
  assert.ok(scene.find((n) => n.frame === 'brain.png'), 'with its own sheet');
  await shot(page, 'splash-before-the-art');
  await pollUntil('the art set asked for', () => asked, 10);
  await page.evaluate(() => window.glyphtrail.run(['wait 6'], {fast: true}));
  scene = await dump(page);
  assert.equal(scene.scene, 'SplashScene', 'the splash waits for the art past its 4 s');
  release();
  await page.evaluate(() => window.glyphtrail.run(['wait 1'], {fast: true}));
  ({scene} = await waitFor(page, 'the category board once the art is in', (s) => s.scene === 'HomeScene', 10));
  const {stats, log} = await page.evaluate(() => ({stats: {...window.glyphtrail.pictures}, log: window.glyphtrail.log}));
  assert.ok(stats.webp > 20 && stats.missing === 0 && stats.fallback === 0, JSON.stringify(stats));
  assert.deepEqual(log.filter((l) => l.includes('[error]')), [], 'no picture is missing');
  assert.deepEqual(errors, [], 'no error on the page');
  assert.ok(scene.find((n) => n.name === 'animals'), 'the board shows its tiles');
  await shot(page, 'board-after-the-art');
  await context.close();
}

// The back key on the category board ends the game. In a tab that never leaves a dead canvas: a player
// who came from another page goes back to it; in a new tab the page offers to start again, and a tap
// does.
async function checkBackOnBoard(browser, base) {
  const before = base + 'canvas-only.html?before';
  const keys = {
    Escape: (page) => page.keyboard.press('Escape'),
    Backspace: (page) => page.keyboard.press('Backspace'),
    'the back gesture': (page) => page.evaluate(() => history.back()),
  };
  const cases = [
    {key: 'Escape', comeFrom: null},
    {key: 'the back gesture', comeFrom: null},
    {key: 'Backspace', comeFrom: before},
    {key: 'the back gesture', comeFrom: before},
  ];
  for (const {key, comeFrom} of cases) {
    const what = `${key} on the board ${comeFrom ? 'after another page' : 'in a new tab'}`;
    const {context, page} = await boardInNewProfile(browser, base, {comeFrom});
    await keys[key](page);
    if (comeFrom) {
      await pollUntil(`${what} to leave for the page before`, async () => page.url() === before, 10);
    } else {
      await page.waitForSelector('#play-again', {visible: true, timeout: 10000});
      assert.equal(page.url(), base, `${what} stays on the game's page`);
      await shot(page, 'ended-play-again');
      const button = await page.$('#play-again');
      const box = await button.boundingBox();
      await page.touchscreen.tap(box.x + box.width / 2, box.y + box.height / 2);
      await page.waitForFunction(() => window.glyphtrail && window.glyphtrail.firstFrameAt !== null &&
        !window.glyphtrail.log.includes('the game ended'), {timeout: 30000});
      const scene = await dump(page);
      assert.equal(scene.scene, 'SplashScene', `${what}: a tap starts the game again`);
      assert.equal(await page.evaluate(() => getComputedStyle(document.getElementById('ended')).display), 'none');
    }
    await context.close();
  }
}

// window.glyphtrail.run takes any size of text and the desktop's line rules: a line longer than 8191
// bytes or holding a NUL stops the script with an error (the lines before it have run); a lone
// surrogate, which has no UTF-8 form, is refused whole. A refused script leaves the next one working.
async function checkScriptInput(page) {
  const cases = [
    {name: 'many lines, millions of characters', text: '# a comment line\n'.repeat(200000) + 'dump\n', failed: false, dumps: 1},
    {name: 'a line at the cap', text: '#' + 'x'.repeat(8190) + '\ndump\n', failed: false, dumps: 1},
    {name: 'a line past the cap', text: 'dump\n#' + 'x'.repeat(8191) + '\ndump\n', failed: true, dumps: 1, error: /line 2 is longer than 8191 bytes/},
    {name: 'one line of two million characters', text: '#' + 'x'.repeat(2000000) + '\ndump\n', failed: true, dumps: 0, error: /line 1 is longer/},
    {name: 'a NUL in a line', text: 'dump\n# before\u0000after\ndump\n', failed: true, dumps: 1, error: /line 2 holds a NUL byte/},
    {name: 'a lone high surrogate', text: 'dump\n# \uD83D x\ndump\n', failed: true, dumps: 0, refused: /line 2 holds a lone surrogate \(U\+D83D\)/},
    {name: 'a lone low surrogate', text: 'dump\n\uDC00dump\n', failed: true, dumps: 0, refused: /line 2 holds a lone surrogate \(U\+DC00\)/},
    {name: 'a character outside the BMP', text: '# \u{1F600} is text\ndump\n', failed: false, dumps: 1},
  ];
  for (const c of cases) {
    const errorsBefore = consoleErrors.length;
    const result = await page.evaluate((text) => window.glyphtrail.run(text), c.text);
    assert.equal(result.failed, c.failed, `${c.name}: failed`);
    assert.equal(result.dumps.length, c.dumps, `${c.name}: dumps`);
    if (c.refused) assert.match(result.error, c.refused, c.name);
    // The game's own error line for a stopped script (one console error, expected here).
    const errors = consoleErrors.splice(errorsBefore);
    if (c.error) assert.ok(errors.length === 1 && c.error.test(errors[0]), `${c.name}: ${errors}`);
    else assert.deepEqual(errors, [], c.name);
    const next = await page.evaluate(() => window.glyphtrail.run(['dump']));
    assert.ok(!next.failed && next.dumps.length === 1, `after ${c.name} the next script runs`);
  }
}

// The page links a web manifest for an installed app: portrait, standalone, with the game's icons.
async function checkManifest(page) {
  const manifest = await page.evaluate(async () => {
    const link = document.querySelector('link[rel=manifest]');
    const response = await fetch(link.href);
    const body = await response.json();
    const icons = [];
    for (const icon of body.icons) {
      const image = await fetch(new URL(icon.src, link.href));
      icons.push({sizes: icon.sizes, ok: image.ok, type: image.headers.get('content-type')});
    }
    return {type: response.headers.get('content-type'), body, icons};
  });
  assert.equal(manifest.type, 'application/manifest+json');
  assert.equal(manifest.body.display, 'standalone');
  assert.equal(manifest.body.orientation, 'portrait');
  assert.ok(manifest.icons.some((i) => i.sizes === '512x512' && i.ok && i.type === 'image/png'), 'a 512-pixel icon');
  assert.ok(manifest.icons.every((i) => i.ok), `every icon is served (${JSON.stringify(manifest.icons)})`);
}

// Reduced motion, more contrast, the screen reader's copy and keyboard play, in a fresh profile with the
// system asking for reduced motion and more contrast: the accessibility tree names the screen and holds a real button per control; the
// Animals button there opens the stages, which appear in place; Tab and Enter open stage 1; the arrows,
// Space and Enter find every word, and the live region announces each one and the completed stage.
async function checkPlayableByEveryone(browser, base) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.emulate({viewport: PHONE, userAgent: PHONE_AGENT});
  page.on('pageerror', (error) => consoleErrors.push(String(error)));
  // Over the DevTools protocol itself: puppeteer's own call knows no prefers-contrast.
  const cdp = await page.createCDPSession();
  await cdp.send('Emulation.setEmulatedMedia', {features: [{name: 'prefers-reduced-motion', value: 'reduce'},
    {name: 'prefers-contrast', value: 'more'}]});
  const began = Date.now();
  await page.goto(base);
  await page.waitForFunction(() => window.glyphtrail && window.glyphtrail.firstFrameAt !== null, {timeout: 30000});
  await waitFor(page, 'the category board', (s) => s.scene === 'HomeScene', 15);
  const tree = async () => {
    const snapshot = await page.accessibility.snapshot({interestingOnly: true});
    const nodes = [];
    const walk = (n) => { nodes.push(n); (n.children || []).forEach(walk); };
    walk(snapshot);
    return nodes;
  };
  const named = (nodes, role, name) => nodes.find((n) => n.role === role && n.name === name);
  await page.waitForFunction(() => document.querySelector('#a11y h1')?.textContent === 'Categories', {timeout: 10000});
  let nodes = await tree();
  assert.ok(named(nodes, 'heading', 'Categories'), 'the accessibility tree names the screen');
  assert.ok(named(nodes, 'button', 'Animals'), 'the Animals tile is a button in the accessibility tree');
  assert.ok(!nodes.some((n) => n.role === 'canvas' || n.role === 'image'), 'the canvas is left out of the tree');
  figures.a11yButtonsOnTheBoard = nodes.filter((n) => n.role === 'button').length;
  // Pressing the copy's button does what a tap does.
  await page.evaluate(() => [...document.querySelectorAll('#a11y button')].find((b) => b.textContent === 'Animals').click());
  await waitFor(page, 'the stages of Animals', (s) => s.scene === 'StageSelectScene', 5);
  // With reduced motion the stage keys never fly: a key on screen is already where it stays.
  await gameWait(page, 0.3);
  const early = await dump(page);
  await gameWait(page, 2);
  let scene = await dump(page);
  const onScreen = (n) => n.visible && n.x >= 0 && n.x + n.w <= early.design.width;
  const shownEarly = early.nodes.filter((n) => n.name === 'stage' && onScreen(n));
  assert.ok(shownEarly.length > 0, 'stage keys show 0.3 s after the stages open');
  for (const key of shownEarly) {
    const later = scene.nodes.find((n) => n.name === 'stage' && n.tag === key.tag);
    assert.equal(Math.round(key.x), Math.round(later.x), `stage ${key.tag} appears in place`);
  }
  // More contrast: a locked stage's number is light on its dark key.
  const locked = scene.nodes.find((n) => n.text === '25');
  assert.deepEqual(locked && locked.color, [235, 235, 235], 'a locked stage number is light with more contrast');
  // Tab: Back, Menu, then stage 1; Enter opens it.
  for (let i = 0; i < 3; ++i) await page.keyboard.press('Tab');
  await page.keyboard.press('Enter');
  await waitFor(page, 'stage 1', (s) => s.scene === 'GameScene', 5);
  const clockText = (s) => s.find((n) => typeof n.text === 'string' && /^\d+:\d\d$/.test(n.text))?.text;
  const firstClock = clockText(await dump(page));
  ({scene} = await waitFor(page, 'the countdown to run', (s) => clockText(s) && clockText(s) !== firstClock, 40));
  const board = scene.find((n) => n.name === 'boardLayer');
  const letters = [];
  for (const key of scene.children(board)) {
    if (key.class !== 'Sprite' || key.tag < 0 || key.tag >= 25) continue;
    letters[key.tag] = (scene.children(key).find((n) => typeof n.text === 'string') || {}).text || '';
  }
  const mirrorWords = () => page.evaluate(() => [...document.querySelectorAll('#a11y li')].map((li) => li.textContent));
  await page.waitForFunction(() => document.querySelectorAll('#a11y li').length > 0, {timeout: 5000});
  const toFind = (await mirrorWords()).filter((t) => t.endsWith(', not found')).map((t) => t.slice(0, -', not found'.length));
  assert.ok(toFind.length > 0, 'the copy lists the words still to find');
  const total = (await mirrorWords()).length;
  let focus = null;
  const arrows = {'1,0': 'ArrowRight', '-1,0': 'ArrowLeft', '0,1': 'ArrowUp', '0,-1': 'ArrowDown'};
  for (const word of toFind) {
    const path = findPath(word, letters);
    assert.ok(path, `${word} is on the board`);
    for (const key of path) {
      if (focus === null) {
        await page.keyboard.press('ArrowDown'); // shows the focus on the centre key
        focus = 12;
      }
      while (focus !== key) {
        const dc = Math.sign((key % 5) - (focus % 5));
        const dr = dc ? 0 : Math.sign(Math.floor(key / 5) - Math.floor(focus / 5));
        await page.keyboard.press(arrows[`${dc},${dr}`]);
        focus += dc + 5 * dr;
      }
      await page.keyboard.press('Space');
    }
    await page.keyboard.press('Enter');
    await gameWait(page, 0.3);
  }
  await waitFor(page, '"Stage 1 Completed!"', (s) => s.text('Stage 1 Completed!'), 8);
  const announced = await page.evaluate(() => [...document.querySelectorAll('#a11y-live p')].map((p) => p.textContent));
  assert.ok(announced.includes(`${toFind[toFind.length - 1]} found, ${total} of ${total}`), `the last word is announced (${announced})`);
  assert.ok(announced.includes('Stage 1 completed'), `the completed stage is announced (${announced})`);
  await page.waitForFunction(() => [...document.querySelectorAll('#a11y button')].some((b) => b.textContent === 'Next Stage'), {timeout: 5000});
  nodes = await tree();
  assert.ok(named(nodes, 'button', 'Next Stage'), 'the dialog\'s buttons are in the accessibility tree');
  assert.ok(nodes.some((n) => n.role === 'status'), 'the live region is in the accessibility tree');
  assert.ok(nodes.some((n) => (n.name || '').includes('Stage 1 Completed!')), 'the dialog\'s title is in the tree');
  figures.keyboardStage1Seconds = Math.round((Date.now() - began) / 1000);
  await shot(page, 'keyboard-stage-completed');
  await context.close();
}

// The look modes' switches ahead of the screen's copy: in a fresh profile they are the first buttons of
// the accessibility tree (before the screen's name), unpressed; focused from the keyboard they show as a
// panel over the game without moving it; Space on "Reduce motion" stores the choice with the settings
// and presses the button, Escape hands the keyboard back to the game, and a reload starts with it pressed.
async function checkModeSwitches(browser, base) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.emulate({viewport: PHONE, userAgent: PHONE_AGENT});
  page.on('pageerror', (error) => consoleErrors.push(String(error)));
  const started = async () => {
    await page.waitForFunction(() => window.glyphtrail && window.glyphtrail.firstFrameAt !== null, {timeout: 30000});
    await page.waitForFunction(() => document.querySelector('#a11y h1')?.textContent === 'Categories', {timeout: 20000});
  };
  const reduce = () => page.evaluate(() => {
    const button = [...document.querySelectorAll('#a11y-modes button')].find((b) => b.textContent === 'Reduce motion');
    return button && button.getAttribute('aria-pressed');
  });
  const stored = () => page.evaluate(() => JSON.parse(window.glyphtrail.storage.stored || '{}').reducedMotion);
  await page.goto(base);
  await started();
  const nodes = [];
  const walk = (n) => { nodes.push(n); (n.children || []).forEach(walk); };
  walk(await page.accessibility.snapshot({interestingOnly: true}));
  const names = nodes.filter((n) => n.role === 'button' || n.role === 'heading').map((n) => `${n.role} ${n.name}`);
  assert.deepEqual(names.slice(0, 4), ['button Reduce motion', 'button High contrast', 'button Larger text', 'heading Categories'],
    `the switches come first in the accessibility tree (${names.slice(0, 6)})`);
  assert.ok(!nodes.find((n) => n.name === 'Reduce motion').pressed, 'reduced motion starts off without the system asking');
  assert.equal(await stored(), undefined, 'nothing is stored before the player chooses');
  const canvasBox = () => page.evaluate(() => JSON.stringify(document.getElementById('canvas').getBoundingClientRect()));
  const before = await canvasBox();
  await page.focus('#a11y-modes button');
  const panel = await page.evaluate(() => {
    const r = document.getElementById('a11y-modes').getBoundingClientRect();
    return {width: r.width, height: r.height};
  });
  assert.ok(panel.width >= 44 && panel.height >= 3 * 44, `the focused switches show as a panel (${JSON.stringify(panel)})`);
  assert.equal(await canvasBox(), before, 'the panel does not move the game');
  await shot(page, 'mode-switches-focused');
  await page.keyboard.press('Space');
  await page.waitForFunction(() => JSON.parse(window.glyphtrail.storage.stored || '{}').reducedMotion === true, {timeout: 5000});
  assert.equal(await reduce(), 'true', 'the pressed switch says so');
  // Escape hands the keyboard back to the game, the panel hidden again, and the game is not sent back.
  await page.keyboard.press('Escape');
  assert.ok(await page.evaluate(() => document.activeElement === document.body &&
    document.getElementById('a11y-modes').getBoundingClientRect().width <= 1), 'Escape leaves the switches');
  await gameWait(page, 0.5);
  assert.equal((await dump(page)).scene, 'HomeScene', 'Escape on a switch is not the game\'s back key');
  await page.reload();
  await started();
  await page.waitForFunction(() => document.querySelector('#a11y-modes button')?.getAttribute('aria-pressed') === 'true', {timeout: 5000});
  assert.equal(await stored(), true, 'the choice is still stored after a reload');
  await context.close();
}

async function run(session, base) {
  let browser = session.browser;
  if (only) {
    const onBoard = (check) => async () => {
      const {context, page} = await boardInNewProfile(browser, base);
      await check(page);
      await context.close();
    };
    const checks = {checkBackOnBoard, checkPictureFallbacks, checkSplashBeforeTheArt, checkDamagedSettings, checkQuotaFull, checkNoWebGL, checkPlayableByEveryone, checkModeSwitches,
      checkScriptInput: onBoard(checkScriptInput),
      checkFetchAnswers: onBoard((page) => checkFetchAnswers(page, base)),
      // On the board of a new player: its tutorial arrow moves, so only the picture is compared there.
      checkContextLoss: onBoard((page) => checkContextLoss(page, {still: false}))};
    assert.ok(checks[only], `--only takes one of ${Object.keys(checks).join(', ')}`);
    await checks[only](browser, base);
    return;
  }
  await checkServing(base);
  await compareSessions(browser, base);
  // Baseline: the same browser painting a page that only fills a canvas.
  const baseline = [];
  for (let i = 0; i < 3; ++i) {
    const page = await phonePage(browser);
    await page.goto(base + 'canvas-only.html');
    await page.waitForFunction(() => window.firstFrameAt !== undefined, {timeout: 20000});
    baseline.push(await page.evaluate(() => window.firstFrameAt));
    await page.close();
  }
  baseline.sort((a, b) => a - b);
  figures.canvasOnlyFirstFrameMs = Math.round(baseline[1]);

  let page = await phonePage(browser);
  await page.goto(base);
  await page.waitForFunction(() => window.glyphtrail && window.glyphtrail.firstFrameAt !== null, {timeout: 30000});
  figures.firstSplashFrameMs = Math.round(await page.evaluate(() => window.glyphtrail.firstFrameAt));
  figures.firstSplashFrameOverCanvasOnlyMs = figures.firstSplashFrameMs - figures.canvasOnlyFirstFrameMs;
  figures.frame = await page.evaluate(() => window.glyphtrail.log.find((l) => l.startsWith('frame ')));
  // The art set and the screen profile follow the device's own pixels, whatever the canvas then draws.
  const devicePixels = `${PHONE.width * PHONE.deviceScaleFactor}x${PHONE.height * PHONE.deviceScaleFactor}`;
  assert.equal(figures.frame, `frame ${devicePixels} art w1600`, 'the art set of the device pixels');
  const launched = await page.evaluate(() => window.glyphtrail.log.find((l) => l.includes('web: frame ')));
  assert.ok(launched && launched.includes(`frame ${devicePixels} pixels`), `the game starts on the device pixels (${launched})`);
  let scene = await dump(page);
  assert.equal(scene.scene, 'SplashScene');
  await shot(page, 'splash');
  await checkManifest(page);

  // The splash hands over to the board with its tutorial on Animals.
  ({scene} = await waitFor(page, 'the category board', (s) => s.scene === 'HomeScene', 15));
  figures.splashToBoardSeconds = Number(((await navigationMs(page)) / 1000 - figures.firstSplashFrameMs / 1000).toFixed(2));
  await checkPicturesAreThePngs(page);
  assert.ok(figures.splashToBoardSeconds > 3 && figures.splashToBoardSeconds < 7, `board after ${figures.splashToBoardSeconds} s`);
  // A second tab of the game, opened now and left on its board while the first one plays.
  const other = await openSecondTab(browser, base);
  await page.bringToFront();
  await gameWait(page, 0.8);
  scene = await dump(page);
  assert.ok(scene.find((n) => n.name === 'tut'), 'the board tutorial shows');
  await shot(page, 'board-tutorial');
  await tap(page, scene, scene.find((n) => n.name === 'animals'));

  // The stage tutorial, then stage 1.
  ({scene} = await waitFor(page, 'the stages of Animals', (s) => s.scene === 'StageSelectScene', 5));
  await gameWait(page, 1.8);
  scene = await dump(page);
  await shot(page, 'stages-tutorial');
  await tap(page, scene, scene.find((n) => n.name === 'stage' && n.tag === 1));
  ({scene} = await waitFor(page, 'stage 1', (s) => s.scene === 'GameScene', 5));
  await gameWait(page, 1.5);
  await shot(page, 'guided-demonstration');

  // The demonstration ends when the countdown starts running.
  const clock = (s) => s.find((n) => typeof n.text === 'string' && /^\d+:\d\d$/.test(n.text));
  const firstClock = clock(await dump(page));
  assert.ok(firstClock, 'the puzzle shows its countdown');
  ({scene} = await waitFor(page, 'the countdown to run', (s) => {
    const now = clock(s);
    return now && now.text !== firstClock.text;
  }, 40));
  await shot(page, 'puzzle');

  // Trace every hidden word along its letters.
  const board = scene.find((n) => n.name === 'boardLayer');
  const wordsLayer = scene.find((n) => n.name === 'wordsLayer');
  assert.ok(board && wordsLayer, 'the board and the word list are on screen');
  const keys = [], letters = [];
  for (const key of scene.children(board)) {
    if (key.class !== 'Sprite' || key.tag < 0 || key.tag >= 25) continue;
    keys[key.tag] = key;
    const label = scene.children(key).find((n) => typeof n.text === 'string');
    letters[key.tag] = label ? label.text : '';
  }
  const words = scene.children(wordsLayer).filter((n) => typeof n.text === 'string' && n.visible && n.name);
  assert.ok(words.length > 0, 'stage 1 hides words');
  let traced = 0;
  await startRafTimes(page);
  const tracingFrom = await page.evaluate(() => window.glyphtrail.frames.length);
  for (const word of words) {
    const path = findPath(word.name, letters);
    assert.ok(path, `${word.name} is on the board`);
    const points = path.map((key) => centre(scene, keys[key]));
    const traceFrom = await page.evaluate(() => window.glyphtrail.frames.length);
    if (traced === 0) {
      // A second finger on another key while the first traces is ignored.
      const other = keys.findIndex((k, i) => k && !path.includes(i));
      await dragWithSecondFinger(page, points, centre(scene, keys[other]));
    } else {
      await drag(page, points);
    }
    await gameWait(page, 0.5);
    if (traced++ === 0) figures.firstWordDrawnFrames = (await page.evaluate(() => window.glyphtrail.frames.length)) - traceFrom;
  }
  // The animation frames while every word was traced: how long each took, and how much drawing it did.
  const trace = await page.evaluate((from) => {
    const raf = window.__rafTimes;
    window.__rafTimes = null;
    return {raf, frames: window.glyphtrail.frames.slice(from)};
  }, tracingFrom);
  const gaps = trace.raf.slice(1).map((t, i) => t - trace.raf[i]).sort((a, b) => a - b);
  const work = trace.frames.map((f) => f.work).sort((a, b) => a - b);
  const canvasPixels = await page.evaluate(() => document.getElementById('canvas').width * document.getElementById('canvas').height);
  const redrawn = trace.frames.map((f) => f.pixels / canvasPixels).sort((a, b) => a - b);
  Object.assign(figures, {
    traceRedrawnShareMedian: Number(redrawn[redrawn.length >> 1].toFixed(3)),
    traceRedrawnShareP95: Number(redrawn[Math.floor(redrawn.length * 0.95)].toFixed(3)),
    traceAnimationFrames: trace.raf.length,
    traceFrameMedianMs: Number(gaps[gaps.length >> 1].toFixed(1)),
    traceFrameP95Ms: Number(gaps[Math.floor(gaps.length * 0.95)].toFixed(1)),
    traceFrameMaxMs: Number(gaps[gaps.length - 1].toFixed(1)),
    traceFramesOver17ms: gaps.filter((g) => g > 17.5).length,
    traceFramesDrawn: trace.frames.length,
    traceWorkMaxMs: Number(work[work.length - 1].toFixed(2)),
  });
  ({scene} = await waitFor(page, '"Stage 1 Completed!"', (s) => s.text('Stage 1 Completed!'), 8));
  const dialogAt = Date.now();
  // The won stage is in the database as soon as the dialog is up (strict durability: on disk when the
  // write completes).
  await page.waitForFunction(() => (JSON.parse(window.glyphtrail.storage.stored || '{}').animals_pos || 0) >= 1, {timeout: 5000});
  await shot(page, 'stage-completed');
  await checkSecondTabKeepsProgress(page, other);
  // The browser dies (SIGKILL, every process of it) and is started again on the same profile.
  figures.killAfterCompletionDialogMs = Date.now() - dialogAt;
  browser = await killAndRestart(session);
  page = await phonePage(browser);
  await page.goto(base);
  await page.waitForFunction(() => window.glyphtrail && window.glyphtrail.firstFrameAt !== null, {timeout: 30000});
  ({scene} = await waitFor(page, 'the board after the restart', (s) => s.scene === 'HomeScene', 15));
  await gameWait(page, 0.8);
  scene = await dump(page);
  assert.ok(!scene.find((n) => n.name === 'tut'), 'the board tutorial does not come back');
  await tap(page, scene, scene.find((n) => n.name === 'animals'));
  ({scene} = await waitFor(page, 'stage 2 open', (s) => s.scene === 'StageSelectScene' &&
    s.find((n) => n.name === 'stage' && n.tag === 2 && n.frame === 'key-green.png'), 6));
  await shot(page, 'stage-2-open-after-restart');
  // Frames drawn while nothing moves on the stage list (the page draws only when something changed).
  await gameWait(page, 1);
  const idleFrom = await page.evaluate(() => window.glyphtrail.frames.length);
  await gameWait(page, 2);
  figures.idleFramesDrawnPerSecond = ((await page.evaluate(() => window.glyphtrail.frames.length)) - idleFrom) / 2;

  await checkContextLoss(page);
  await checkSoundSwitch(page);
  await checkShareRows(page, base);
  // Stage 2 keeps its found words and time when the phone turns to landscape and back.
  await checkRotation(page);

  // The browser's back gesture in a puzzle asks "Exit Puzzle?".
  await page.evaluate(() => history.back());
  ({scene} = await waitFor(page, '"Exit Puzzle?"', (s) => s.text('Exit Puzzle?'), 4));
  await gameWait(page, 0.5);
  await shot(page, 'exit-puzzle');
  figures.analyticsCalls = (await page.evaluate(() => window.glyphtrail.analytics.length));
  const sounds = await page.evaluate(() => window.glyphtrail.log.filter((l) => l.startsWith('sound ')));
  assert.ok(sounds.length > 0, 'taps play sounds through Web Audio once a touch has started it');

  await checkMessagePicture(page, base);
  await checkFetchAnswers(page, base);
  await checkRewardedVideo(page);
  await checkLinks(browser, page, base);
  await checkScriptInput(page);
  await page.close();
  await checkDamagedSettings(browser, base);
  await checkQuotaFull(browser, base);
  await checkNoWebGL(browser, base);
  await checkBackOnBoard(browser, base);
  await checkPictureFallbacks(browser, base);
  await checkSplashBeforeTheArt(browser, base);
  await checkRoundSprite(browser, base);
  await checkRepeatAndOffline(browser, base);
  await checkPlayableByEveryone(browser, base);
  await checkModeSwitches(browser, base);
  assert.deepEqual(consoleErrors, [], 'no console errors');
}

main().then(() => {
  console.log('web: figures ' + JSON.stringify(figures));
  console.log('web: all browser steps passed');
}, (error) => {
  console.error('web: FAILED: ' + (error && error.stack ? error.stack : error));
  if (consoleErrors.length) console.error('web: console errors:\n  ' + consoleErrors.join('\n  '));
  process.exit(1);
});
