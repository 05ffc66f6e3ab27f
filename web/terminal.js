// A console on a page, as a UTF-8 terminal in line mode shows it: what the program writes, and a
// line where the user types; Enter echoes the line and hands it to the program's next read, LF
// at its end. Lines typed before the program reads wait in order. The program itself turns its
// code-page 1251 texts into UTF-8 for a terminal, as it does on Linux.

// Ctrl+D by the key's letter where the layout gives a Latin one, in either case (Caps Lock gives
// 'D'), and by the key's place where it gives another (a Russian layout gives 'в' there).
function isControlD(event) {
  if (!event.ctrlKey || event.altKey || event.metaKey) return false;
  if (/^[a-z]$/i.test(event.key)) return event.key.toLowerCase() === 'd';
  return event.code === 'KeyD' || event.keyCode === 68;
}

export class Terminal {
  // output: the element that shows the dialogue; input: the text field where lines are typed;
  // onWait(lastLine): told, when the program waits for a line, the last line of its standard
  // output so far ('' after a line end).
  constructor(output, input, onWait = () => {}) {
    this.output = output;
    this.input = input;
    this.onWait = onWait;
    this.lines = [];  // typed, not yet read
    this.reader = null;  // resolves the program's waiting read
    this.clear();
    input.addEventListener('keydown', (event) => this.onKey(event));
  }

  clear() {
    this.decoders = { stdout: new TextDecoder(), stderr: new TextDecoder() };
    this.output.textContent = '';
    this.lastLine = '';
    this.lines = [];
    this.reader = null;
  }

  // The program writes CR LF; a line break is shown for LF alone, so CR is dropped. A character
  // split between two writes is decoded once its last byte comes.
  write(bytes, stream) {
    const text = this.decoders[stream].decode(bytes, { stream: true }).replace(/\r/g, '');
    if (stream === 'stdout') this.lastLine = (this.lastLine + text).split('\n').pop();
    this.show(text, stream);
  }

  // Text in the dialogue: the stream's own output or the echo of a typed line. New text is a node
  // of its own, so that a screen reader announces it alone. The reports are in English, the
  // console's language being Russian.
  show(text, stream) {
    const last = this.output.lastChild;
    if (last && last.dataset.stream === stream) {
      last.append(text);
    } else {
      const span = document.createElement('span');
      span.dataset.stream = stream;
      span.className = stream;
      if (stream === 'stderr') span.lang = 'en';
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
    this.onWait(this.lastLine);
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
    // An Enter that ends an input method's composition belongs to it (some browsers say so by
    // key code 229 alone).
    if (event.isComposing || event.keyCode === 229) return;
    let line;
    if (event.key === 'Enter') {
      line = this.input.value;
      this.show(`${line}\n`, 'echo');
      line = new TextEncoder().encode(`${line}\n`);
    } else if (isControlD(event) && this.input.value === '') {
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
