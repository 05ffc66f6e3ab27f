// A console on a page: what the program writes, decoded from code page 1251, and a line where
// the user types; Enter echoes the line and hands it, encoded, to the program's next read, as a
// terminal in line mode does. Lines typed before the program reads wait in order.

const decoder = new TextDecoder('windows-1251');
// The code page's bytes by character, for what the user types; a character that it lacks is
// sent as '?'.
const encoding = new Map();
for (let byte = 0; byte < 256; byte++) {
  encoding.set(decoder.decode(Uint8Array.of(byte)), byte);
}

export function encodeCp1251(text) {
  return Uint8Array.from(Array.from(text), (c) => encoding.get(c) ?? 0x3f);
}

export class Terminal {
  // output: the element that shows the dialogue; input: the text field where lines are typed.
  constructor(output, input) {
    this.output = output;
    this.input = input;
    this.lines = [];  // typed, not yet read
    this.reader = null;  // resolves the program's waiting read
    input.addEventListener('keydown', (event) => this.onKey(event));
  }

  clear() {
    this.output.textContent = '';
    this.lines = [];
    this.reader = null;
  }

  // The program writes CR LF; a line break is shown for LF alone, so CR is dropped.
  write(bytes, stream) {
    this.show(decoder.decode(bytes).replaceAll('\r', ''), stream);
  }

  // Text in the dialogue: the stream's own output or the echo of a typed line.
  show(text, stream) {
    const last = this.output.lastChild;
    if (last && last.dataset.stream === stream) {
      last.textContent += text;
    } else {
      const span = document.createElement('span');
      span.dataset.stream = stream;
      span.className = stream;
      span.textContent = text;
      this.output.append(span);
    }
    this.input.scrollIntoView({ block: 'nearest' });
  }

  // The next typed line with its LF, or an empty array for the end of the input (Ctrl+D on an
  // empty line).
  readLine() {
    if (this.lines.length > 0) return Promise.resolve(this.lines.shift());
    this.input.closest('[data-reading]')?.setAttribute('data-reading', 'yes');
    return new Promise((resolve) => {
      this.reader = resolve;
    });
  }

  // Makes the field take keys or not (while no program runs).
  enable(on) {
    this.input.disabled = !on;
    if (on) this.input.focus();
  }

  onKey(event) {
    let line;
    if (event.key === 'Enter') {
      line = this.input.value;
      this.show(`${line}\n`, 'echo');
      line = Uint8Array.from([...encodeCp1251(line), 0x0a]);
    } else if (event.key === 'd' && event.ctrlKey && this.input.value === '') {
      line = new Uint8Array(0);
    } else {
      return;
    }
    event.preventDefault();
    this.input.value = '';
    if (this.reader) {
      const resolve = this.reader;
      this.reader = null;
      this.input.closest('[data-reading]')?.setAttribute('data-reading', 'no');
      resolve(line);
    } else {
      this.lines.push(line);
    }
  }
}
