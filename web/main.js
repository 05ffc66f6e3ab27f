// Starts the program in the page's console and says how its run ended.
import { Terminal } from './terminal.js';
import { WasiProgram } from './wasi.js';

const output = document.getElementById('output');
const input = document.getElementById('line');
const status = document.getElementById('status');
const again = document.getElementById('again');
const hint = document.getElementById('hint');

// English for what the program waits for, by the last line that it wrote: a prompt, or, after
// the answer's line end, nothing, when it waits for the last Enter.
const kPromptHints = [
  { after: '1й жидкости: ', text: '1st liquid: volume and temperature, as 2 20, then Enter.' },
  { after: '2й жидкости: ', text: '2nd liquid: volume and temperature, then Enter.' },
];
const kLastEnterHint = 'Answer above: v volume, t temperature. Press Enter to end.';
const terminal = new Terminal(output, input, (lastLine) => {
  hint.textContent = lastLine === '' ? kLastEnterHint
    : kPromptHints.find(({ after }) => lastLine.endsWith(after))?.text ?? '';
});

document.getElementById('console').addEventListener('click', () => {
  if (!input.disabled) input.focus();
});

function say(state, text) {
  status.dataset.state = state;
  status.textContent = text;
}

async function run(module) {
  terminal.clear();
  hint.textContent = '';
  again.hidden = true;
  delete status.dataset.exitCode;
  say('running', 'The program is running.');
  terminal.enable(true);
  try {
    const program = new WasiProgram(module, { args: ['mixcalc'], env: {}, terminal });
    const code = await program.run();
    status.dataset.exitCode = code;
    say('ended', `The program ended with exit code ${code}.`);
  } catch (error) {
    // A trap (an out-of-bounds access, the stack exhausted) ends the instance at once.
    say('error', `The WebAssembly engine stopped the program: ${error}`);
  }
  hint.textContent = '';
  terminal.enable(false);
  again.hidden = false;
  again.focus();
}

// The version, as the program itself gives it.
async function showVersion(module) {
  let text = '';
  const decoder = new TextDecoder();
  const terminal = {
    write: (bytes) => { text += decoder.decode(bytes, { stream: true }); },
    readLine: async () => new Uint8Array(0),
  };
  const program = new WasiProgram(module, { args: ['mixcalc', '--version'], env: {}, terminal });
  if ((await program.run()) !== 0) return;
  const version = /^mixcalc (\S+)\r?\n$/.exec(text)?.[1];
  if (version) document.getElementById('version').textContent = version;
}

async function main() {
  let module;
  try {
    const response = await fetch('mixcalc.wasm');
    if (!response.ok) throw new Error(`mixcalc.wasm: ${response.status} ${response.statusText}`);
    // From the bytes, not the stream: that needs no application/wasm type from the server.
    module = await WebAssembly.compile(await response.arrayBuffer());
  } catch (error) {
    // From a file, the page's note on how to open it stays.
    if (status.dataset.state !== 'file') say('error', `The program could not be loaded: ${error}`);
    return;
  }
  try {
    await showVersion(module);
  } catch {
    // A page without its version still runs the program.
  }
  again.addEventListener('click', () => run(module));
  run(module);
}

main();
