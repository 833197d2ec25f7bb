// ЗУРО in the browser: the editor and the run window as elements of one page. The language,
// the run cycle, the pace, the pause, the step back and the machine view's figures all come
// from the interpreter compiled to WebAssembly (zuro-core.js); this module only shows what
// it says and passes on what the learner does.

const $ = (id) => document.getElementById(id);

const core = await globalThis.createZuroCore();
const call = (name, returns = null, types = [], args = []) => core.ccall(name, returns, types, args);
const now = () => performance.now();

const editor = $('Form1');
const program = $('Memo1');
const viewer = $('Memo2');
const movePanel = $('Panel1');
const runWindow = $('Form2');
const output = $('Output');
const inputPanel = $('InputPanel');
const answerField = $('Edit1');
const cornerNote = $('CornerNote');
const machineView = $('MachineView');
const errorBox = $('ErrorBox');

const EDITOR_SIZE = { width: 488, height: 249 };
const RUN_WINDOW_WIDTH = 400;
const RUN_WINDOW_OFFSET = { left: 50, top: -50 };
const MOVE_STEP = 30;
const KEPT_PROGRAM = 'zuro.program';
const PROGRAM_FILE = call('zuro_program_file_path', 'string');
const MACHINE_REFRESH_MILLISECONDS = 33;
const OUTPUT_CHUNK_LINES = 1000;

// --- Characters ------------------------------------------------------------------------------
// Program files are Windows-1251: the editor holds only what that code page can write.

const codePage = new Set(new TextDecoder('windows-1251').decode(Uint8Array.from({ length: 256 }, (_, i) => i)));

function inCodePage(text) {
  let result = '';
  for (const character of text) result += codePage.has(character) ? character : '?';
  return result;
}

// --- The click rule --------------------------------------------------------------------------
// A control reacts to a press and a release of the left button on it; the second click of a
// double click does not count, and a click on a text area's scroll bar only scrolls.

function onScrollBar(element, event) {
  return event.offsetX >= element.clientWidth || event.offsetY >= element.clientHeight;
}

function onClick(element, handler) {
  let pressedOnScrollBar = false;
  element.addEventListener('mousedown', (event) => {
    pressedOnScrollBar = onScrollBar(element, event);
  });
  element.addEventListener('click', (event) => {
    if (event.button !== 0 || (event.detail > 0 && event.detail % 2 === 0)) return;
    if (pressedOnScrollBar || onScrollBar(element, event)) return;
    handler(event);
  });
}

// --- The error box ---------------------------------------------------------------------------

const boxClosed = [];

// The box adds the final full stop as the desktop's does.
function showError(message) {
  $('ErrorText').textContent = call('zuro_error_box_text', 'string', ['string'], [message]);
  if (!errorBox.open) errorBox.showModal();
  return new Promise((resolve) => boxClosed.push(resolve));
}

errorBox.addEventListener('close', () => {
  for (const resolve of boxClosed.splice(0)) resolve();
});

// --- The editor window -----------------------------------------------------------------------

const editorPlace = { left: 347, top: 260 };

function placeEditor() {
  const room = { left: window.innerWidth - EDITOR_SIZE.width, top: window.innerHeight - EDITOR_SIZE.height };
  editorPlace.left = Math.max(0, Math.min(editorPlace.left, room.left));
  editorPlace.top = Math.max(0, Math.min(editorPlace.top, room.top));
  editor.style.left = `${editorPlace.left}px`;
  editor.style.top = `${editorPlace.top}px`;
}

// The arrows move the window within the page.
function moveEditor(dx, dy) {
  editorPlace.left += dx;
  editorPlace.top += dy;
  placeEditor();
}

function keepProgram() {
  try {
    localStorage.setItem(KEPT_PROGRAM, program.value);
  } catch {
    // A browser that keeps nothing (private mode, storage full) still lets the user work.
  }
}

function setProgramText(text) {
  program.value = text;
  program.setSelectionRange(0, 0);
  program.scrollTop = 0;
  keepProgram();
}

