// How fast the browser build loads on emulated phones, against a page that only fills a canvas, served
// the same way in the same run. For each phone and each condition (as is, the CPU slowed four times,
// slow 4G: 1.6 Mbps down, 150 ms) it prints: the first game pixel and the board usable (ms since
// navigation), the bytes the server sent on a first visit and on a second one, and whether a reload
// with the network gone plays.
//
// node bench/web/load.mjs [--site DIR] [--out FILE] [--only PHONE]   (defaults: build/web/site,
// build/web/bench/load.json; PHONE is e.g. 390x844)
// Run it through scripts/bench.sh --web.
import {mkdirSync, mkdtempSync, rmSync, writeFileSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {dirname, join, resolve} from 'node:path';
import {createRequire} from 'node:module';
import {fileURLToPath} from 'node:url';

import {serve} from '../../apps/web/serve.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const root = resolve(here, '../..');
// puppeteer-core is the browser test's own dependency (tests/web/node_modules).
const puppeteer = createRequire(join(root, 'tests/web/package.json'))('puppeteer-core');
const option = (name, fallback) => {
  const i = process.argv.indexOf(name);
  return i > 0 && process.argv[i + 1] ? process.argv[i + 1] : fallback;
};
const site = resolve(option('--site', join(root, 'build/web/site')));
const outFile = resolve(option('--out', join(root, 'build/web/bench/load.json')));
const only = option('--only', '');
const CHROMIUM = process.env.CHROMIUM || '/usr/bin/chromium';
const AGENT = 'Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 (KHTML, like Gecko) Mobile Safari/537.36';
const PHONES = [
  {name: '390x844@3', width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true},
  {name: '360x740@2', width: 360, height: 740, deviceScaleFactor: 2, isMobile: true, hasTouch: true},
].filter((p) => !only || p.name.startsWith(only));
const CONDITIONS = [
  {name: 'as is'},
  {name: 'cpu 4x', cpu: 4},
  {name: 'slow 4G', network: {offline: false, latency: 150, downloadThroughput: 1.6e6 / 8, uploadThroughput: 750e3 / 8}},
];
// Longest wait for one visit to reach the board, in seconds.
const VISIT_LIMIT_S = 90;
// The same for a reload offline, which needs no network at all.
const OFFLINE_LIMIT_S = 20;

// Bytes the server writes for each response (headers and body), summed until reset.
function countBytes(server) {
  const counter = {bytes: 0, requests: 0, later: 0};
  server.on('request', (request, response) => {
    const socket = request.socket;
    const before = socket.bytesWritten;
    response.on('finish', () => {
      const sent = socket.bytesWritten - before;
      counter.bytes += sent;
      counter.requests += 1;
      // The pictures the page fetches last (once the first screens' are in).
      if (/^\/later\./.test(request.url)) counter.later += sent;
    });
  });
  return counter;
}

async function condition(page, how) {
  const cdp = await page.createCDPSession();
  if (how.cpu) await cdp.send('Emulation.setCPUThrottlingRate', {rate: how.cpu});
  if (how.network) {
    await cdp.send('Network.enable');
    await cdp.send('Network.emulateNetworkConditions', how.network);
  }
  return cdp;
}

async function blankPage(context, url, phone, how) {
  const page = await context.newPage();
  await page.emulate({viewport: phone, userAgent: AGENT});
  await condition(page, how);
  await page.goto(url);
  await page.waitForFunction(() => window.firstFrameAt !== undefined, {timeout: VISIT_LIMIT_S * 1000});
  const at = await page.evaluate(() => window.firstFrameAt);
  await page.close();
  return at;
}

// The running scene's name, or null while the game has not started.
const sceneName = (page) => page.evaluate(async () => {
  const api = window.glyphtrail;
  if (!api || api.firstFrameAt === null || !window.Module || !window.Module.calledRun) return null;
  const result = await api.run(['dump']);
  return JSON.parse(result.dumps[0]).scene;
});

// One visit: navigation to the board. Returns the first game pixel, the board usable and the bytes.
async function visit(page, url, counter, reload, limitS = VISIT_LIMIT_S) {
  const sentBefore = counter.bytes, laterBefore = counter.later;
  if (reload) await page.reload(); else await page.goto(url);
  await page.waitForFunction(() => window.glyphtrail && window.glyphtrail.firstFrameAt !== null,
    {timeout: limitS * 1000, polling: 50});
  const firstPixel = await page.evaluate(() => window.glyphtrail.firstFrameAt);
  // What the page had received by its first frame, by its own resource timing (the server writes
  // ahead of a throttled line, so its count cannot tell).
  const byFirstPixel = await page.evaluate(() => {
    const by = window.glyphtrail.firstFrameAt;
    const entries = [...performance.getEntriesByType('navigation'), ...performance.getEntriesByType('resource')];
    return entries.filter((e) => e.responseEnd <= by).reduce((sum, e) => sum + (e.transferSize || 0), 0);
  });
  const until = Date.now() + limitS * 1000;
  let boardAt = null;
  while (Date.now() < until) {
    if ((await sceneName(page)) === 'HomeScene') {
      boardAt = await page.evaluate(() => performance.now());
      break;
    }
    await new Promise((done) => setTimeout(done, 100));
  }
  // Let a service worker finish what the visit started (its cache filling counts as the visit's).
  await new Promise((done) => setTimeout(done, 1500));
  return {firstPixelMs: Math.round(firstPixel), boardMs: boardAt === null ? null : Math.round(boardAt),
    bytes: counter.bytes - sentBefore, laterBytes: counter.later - laterBefore, byFirstPixel};
}

async function main() {
  const server = await serve(site, 0, '127.0.0.1', {'/canvas-only.html': join(root, 'tests/web/canvas-only.html')});
  const counter = countBytes(server);
  const base = `http://127.0.0.1:${server.address().port}/`;
  const profile = mkdtempSync(join(tmpdir(), 'glyphtrail-bench-'));
  const args = ['--headless=new', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
    '--disable-background-networking', '--disable-component-update', '--disable-sync', '--no-first-run',
    `--user-data-dir=${profile}`];
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({executablePath: CHROMIUM, headless: true, args, protocolTimeout: 180000});
  const rows = [];
  try {
    // The browser's own start-up (its GPU process, the first context) is not the page's.
    const warm = await browser.createBrowserContext();
    await blankPage(warm, base + 'canvas-only.html', PHONES[0], {});
    await warm.close();
    for (const phone of PHONES) {
      for (const how of CONDITIONS) {
        // The blank page's median of three, each in a new context as the game's first visit is.
        const blanks = [];
        for (let i = 0; i < 3; ++i) {
          const blankContext = await browser.createBrowserContext();
          blanks.push(await blankPage(blankContext, base + 'canvas-only.html', phone, how));
          await blankContext.close();
        }
        const blank = blanks.sort((a, b) => a - b)[1];
        // A new player: an empty browser context (no cache, no storage, no service worker).
        const context = await browser.createBrowserContext();
        const page = await context.newPage();
        await page.emulate({viewport: phone, userAgent: AGENT});
        await condition(page, how);
        const first = await visit(page, base, counter, false);
        await page.close();
        const again = await context.newPage();
        await again.emulate({viewport: phone, userAgent: AGENT});
        const cdp = await condition(again, how);
        const second = await visit(again, base, counter, false);
        // The network gone (on the same DevTools session as the condition, which it replaces): a reload
        // still reaches the board.
        await cdp.send('Network.enable');
        await cdp.send('Network.emulateNetworkConditions', {offline: true, latency: 0, downloadThroughput: -1, uploadThroughput: -1});
        let offline;
        try {
          offline = (await visit(again, base, counter, true, OFFLINE_LIMIT_S)).boardMs !== null;
        } catch {
          offline = false;
        }
        await context.close();
        const row = {phone: phone.name, condition: how.name, blankFirstPixelMs: Math.round(blank),
          firstPixelMs: first.firstPixelMs, overBlankMs: first.firstPixelMs - Math.round(blank), boardMs: first.boardMs,
          firstVisitBytes: first.bytes, firstVisitUpFrontBytes: first.bytes - first.laterBytes,
          firstVisitBytesByFirstPixel: first.byFirstPixel, secondVisitBytes: second.bytes, secondFirstPixelMs: second.firstPixelMs,
          secondBoardMs: second.boardMs, offlineReloadPlays: offline};
        rows.push(row);
        console.log('web bench: ' + JSON.stringify(row));
      }
    }
  } finally {
    await browser.close();
    server.close();
    rmSync(profile, {recursive: true, force: true});
  }
  mkdirSync(dirname(outFile), {recursive: true});
  writeFileSync(outFile, JSON.stringify(rows, null, 2) + '\n');
  const kb = (n) => (n / 1024).toFixed(0).padStart(6) + ' KB';
  console.log('\nphone       condition  blank px  game px  +blank   board  1st visit (up front) (by 1st px)  2nd visit  offline');
  for (const r of rows) {
    console.log(`${r.phone.padEnd(11)} ${r.condition.padEnd(9)} ${String(r.blankFirstPixelMs).padStart(7)}  ${String(r.firstPixelMs).padStart(7)}` +
      `  ${String(r.overBlankMs).padStart(6)}  ${String(r.boardMs).padStart(6)}  ${kb(r.firstVisitBytes)} (${kb(r.firstVisitUpFrontBytes)}) (${kb(r.firstVisitBytesByFirstPixel)})` +
      `  ${kb(r.secondVisitBytes)}  ${r.offlineReloadPlays ? 'plays' : 'fails'}`);
  }
  console.log(`(ms since navigation; bytes sent by the server, up front: all but the pictures the page fetches last; by 1st px: what` +
    ` the page had received by its first frame, by its resource timing; results in ${outFile})`);
}

main().catch((error) => {
  console.error('web bench: FAILED: ' + (error && error.stack ? error.stack : error));
  process.exit(1);
});
