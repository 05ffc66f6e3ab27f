// A WASI preview1 for one program in a page: the three standard handles, each a terminal, and
// no files. The program is run through Asyncify (binaryen's wasm-opt --asyncify, with fd_read as
// the one import that may pause): a read with no typed line waiting unwinds the program's stack,
// the page waits for the user's Enter, and the stack is rewound into the same read. So no worker,
// no SharedArrayBuffer and no special server headers are needed.

const ERRNO_SUCCESS = 0;
const ERRNO_BADF = 8;
const ERRNO_INVAL = 28;
const ERRNO_NOSYS = 52;
const ERRNO_SPIPE = 70;

const FILETYPE_CHARACTER_DEVICE = 2;
// fd_read, fd_write and poll_fd_readwrite; no fd_seek or fd_tell, which would make the C
// library's isatty() say that the handle is not a terminal.
const RIGHTS_TERMINAL = (1n << 1n) | (1n << 6n) | (1n << 27n);

const ASYNCIFY_REWINDING = 2;
// One page of memory holds the saved stack of the paused read: the program's frames between
// _start and fd_read take a few hundred bytes.
const ASYNCIFY_PAGES = 1;
const PAGE_BYTES = 65536;

// Thrown by proc_exit to leave the program's code; caught by run().
class ProcExit extends Error {
  constructor(code) {
    super(`exit ${code}`);
    this.code = code;
  }
}

// Runs a compiled, asyncified WASI program against a terminal, which offers
// write(bytes, stream) and readLine() -> Promise<Uint8Array> (an empty array at the end of the
// input). run() resolves to the exit code; a trap of the engine rejects with its RuntimeError.
export class WasiProgram {
  constructor(module, { args, env, terminal }) {
    this.module = module;
    this.args = args;
    this.env = Object.entries(env).map(([name, value]) => `${name}=${value}`);
    this.terminal = terminal;
    this.pending = null;  // the line being waited for while the stack is unwound
    this.unread = new Uint8Array(0);  // what the program has not taken of the last line
    this.atEnd = false;  // the last line was the end of the input
  }

  async run() {
    const instance = await WebAssembly.instantiate(this.module, this.imports());
    this.exports = instance.exports;
    for (const name of ['asyncify_start_unwind', 'asyncify_stop_unwind',
      'asyncify_start_rewind', 'asyncify_stop_rewind', 'asyncify_get_state']) {
      if (typeof this.exports[name] !== 'function') {
        throw new Error(`the program is not asyncified (no ${name})`);
      }
    }
    // The pause's stack lies above the memory that the program was given, so that its own
    // allocator, which grows the memory past the current end, never reaches it.
    this.asyncifyData = this.exports.memory.grow(ASYNCIFY_PAGES) * PAGE_BYTES;
    try {
      this.exports._start();
      while (this.pending) {
        this.exports.asyncify_stop_unwind();
        const line = await this.pending;
        this.pending = null;
        this.unread = line;
        this.atEnd = line.length === 0;
        this.exports.asyncify_start_rewind(this.asyncifyData);
        this.exports._start();
      }
      return 0;
    } catch (error) {
      if (error instanceof ProcExit) return error.code;
      throw error;
    }
  }

  view() {
    return new DataView(this.exports.memory.buffer);
  }

  bytes(address, length) {
    return new Uint8Array(this.exports.memory.buffer, address, length);
  }

  // Each import the program names: the ones below, and ENOSYS for any other, so that a program
  // that names more still starts and says what failed.
  imports() {
    const wasi = {};
    for (const { module, name, kind } of WebAssembly.Module.imports(this.module)) {
      if (module !== 'wasi_snapshot_preview1' || kind !== 'function') continue;
      const call = this[`wasi_${name}`];
      wasi[name] = call ? call.bind(this) : () => ERRNO_NOSYS;
    }
    return { wasi_snapshot_preview1: wasi };
  }

  writeStrings(strings, pointers, buffer) {
    const view = this.view();
    const encoder = new TextEncoder();
    let at = buffer;
    strings.forEach((text, i) => {
      const bytes = encoder.encode(text);
      view.setUint32(pointers + 4 * i, at, true);
      this.bytes(at, bytes.length).set(bytes);
      this.bytes(at + bytes.length, 1)[0] = 0;
      at += bytes.length + 1;
    });
    return ERRNO_SUCCESS;
  }

  writeSizes(strings, countAt, sizeAt) {
    const view = this.view();
    const encoder = new TextEncoder();
    view.setUint32(countAt, strings.length, true);
    view.setUint32(sizeAt, strings.reduce((sum, s) => sum + encoder.encode(s).length + 1, 0), true);
    return ERRNO_SUCCESS;
  }

