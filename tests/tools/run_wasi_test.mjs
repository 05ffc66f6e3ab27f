// The node runner refuses a file that it cannot run with one line on standard error, naming the
// file and why, and exit code 2; never node's stack trace. What is no regular file or is too
// large is refused before it is read, at once, and a control character of a name shows as "?".
//   node run_wasi_test.mjs RUNNER
// Exits 0 when every case passes, 1 on a failure.
import { execFileSync, spawnSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, rmSync, truncateSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';

const [runner] = process.argv.slice(2);
if (!runner) {
  console.error('usage: node run_wasi_test.mjs RUNNER');
  process.exit(2);
}

const kHeader = [0x00, 0x61, 0x73, 0x6d, 0x01, 0x00, 0x00, 0x00];
// The engine's words for a file that does not start as a module, up to the bytes found.
const kNotMagic = 'expected magic word 00 61 73 6d, found ';
// The runner's limit on a program's size.
const kMaxProgramBytes = 32 * 1024 * 1024;
// A runner that reads a device or waits on a FIFO is stopped after this long, and fails.
const kPatience = 20000;
// Each case makes its file in the folder (or names one of the system's) and names the one line
// that the runner must write, and its exit code if not 2; a line that quotes the engine's own
// words is matched up to them.
const cases = [
  {
    name: 'missing',
    file: 'missing.wasm',
    make() {},
    line: 'missing.wasm: cannot read it: no such file or directory',
  },
  {
    name: 'directory',
    file: 'folder.wasm',
    make(at) { mkdirSync(at); },
    line: 'folder.wasm: not a regular file but a directory',
  },
  {
    // Endless: read whole, it would fill the memory.
    name: 'endless_device',
    file: '/dev/zero',
    line: '/dev/zero: not a regular file but a character device',
  },
  {
    // No writer: opened for reading alone, it would wait for one for ever.
    name: 'fifo',
    file: 'fifo.wasm',
    make(at) { execFileSync('mkfifo', [at]); },
    line: 'fifo.wasm: not a regular file but a FIFO',
  },
  {
    // Sparse: it takes no room on the disk.
    name: 'too_large',
    file: 'large.wasm',
    make(at) {
      writeFileSync(at, '');
      truncateSync(at, kMaxProgramBytes + 1);
    },
    line: `large.wasm: too large for a program: ${kMaxProgramBytes + 1} bytes, over ${
      kMaxProgramBytes}`,
  },
  {
    // At the limit, it is read and looked at.
    name: 'largest',
    file: 'largest.wasm',
    make(at) {
      writeFileSync(at, '');
      truncateSync(at, kMaxProgramBytes);
    },
    line: new RegExp(
      `^largest\\.wasm: not a WebAssembly module: ${kNotMagic}00 00 00 00\\b[^\n]*$`),
  },
  {
    // LF, ESC, DEL and the C1 control CSI (U+009B) each show as "?"; other letters stay.
    name: 'control_characters_missing',
    file: 'no\nsuch\x1b[31m\x7f\u009bфайл.wasm',
    make() {},
    line: 'no?such?[31m??файл.wasm: cannot read it: no such file or directory',
  },
  {
    name: 'control_characters_not_a_module',
    file: 'text\r\n\x1b]0;title\x07.wasm',
    make(at) { writeFileSync(at, 'hello\n'); },
    line: new RegExp('^text\\?\\?\\?\\]0;title\\?\\.wasm: not a WebAssembly module: ' +
      `${kNotMagic}68 65 6c 6c\\b[^\n]*$`),
  },
  {
    // A WASI program whose start traps: the runner's line for the trap shows the name so too.
    name: 'control_characters_trap',
    file: 'trap\n\x1b[2J.wasm',
    make(at) {
      writeFileSync(at, Uint8Array.from([...kHeader,
        0x01, 0x04, 0x01, 0x60, 0x00, 0x00,  // type section: () -> ()
        0x03, 0x02, 0x01, 0x00,  // function section: one of that type
        0x05, 0x03, 0x01, 0x00, 0x00,  // memory section: no pages
        0x07, 0x13, 0x02,  // export section: _start and memory
        0x06, 0x5f, 0x73, 0x74, 0x61, 0x72, 0x74, 0x00, 0x00,
        0x06, 0x6d, 0x65, 0x6d, 0x6f, 0x72, 0x79, 0x02, 0x00,
        0x0a, 0x05, 0x01, 0x03, 0x00, 0x00, 0x0b]));  // code section: unreachable
    },
    status: 134,
    line: 'trap??[2J.wasm: the WebAssembly engine stopped the program: unreachable',
  },
  {
    name: 'not_a_module',
    file: 'text.wasm',
    make(at) { writeFileSync(at, 'hello\n'); },
    line: /^text\.wasm: not a WebAssembly module: expected magic word 00 61 73 6d, found 68 65 6c 6c\b[^\n]*$/,
  },
  {
    name: 'no_start',
    file: 'empty.wasm',
    make(at) { writeFileSync(at, Uint8Array.from(kHeader)); },
    line: 'empty.wasm: not a WASI program: it exports no _start and memory',
  },
  {
    // A module that imports env.f, which no WASI runtime gives.
    name: 'foreign_import',
    file: 'foreign.wasm',
    make(at) {
      writeFileSync(at, Uint8Array.from([...kHeader,
        0x01, 0x04, 0x01, 0x60, 0x00, 0x00,  // type section: () -> ()
        0x02, 0x09, 0x01, 0x03, 0x65, 0x6e, 0x76, 0x01, 0x66, 0x00, 0x00]));  // import env.f
    },
    line: /^foreign\.wasm: not a WASI program: [^\n]*"env"[^\n]*$/,
  },
];

const folder = mkdtempSync(path.join(tmpdir(), 'run_wasi_test-'));
let failures = 0;
try {
  for (const testCase of cases) {
    if (testCase.make) testCase.make(path.join(folder, testCase.file));
    const run = spawnSync(process.execPath,
      ['--no-warnings', '--experimental-wasi-unstable-preview1', runner, testCase.file],
      { cwd: folder, encoding: 'utf8', stdio: ['ignore', 'pipe', 'pipe'], timeout: kPatience });
    const problems = [];
    const status = testCase.status ?? 2;
    if (run.status !== status) {
      problems.push(`exit code ${run.status} (signal ${run.signal}), not ${status}`);
    }
    if (run.stdout !== '') problems.push(`standard output: ${JSON.stringify(run.stdout)}`);
    const lines = run.stderr.split('\n');
    const line = lines[0];
    const matches = typeof testCase.line === 'string' ? line === testCase.line
      : testCase.line.test(line);
    if (lines.length !== 2 || lines[1] !== '' || !matches) {
      problems.push(`standard error: ${JSON.stringify(run.stderr)}\n  wanted one line: ${testCase.line}`);
    }
    if (problems.length === 0) {
      console.log(`PASS ${testCase.name}: ${line}`);
    } else {
      failures++;
      console.log(`FAIL ${testCase.name}\n  ${problems.join('\n  ')}`);
    }
  }
} finally {
  rmSync(folder, { recursive: true, force: true });
}
console.log(failures === 0 ? 'all cases passed' : `${failures} of ${cases.length} cases failed`);
process.exit(failures === 0 ? 0 : 1);