program.addEventListener('input', (event) => {
  // A composition in progress is left alone; its end sends one more input.
  if (event.isComposing) return;
  const allowed = inCodePage(program.value);
  if (allowed !== program.value) {
    const caret = program.selectionStart;
    program.value = allowed;
    program.setSelectionRange(caret, caret);
  }
  keepProgram();
});

// The displayed lines: each text line as the text area wraps it, measured in a mirror
// element with the area's font and width. An empty last line after a final break is not
// counted.
const measuring = document.createElement('canvas').getContext('2d');

function displayedLines() {
  const lines = program.value.split('\n');
  if (lines[lines.length - 1] === '') lines.pop();
  const style = getComputedStyle(program);
  const width = program.clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight);
  measuring.font = style.font;
  // Most lines are short: only those that might not fit are laid out, all at once.
  const long = [];
  for (let i = 0; i < lines.length; ++i)
    if (measuring.measureText(lines[i]).width >= width - 2) long.push(i);
  if (long.length === 0) return lines;
  const mirror = $('Mirror');
  mirror.style.width = `${width}px`;
  mirror.replaceChildren(...long.map((i) => {
    const block = document.createElement('div');
    block.textContent = lines[i];
    return block;
  }));
  const parts = new Map(long.map((i, k) => [i, wrappedParts(mirror.children[k].firstChild)]));
  mirror.replaceChildren();
  return lines.flatMap((line, i) => parts.get(i) ?? [line]);
}

// The parts of a laid out line: a part starts where a character stands lower than the one
// before it. The characters' tops only grow along the line, so each start is found by
// halving.
function wrappedParts(text) {
  const range = document.createRange();
  const topOf = (i) => {
    range.setStart(text, i);
    range.setEnd(text, i + 1);
    const rect = range.getBoundingClientRect();
    return rect.height > 0 ? rect.top : -Infinity;
  };
  const line = text.data;
  const parts = [];
  let start = 0;
  let end = line.length - 1;
  while (end > 0 && topOf(end) === -Infinity) --end;
  const last = topOf(end);
  while (start < line.length) {
    const top = topOf(start);
    if (top >= last - 1) break;
    let low = start + 1; // the first character lower than `start` lies in low..high
    let high = line.length - 1;
    while (low < high) {
      const middle = (low + high) >> 1;
      if (topOf(middle) > top + 1) high = middle;
      else low = middle + 1;
    }
    parts.push(line.slice(start, low));
    start = low;
  }
  parts.push(line.slice(start));
  return parts;
}

// --- Files -----------------------------------------------------------------------------------
// The bytes of a program file are made and read by the interpreter's own file code, on a
// file inside the module, so the page writes and reads exactly what the desktop does.

const programFileTypes = [{ description: 'ФАЙЛЫ ЗУРО', accept: { 'text/plain': ['.ZUR'] } }];
let fileName = 'ПРОГРАММА';

function textOfProgramFile(bytes) {
  core.FS.writeFile(PROGRAM_FILE, bytes);
  return JSON.parse(call('zuro_read_program_file', 'string'));
}

function chooseWithInput() {
  const input = $('OpenInput');
  input.value = '';
  return new Promise((resolve) => {
    input.onchange = () => resolve(input.files[0] ?? null);
    input.oncancel = () => resolve(null);
    input.click();
  });
}

async function chooseFileToOpen() {
  if (!window.showOpenFilePicker) return chooseWithInput();
  try {
    const [handle] = await window.showOpenFilePicker({ types: programFileTypes });
    return await handle.getFile();
  } catch (failure) {
    if (failure.name === 'AbortError') return null;
    throw failure;
  }
}

