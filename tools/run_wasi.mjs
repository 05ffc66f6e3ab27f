#!/usr/bin/env -S node --no-warnings --experimental-wasi-unstable-preview1
// Runs a WASI (preview 1) program under node 18 or later: `run_wasi.mjs PROGRAM.wasm ARGS...`.
// Node 18 needs the flag --experimental-wasi-unstable-preview1, which node 20 still accepts, and
// --no-warnings keeps node's ExperimentalWarning off standard error.
// The program gets the process's standard handles, arguments (its own path first) and environment,
// and no directory: it needs none; its exit code becomes node's. A trap of the engine (an access
// outside linear memory, an exhausted stack) ends it with one line on standard error and code 134,
// as an abort would. A file that it cannot read, or that is no WASI program, and a standard handle
// that node cannot hand over, get one line and code 2, as a wrong command line does: no program
// ran.
import { readFile } from 'node:fs/promises';
import { argv, env, exit, stderr } from 'node:process';
import { WASI } from 'node:wasi';

const [program, ...args] = argv.slice(2);
if (program === undefined) {
  stderr.write('usage: run_wasi.mjs PROGRAM.wasm [ARGUMENT...]\n');
  exit(2);
}
// One line for the user, not node's stack trace, and no program run.
function refuse(reason) {
  stderr.write(`${program}: ${reason}\n`);
  exit(2);
}

let wasi;
try {
  wasi = new WASI({
    version: 'preview1',
    args: [program, ...args],
    env,
    returnOnExit: true,
  });
} catch (error) {
  // Node takes only files, terminals, pipes and sockets: an epoll or event descriptor is none.
  refuse(`cannot hand it the standard handles: ${error.code ?? error.message}`);
}

let bytes;
try {
  bytes = await readFile(program);
} catch (error) {
  // Node says "ENOENT: no such file or directory, open 'NAME'": the words between are the reason.
  const reason = error.message.replace(/^[A-Z0-9]+: /, '').replace(/, \w+( '.*')?$/s, '');
  refuse(`cannot read it: ${reason}`);
}
let module;
try {
  module = await WebAssembly.compile(bytes);
} catch (error) {
  refuse(`not a WebAssembly module: ${error.message.replace(/^WebAssembly\.\w+\(\): /, '')}`);
}
let instance;
try {
  // The import object by hand: node 18 has no getImportObject.
  instance = await WebAssembly.instantiate(module, { wasi_snapshot_preview1: wasi.wasiImport });
} catch (error) {
  refuse(`not a WASI program: ${error.message.replace(/^WebAssembly\.\w+\(\): /, '')}`);
}
const { _start: start, memory } = instance.exports;
if (typeof start !== 'function' || !(memory instanceof WebAssembly.Memory)) {
  refuse('not a WASI program: it exports no _start and memory');
}
let code;
try {
  code = wasi.start(instance);
} catch (error) {
  if (!(error instanceof WebAssembly.RuntimeError || error instanceof RangeError)) throw error;
  stderr.write(`${program}: the WebAssembly engine stopped the program: ${error.message}\n`);
  code = 134;
}
exit(code);
