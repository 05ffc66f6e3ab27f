#!/usr/bin/env -S node --no-warnings --experimental-wasi-unstable-preview1
// Runs a WASI (preview 1) program under node 18 or later: `run_wasi.mjs PROGRAM.wasm ARGS...`.
// Node 18 needs the flag --experimental-wasi-unstable-preview1, which node 20 still accepts, and
// --no-warnings keeps node's ExperimentalWarning off standard error.
// The program gets the process's standard handles, arguments (its own path first) and environment,
// and no directory: it needs none; its exit code becomes node's. A trap of the engine (an access
// outside linear memory, an exhausted stack) ends it with one line on standard error and code 134,
// as an abort would. A file that it cannot read, that is no regular file or too large, or that is
// no WASI program, and a standard handle that node cannot hand over, get one line and code 2, as a
// wrong command line does: no program ran. Each line shows a control character as "?".
import { closeSync, constants, fstatSync, openSync, readSync, statSync } from 'node:fs';
import { argv, env, exit, stderr } from 'node:process';
import { WASI } from 'node:wasi';

// The program is about 210 KiB (560 KiB with its debugging sections), the test programs that CTest
// runs through here about 1.7 MB: 32 MiB leaves room for them all, and a wrong file is refused
// before it fills the memory.
const kMaxProgramBytes = 32 * 1024 * 1024;

const [program, ...args] = argv.slice(2);
if (program === undefined) {
  stderr.write('usage: run_wasi.mjs PROGRAM.wasm [ARGUMENT...]\n');
  exit(2);
}
// A name or an engine's words may hold a line end or an escape sequence: each C0 and C1 control
// character and DEL shows as "?", as in the program's own report, so that a message stays one line
// and moves no terminal.
function shown(text) {
  return text.replace(/[\u0000-\u001f\u007f-\u009f]/g, '?');
}
function say(message) {
  stderr.write(`${shown(`${program}: ${message}`)}\n`);
}
// One line for the user, not node's stack trace, and no program run.
function refuse(reason) {
  say(reason);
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

// Node says "ENOENT: no such file or directory, open 'NAME'": the words between are the reason.
function reasonOf(error) {
  return error.message.replace(/^[A-Z0-9]+: /, '').replace(/, \w+( '.*')?$/s, '');
}

function kindOf(stats) {
  if (stats.isDirectory()) return 'a directory';
  if (stats.isCharacterDevice()) return 'a character device';
  if (stats.isBlockDevice()) return 'a block device';
  if (stats.isFIFO()) return 'a FIFO';
  if (stats.isSocket()) return 'a socket';
  return 'of an unknown kind';
}

// Refuses, before a byte is read, what is no regular file (a device or a FIFO could be read for
// ever) or is too large for a program.
function checkFile(stats) {
  if (!stats.isFile()) refuse(`not a regular file but ${kindOf(stats)}`);
  if (stats.size > kMaxProgramBytes) {
    refuse(`too large for a program: ${stats.size} bytes, over ${kMaxProgramBytes}`);
  }
}

// The file's bytes. The path is checked first, as opening some devices acts on them (a tape
// rewinds); then the opened descriptor, from which the bytes are read, so that a file put in the
// path's place meanwhile is checked too. A FIFO opens without waiting for a writer (O_NONBLOCK),
// and a terminal does not become the controlling one (O_NOCTTY).
function readProgram(name) {
  let fd;
  try {
    checkFile(statSync(name));
    fd = openSync(name, constants.O_RDONLY | constants.O_NONBLOCK | constants.O_NOCTTY);
  } catch (error) {
    refuse(`cannot read it: ${reasonOf(error)}`);
  }
  try {
    const stats = fstatSync(fd);
    checkFile(stats);
    // One byte more than the size sees the end at once; a file that grows meanwhile is read on
    // up to the limit and refused beyond it.
    let bytes = Buffer.allocUnsafe(stats.size + 1);
    let length = 0;
    for (;;) {
      if (length === bytes.length) {
        if (length > kMaxProgramBytes) {
          refuse(`too large for a program: over ${kMaxProgramBytes} bytes`);
        }
        const larger = Buffer.allocUnsafe(Math.min(2 * length, kMaxProgramBytes + 1));
        bytes.copy(larger);
        bytes = larger;
      }
      const count = readSync(fd, bytes, length, bytes.length - length, null);
      if (count === 0) return bytes.subarray(0, length);
      length += count;
    }
  } catch (error) {
    refuse(`cannot read it: ${reasonOf(error)}`);
  } finally {
    closeSync(fd);
  }
}

const bytes = readProgram(program);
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
  say(`the WebAssembly engine stopped the program: ${error.message}`);
  code = 134;
}
exit(code);