async function openClicked() {
  let file;
  try {
    file = await chooseFileToOpen();
  } catch (failure) {
    await showError(`Cannot open file. ${failure.message}`);
    return;
  }
  if (!file) return;
  let read;
  try {
    read = textOfProgramFile(new Uint8Array(await file.arrayBuffer()));
  } catch (failure) {
    read = { failure: `Cannot open file "${file.name}". ${failure.message}` };
  }
  if (read.failure) {
    await showError(read.failure);
    return;
  }
  fileName = file.name.replace(/\.ZUR$/i, '');
  setProgramText(read.text);
}

function download(bytes, name) {
  const url = URL.createObjectURL(new Blob([bytes], { type: 'application/octet-stream' }));
  const link = document.createElement('a');
  link.href = url;
  link.download = name;
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(url), 60_000);
}

async function saveClicked() {
  const failure = call('zuro_write_program_file', 'string', ['string'], [program.value]);
  if (failure) {
    await showError(failure);
    return;
  }
  const bytes = core.FS.readFile(PROGRAM_FILE);
  if (!window.showSaveFilePicker) {
    download(bytes, `${fileName}.ZUR`);
    return;
  }
  let handle;
  try {
    // The picker adds ".ZUR" to a name typed without it.
    handle = await window.showSaveFilePicker({ suggestedName: `${fileName}.ZUR`, types: programFileTypes });
  } catch (failure) {
    if (failure.name !== 'AbortError') await showError(`Cannot create file. ${failure.message}`);
    return;
  }
  try {
    const writable = await handle.createWritable();
    await writable.write(bytes);
    await writable.close();
    fileName = handle.name.replace(/\.ZUR$/i, '');
  } catch (failure) {
    await showError(`Cannot create file "${handle.name}". ${failure.message}`);
  }
}

// --- The viewer ------------------------------------------------------------------------------
// The texts lie beside the page; the page in one file carries them inside (a page opened
// from file:// may fetch nothing).

async function viewerTextBytes(name) {
  const carried = globalThis.ZURO_TEXTS?.[name];
  if (carried) return Uint8Array.from(carried.match(/../g) ?? [], (hex) => parseInt(hex, 16));
  const url = new URL(name, document.baseURI).href;
  let response;
  try {
    response = await fetch(url, { cache: 'no-cache' });
  } catch (failure) {
    throw new Error(`Cannot open file "${url}". ${failure.message}`);
  }
  if (!response.ok) throw new Error(`Cannot open file "${url}". ${response.statusText || response.status}`);
  return new Uint8Array(await response.arrayBuffer());
}

async function showViewerText(name) {
  let read;
  try {
    read = textOfProgramFile(await viewerTextBytes(name));
  } catch (failure) {
    read = { failure: failure.message };
  }
  if (read.failure) {
    await showError(read.failure);
    return;
  }
  viewer.value = read.text;
  viewer.hidden = false;
  viewer.scrollTop = 0;
}

// --- The run window --------------------------------------------------------------------------

let clockTimer = 0;
let machineShown = false;
let machineRefreshed = 0;
const pendingOutput = { rewritten: false, appended: [], dropped: 0 };

function runShown() {
  return !runWindow.hidden;
}

// The output area: lines in blocks of at most OUTPUT_CHUNK_LINES, so that appending lays out
// only the last block, and the oldest lines go block by block.
function flushOutput() {
  const change = pendingOutput;
  if (!change.rewritten && change.appended.length === 0 && change.dropped === 0) return;
  const following = output.scrollTop + output.clientHeight >= output.scrollHeight - 2;
  if (change.rewritten) output.replaceChildren();
  let lines = change.appended;
  while (lines.length > 0) {
    let block = output.lastElementChild;
    if (!block || block.lineCount >= OUTPUT_CHUNK_LINES) {
      block = document.createElement('div');
      block.lineCount = 0;
      block.append(document.createTextNode(''));
      output.append(block);
    }
    const taken = lines.slice(0, OUTPUT_CHUNK_LINES - block.lineCount);
    lines = lines.slice(taken.length);
    block.firstChild.appendData(`${taken.join('\n')}\n`);
    block.lineCount += taken.length;
  }
  let dropped = change.dropped;
  while (dropped > 0 && output.firstElementChild) {
    const block = output.firstElementChild;
    if (block.lineCount <= dropped) {
      dropped -= block.lineCount;
      block.remove();
      continue;
    }
    const text = block.firstChild;
    let end = 0;
    for (let i = 0; i < dropped; ++i) end = text.data.indexOf('\n', end) + 1;
    text.deleteData(0, end);
    block.lineCount -= dropped;
    dropped = 0;
  }
  pendingOutput.rewritten = false;
  pendingOutput.appended = [];
  pendingOutput.dropped = 0;
  if (following || change.rewritten) output.scrollTop = output.scrollHeight;
}

