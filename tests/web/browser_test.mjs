// The calculator's page in a real browser, headless: served from WEB_DIR on 127.0.0.1 by a server
// that this script starts and stops, driven key by key as a user would, and read back exactly;
// and opened from the disk, where it must say how to open it instead.
//   node browser_test.mjs chromium|firefox WEB_DIR SCREENSHOT_DIR VERSION
// VERSION is the one that the page must show.
// Exits 0 when every case passes, 1 on a failure, 77 (a skip) when the browser or puppeteer-core
// is missing, or when the build says that it could not make the page (MIXCALC_NO_PAGE, the
// reason). MIXCALC_CHROMIUM and MIXCALC_FIREFOX name other browsers than Debian's.
import { createServer } from 'node:http';
import { existsSync, mkdirSync, readFileSync, statSync } from 'node:fs';
import { createRequire } from 'node:module';
import path from 'node:path';
import { pathToFileURL } from 'node:url';

const kSkip = 77;
const kBrowsers = {
  // CI runs as root, where Chromium's sandbox cannot start.
  chromium: { variable: 'MIXCALC_CHROMIUM', program: '/usr/bin/chromium', args: ['--no-sandbox'] },
  // Puppeteer lets a file read the files beside it, which a user's Firefox does not.
  firefox: {
    variable: 'MIXCALC_FIREFOX',
    program: '/usr/bin/firefox-esr',
    browser: 'firefox',
    prefs: { 'security.fileuri.strict_origin_policy': true },
  },
};
const [browserName, webDir, screenshotDir, version] = process.argv.slice(2);
const kind = kBrowsers[browserName];
if (!kind || !webDir || !screenshotDir || !version) {
  console.error('usage: node browser_test.mjs chromium|firefox WEB_DIR SCREENSHOT_DIR VERSION');
  process.exit(2);
}

if (process.env.MIXCALC_NO_PAGE) {
  console.log(`SKIP: the page was not built: ${process.env.MIXCALC_NO_PAGE}`);
  process.exit(kSkip);
}
const executable = process.env[kind.variable] || kind.program;
if (!existsSync(executable)) {
  const debian = path.basename(kind.program);
  console.log(`SKIP: no ${browserName} at ${executable} (Debian: package ${debian})`);
  process.exit(kSkip);
}
let puppeteer;
try {
  puppeteer = createRequire(import.meta.url)('puppeteer-core');
} catch {
  console.log('SKIP: puppeteer-core is not installed (npm ci in tests/web)');
  process.exit(kSkip);
}

const kFirstPrompt = 'Введите объем и температуру 1й жидкости: ';
const kSecondPrompt = 'Введите объем и температуру 2й жидкости: ';
// A report as the page shows it (CR dropped), its address masked.
const report = (name, message) =>
  `Exception ${name} in module mixcalc at XXXXXXXX.\n${message}.\n\n`;
const maskAddress = (text) => text.replace(/ at [0-9A-F]{8}\.\n/g, ' at XXXXXXXX.\n');
// The page's English under the console while the program waits.
const kFirstHint = '1st liquid: volume and temperature, as 2 20, then Enter.';
const kSecondHint = '2nd liquid: volume and temperature, then Enter.';
const kLastEnterHint = 'Answer above: v volume, t temperature. Press Enter to end.';
const kFromDisk = 'Opened from a file, the page cannot start the program. In its folder run ' +
  'python3 -m http.server --bind 127.0.0.1 8000, then open http://127.0.0.1:8000/';
// A guard against a page that hangs, never a measure: every step takes milliseconds.
const kPatience = 30000;

const kTypes = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.wasm': 'application/wasm',
};

