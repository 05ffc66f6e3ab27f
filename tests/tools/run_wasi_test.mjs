// The node runner refuses a file that it cannot run with one line on standard error, naming the
// file and why, and exit code 2; never node's stack trace.
//   node run_wasi_test.mjs RUNNER
// Exits 0 when every case passes, 1 on a failure.
import { spawnSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';

const [runner] = process.argv.slice(2);
if (!runner) {
  console.error('usage: node run_wasi_test.mjs RUNNER');
  process.exit(2);
}

const kHeader = [0x00, 0x61, 0x73, 0x6d, 0x01, 0x00, 0x00, 0x00];
// Each case makes its file in the folder and names the one line that the runner must write; a
// line that quotes the engine's own words is matched up to them.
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
    line: 'folder.wasm: cannot read it: illegal operation on a directory',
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
    testCase.make(path.join(folder, testCase.file));
    const run = spawnSync(process.execPath,
      ['--no-warnings', '--experimental-wasi-unstable-preview1', runner, testCase.file],
      { cwd: folder, encoding: 'utf8', stdio: ['ignore', 'pipe', 'pipe'] });
    const problems = [];
    if (run.status !== 2) problems.push(`exit code ${run.status} (signal ${run.signal}), not 2`);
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