// & in a prompt underlines the next character; && shows one &.
function showPrompt(prompt) {
  const shown = $('Prompt');
  if (shown.dataset.prompt === prompt) return;
  shown.dataset.prompt = prompt;
  shown.replaceChildren();
  for (let i = 0; i < prompt.length; ++i) {
    if (prompt[i] !== '&') {
      shown.append(prompt[i]);
    } else if (i + 1 < prompt.length) {
      ++i;
      if (prompt[i] === '&') {
        shown.append('&');
      } else {
        const underlined = document.createElement('u');
        underlined.textContent = prompt[i];
        shown.append(underlined);
      }
    }
  }
}

let lastView = null;
let machineChanged = false;

// Takes what the run window shows from the learner session, and does what it asks of the
// window. The output's change is handed over once, and reaches the area at the next frame.
function applyView() {
  const view = JSON.parse(call('zuro_view', 'string'));
  lastView = view;
  if (view.rewritten) {
    pendingOutput.rewritten = true;
    pendingOutput.appended = view.appended;
    pendingOutput.dropped = 0;
  } else {
    if (view.appended.length > 0) pendingOutput.appended = pendingOutput.appended.concat(view.appended);
    pendingOutput.dropped += view.dropped;
  }
  if (inputPanel.hidden === view.inputVisible) {
    if (!view.inputVisible && inputPanel.contains(document.activeElement)) runWindow.focus();
    inputPanel.hidden = !view.inputVisible;
    output.tabIndex = view.inputVisible ? -1 : 0;
  }
  if (view.inputVisible) showPrompt(view.prompt);
  if (cornerNote.textContent !== view.note) cornerNote.textContent = view.note;
  cornerNote.hidden = view.note === '';
  followClock(view.clock);
  machineChanged = true;
  if (view.changedAtOnce) {
    flushOutput();
    refreshMachine();
  }
  if (view.failure) {
    showError(view.failure).then(() => {
      call('zuro_failure_closed');
      if (runShown()) applyView();
    });
  }
  if (view.closeAsked) closeRunWindow();
  return view;
}

// Browsers hold timers to about 4 ms; the session's schedule catches up by the clock.
function followClock(running) {
  if (running && !clockTimer) clockTimer = setInterval(clockTick, 1);
  if (!running && clockTimer) {
    clearInterval(clockTimer);
    clockTimer = 0;
  }
}

// The run pauses while the page is hidden; it is owed no ticks when the page shows again.
function clockTick() {
  if (document.hidden || errorBox.open) return;
  call('zuro_clock_tick');
  applyView();
}

let framing = false;

function frame() {
  framing = runShown();
  if (!framing) return;
  flushOutput();
  if (machineShown && machineChanged && now() - machineRefreshed >= MACHINE_REFRESH_MILLISECONDS) refreshMachine();
  requestAnimationFrame(frame);
}

function runClicked() {
  editor.inert = true;
  runWindow.hidden = false;
  output.focus();
  const lines = displayedLines();
  // The run window opens 50 pixels right of and 50 pixels above the editor.
  runWindow.style.left = `${editorPlace.left + RUN_WINDOW_OFFSET.left}px`;
  runWindow.style.top = `${editorPlace.top + RUN_WINDOW_OFFSET.top}px`;
  if (machineShown) placeMachineView();
  call('zuro_open', null, ['string', 'number'], [lines.join('\n'), lines.length]);
  applyView();
  if (!framing) {
    framing = true;
    requestAnimationFrame(frame);
  }
}

