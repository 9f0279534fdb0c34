// Browser tests of the web build: the page in headless Chromium (WebGL 2 on SwiftShader),
// served by scripts/serve-web.sh. Each check names what it saw when it fails.
// Usage: node tests/web/browser-test.mjs   (tests/web/run.sh sets up the paths)
//   KNEAD_WEB_DIR: the built folder; KNEAD_CHROMIUM: the browser; KNEAD_WEB_SHOTS: where
//   the screenshots go; KNEAD_WEB_NODE: the npm folder holding playwright-core.
import { spawn } from 'node:child_process';
import { mkdirSync, rmSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { inflateSync } from 'node:zlib';
import { createRequire } from 'node:module';

// playwright-core comes from the npm folder tests/web/run.sh installs it into.
const { chromium } = createRequire(join(process.env.KNEAD_WEB_NODE || '.', 'package.json'))('playwright-core');

const here = new URL('../..', import.meta.url).pathname;
const shots = process.env.KNEAD_WEB_SHOTS || join(process.env.KNEAD_WEB_DIR || join(here, 'build-web'), 'shots');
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

async function main() {
  const { server, base } = await startServer();
  const browser = await chromium.launch({
    executablePath: process.env.KNEAD_CHROMIUM || '/usr/bin/chromium',
    headless: true,
    args: ['--no-sandbox', '--use-gl=angle', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
           '--ignore-gpu-blocklist', '--autoplay-policy=no-user-gesture-required'],
  });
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
    await page2.close();
    await context2.close();

    // The bot plays a level in the page, as `knead --bot perfect --levels 1` does.
    // On a landscape screen, so the letterboxing is checked too.
    const context3 = await browser.newContext({ viewport: { width: 1280, height: 720 } });
    const botLog = [];
    const page3 = await openGame(context3, base + '/knead.html?bot=perfect&levels=1&seed=3', botLog);
    await waitFor(() => botLog.some((l) => l.text.includes('web front end: first frame drawn')), 120000, 'the bot page');
    const box = await page3.locator('#canvas').boundingBox();
    check(box && Math.abs(box.width / box.height - 9 / 16) < 0.01 && Math.abs(box.height - 720) < 1 &&
          Math.abs(box.x + box.width / 2 - 640) < 1,
          'on a landscape screen the canvas is a full-height 9:16 box in the middle (' + JSON.stringify(box) + ')');
    const finished = await waitFor(() => botLog.some((l) => l.text.includes('"summary":true')), 240000, 'the bot level');
    const levelLine = botLog.map((l) => l.text).find((t) => t.startsWith('{"level":1'));
    const level = levelLine ? JSON.parse(levelLine) : {};
    // A perfect level pays its whole reward: the coins it ends with are the reward earned.
    check(finished && level.complete === true && level.stars === 3 && level.reward > 0 && level.coins === level.reward,
          'the perfect bot completes a level in the page with the coins of its reward (' + (levelLine || 'no level line') + ')');
    check(botLog.some((l) => l.text.includes('knead bot: exit code 0')), 'the bot run ends with exit code 0');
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
    await page3.close();
    await context3.close();

    const errors = log.filter((l) => l.type === 'error');
    check(errors.length === 0, 'no errors in the console' + (errors.length ? ': ' + errors.map((e) => e.text).join(' | ') : ''));
    const keyLeak = log.filter((l) => /key/i.test(l.text) && /[0-9a-f]{24,}/i.test(l.text));
    check(keyLeak.length === 0, 'no analytics key in the console');
  } finally {
    await browser.close();
    server.kill();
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
