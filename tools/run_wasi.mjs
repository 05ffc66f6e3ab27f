#!/usr/bin/env -S node --no-warnings --experimental-wasi-unstable-preview1
// Runs a WASI (preview 1) program under node 18 or later: `run_wasi.mjs PROGRAM.wasm ARGS...`.
// Node 18 needs the flag --experimental-wasi-unstable-preview1, which node 20 still accepts, and
// --no-warnings keeps node's ExperimentalWarning off standard error.
// The program gets the process's standard handles, arguments (its own path first) and environment,
// and the whole file system at "/"; its exit code becomes node's. A trap of the engine (an access
// outside linear memory, an exhausted stack) ends it with one line on standard error and code 134,
// as an abort would.
import { readFile } from 'node:fs/promises';
import { argv, env, exit, stderr } from 'node:process';
import { WASI } from 'node:wasi';

const [program, ...args] = argv.slice(2);
if (program === undefined) {
  stderr.write('usage: run_wasi.mjs PROGRAM.wasm [ARGUMENT...]\n');
  exit(2);
}
const wasi = new WASI({
  version: 'preview1',
  args: [program, ...args],
  env,
  preopens: { '/': '/' },
  returnOnExit: true,
});
const module = await WebAssembly.compile(await readFile(program));
// The import object by hand: node 18 has no getImportObject.
const instance = await WebAssembly.instantiate(module, { wasi_snapshot_preview1: wasi.wasiImport });
let code;
try {
  code = wasi.start(instance);
} catch (error) {
  if (!(error instanceof WebAssembly.RuntimeError || error instanceof RangeError)) throw error;
  stderr.write(`${program}: the WebAssembly engine stopped the program: ${error.message}\n`);
  code = 134;
}
exit(code);
