// Browser tests of the web build: the page in headless Chromium (WebGL 2 on SwiftShader),
// served by scripts/serve-web.sh. Each check names what it saw when it fails.
// Usage: node tests/web/browser-test.mjs   (tests/web/run.sh sets up the paths)
//   KNEAD_WEB_DIR: the built folder; KNEAD_CHROMIUM: the browser; KNEAD_WEB_SHOTS: where
//   the screenshots go; KNEAD_WEB_NODE: the npm folder holding playwright-core.
import { spawn } from 'node:child_process';
import { copyFileSync, mkdirSync, readFileSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { createServer, get } from 'node:http';
import { dirname, join } from 'node:path';
import { brotliDecompressSync, gunzipSync, inflateSync } from 'node:zlib';
import { createRequire } from 'node:module';

// playwright-core comes from the npm folder tests/web/run.sh installs it into.
const { chromium } = createRequire(join(process.env.KNEAD_WEB_NODE || '.', 'package.json'))('playwright-core');

const here = new URL('../..', import.meta.url).pathname;
const webDir = process.env.KNEAD_WEB_DIR || join(here, 'build-web');
const site = join(webDir, 'site');
const shots = process.env.KNEAD_WEB_SHOTS || join(webDir, 'shots');
mkdirSync(shots, { recursive: true });

// Decodes an 8-bit RGB or RGBA PNG (what Chromium's screenshots are) into RGBA rows.
export function decodePng(buf) {
  let pos = 8, width = 0, height = 0, channels = 0;
  const idat = [];
  while (pos < buf.length) {
    const len = buf.readUInt32BE(pos), type = buf.toString('latin1', pos + 4, pos + 8);
    const data = buf.subarray(pos + 8, pos + 8 + len);
    if (type === 'IHDR') {
      width = data.readUInt32BE(0); height = data.readUInt32BE(4);
      if (data[8] !== 8 || (data[9] !== 2 && data[9] !== 6) || data[12] !== 0) throw new Error('unsupported PNG');
      channels = data[9] === 6 ? 4 : 3;
    } else if (type === 'IDAT') idat.push(data);
    pos += 12 + len;
  }
  const raw = inflateSync(Buffer.concat(idat)), stride = width * channels;
  const out = Buffer.alloc(width * height * 4), prev = Buffer.alloc(stride), cur = Buffer.alloc(stride);
  for (let y = 0; y < height; y++) {
    const filter = raw[y * (stride + 1)], line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let x = 0; x < stride; x++) {
      const a = x >= channels ? cur[x - channels] : 0, b = prev[x], c = x >= channels ? prev[x - channels] : 0;
      let v = line[x];
      if (filter === 1) v += a;
      else if (filter === 2) v += b;
      else if (filter === 3) v += (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        v += pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      cur[x] = v & 255;
    }
    for (let x = 0; x < width; x++) {
      for (let k = 0; k < 3; k++) out[(y * width + x) * 4 + k] = cur[x * channels + k];
      out[(y * width + x) * 4 + 3] = channels === 4 ? cur[x * channels + 3] : 255;
    }
    cur.copy(prev);
  }
  return { width, height, pixels: out };
}

// How many distinct colours (quantised to 5 bits a channel) an image has.
function colourCount(img) {
  const seen = new Set();
  for (let i = 0; i < img.pixels.length; i += 4)
    seen.add(((img.pixels[i] >> 3) << 10) | ((img.pixels[i + 1] >> 3) << 5) | (img.pixels[i + 2] >> 3));
  return seen.size;
}

// Fraction of pixels whose colour moved by more than 24 in some channel.
function changedFraction(a, b) {
  let changed = 0;
  for (let i = 0; i < a.pixels.length; i += 4) {
    if (Math.abs(a.pixels[i] - b.pixels[i]) > 24 || Math.abs(a.pixels[i + 1] - b.pixels[i + 1]) > 24 ||
        Math.abs(a.pixels[i + 2] - b.pixels[i + 2]) > 24) changed++;
  }
  return changed / (a.pixels.length / 4);
}

function startServer() {
  return new Promise((resolve, reject) => {
    const server = spawn('bash', [join(here, 'scripts/serve-web.sh'), '0'], { stdio: ['ignore', 'pipe', 'inherit'] });
    let text = '';
    server.stdout.on('data', (d) => {
      text += d;
      const m = text.match(/(http:\/\/127\.0\.0\.1:\d+)\//);
      if (m) resolve({ server, base: m[1] });
    });
    server.on('exit', (code) => reject(new Error('serve-web.sh ended with ' + code)));
  });
}

// A plain static server (Python's, as most hosts are: the files as they are, no extra headers)
// on a folder; resolves with its address.
function startPlainServer(folder) {
  return new Promise((resolve, reject) => {
    const server = spawn('python3', ['-m', 'http.server', '0', '--bind', '127.0.0.1', '--directory', folder],
                         { stdio: ['ignore', 'pipe', 'ignore'], env: { ...process.env, PYTHONUNBUFFERED: '1' } });
    let text = '';
    server.stdout.on('data', (d) => {
      text += d;
      const m = text.match(/port (\d+)/);
      if (m) resolve({ server, base: 'http://127.0.0.1:' + m[1] });
    });
    server.on('exit', (code) => reject(new Error('the plain server ended with ' + code)));
  });
}

// One GET with the given Accept-Encoding: status, headers and the body as sent.
function fetchRaw(url, encoding) {
  return new Promise((resolve, reject) => {
    const headers = encoding === null ? {} : { 'Accept-Encoding': encoding };
    get(url, { headers }, (res) => {
      const parts = [];
      res.on('data', (d) => parts.push(d));
      res.on('end', () => resolve({ status: res.statusCode, headers: res.headers, body: Buffer.concat(parts) }));
    }).on('error', reject);
  });
}

const browserOptions = {
  executablePath: process.env.KNEAD_CHROMIUM || '/usr/bin/chromium',
  headless: true,
  args: ['--no-sandbox', '--use-gl=angle', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
         '--ignore-gpu-blocklist', '--autoplay-policy=no-user-gesture-required'],
};

const failures = [];
function check(ok, what) {
  console.log((ok ? 'ok   ' : 'FAIL ') + what);
  if (!ok) failures.push(what);
}

async function waitFor(predicate, ms, what) {
  const end = Date.now() + ms;
  while (Date.now() < end) {
    if (await predicate()) return true;
    await new Promise((r) => setTimeout(r, 250));
  }
  console.log('  (timed out waiting for ' + what + ')');
  return false;
}

// Opens the page and collects its console; resolves once the game has drawn `frames` frames.
async function openGame(context, url, log) {
  const page = await context.newPage();
  page.on('console', (m) => log.push({ type: m.type(), text: m.text() }));
  page.on('pageerror', (e) => log.push({ type: 'error', text: 'page error: ' + e.message }));
  await page.goto(url);
  return page;
}

async function shot(page, name) {
  const png = await page.locator('#canvas').screenshot();
  writeFileSync(join(shots, name + '.png'), png);
  return decodePng(png);
}

// A tap at a point given as fractions of the canvas (x from the left, y from the top).
async function tap(page, fx, fy) {
  const box = await page.locator('#canvas').boundingBox();
  await page.touchscreen.tap(box.x + box.width * fx, box.y + box.height * fy);
}

async function readDataFile(page, name) {
  return page.evaluate((n) => {
    try { return new TextDecoder().decode(Module.FS.readFile('/data/' + n)); } catch (e) { return null; }
  }, name);
}

// Runs the native game in a window on SDL's offscreen driver without a sound device, for a
// figure beside the browser's; resolves with what it printed.
function runNative(binary, args) {
  return new Promise((resolve) => {
    const env = { ...process.env, SDL_VIDEODRIVER: 'offscreen', ALSOFT_DRIVERS: 'null' };
    const dataDir = join(shots, 'native-data');
    rmSync(dataDir, { recursive: true, force: true });
    mkdirSync(dataDir, { recursive: true });
    const child = spawn(binary, [...args, '--data-dir', dataDir], { env, stdio: ['ignore', 'pipe', 'pipe'] });
    let out = '';
    child.stdout.on('data', (d) => { out += d; });
    child.on('error', () => resolve(out));
    child.on('close', () => resolve(out));
  });
}

// serve-web.sh sends a file's brotli or gzip copy where the request accepts it, the file itself
// otherwise; either way the bytes are the file's.
async function checkEncodings(base) {
  const original = readFileSync(join(site, 'knead.wasm'));
  const cases = [
    { accept: 'gzip, deflate, br', coding: 'br', decode: brotliDecompressSync },
    { accept: 'gzip', coding: 'gzip', decode: gunzipSync },
    { accept: 'br;q=0, gzip;q=1', coding: 'gzip', decode: gunzipSync },
    { accept: null, coding: undefined, decode: (b) => b },
  ];
  for (const c of cases) {
    const r = await fetchRaw(base + '/knead.wasm', c.accept);
    const same = r.status === 200 && r.headers['content-encoding'] === c.coding &&
                 r.headers['content-type'] === 'application/wasm' && c.decode(r.body).equals(original);
    check(same, `knead.wasm with Accept-Encoding "${c.accept}" comes as ${c.coding || 'itself'} ` +
                `(${r.status}, ${r.headers['content-encoding'] || 'no coding'}, ${r.body.length} bytes sent for ${original.length})`);
  }
  const data = await fetchRaw(base + '/knead.data', 'br');
  const dataSize = statSync(join(site, 'knead.data')).size;
  check(data.headers['content-encoding'] === 'br' && data.body.length < dataSize / 2,
        `the content package travels as brotli (${(data.body.length / 1e6).toFixed(2)} MB for ${(dataSize / 1e6).toFixed(2)} MB)`);
  const page = await fetchRaw(base + '/knead.html', 'gzip');
  check(!('cross-origin-opener-policy' in page.headers) && !('cross-origin-embedder-policy' in page.headers),
        'the page is served without cross-origin isolation headers');
}

// What the page says when the browser lacks something the game needs, with the game never
// loaded: each case switches one feature off before the page's own script runs.
async function checkMissingFeatures(browser, base) {
  const cases = [
    { what: 'WebGL 2', words: 'WebGL 2', off: () => {
        const getContext = HTMLCanvasElement.prototype.getContext;
        HTMLCanvasElement.prototype.getContext = function (type, ...rest) {
          return type === 'webgl2' ? null : getContext.call(this, type, ...rest);
        };
      } },
    { what: 'WebAssembly tail calls', words: 'too old', off: () => { WebAssembly.validate = () => false; } },
    { what: 'storage', words: 'keep your progress', off: () => {
        IDBFactory.prototype.open = function () {
          const request = { result: null };
          setTimeout(() => request.onerror && request.onerror(new Event('error')), 0);
          return request;
        };
      } },
  ];
  for (const c of cases) {
    const context = await browser.newContext({ viewport: { width: 405, height: 720 } });
    await context.addInitScript(c.off);
    const page = await context.newPage();
    let gameRequested = false;
    page.on('request', (r) => { if (/knead\.(js|wasm|data)$/.test(r.url())) gameRequested = true; });
    await page.goto(base + '/knead.html');
    await page.waitForTimeout(1000);
    const text = await page.evaluate(() => {
      const s = document.getElementById('status');
      return s.className === 'problem' ? s.textContent : '';
    });
    check(text.includes(c.words) && !gameRequested,
          `without ${c.what} the page says so and loads nothing (${JSON.stringify(text.slice(0, 90))}${gameRequested ? ', the game was requested' : ''})`);
    if (c === cases[0]) await page.screenshot({ path: join(shots, 'missing-webgl2.png') });
    await context.close();
  }
}

// An analytics endpoint on another port (another origin, as a real service is): answers the
// browser's CORS preflight and acknowledges every batch, keeping their bodies.
function startAnalyticsServer() {
  const batches = [];
  const server = createServer((req, res) => {
    res.setHeader('Access-Control-Allow-Origin', '*');
    res.setHeader('Access-Control-Allow-Methods', 'POST');
    res.setHeader('Access-Control-Allow-Headers', 'Content-Type, Authorization');
    if (req.method === 'OPTIONS') { res.writeHead(204); res.end(); return; }
    let body = '';
    req.on('data', (d) => { body += d; });
    req.on('end', () => {
      try { batches.push(JSON.parse(body)); } catch (e) { batches.push({ unreadable: body.slice(0, 80) }); }
      res.writeHead(200);
      res.end();
    });
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () =>
    resolve({ server, batches, url: `http://127.0.0.1:${server.address().port}/events` })));
}

// The analytics in the page, without threads: with a server set in the saved settings, the
// frame loop sends the events by fetch, and an acknowledged batch leaves the disk queue.
async function checkAnalyticsInPage(browser, base, log) {
  const endpoint = await startAnalyticsServer();
  const context = await browser.newContext({ viewport: { width: 405, height: 720 } });
  try {
    const scenes = () => log.filter((l) => / scene MAIN$/.test(l.text)).length;
    const before = scenes();
    const page = await openGame(context, base + '/knead.html?seed=7', log);
    await waitFor(() => scenes() > before, 120000, 'the game');
    const saves = await page.evaluate(() => Module.kneadSaves || 0);
    await page.evaluate((url) => {
      Module.FS.writeFile('/data/settings.json', JSON.stringify({ analytics_server: url, game_analytics_server: url }));
      Module.kneadSyncData();
    }, endpoint.url);
    await waitFor(async () => (await page.evaluate(() => Module.kneadSaves || 0)) > saves, 10000, 'the settings to be saved');
    await page.reload();
    await waitFor(() => scenes() > before + 1, 120000, 'the game with a server');
    const events = () => endpoint.batches.flatMap((b) => (b.events || []).map((e) => b.client + ':' + e.event +
                                                                             (e.progression ? ':' + e.progression : '')));
    const sent = await waitFor(() => events().includes('product:session_start_custom') &&
                                     events().includes('game:progression:MAIN'), 30000, 'the events to arrive');
    const acknowledged = await waitFor(async () => /^-\d+$/m.test((await readDataFile(page, 'analytics-product.queue')) || ''),
                                       10000, 'the acknowledgement to reach the queue');
    const ids = endpoint.batches.flatMap((b) => (b.events || []).map((e) => e.id));
    check(sent && acknowledged && ids.every((id) => /^[0-9a-f-]{36}$/.test(id)) && new Set(ids).size === ids.length,
          `the page sends its events to the analytics server by fetch and the acknowledged batch leaves the queue ` +
          `(${events().join(', ') || 'nothing arrived'}${acknowledged ? '' : '; not acknowledged'})`);
  } finally {
    await context.close();
    endpoint.server.close();
  }
}

// Installable in Chromium's terms, playable with the network cut, and a new build replaces
// the old one's cached files, with the saves in IndexedDB kept: on a copy of the site, so the
// "new build" can be made by changing it.
async function checkInstallAndOffline() {
  const copy = join(shots, 'site-copy');
  rmSync(copy, { recursive: true, force: true });
  const sw = readFileSync(join(site, 'knead-sw.js'), 'utf8');
  const files = JSON.parse(sw.match(/var FILES = (\[.*\]);/)[1].replace(/'/g, '"')).filter((f) => f !== './');
  for (const f of [...files, 'knead-sw.js']) {
    mkdirSync(dirname(join(copy, f)), { recursive: true });
    copyFileSync(join(site, f), join(copy, f));
  }
  const { server, base } = await startPlainServer(copy);
  try {
    const manifestText = readFileSync(join(copy, 'knead.webmanifest'), 'utf8');
    const manifest = JSON.parse(manifestText);
    const icons = (manifest.icons || []).map((i) => {
      const img = decodePng(readFileSync(join(copy, i.src)));
      return { ...i, real: `${img.width}x${img.height}` };
    });
    check(manifest.name === 'Knead' && manifest.display === 'standalone' && manifest.orientation === 'portrait' &&
          /^#[0-9a-f]{6}$/i.test(manifest.theme_color) && icons.some((i) => i.sizes === '512x512') &&
          icons.every((i) => i.sizes === i.real),
          'the manifest names the game, portrait, standalone, a theme colour and icons of the sizes it says (' +
          icons.map((i) => i.src + ' ' + i.real).join(', ') + ')');

    // A browser profile on disk: Chromium installs nothing from an incognito-like context.
    const profile = join(shots, 'install-profile');
    rmSync(profile, { recursive: true, force: true });
    const context = await chromium.launchPersistentContext(profile, {
      ...browserOptions, viewport: { width: 405, height: 720 }, hasTouch: true, isMobile: true });
    const log = [];
    const scenes = () => log.filter((l) => / scene MAIN$/.test(l.text)).length;
    const pageA = await openGame(context, base + '/knead.html?seed=7', log);
    await waitFor(() => scenes() >= 1, 120000, 'the first visit');
    const buildOf = (p) => p.evaluate(async () => {
      const r = await navigator.serviceWorker.ready;
      const keys = await caches.keys();
      const cached = keys.length ? (await (await caches.open(keys[0])).keys()).length : 0;
      return { active: r.active && r.active.state, keys, cached };
    });
    const cachedAll = await waitFor(async () => {
      const b = await buildOf(pageA);
      return b.active === 'activated' && b.keys.length === 1 && b.cached === files.length + 1;
    }, 60000, 'the offline copy');
    const first = await buildOf(pageA);
    check(cachedAll, `the service worker caches the build's ${files.length + 1} files on the first visit (${JSON.stringify(first)})`);
    const cdp = await context.newCDPSession(pageA);
    const errors = (await cdp.send('Page.getInstallabilityErrors')).installabilityErrors || [];
    check(errors.length === 0, 'Chromium finds the page installable' +
          (errors.length ? ': ' + errors.map((e) => e.errorId).join(', ') : ''));
    // The game counts its starts in the saved prefs: the count goes on across the new build.
    const sessionsOf = async (p) => {
      const prefs = JSON.parse((await readDataFile(p, 'prefs.json')) || '{}');
      const m = JSON.stringify(prefs.session_count || '').match(/\d+/);
      return m ? Number(m[0]) : -1;
    };
    const sessionsBefore = await sessionsOf(pageA);
    await pageA.close();

    // A new build on the server: a new worker id and a changed page.
    const nextSw = sw.replace(/var BUILD = '[^']*'/, "var BUILD = 'next-build'");
    writeFileSync(join(copy, 'knead-sw.js'), nextSw);
    writeFileSync(join(copy, 'knead.html'), readFileSync(join(copy, 'knead.html'), 'utf8') + '<!-- the next build -->\n');
    const pageB = await openGame(context, base + '/knead.html?seed=7', log);
    await waitFor(() => scenes() >= 2, 120000, 'the second visit');
    await waitFor(() => pageB.evaluate(async () => {
      const r = await navigator.serviceWorker.getRegistration();
      return !!(r && r.waiting);
    }), 60000, 'the new build\'s worker to be installed');
    await pageB.close();
    // With no page of the old build open, the new worker takes over and drops the old cache.
    const pageC = await openGame(context, base + '/knead.html?seed=7', log);
    let next = null;
    await waitFor(async () => {
      next = await pageC.evaluate(async () => ({
        keys: await caches.keys(),
        marked: new XMLSerializer().serializeToString(document).includes('the next build') }));
      if (next.keys.length === 1 && next.keys[0] === 'knead-next-build' && !next.marked) {
        await pageC.reload();
        return false;
      }
      return next.keys.length === 1 && next.keys[0] === 'knead-next-build' && next.marked;
    }, 60000, 'the new build');
    check(next && next.marked && next.keys.join() === 'knead-next-build',
          'a new build\'s files replace the old ones and its cache the old cache (' + JSON.stringify(next) + ')');
    await waitFor(() => scenes() >= 3, 120000, 'the new build to start');
    const sessionsAfter = await sessionsOf(pageC);
    check(sessionsBefore >= 1 && sessionsAfter > sessionsBefore,
          `the saves in IndexedDB are kept across the new build (session count ${sessionsBefore}, then ${sessionsAfter})`);
    await pageC.close();

    // No network: the cached build starts and plays the start window.
    await context.setOffline(true);
    server.kill();
    const pageD = await openGame(context, base + '/knead.html?seed=7', log);
    const offline = await waitFor(() => scenes() >= 4, 120000, 'the game offline');
    let moved = 0;
    if (offline) {
      await pageD.waitForTimeout(6000);
      const before = await shot(pageD, 'offline-start');
      await tap(pageD, 0.5, 0.875);
      await pageD.waitForTimeout(3000);
      moved = changedFraction(before, await shot(pageD, 'offline-after-start'));
    }
    check(offline && moved > 0.05, `with the network cut the installed game starts and its start window plays ` +
          `(${(moved * 100).toFixed(1)}% of the view changed after Start)`);
    const errorsLogged = log.filter((l) => l.type === 'error');
    check(errorsLogged.length === 0, 'no errors in the console of the installed game' +
          (errorsLogged.length ? ': ' + errorsLogged.map((e) => e.text).join(' | ') : ''));
    await context.close();
  } finally {
    server.kill();
  }
}

async function main() {
  const { server, base } = await startServer();
  await checkEncodings(base);
  const plain = await startPlainServer(site);
  const browser = await chromium.launch(browserOptions);
  try {
    // A phone-sized, touch-capable page.
    const context = await browser.newContext({ viewport: { width: 405, height: 720 }, deviceScaleFactor: 2,
                                               hasTouch: true, isMobile: true });
    const log = [];
    const loadStart = Date.now();
    const page = await openGame(context, base + '/knead.html?seed=7', log);
    const started = await waitFor(() => log.some((l) => l.text.includes('web front end: first frame drawn')), 120000,
                                  'the game to start');
    check(started, 'the game starts in the page and draws its first frame');
    if (started) console.log(`  load to first frame: ${((Date.now() - loadStart) / 1000).toFixed(2)} s`);
    // Interactive: the kitchen's first frame, with the start window taking touches.
    const kitchen = await waitFor(() => log.some((l) => / scene MAIN$/.test(l.text)), 120000, 'the kitchen');
    check(kitchen, 'the loader hands over to the kitchen');
    if (kitchen) console.log(`  load to interactive (the kitchen's first frame): ${((Date.now() - loadStart) / 1000).toFixed(2)} s`);
    // The loader hands over to the kitchen; a few seconds of frames settle the first view.
    await page.waitForTimeout(8000);
    // Crisp on a high-DPI phone: the drawing buffer has a pixel for each device pixel.
    const sizes = await page.evaluate(() => {
      const c = document.getElementById('canvas'), r = c.getBoundingClientRect();
      return { w: c.width, h: c.height, cssW: r.width, cssH: r.height, ratio: devicePixelRatio };
    });
    check(Math.abs(sizes.w - sizes.cssW * sizes.ratio) <= 2 && Math.abs(sizes.h - sizes.cssH * sizes.ratio) <= 2,
          `the canvas draws at device resolution (${sizes.w}x${sizes.h} for ${sizes.cssW}x${sizes.cssH} CSS pixels at ${sizes.ratio}x)`);
    const first = await shot(page, 'first-frame');
    const colours = colourCount(first);
    check(colours > 64, `the first frame is drawn and not blank (${colours} colours)`);

    // Start: the wide button at the bottom centre of the start window.
    await tap(page, 0.5, 0.875);
    await page.waitForTimeout(3000);
    const afterStart = await shot(page, 'after-start');
    const moved = changedFraction(first, afterStart);
    const analytics = (await readDataFile(page, 'analytics.jsonl')) || '';
    check(moved > 0.05 && analytics.includes('level_started'),
          `a tap on Start starts the level and opens the flour choice (${(moved * 100).toFixed(1)}% of the view changed, ` +
          `level_started ${analytics.includes('level_started') ? 'logged' : 'missing'})`);

    await page.close();
    await context.close();

    // Settings: the sound switch, changed and saved, is still changed after a reload.
    const context2 = await browser.newContext({ viewport: { width: 405, height: 720 }, deviceScaleFactor: 2,
                                                hasTouch: true, isMobile: true });
    const page2 = await openGame(context2, base + '/knead.html?seed=7', log);
    await waitFor(() => log.filter((l) => l.text.includes('web front end')).length >= 2, 120000, 'the second page');
    await page2.waitForTimeout(6000);
    const prefsOf = async (p) => JSON.parse((await readDataFile(p, 'prefs.json')) || '{}');
    const before = await prefsOf(page2);
    const closed = await shot(page2, 'settings-closed');
    await tap(page2, 0.1065, 0.0599);  // the settings button, top left
    await page2.waitForTimeout(1500);
    const opened = await shot(page2, 'settings-open');
    check(changedFraction(closed, opened) > 0.05, 'a tap on the settings button opens the settings panel');
    const saves = await page2.evaluate(() => Module.kneadSaves || 0);
    await tap(page2, 0.5, 0.444);  // the sound row of the settings panel
    await page2.waitForTimeout(1500);
    const toggled = await shot(page2, 'sound-switched');
    const after = await prefsOf(page2);
    const changedKeys = Object.keys(after).filter((k) => JSON.stringify(after[k]) !== JSON.stringify(before[k]));
    check(changedKeys.length > 0 && JSON.stringify(after).includes('soundON\\":false'),
          'the sound switch turns the saved sound setting off (' + (changedKeys.join(', ') || 'nothing') + ' changed)');
    const synced = await waitFor(async () => (await page2.evaluate(() => Module.kneadSaves || 0)) > saves, 10000,
                                 'the save to reach IndexedDB');
    check(synced, 'the save is copied to IndexedDB');
    await page2.reload();
    await waitFor(() => log.filter((l) => l.text.includes('web front end')).length >= 3, 120000, 'the reloaded page');
    await page2.waitForTimeout(6000);
    const reloaded = await prefsOf(page2);
    const kept = changedKeys.length > 0 &&
                 changedKeys.every((k) => JSON.stringify(reloaded[k]) === JSON.stringify(after[k]));
    check(kept, 'a reload keeps the changed switch (' + changedKeys.map((k) => k + '=' + JSON.stringify(reloaded[k])).join(', ') + ')');
    await tap(page2, 0.1065, 0.0599);
    await page2.waitForTimeout(1500);
    const reopened = await shot(page2, 'sound-after-reload');
    const drift = changedFraction(toggled, reopened);
    check(drift < 0.02, `the settings panel after the reload shows the switch as it was left (${(drift * 100).toFixed(1)}% differs)`);
    await tap(page2, 0.7975, 0.35);  // the settings panel's close button
    await page2.waitForTimeout(1000);

    // The info window's two buttons open the pages shipped beside the game's page, in new tabs.
    await tap(page2, 0.2713, 0.0599);  // the info button, right of the settings button
    await page2.waitForTimeout(1500);
    await shot(page2, 'info-window');
    for (const [name, fy, title] of [['terms', 0.4896, 'Terms of use'], ['privacy', 0.5885, 'Privacy policy']]) {
      const popup = context2.waitForEvent('page', { timeout: 10000 }).catch(() => null);
      await tap(page2, 0.5, fy);
      const tab = await popup;
      let heading = '';
      if (tab) {
        await tab.waitForLoadState();
        heading = await tab.evaluate(() => (document.querySelector('h1') || {}).textContent || '');
        await tab.screenshot({ path: join(shots, 'legal-' + name + '.png') });
      }
      check(tab && tab.url().endsWith('/legal/' + name + '.html') && heading === title,
            `the info window's ${title} button opens legal/${name}.html in a new tab (${tab ? tab.url() + ': ' + heading : 'no tab opened'})`);
      if (tab) await tab.close();
    }
    await page2.close();
    await context2.close();

    // The bot plays a level in the page, as `knead --bot perfect --levels 1` does, served by a
    // plain static server (no special headers, no compressed copies: the files as they are).
    // On a landscape screen, so the letterboxing is checked too.
    const context3 = await browser.newContext({ viewport: { width: 1280, height: 720 } });
    const botLog = [];
    const page3 = await openGame(context3, plain.base + '/knead.html?bot=perfect&levels=1&seed=3', botLog);
    await waitFor(() => botLog.some((l) => l.text.includes('web front end: first frame drawn')), 120000, 'the bot page');
    const box = await page3.locator('#canvas').boundingBox();
    check(box && Math.abs(box.width / box.height - 9 / 16) < 0.01 && Math.abs(box.height - 720) < 1 &&
          Math.abs(box.x + box.width / 2 - 640) < 1,
          'on a landscape screen the canvas is a full-height 9:16 box in the middle (' + JSON.stringify(box) + ')');
    const finished = await waitFor(() => botLog.some((l) => l.text.includes('"summary":true')), 240000, 'the bot level');
    const levelLine = botLog.map((l) => l.text).find((t) => t.startsWith('{"level":1'));
    const level = levelLine ? JSON.parse(levelLine) : {};
    // A perfect level pays its whole reward and the bot claims it five times over: the line's
    // coins (the balance after the claim) are five rewards.
    check(finished && level.complete === true && level.stars === 3 && level.reward > 0 && level.coins === 5 * level.reward,
          'the perfect bot completes a level in the page with the coins of its claimed reward (' + (levelLine || 'no level line') + ')');
    // The exit line follows the summary in the same frame; the console may hand it over later.
    const exited = await waitFor(() => botLog.some((l) => l.text.includes('knead bot: exit code')), 10000, 'the exit line');
    check(exited && botLog.some((l) => l.text.includes('knead bot: exit code 0')), 'the bot run ends with exit code 0');
    // An address must never act on the visitor's own save: the bot's coins are in a save of its
    // own, in memory, and the persisted data folder holds nothing of its run.
    check(botLog.some((l) => l.text.includes('separate, temporary save')) && (await readDataFile(page3, 'prefs.json')) === null,
          'the bot plays on a temporary save of its own, not the visitor\'s');
    // A figure, not a check: the mixing stage's mean frame time here and, when the native game
    // is at hand (KNEAD_NATIVE_KNEAD), in a native window of the same size in the same run.
    const mixingMs = (lv) => {
      const s = (lv.stages || []).find((t) => t.stage === 'mixing');
      return s && s.frames > 0 ? (1000 * s.seconds) / s.frames : NaN;
    };
    let figure = `  mixing stage: ${mixingMs(level).toFixed(1)} ms a frame in Chromium (${box.width}x${box.height})`;
    if (process.env.KNEAD_NATIVE_KNEAD) {
      const native = await runNative(process.env.KNEAD_NATIVE_KNEAD,
                                     ['--bot', 'perfect', '--levels', '1', '--seed', '3', '--screen', `${box.width}x${box.height}`]);
      const nativeLine = native.split('\n').find((t) => t.startsWith('{"level":1'));
      if (nativeLine) figure += `, ${mixingMs(JSON.parse(nativeLine)).toFixed(1)} ms natively`;
      else figure += ' (the native run printed no level line)';
    }
    console.log(figure);
    log.push(...botLog);
    check(await page3.evaluate(() => self.crossOriginIsolated === false),
          'the bot page ran without cross-origin isolation');
    await page3.close();
    await context3.close();

    await checkAnalyticsInPage(browser, plain.base, log);
    await checkMissingFeatures(browser, plain.base);
    await checkInstallAndOffline();

    const errors = log.filter((l) => l.type === 'error');
    check(errors.length === 0, 'no errors in the console' + (errors.length ? ': ' + errors.map((e) => e.text).join(' | ') : ''));
    const keyLeak = log.filter((l) => /key/i.test(l.text) && /[0-9a-f]{24,}/i.test(l.text));
    check(keyLeak.length === 0, 'no analytics key in the console');
  } finally {
    await browser.close();
    server.kill();
    plain.server.kill();
  }
  if (failures.length) {
    console.log(`browser tests: ${failures.length} failed`);
    process.exit(1);
  }
  console.log('browser tests: all passed');
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