function closeRunWindow() {
  if (!runShown()) return;
  runWindow.hidden = true;
  machineView.hidden = true;
  call('zuro_closed');
  applyView();
  flushOutput();
  editor.inert = false;
  program.focus();
}

function answerClicked() {
  call('zuro_answer', null, ['string'], [answerField.value]);
  answerField.value = applyView().entry;
}

// --- The machine view ------------------------------------------------------------------------

function placeMachineView() {
  const left = parseInt(runWindow.style.left, 10);
  const besideRight = left + RUN_WINDOW_WIDTH + 8;
  const width = machineView.offsetWidth;
  machineView.style.left = `${besideRight + width <= window.innerWidth ? besideRight : Math.max(0, left - width - 8)}px`;
  machineView.style.top = runWindow.style.top;
}

function rows(element, entries, total, format) {
  const text = entries.map(format);
  if (total > entries.length) text.push(`… ЕЩЁ ${total - entries.length}`);
  element.textContent = text.join('\n');
}

function refreshMachine() {
  if (!machineShown) return;
  machineRefreshed = now();
  machineChanged = false;
  const machine = JSON.parse(call('zuro_machine', 'string'));
  const view = lastView;
  $('MachineCounter').textContent = `СЧЁТЧИК ${machine.counter}: ${machine.counterLine}`;
  $('MachineAccumulator').textContent = `АККУМУЛЯТОР ${machine.accumulator}`;
  $('MachineSteps').textContent = `ШАГОВ ${machine.steps}`;
  $('MachinePace').textContent = `ТЕМП ${view.pace}${view.paused ? ' · ПАУЗА' : ''}`;
  rows($('MachineCells'), machine.cells, machine.cellsWritten, ([cell, value]) => `${cell} = ${value}`);
  rows($('MachineLines'), machine.lines, machine.linesVisited, ([line, visits]) => `${line} × ${visits}`);
}

function toggleMachineView() {
  machineShown = !machineShown;
  machineView.hidden = !machineShown;
  if (machineShown) {
    placeMachineView();
    refreshMachine();
  }
}

// --- Keys ------------------------------------------------------------------------------------

// The run's keys, numbered as the session numbers them.
const LEARNER_KEYS = { '+': 0, '=': 0, '-': 1, ' ': 2, ArrowRight: 3, ArrowLeft: 4, Escape: 5 };
const SHIFT_SELECTS = new Set([' ', 'ArrowRight', 'ArrowLeft']);

// The run's keys while its window shows; false for a key that is not one of them.
function runKey(event) {
  if (event.ctrlKey || event.altKey || event.metaKey) return false;
  // F2 and Escape type nothing, so they work also in the answer field. The browser keeps
  // Alt+F4 for itself: Escape closes the run window.
  if (event.key === 'F2') {
    toggleMachineView();
    return true;
  }
  if (event.target === answerField && event.key !== 'Escape') return false;
  if (!(event.key in LEARNER_KEYS) || (event.shiftKey && SHIFT_SELECTS.has(event.key))) return false;
  const handled = call('zuro_press', 'number', ['number'], [LEARNER_KEYS[event.key]]) !== 0;
  if (runShown()) applyView();
  return handled;
}

// The editor's keys, while it holds the focus and nothing covers its labels.
const editorKeys = {
  'ctrl+o': () => openClicked(),
  'ctrl+s': () => saveClicked(),
  'ctrl+n': () => setProgramText(''),
  F5: () => runClicked(),
  F1: () => showViewerText('2.TXT'),
};

function editorKey(event) {
  if (!editor.contains(document.activeElement) || !movePanel.hidden || !viewer.hidden) return false;
  if (event.altKey || event.metaKey || event.shiftKey) return false;
  const name = event.ctrlKey ? `ctrl+${event.key.toLowerCase()}` : event.key;
  const action = editorKeys[name];
  if (!action) return false;
  action();
  return true;
}