  wasi_args_sizes_get(countAt, sizeAt) {
    return this.writeSizes(this.args, countAt, sizeAt);
  }

  wasi_args_get(pointers, buffer) {
    return this.writeStrings(this.args, pointers, buffer);
  }

  wasi_environ_sizes_get(countAt, sizeAt) {
    return this.writeSizes(this.env, countAt, sizeAt);
  }

  wasi_environ_get(pointers, buffer) {
    return this.writeStrings(this.env, pointers, buffer);
  }

  wasi_fd_fdstat_get(fd, statAt) {
    if (fd < 0 || fd > 2) return ERRNO_BADF;
    const view = this.view();
    view.setUint8(statAt, FILETYPE_CHARACTER_DEVICE);
    view.setUint16(statAt + 2, 0, true);
    view.setBigUint64(statAt + 8, RIGHTS_TERMINAL, true);
    view.setBigUint64(statAt + 16, 0n, true);
    return ERRNO_SUCCESS;
  }

  wasi_fd_write(fd, iovs, count, writtenAt) {
    if (fd !== 1 && fd !== 2) return ERRNO_BADF;
    const view = this.view();
    let written = 0;
    for (let i = 0; i < count; i++) {
      const address = view.getUint32(iovs + 8 * i, true);
      const length = view.getUint32(iovs + 8 * i + 4, true);
      // A copy: the terminal keeps no view of memory that the program may grow.
      this.terminal.write(this.bytes(address, length).slice(), fd === 1 ? 'stdout' : 'stderr');
      written += length;
    }
    view.setUint32(writtenAt, written, true);
    return ERRNO_SUCCESS;
  }

  // A terminal's read: the rest of the last typed line, or, when nothing is left, the next line
  // once it is typed (an empty line at the end of the input).
  wasi_fd_read(fd, iovs, count, readAt) {
    if (this.exports.asyncify_get_state() === ASYNCIFY_REWINDING) {
      this.exports.asyncify_stop_rewind();
    } else {
      if (fd !== 0) return ERRNO_BADF;
      if (this.unread.length === 0 && !this.atEnd) {
        this.pending = this.terminal.readLine();
        const view = this.view();
        view.setInt32(this.asyncifyData, this.asyncifyData + 8, true);
        view.setInt32(this.asyncifyData + 4, this.asyncifyData + ASYNCIFY_PAGES * PAGE_BYTES, true);
        this.exports.asyncify_start_unwind(this.asyncifyData);
        return ERRNO_SUCCESS;  // not seen: the call is made again when the stack is rewound
      }
    }
    const view = this.view();
    let taken = 0;
    for (let i = 0; i < count && taken < this.unread.length; i++) {
      const address = view.getUint32(iovs + 8 * i, true);
      const length = view.getUint32(iovs + 8 * i + 4, true);
      const part = this.unread.subarray(taken, taken + length);
      this.bytes(address, part.length).set(part);
      taken += part.length;
    }
    this.unread = this.unread.subarray(taken);
    // The end of the input is told once, as on a terminal: the next read waits again.
    this.atEnd = false;
    view.setUint32(readAt, taken, true);
    return ERRNO_SUCCESS;
  }

  wasi_fd_seek() {
    return ERRNO_SPIPE;
  }

  wasi_fd_close(fd) {
    return fd >= 0 && fd <= 2 ? ERRNO_SUCCESS : ERRNO_BADF;
  }

  // No directories are opened to the program.
  wasi_fd_prestat_get() {
    return ERRNO_BADF;
  }

  wasi_fd_prestat_dir_name() {
    return ERRNO_BADF;
  }

  wasi_clock_time_get(id, precision, timeAt) {
    if (id !== 0 && id !== 1) return ERRNO_INVAL;
    const nanoseconds = id === 0 ? BigInt(Date.now()) * 1000000n
      : BigInt(Math.round(performance.now() * 1e6));
    this.view().setBigUint64(timeAt, nanoseconds, true);
    return ERRNO_SUCCESS;
  }

  wasi_random_get(address, length) {
    for (let at = 0; at < length; at += 65536) {
      crypto.getRandomValues(this.bytes(address + at, Math.min(65536, length - at)));
    }
    return ERRNO_SUCCESS;
  }

  wasi_sched_yield() {
    return ERRNO_SUCCESS;
  }

  wasi_proc_exit(code) {
    throw new ProcExit(code);
  }
}