// A plain static server: the folder's files, no other headers.
function serve(folder) {
  const root = path.resolve(folder);
  const server = createServer((request, response) => {
    const name = decodeURIComponent(new URL(request.url, 'http://x').pathname);
    const file = path.join(root, name.endsWith('/') ? `${name}index.html` : name);
    if (!file.startsWith(root + path.sep) || !existsSync(file) || !statSync(file).isFile()) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, {
      'Content-Type': kTypes[path.extname(file)] ?? 'application/octet-stream',
    });
    response.end(readFileSync(file));
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

// The console's text and state, as the page shows them.
async function screen(page) {
  return page.evaluate(() => ({
    output: document.getElementById('output').textContent,
    stderr: [...document.querySelectorAll('#output .stderr')].map((e) => e.textContent).join(''),
    reading: document.getElementById('console').dataset.reading,
    state: document.getElementById('status').dataset.state,
    exitCode: document.getElementById('status').dataset.exitCode,
    status: document.getElementById('status').textContent,
    hint: document.getElementById('hint').textContent,
  }));
}

// Throws unless the hint under the console says `text` and can be seen.
async function expectHint(page, text) {
  const shown = await page.evaluate(() => {
    const hint = document.getElementById('hint');
    return { text: hint.textContent, seen: hint.getClientRects().length > 0 &&
      getComputedStyle(hint).visibility === 'visible' };
  });
  if (shown.text !== text || !shown.seen) {
    throw new Error(`hint ${JSON.stringify(shown)}, not ${JSON.stringify(text)} seen`);
  }
}

// What a screen reader and a keyboard user meet: the console's text a live log, its prompts in
// Russian and its reports in English, the version, and the input line holding the focus with a
// ring to show it.
async function expectAccessible(page) {
  const found = await page.evaluate(() => {
    const output = document.getElementById('output');
    const input = document.getElementById('line');
    const languageOf = (selector) =>
      document.querySelector(`#output ${selector}`)?.closest('[lang]')?.lang ?? null;
    const ring = getComputedStyle(input);
    return {
      log: output.getAttribute('role') === 'log' && output.closest('#console') !== null,
      prompt: languageOf('.stdout'),
      report: languageOf('.stderr'),
      focused: document.activeElement === input,
      ring: ring.outlineStyle !== 'none' && parseFloat(ring.outlineWidth) > 0,
      heading: document.querySelector('h1').textContent,
    };
  });
  const problems = [];
  if (!found.log) problems.push('the console is no role="log"');
  if (found.prompt !== 'ru') problems.push(`the prompt's language is ${found.prompt}, not ru`);
  if (found.report !== null && found.report !== 'en') {
    problems.push(`the report's language is ${found.report}, not en`);
  }
  if (!found.focused) problems.push('the input line does not hold the focus');
  if (!found.ring) problems.push('the focused input line shows no focus ring');
  if (found.heading !== `mixcalc ${version}`) {
    problems.push(`the heading says ${JSON.stringify(found.heading)}, not mixcalc ${version}`);
  }
  if (problems.length > 0) throw new Error(problems.join('\n'));
}

// A key event as a browser sends it for a layout or an input method that the automation cannot
// type: dispatched on the input line, as the page listens there.
async function dispatchKey(page, init) {
  await page.evaluate((init) => {
    document.getElementById('line').dispatchEvent(
      new KeyboardEvent('keydown', { bubbles: true, cancelable: true, ...init }));
  }, init);
}

// Waits until the console shows exactly `output` (addresses masked) with the program waiting for
// a line (state 'reading') or ended with `exitCode`; throws with what it shows otherwise.
async function expectScreen(page, output, { exitCode } = {}) {
  const want = exitCode === undefined ? { reading: 'yes', state: 'running' }
    : { state: 'ended', exitCode: String(exitCode) };
  try {
    await page.waitForFunction((output, want) => {
      const shown = document.getElementById('output').textContent
        .replace(/ at [0-9A-F]{8}\.\n/g, ' at XXXXXXXX.\n');
      const status = document.getElementById('status').dataset;
      const reading = document.getElementById('console').dataset.reading;
      return shown === output && status.state === want.state &&
        (want.reading === undefined || reading === want.reading) &&
        (want.exitCode === undefined || status.exitCode === want.exitCode);
    }, { timeout: kPatience }, output, want);
  } catch (error) {
    const shown = await screen(page);
    throw new Error(`expected ${JSON.stringify({ output, ...want })}\n` +
      `shown    ${JSON.stringify({ ...shown, output: maskAddress(shown.output) })}`);
  }
}

async function typeLine(page, text) {
  await page.keyboard.type(text);
  await page.keyboard.press('Enter');
}

const cases = [
  {
    name: 'dialogue',
    async run(page) {
      // Each prompt is on the screen, and the program waiting, before its line is typed, with
      // its English under the console. No click: the input line has the focus.
      await expectScreen(page, kFirstPrompt);
      await expectAccessible(page);
      await expectHint(page, kFirstHint);
      await typeLine(page, '2 20');
      await expectScreen(page, `${kFirstPrompt}2 20\n${kSecondPrompt}`);
      await expectHint(page, kSecondHint);
      await typeLine(page, '3 70');
      const answered = `${kFirstPrompt}2 20\n${kSecondPrompt}3 70\nv= 5.00; t= 50.00\n`;
      await expectScreen(page, answered);  // the final wait for Enter
      await expectHint(page, kLastEnterHint);
      await page.keyboard.press('Enter');
      await expectScreen(page, `${answered}\n`, { exitCode: 0 });
      const { stderr, hint } = await screen(page);
      if (stderr !== '') throw new Error(`standard error: ${JSON.stringify(stderr)}`);
      if (hint !== '') throw new Error(`a hint after the run: ${JSON.stringify(hint)}`);
    },
  },
  {
    name: 'bad_figure',
    async run(page) {
      await expectScreen(page, kFirstPrompt);
      await typeLine(page, '2 x');
      const shown = report('EInOutError', 'Invalid numeric input');
      await expectScreen(page, `${kFirstPrompt}2 x\n${shown}`, { exitCode: 1 });
      const { stderr } = await screen(page);
      if (maskAddress(stderr) !== shown) {
        throw new Error(`the report is not on standard error: ${JSON.stringify(stderr)}`);
      }
      const language = await page.evaluate(() =>
        document.querySelector('#output .stderr').closest('[lang]').lang);
      if (language !== 'en') throw new Error(`the report's language is ${language}, not en`);
    },
  },
  {
    name: 'end_of_input',
    async run(page) {
      // Ctrl+D on an empty line: the read finds the end of the input, as an empty file gives it.
      await expectScreen(page, kFirstPrompt);
      await page.keyboard.down('Control');
      await page.keyboard.press('d');
      await page.keyboard.up('Control');
      await expectScreen(page, kFirstPrompt + kSecondPrompt +
        report('EInvalidOp', 'Invalid floating point operation'), { exitCode: 1 });
    },
  },
  {
    name: 'end_of_input_other_layouts',
    async run(page) {
      // Ctrl+D with Caps Lock on gives the key 'D'; a Russian layout gives 'в' at that place.
      const ended = kFirstPrompt + kSecondPrompt +
        report('EInvalidOp', 'Invalid floating point operation');
      await expectScreen(page, kFirstPrompt);
      await page.keyboard.down('Control');
      await page.keyboard.press('D');
      await page.keyboard.up('Control');
      await expectScreen(page, ended, { exitCode: 1 });
      // Run again has the focus: Enter presses it.
      await page.keyboard.press('Enter');
      await expectScreen(page, kFirstPrompt);
      await dispatchKey(page, { key: 'в', code: 'KeyD', keyCode: 68, ctrlKey: true });
      await expectScreen(page, ended, { exitCode: 1 });
    },
  },
  {
    name: 'enter_in_composition',
    async run(page) {
      // The Enter that ends an input method's composition is no line end.
      await expectScreen(page, kFirstPrompt);
      await page.keyboard.type('2 20');
      await dispatchKey(page, { key: 'Enter', code: 'Enter', keyCode: 229, isComposing: true });
      const kept = await page.evaluate(() => document.getElementById('line').value);
      if (kept !== '2 20') throw new Error(`the line holds ${JSON.stringify(kept)}, not "2 20"`);
      await expectScreen(page, kFirstPrompt);
      await page.keyboard.press('Enter');
      await expectScreen(page, `${kFirstPrompt}2 20\n${kSecondPrompt}`);
    },
  },
  {
    name: 'zero_divide_then_run_again',
    async run(page) {
      // Both lines typed ahead, before the program reads the first: a terminal keeps them.
      await expectScreen(page, kFirstPrompt);
      await typeLine(page, '1 20');
      await typeLine(page, '-1 70');
      const ended = `${kFirstPrompt}1 20\n${kSecondPrompt}-1 70\n` +
        report('EZeroDivide', 'Floating point division by zero');
      await expectScreen(page, ended, { exitCode: 1 });
      // The same page runs the program afresh.
      await page.click('#again');
      await expectScreen(page, kFirstPrompt);
      await typeLine(page, '2 20');
      await typeLine(page, '3 70');
      await page.keyboard.press('Enter');
      await expectScreen(page,
        `${kFirstPrompt}2 20\n${kSecondPrompt}3 70\nv= 5.00; t= 50.00\n\n`, { exitCode: 0 });
    },
  },
  {
    name: 'from_disk',
    fromDisk: true,
    async run(page) {
      // No module loads from a file: the page says how to open it instead of loading for good.
      const shown = await screen(page);
      const idle = await page.evaluate(() => document.getElementById('line').disabled);
      if (shown.state !== 'file' || shown.status !== kFromDisk || shown.output !== '' || !idle) {
        throw new Error(`shown ${JSON.stringify({ ...shown, idle })}`);
      }
    },
  },
];

const server = await serve(webDir);
const origin = `http://127.0.0.1:${server.address().port}`;
mkdirSync(screenshotDir, { recursive: true });
const browser = await puppeteer.launch({
  browser: kind.browser,
  executablePath: executable,
  headless: true,
  args: kind.args,
  extraPrefsFirefox: kind.prefs,
});
let failures = 0;
try {
  console.log(`${await browser.version()}, page at ${origin}/`);
  for (const testCase of cases) {
    const page = await browser.newPage();
    const requests = [];
    const problems = [];
    page.on('request', (request) => requests.push(request.url()));
    // From the disk the browser's refusal of the module is an error, and expected.
    page.on('pageerror', (error) => {
      if (!testCase.fromDisk) problems.push(`page error: ${error.message}`);
    });
    page.on('console', (message) => {
      if (message.type() === 'error' && !testCase.fromDisk) {
        problems.push(`console: ${message.text()}`);
      }
    });
    try {
      if (testCase.fromDisk) {
        await page.goto(pathToFileURL(path.resolve(webDir, 'index.html')).href);
        await testCase.run(page);
        console.log(`PASS ${testCase.name}`);
        continue;
      }
      await page.goto(`${origin}/`);
      await testCase.run(page);
      const isolated = await page.evaluate(() => self.crossOriginIsolated);
      if (isolated) problems.push('the page ran cross-origin isolated');
      // The page's empty icon is a data: URL, which leaves the browser for nowhere.
      const foreign =
        requests.filter((url) => !url.startsWith(`${origin}/`) && !url.startsWith('data:'));
      if (foreign.length > 0) problems.push(`requests beyond the page's own files: ${foreign}`);
      if (problems.length > 0) throw new Error(problems.join('\n'));
      const own = requests.filter((url) => url.startsWith(`${origin}/`)).length;
      console.log(`PASS ${testCase.name} (${own} requests, all to the page's own files)`);
    } catch (error) {
      failures++;
      console.log(`FAIL ${testCase.name}\n${error.message}`);
    } finally {
      const shot = path.resolve(screenshotDir, `${browserName}-${testCase.name}.png`);
      await page.screenshot({ path: shot, fullPage: true });
      console.log(`  screenshot: ${shot}`);
      await page.close();
    }
  }
} finally {
  await browser.close();
  server.close();
}
console.log(failures === 0 ? 'all cases passed' : `${failures} of ${cases.length} cases failed`);
process.exit(failures === 0 ? 0 : 1);