document.addEventListener('keydown', (event) => {
  if (errorBox.open || editor.hidden) return;
  const handled = runShown() ? runKey(event) : editorKey(event);
  if (handled) event.preventDefault();
});

// --- Wiring ----------------------------------------------------------------------------------

function closeClicked() {
  if (runShown()) closeRunWindow();
  editor.hidden = true;
  $('Closed').hidden = false;
  $('Restart').focus();
}

onClick($('Label1'), openClicked);
onClick($('Label2'), closeClicked);
onClick($('Label3'), saveClicked);
onClick($('Label4'), () => showViewerText('2.TXT'));
onClick($('Label5'), () => showViewerText('1.TXT'));
onClick($('Label6'), () => setProgramText(''));
onClick($('Label7'), runClicked);
onClick($('Label8'), () => { movePanel.hidden = false; });
onClick($('Label9'), () => moveEditor(0, -MOVE_STEP));
onClick($('Label10'), () => moveEditor(MOVE_STEP, 0));
onClick($('Label11'), () => moveEditor(-MOVE_STEP, 0));
onClick($('Label12'), () => moveEditor(0, MOVE_STEP));
onClick($('Label13'), () => { movePanel.hidden = true; });
onClick(viewer, () => {
  viewer.hidden = true;
  editor.focus();
});
onClick(output, () => {
  call('zuro_output_clicked');
  applyView();
});
onClick($('Yes'), answerClicked);
$('Restart').addEventListener('click', () => location.reload());

// Labels and the move panel never take the focus: the editor text keeps it.
editor.addEventListener('mousedown', (event) => {
  if (event.target !== program && event.target !== viewer) event.preventDefault();
});
runWindow.addEventListener('mousedown', (event) => {
  if (event.target !== output && event.target !== answerField) event.preventDefault();
});

// --- Handing in to a class server ----------------------------------------------------------
// Opened from a class server, which says so in the X-Zuro-Class header of its answers, the
// page shows the pupil's name and the class's tasks, and F7 «СДАТЬ» hands the editor's
// program in for the chosen task. Opened from a file or another server, none of this shows.

const classPanel = $('ClassPanel');
const classState = { formToken: '', tasks: [] };

async function classRequest(method, path, body) {
  const options = { method, credentials: 'same-origin', headers: {} };
  if (body !== undefined) {
    options.headers['Content-Type'] = 'application/json';
    options.headers['X-Zuro-Token'] = classState.formToken;
    options.body = JSON.stringify(body);
  }
  const response = await fetch(path, options);
  let data = null;
  try {
    data = await response.json();
  } catch {
    data = null;
  }
  return { ok: response.ok, status: response.status, fromClass: response.headers.has('X-Zuro-Class'), data };
}

function showClassAnswer(lines, accepted) {
  const answer = $('ClassAnswer');
  answer.replaceChildren();
  answer.className = accepted ? 'accepted' : 'refused';
  lines.forEach((line, index) => {
    const row = document.createElement('div');
    row.textContent = line;
    if (index === 0) row.className = 'verdict';
    answer.append(row);
  });
}

function showClassResults(submissions) {
  const best = new Map();
  for (const s of submissions) {
    const seen = best.get(s.task);
    best.set(s.task, { points: Math.max(s.points, seen ? seen.points : 0), most: s.most, tries: (seen ? seen.tries : 0) + 1 });
  }
  $('ClassResults').textContent = classState.tasks
    .filter((task) => best.has(task.name))
    .map((task) => `${task.title}: ${best.get(task.name).points} ИЗ ${best.get(task.name).most}, ПОПЫТОК ${best.get(task.name).tries}`)
    .join('\n');
}

function showClassPupil(me) {
  classState.formToken = me.formToken;
  classState.tasks = me.tasks;
  $('ClassPupilName').textContent = me.name;
  const select = $('ClassTask');
  const chosen = select.value;
  select.replaceChildren();
  for (const task of me.tasks) {
    const option = document.createElement('option');
    option.value = task.name;
    option.textContent = `${task.title} (${task.most})`;
    select.append(option);
  }
  if (me.tasks.some((task) => task.name === chosen)) select.value = chosen;
  showClassResults(me.submissions);
  $('ClassLogin').hidden = true;
  $('ClassPupil').hidden = false;
  classPanel.hidden = false;
}

function showClassLogin() {
  $('ClassPupil').hidden = true;
  $('ClassLogin').hidden = false;
  classPanel.hidden = false;
}

async function classLoginClicked() {
  const reply = await classRequest('POST', '/api/login', { code: $('ClassCode').value });
  $('ClassCode').value = '';
  if (!reply.ok) {
    showClassAnswer([reply.data?.error ?? 'НЕТ СВЯЗИ С СЕРВЕРОМ'], false);
    return;
  }
  showClassAnswer([], true);
  showClassPupil(reply.data);
  program.focus();
}

// A hand-in's own name: 16 random bytes. crypto.randomUUID() is missing from pages served
// over plain HTTP from another machine, as a school's server often is.
function handInKey() {
  return Array.from(crypto.getRandomValues(new Uint8Array(16)), (byte) => byte.toString(16).padStart(2, '0')).join('');
}

// The answer to one press of F7: the same key goes with a second try, so that the server
// stores the program once even when the first answer was lost.
async function handInClicked() {
  if (classPanel.hidden || $('ClassPupil').hidden) return;
  const task = $('ClassTask').value;
  const body = { task, program: program.value, key: handInKey() };
  showClassAnswer(['СДАЮ…'], true);
  let reply = null;
  for (let attempt = 0; attempt < 2 && !reply; ++attempt) {
    try {
      reply = await classRequest('POST', '/api/submissions', body);
    } catch {
      reply = null;
    }
  }
  if (!reply) {
    showClassAnswer(['НЕТ СВЯЗИ С СЕРВЕРОМ: ПРОГРАММА НЕ СДАНА'], false);
    return;
  }
  if (!reply.ok) {
    showClassAnswer([reply.data?.error ?? 'ПРОГРАММА НЕ СДАНА'], false);
    if (reply.status === 401) showClassLogin();
    return;
  }
  const result = reply.data;
  showClassAnswer([`${result.verdict}: ${result.points} ИЗ ${result.most}`, result.feedback?.text ?? ''], true);
  const me = await classRequest('GET', '/api/me');
  if (me.ok) showClassResults(me.data.submissions);
}

async function startClass() {
  if (!location.protocol.startsWith('http')) return;
  let me = null;
  try {
    me = await classRequest('GET', '/api/me');
  } catch {
    return;
  }
  if (!me.fromClass) return;
  if (me.ok && me.data.role === 'pupil') showClassPupil(me.data);
  else showClassLogin();
}

document.addEventListener('keydown', (event) => {
  if (event.key !== 'F7' || event.altKey || event.ctrlKey || event.metaKey || event.shiftKey) return;
  if (classPanel.hidden || errorBox.open || editor.hidden || runShown()) return;
  event.preventDefault();
  handInClicked();
});
$('ClassLoginButton').addEventListener('click', classLoginClicked);
$('ClassCode').addEventListener('keydown', (event) => {
  if (event.key === 'Enter') classLoginClicked();
});
$('ClassHandIn').addEventListener('click', handInClicked);
startClass();

let kept = null;
try {
  kept = localStorage.getItem(KEPT_PROGRAM);
} catch {
  kept = null;
}
editor.tabIndex = -1;
placeEditor();
editor.hidden = false;
program.value = kept ?? '\n';
program.setSelectionRange(0, 0);
program.focus();
applyView();
flushOutput();
document.documentElement.dataset.ready = 'true';
performance.mark('zuro-ready');
