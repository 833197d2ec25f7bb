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
const MOVE_STEP = 30;
const KEPT_PROGRAM = 'zuro.program';
const PROGRAM_FILE = call('zuro_program_file_path', 'string');
const STORE_LINES = call('zuro_store_lines', 'number');
const PAGE_CAPACITY = call('zuro_page_capacity', 'number');
// The editor's first place, the machine view's captions and refresh, the run's keys and the
// run window's offset, as the desktop has them; the core limits the machine view's rows itself.
const VIEW_FACTS = JSON.parse(call('zuro_view_facts', 'string'));
const CAPTIONS = VIEW_FACTS.captions;
const RUN_WINDOW_OFFSET = VIEW_FACTS.runWindowOffset;
const MACHINE_REFRESH_MILLISECONDS = VIEW_FACTS.machineRefreshMilliseconds;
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

// The point is measured against the element itself, not against the line block under the
// pointer, which scrolls with the text.
function onScrollBar(element, event) {
  const box = element.getBoundingClientRect();
  const x = event.clientX - box.left - element.clientLeft;
  const y = event.clientY - box.top - element.clientTop;
  return x >= element.clientWidth || y >= element.clientHeight;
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

// --- Dialogs ---------------------------------------------------------------------------------
// The error box, the name dialog and the task chooser are the page's own modal dialogs: each
// is shown, and waited for, this one way.

// Shows the dialog, unless it shows already, and resolves once it closes, however it closes.
function showDialog(dialog) {
  if (!dialog.open) dialog.showModal();
  return new Promise((resolve) => dialog.addEventListener('close', resolve, { once: true }));
}

// --- The error box ---------------------------------------------------------------------------

// The box adds the final full stop as the desktop's does.
function showError(message) {
  $('ErrorText').textContent = call('zuro_error_box_text', 'string', ['string'], [message]);
  return showDialog(errorBox);
}

errorBox.addEventListener('close', restoreKeyboard);

// --- The keyboard ----------------------------------------------------------------------------
// The keyboard always belongs to the window in front: the run window, the viewer (or its
// find field) or the editor's text. Whatever closes gives it back to that window, through
// restoreKeyboard() alone, as the desktop gives it back to the window that was active; a
// focus left with nothing (a click on a bare spot, Tab past the last control) goes back too.

function keyboardHolder() {
  if (editor.hidden || errorBox.open || saveBox.open) return null;
  if (runShown()) return inputPanel.contains(document.activeElement) ? document.activeElement : output;
  if (!viewer.hidden) return findField.hidden ? viewer : findField;
  return program;
}

function restoreKeyboard() {
  keyboardHolder()?.focus({ preventScroll: true });
}

document.addEventListener('focusout', () => {
  setTimeout(() => {
    const lost = !document.activeElement || document.activeElement === document.body;
    if (lost && document.hasFocus()) restoreKeyboard();
  });
});

// --- The editor window -----------------------------------------------------------------------

const editorPlace = { ...VIEW_FACTS.editorPlace };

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
    // A browser that keeps nothing (private mode, storage full) still lets the user work,
    // told each time that the program lives only in the editor.
    programNotKept();
    return;
  }
  programKept();
}

// --- The storage note ------------------------------------------------------------------------
// When the browser refuses to keep the program, a note says so until keeping works again,
// and a mark tells the next session that what it finds kept is older than the last text.

const UNKEPT_MARK = 'zuro.program.unkept';
const storageNote = $('StorageNote');
const NOT_KEPT_NOTE = 'БРАУЗЕР НЕ СОХРАНИЛ ПРОГРАММУ: ЕГО ХРАНИЛИЩЕ ОТКАЗАЛО. '
  + 'ОНА ЕСТЬ ТОЛЬКО В РЕДАКТОРЕ — СОХРАНИТЕ ЕЁ В ФАЙЛ.';
const OLDER_KEPT_NOTE = 'В ПРОШЛЫЙ РАЗ БРАУЗЕР НЕ СОХРАНИЛ ПРОГРАММУ: '
  + 'В РЕДАКТОРЕ ТО, ЧТО ОН СОХРАНИЛ РАНЬШЕ.';

function showStorageNote(text) {
  storageNote.textContent = text;
  storageNote.hidden = false;
}

function programNotKept() {
  showStorageNote(NOT_KEPT_NOTE);
  try {
    localStorage.setItem(UNKEPT_MARK, '1');
  } catch {
    // Even the mark does not fit: the older program goes, so that none comes back unsaid.
    try {
      localStorage.removeItem(KEPT_PROGRAM);
      localStorage.setItem(UNKEPT_MARK, '1');
    } catch {
      // Nothing is kept at all; the note has said so.
    }
  }
}

function programKept() {
  if (storageNote.textContent === NOT_KEPT_NOTE) storageNote.hidden = true;
  try {
    localStorage.removeItem(UNKEPT_MARK);
  } catch {
    // Nothing to clear in a browser that keeps nothing.
  }
}

// What the browser keeps under the name; null also when it keeps nothing at all.
function keptItem(name) {
  try {
    return localStorage.getItem(name);
  } catch {
    return null;
  }
}

function noteAnOlderKeptProgram() {
  if (keptItem(UNKEPT_MARK)) showStorageNote(OLDER_KEPT_NOTE);
}

storageNote.addEventListener('click', () => { storageNote.hidden = true; });

function setProgramText(text) {
  program.value = text;
  program.setSelectionRange(0, 0);
  program.scrollTop = 0;
  keepProgram();
}

// The desktop's text areas keep a 15 px scroll bar beside the text. Browsers draw theirs
// thinner or over the text, which would give the lines more room and wrap them elsewhere:
// the area's right padding takes up the difference, so every engine wraps at the desktop's
// inner width.
const DESKTOP_SCROLL_BAR_WIDTH = 15;

function giveDesktopInnerWidth(area) {
  const padding = parseFloat(getComputedStyle(area).paddingRight);
  const extra = area.clientWidth - (area.offsetWidth - DESKTOP_SCROLL_BAR_WIDTH);
  if (extra !== 0) area.style.paddingRight = `${padding + extra}px`;
}

// WebKit sets each letter of the text a whole pixel wide, so its lines grow wider than the
// desktop's, which wraps at the font's own widths. The drift is measured on a sample of
// program text against the same text at 100 times the size, where the rounding no longer
// counts, and letter spacing takes it back: a long line then ends within a fraction of a
// pixel of where the desktop's does. Other engines need none.
const LETTER_WIDTH_SAMPLE = 'АБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ абвгдеёжзийклмнопрстуфхцчшщъыьэюя 0123456789 ЗАГ ПРИ ВЫВ ПСТ *.,:;!?-+'.repeat(3);

function giveDesktopLetterWidths(area) {
  const style = getComputedStyle(area);
  const probe = document.createElement('span');
  probe.style.cssText = 'position:absolute;visibility:hidden;white-space:pre;font-kerning:none';
  probe.style.fontFamily = style.fontFamily;
  probe.textContent = LETTER_WIDTH_SAMPLE;
  document.body.append(probe);
  const size = parseFloat(style.fontSize);
  probe.style.fontSize = `${size}px`;
  const shown = probe.getBoundingClientRect().width;
  probe.style.fontSize = `${size * 100}px`;
  const exact = probe.getBoundingClientRect().width / 100;
  probe.remove();
  const spacing = (exact - shown) / LETTER_WIDTH_SAMPLE.length;
  if (Math.abs(spacing) >= 0.01) area.style.letterSpacing = `${spacing}px`;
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

function displayedLines(text = program.value) {
  const lines = text.split('\n');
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
  mirror.style.letterSpacing = style.letterSpacing;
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

// Only the lines the store takes are read at a run start: the text lines up to the store's
// size in line breaks give at least that many displayed lines. How many the editor displays
// in all is counted once a run reaches beyond them.
function linesThatCanRun() {
  const text = program.value;
  let end = 0;
  for (let line = 0; line < STORE_LINES && end < text.length; ++line) {
    const next = text.indexOf('\n', end);
    end = next < 0 ? text.length : next + 1;
  }
  const lines = displayedLines(text.slice(0, end));
  const more = end < text.length || lines.length > STORE_LINES;
  return { lines: more ? lines.slice(0, STORE_LINES) : lines, more };
}

core.countDisplayedLines = () => displayedLines().length;

// --- Files -----------------------------------------------------------------------------------
// The bytes of a program file are made and read by the interpreter's own file code, on a
// file inside the module, so the page writes and reads exactly what the desktop does.

// A type of its own, so that the pickers' «ФАЙЛЫ ЗУРО» lists no other text files.
const programFileTypes = [{ description: 'ФАЙЛЫ ЗУРО', accept: { 'application/x-zuro': ['.ZUR'] } }];
let fileName = 'ПРОГРАММА';

function textOfProgramFile(bytes) {
  core.FS.writeFile(PROGRAM_FILE, bytes);
  return JSON.parse(call('zuro_read_program_file', 'string'));
}

function chooseWithInput(input = $('OpenInput')) {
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
  // Refused on its size alone, before it is read.
  if (file.size > PAGE_CAPACITY) {
    await showError('Text exceeds memo capacity');
    return;
  }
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
  // The name is typed in the page's own dialog and gets ".ZUR", as on the desktop: a save
  // picker keeps a name typed over its whole field as it stands, and a picked file cannot be
  // renamed.
  const name = await askFileName();
  if (name === null) return;
  if (!window.showSaveFilePicker) {
    download(bytes, `${name}.ZUR`);
    fileName = name;
    return;
  }
  let handle;
  try {
    // The picker only chooses the folder: it offers the whole name.
    handle = await window.showSaveFilePicker({ suggestedName: `${name}.ZUR`, types: programFileTypes });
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

// The page's name dialog, offering the last name opened or saved; null when the pupil
// cancels.
const saveBox = $('SaveBox');
const saveName = $('SaveName');

async function askFileName() {
  saveName.value = fileName;
  saveBox.returnValue = '';
  const closed = showDialog(saveBox);
  saveName.select();
  await closed;
  const name = saveName.value.trim();
  return saveBox.returnValue === 'ok' && name !== '' ? name : null;
}

saveBox.addEventListener('close', restoreKeyboard);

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
  if (!viewer.hidden) keepViewerPlace();
  viewer.hidden = false;
  giveDesktopInnerWidth(viewer);
  if (viewerText !== read.text) {
    viewerText = read.text;
    viewer.value = viewerText;
    viewer.setSelectionRange(0, 0);
  }
  viewerTextName = name;
  viewer.focus({ preventScroll: true });
  viewer.scrollTop = viewerPlaces.get(name) ?? 0;
}

// --- The viewer's keys -----------------------------------------------------------------------
// While the viewer shows, it holds the keyboard: the arrows, PageUp, PageDown, Home and End
// scroll it, Shift with them selects and Ctrl+C copies. A section's number (or an exercise's,
// "5.3") and Enter go to it, Ctrl+F finds, F1 opens the manual's page at the section being
// read, Escape closes the find field, then the viewer. Each text reopens where it was left.

const MANUAL_PAGE = 'manual.html';
const viewerPlaces = new Map();
const viewerNote = $('ViewerNote');
const findField = $('ViewerFind');
let viewerTextName = '';
let viewerText = '';
let typedSection = '';

function keepViewerPlace() {
  viewerPlaces.set(viewerTextName, viewer.scrollTop);
}

function hideViewer() {
  keepViewerPlace();
  closeFind();
  showTypedSection('');
  viewer.hidden = true;
  restoreKeyboard();
}

// The places a reader goes to: each section's heading (a paragraph of its own line, "N.
// TITLE" in capitals), each exercise and each answer, with the manual page's anchor.
function viewerMarks(text) {
  const marks = [];
  const lines = text.split('\n');
  let offset = 0;
  lines.forEach((line, i) => {
    const alone = (lines[i - 1] ?? '').trim() === '' && (lines[i + 1] ?? '').trim() === '';
    let found = alone && /^(\d+)\. (?!.*[a-zа-яё])/.exec(line);
    if (found) marks.push({ offset, number: found[1], anchor: `section-${found[1]}` });
    found = /^(Упражнение|Ответ) (\d+)\.(\d+)\./.exec(line);
    if (found) {
      const kind = found[1] === 'Ответ' ? 'answer' : 'exercise';
      marks.push({ offset, number: kind === 'exercise' ? `${found[2]}.${found[3]}` : null,
        anchor: `${kind}-${found[2]}-${found[3]}` });
    }
    offset += line.length + 1;
  });
  return marks;
}

// How far down the viewer's text each offset stands, laid out as the viewer lays it out.
function viewerTops(offsets) {
  const style = getComputedStyle(viewer);
  const mirror = $('Mirror');
  mirror.style.font = style.font;
  mirror.style.letterSpacing = style.letterSpacing;
  mirror.style.width = `${viewer.clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight)}px`;
  const text = viewer.value;
  const pieces = [];
  let from = 0;
  for (const offset of offsets) {
    pieces.push(text.slice(from, offset), document.createElement('span'));
    from = offset;
  }
  // Only the text up to the last offset is laid out, with the rest of its line: a mark with
  // nothing after it would stand at the top in WebKit.
  const lineEnd = text.indexOf('\n', from);
  mirror.replaceChildren(...pieces, text.slice(from, lineEnd < 0 ? undefined : lineEnd) || ' ');
  const tops = [...mirror.querySelectorAll('span')].map((span) => span.offsetTop);
  mirror.replaceChildren();
  mirror.style.font = '';
  return tops;
}

function scrollViewerTo(offset) {
  viewer.scrollTop = viewerTops([offset])[0];
}

function viewerLineHeight() {
  const [first, second] = viewerTops([0, viewer.value.indexOf('\n') + 1]);
  return second - first || parseFloat(getComputedStyle(viewer).fontSize);
}

function scrollViewer(key, ctrl) {
  const line = viewerLineHeight();
  const page = Math.max(line, Math.floor((viewer.clientHeight - 8) / line) * line);
  const steps = { ArrowUp: -line, ArrowDown: line, PageUp: -page, PageDown: page };
  if (key === 'Home' || (ctrl && key === 'ArrowUp')) viewer.scrollTop = 0;
  else if (key === 'End' || (ctrl && key === 'ArrowDown')) viewer.scrollTop = viewer.scrollHeight;
  else viewer.scrollTop += steps[key];
}

function showTypedSection(typed) {
  typedSection = typed;
  viewerNote.textContent = typed;
  viewerNote.hidden = typed === '';
}

function goToTypedSection() {
  const mark = viewerMarks(viewer.value).find((candidate) => candidate.number === typedSection);
  showTypedSection('');
  if (mark) scrollViewerTo(mark.offset);
}

// The section being read: the last place whose line stands at or above the viewer's top.
function manualAnchorBeingRead() {
  const marks = viewerMarks(viewer.value);
  const tops = viewerTops(marks.map((mark) => mark.offset));
  let anchor = '';
  tops.forEach((top, i) => {
    if (top <= viewer.scrollTop + 1) anchor = marks[i].anchor;
  });
  return anchor;
}

function openManualPage() {
  const anchor = viewerTextName === '2.TXT' ? manualAnchorBeingRead() : '';
  const url = new URL(MANUAL_PAGE, document.baseURI);
  url.hash = anchor;
  window.open(url.href, '_blank', 'noopener');
}

function openFind() {
  findField.hidden = false;
  findField.select();
  findField.focus();
}

function closeFind() {
  if (findField.hidden) return false;
  findField.hidden = true;
  restoreKeyboard();
  return true;
}

// Finds the field's text in the viewer, ignoring case, from the current match on (forward) or
// before it (backward), wrapping round the text's ends; the match is selected and shown.
function findInViewer(direction, again = true) {
  const wanted = findField.value.toLowerCase();
  if (wanted === '') return;
  const text = viewer.value.toLowerCase();
  const start = viewer.selectionStart;
  let at;
  if (direction > 0) {
    at = text.indexOf(wanted, again ? start + 1 : start);
    if (at < 0) at = text.indexOf(wanted);
  } else {
    at = start > 0 ? text.lastIndexOf(wanted, start - 1) : -1;
    if (at < 0) at = text.lastIndexOf(wanted);
  }
  if (at < 0) return;
  viewer.setSelectionRange(at, at + wanted.length);
  const top = viewerTops([at])[0];
  if (top < viewer.scrollTop || top > viewer.scrollTop + viewer.clientHeight - 2 * viewerLineHeight())
    viewer.scrollTop = top - viewerLineHeight();
}

findField.addEventListener('input', () => findInViewer(1, false));

// The viewer's text area is not read-only, so that Shift with the arrows selects in every
// engine; nothing typed, pasted, dropped or composed changes its text.
viewer.addEventListener('beforeinput', (event) => event.preventDefault());
viewer.addEventListener('input', () => {
  const top = viewer.scrollTop;
  viewer.value = viewerText;
  viewer.scrollTop = top;
});

const VIEWER_SCROLL_KEYS = new Set(['ArrowUp', 'ArrowDown', 'PageUp', 'PageDown', 'Home', 'End']);

// The viewer's keys; true for a key it took. Every key but a selection and a copy is the
// viewer's, so nothing typed reaches the program behind it.
function viewerKey(event) {
  const { key } = event;
  const plain = !event.ctrlKey && !event.altKey && !event.metaKey;
  if (key === 'Escape') {
    if (!closeFind()) hideViewer();
    return true;
  }
  if (key === 'F3' || (event.target === findField && key === 'Enter')) {
    findInViewer(event.shiftKey ? -1 : 1);
    return true;
  }
  if (event.ctrlKey && !event.altKey && (key === 'f' || key === 'F' || event.code === 'KeyF')) {
    openFind();
    return true;
  }
  if (key === 'F1') {
    openManualPage();
    return true;
  }
  if (event.target === findField) return key === 'Tab';
  // By the key's place, so that a Russian layout copies too.
  if (event.ctrlKey && ['KeyC', 'KeyA', 'Insert'].includes(event.code)) return false;
  if (VIEWER_SCROLL_KEYS.has(key)) {
    if (event.shiftKey) return false;
    scrollViewer(key, event.ctrlKey);
    return true;
  }
  if (plain && (/^[0-9]$/.test(key) || (key === '.' && /^\d+$/.test(typedSection)))) {
    showTypedSection(typedSection + key);
    return true;
  }
  if (key === 'Backspace') showTypedSection(typedSection.slice(0, -1));
  else if (key === 'Enter') goToTypedSection();
  else if (key !== 'Shift' && key !== 'Control') showTypedSection('');
  return true;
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
  if (view.typing) answerField.value = view.entry;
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

// While the run window shows, the editor takes neither the pointer nor the keyboard. The veil
// and the tab order do it, not inert or read-only, which lay the editor's text out again.
const editorVeil = $('EditorVeil');
const editorFocusables = [program, findField];

function veilEditor(veiled) {
  editorVeil.hidden = !veiled;
  if (veiled) editor.setAttribute('aria-hidden', 'true');
  else editor.removeAttribute('aria-hidden');
  for (const element of editorFocusables) {
    if (veiled) element.tabIndex = -1;
    else element.removeAttribute('tabindex');
  }
}

// Focus that reaches the veiled editor anyway, given by a script, goes back to the run window.
editor.addEventListener('focusin', () => {
  if (runShown()) restoreKeyboard();
});

function runClicked() {
  veilEditor(true);
  runWindow.hidden = false;
  output.focus();
  const { lines, more } = linesThatCanRun();
  // The run window opens at its offset from the editor.
  runWindow.style.left = `${editorPlace.left + RUN_WINDOW_OFFSET.left}px`;
  runWindow.style.top = `${editorPlace.top + RUN_WINDOW_OFFSET.top}px`;
  if (machineShown) placeMachineView();
  call('zuro_open', null, ['string', 'number', 'number'], [lines.join('\n'), lines.length, more ? 1 : 0]);
  applyView();
  if (!framing) {
    framing = true;
    requestAnimationFrame(frame);
  }
}

function closeRunWindow() {
  if (!runShown()) return;
  runWindow.hidden = true;
  // The machine view closes with the window: the next run's first F2 shows it again.
  machineShown = false;
  machineView.hidden = true;
  call('zuro_closed');
  applyView();
  flushOutput();
  veilEditor(false);
  restoreKeyboard();
}

function answerClicked() {
  call('zuro_answer', null, ['string'], [answerField.value]);
  answerField.value = applyView().entry;
}

// --- The machine view ------------------------------------------------------------------------

$('MachineCellsHeading').textContent = CAPTIONS.cellsHeading;
$('MachineLinesHeading').textContent = CAPTIONS.linesHeading;

function placeMachineView() {
  const left = parseInt(runWindow.style.left, 10);
  const besideRight = left + RUN_WINDOW_WIDTH + 8;
  const width = machineView.offsetWidth;
  machineView.style.left = `${besideRight + width <= window.innerWidth ? besideRight : Math.max(0, left - width - 8)}px`;
  machineView.style.top = runWindow.style.top;
}

// A caption with its figures in place of %1 and %2, in one pass, so that a figure's own text
// is never read as a place.
function caption(format, ...figures) {
  return format.replace(/%([12])/g, (_, place) => String(figures[place - 1]));
}

function rows(element, entries, total, format) {
  const text = entries.map(([first, second]) => caption(format, first, second));
  if (total > entries.length) text.push(caption(CAPTIONS.moreRows, total - entries.length));
  element.textContent = text.join('\n');
}

function refreshMachine() {
  if (!machineShown) return;
  machineRefreshed = now();
  machineChanged = false;
  const machine = JSON.parse(call('zuro_machine', 'string'));
  const view = lastView;
  $('MachineCounter').textContent = caption(CAPTIONS.counter, machine.counter, machine.counterLine);
  $('MachineAccumulator').textContent = caption(CAPTIONS.accumulator, machine.accumulator);
  $('MachineSteps').textContent = caption(CAPTIONS.steps, machine.steps);
  $('MachinePace').textContent = caption(CAPTIONS.pace, view.pace, view.paused ? CAPTIONS.paused : '');
  rows($('MachineCells'), machine.cells, machine.cellsWritten, CAPTIONS.cellRow);
  rows($('MachineLines'), machine.lines, machine.linesVisited, CAPTIONS.lineRow);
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

// The run's keys by KeyboardEvent.key, each with the value the core takes for it and whether
// Shift with it selects instead.
const LEARNER_KEYS = new Map(Object.entries(VIEW_FACTS.keys));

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
  const learnerKey = LEARNER_KEYS.get(event.key);
  if (!learnerKey || (event.shiftKey && learnerKey.shiftSelects)) return false;
  const handled = call('zuro_press', 'number', ['number'], [learnerKey.key]) !== 0;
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

// Tab in the editor's text has nowhere else to take the focus, and enters nothing, as on the
// desktop: the keyboard stays in the page.
function tabInEditor(event) {
  return event.key === 'Tab' && event.target === program && !event.ctrlKey && !event.altKey && !event.metaKey;
}

function editorKey(event) {
  if (!editor.contains(document.activeElement) || !movePanel.hidden || !viewer.hidden) return false;
  if (event.altKey || event.metaKey || event.shiftKey) return false;
  const name = event.ctrlKey ? `ctrl+${event.key.toLowerCase()}` : event.key;
  const action = editorKeys[name];
  if (!action) return false;
  action();
  return true;
}

// F5 is the page's while it has the focus: it runs or does nothing, and never reloads the
// page with the run and the cells in it. The check panel's keys are its own, as the check
// window's are on the desktop: they reach neither the help nor the editor behind it.
document.addEventListener('keydown', (event) => {
  let handled = false;
  if (!editor.hidden && !errorBox.open && !saveBox.open && !checkView.contains(event.target))
    handled = runShown() ? runKey(event) : viewer.hidden ? editorKey(event) || tabInEditor(event) : viewerKey(event);
  if (handled || event.key === 'F5') event.preventDefault();
});

// --- The check (F6) -------------------------------------------------------------------------
// F6 checks the editor's displayed lines against a task, Shift+F6 chooses another; the
// cases run in the core a slice at a time from the page's clock, so the page goes on
// answering. The panel "ПРОВЕРКА" shows the sheet the grading library makes; Enter or a
// click on a case replays it in the run window.

const checkView = $('CheckView');
const checkCases = $('CheckCases');
const taskChooser = $('TaskChooser');
const CHECK_SLICE_MILLISECONDS = 8;
const CHECK_VIEW_WIDTH = 360;
let checkTimer = 0;

function placeCheckView() {
  const besideRight = editorPlace.left + EDITOR_SIZE.width + 8;
  const left = besideRight + CHECK_VIEW_WIDTH <= window.innerWidth ? besideRight : Math.max(0, editorPlace.left - CHECK_VIEW_WIDTH - 8);
  checkView.style.left = `${left}px`;
  checkView.style.top = `${editorPlace.top}px`;
}

// The class's tasks when a class server serves the page, the course's tasks and a last row
// for a task file; resolves to a row's action as it is clicked, so that a file is asked for
// at once, or to null when the chooser closes otherwise.
function askForTask() {
  const list = $('TaskList');
  const courseTasks = JSON.parse(call('zuro_course_tasks', 'string'));
  return new Promise((resolve) => {
    const row = (label, action) => {
      const button = document.createElement('button');
      button.type = 'button';
      button.textContent = label;
      button.addEventListener('click', () => {
        resolve(action);
        taskChooser.close();
      });
      return button;
    };
    list.replaceChildren(
      ...classTaskRows(row),
      ...courseTasks.map((task) => row(task.label, { course: task.path })),
      row('ФАЙЛ ЗАДАНИЯ…', { file: true }),
    );
    // After a click the promise holds the row's action already: the close changes nothing.
    showDialog(taskChooser).then(() => resolve(null));
    list.querySelector('button').focus();
  });
}

async function chooseTaskFile() {
  const input = $('TaskInput');
  if (!window.showOpenFilePicker) return chooseWithInput(input);
  try {
    const [handle] = await window.showOpenFilePicker({ types: [{ description: 'ЗАДАНИЯ', accept: { 'text/plain': ['.toml'] } }] });
    return await handle.getFile();
  } catch (failure) {
    if (failure.name === 'AbortError') return null;
    throw failure;
  }
}

// True once a task is chosen; a task that cannot be read leaves the one chosen before.
async function chooseTask() {
  const chosen = await askForTask();
  if (!chosen) return false;
  let failure;
  if (chosen.course) {
    failure = call('zuro_choose_course_task', 'string', ['string'], [chosen.course]);
  } else if (chosen.classTask) {
    failure = await chooseClassTask(chosen.classTask);
  } else {
    let file;
    try {
      file = await chooseTaskFile();
    } catch (problem) {
      failure = `Cannot open file. ${problem.message}`;
    }
    if (!file && !failure) return false;
    if (file) failure = call('zuro_choose_task_text', 'string', ['string', 'string'], [await file.text(), file.name]);
  }
  if (failure) {
    await showError(failure);
    return false;
  }
  return true;
}

async function checkPressed(chooseAnother) {
  if (chooseAnother || !call('zuro_task_chosen', 'number')) {
    if (!(await chooseTask())) return;
  }
  const lines = displayedLines();
  call('zuro_check_start', null, ['string', 'number'], [lines.join('\n'), lines.length]);
  if (checkView.hidden) {
    placeCheckView();
    checkView.hidden = false;
  }
  clearTimeout(checkTimer);
  restoreKeyboard();
  checkSlice();
}

function checkSlice() {
  // "ЗАКРЫТЬ" ended the session: the check ends with it.
  if (editor.hidden) {
    checkView.hidden = true;
    checkTimer = 0;
    return;
  }
  const sheet = JSON.parse(call('zuro_check_slice', 'string', ['number'], [CHECK_SLICE_MILLISECONDS]));
  showSheet(sheet);
  checkTimer = sheet.finished ? 0 : setTimeout(checkSlice, 0);
  checkView.dataset.running = String(!sheet.finished);
  // The failing case is the one replayed first: Enter replays it.
  if (sheet.finished && sheet.failure !== null && editor.contains(document.activeElement)) checkCases.children[sheet.failure].focus();
}

function showSheet(sheet) {
  $('CheckTitle').textContent = sheet.title;
  $('CheckPoints').textContent = sheet.pointsLine;
  while (checkCases.children.length > sheet.rows.length) checkCases.lastElementChild.remove();
  sheet.rows.forEach((row, i) => {
    let item = checkCases.children[i];
    if (!item) {
      item = document.createElement('div');
      item.className = 'case';
      item.tabIndex = 0;
      item.setAttribute('role', 'option');
      checkCases.append(item);
    }
    if (item.textContent !== row.line) item.textContent = row.line;
  });
  $('CheckDifference').textContent = sheet.difference;
}

// Escape on the panel closes it, as on the desktop; a check going on ends with it.
function closeCheckView() {
  clearTimeout(checkTimer);
  checkTimer = 0;
  checkView.dataset.running = 'false';
  checkView.hidden = true;
  restoreKeyboard();
}

function replayCase(row) {
  if (runShown() || !call('zuro_check_replay', 'number', ['number'], [row])) return;
  runClicked();
}

checkCases.addEventListener('click', (event) => {
  const row = [...checkCases.children].indexOf(event.target);
  if (event.button === 0 && row >= 0) replayCase(row);
});
checkCases.addEventListener('keydown', (event) => {
  const row = [...checkCases.children].indexOf(event.target);
  if (row < 0) return;
  const step = { ArrowDown: 1, ArrowUp: -1 }[event.key];
  if (event.key === 'Escape') closeCheckView();
  else if (event.key === 'Enter') replayCase(row);
  else if (step) checkCases.children[row + step]?.focus();
  else return;
  event.preventDefault();
});

// F6 and Shift+F6 from the editor and from the panel, while neither a run, a box nor the
// chooser is open.
document.addEventListener('keydown', (event) => {
  if (event.key !== 'F6' || event.ctrlKey || event.altKey || event.metaKey) return;
  event.preventDefault();
  if (errorBox.open || taskChooser.open || editor.hidden || runShown()) return;
  if (!editor.contains(document.activeElement) && !checkView.contains(document.activeElement)) return;
  if (!movePanel.hidden || !viewer.hidden) return;
  checkPressed(event.shiftKey);
});

// --- Wiring ----------------------------------------------------------------------------------

// The note that the program has ended stands where the editor first stood.
function closeClicked() {
  if (runShown()) closeRunWindow();
  editor.hidden = true;
  const closedNote = $('Closed');
  closedNote.style.left = `${VIEW_FACTS.editorPlace.left}px`;
  closedNote.style.top = `${VIEW_FACTS.editorPlace.top}px`;
  closedNote.hidden = false;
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
onClick(viewer, hideViewer);
onClick(output, () => {
  call('zuro_output_clicked');
  applyView();
});
onClick($('Yes'), answerClicked);
$('Restart').addEventListener('click', () => location.reload());

// Labels and the move panel never take the focus: the editor text keeps it.
editor.addEventListener('mousedown', (event) => {
  if (![program, viewer, findField].includes(event.target)) event.preventDefault();
});
// The machine view is a panel beside the run window, which keeps the keyboard.
machineView.addEventListener('mousedown', (event) => event.preventDefault());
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

// The class's tasks as rows of the F6 chooser, under the class's heading; none before a
// pupil logs in.
function classTaskRows(row) {
  if (classPanel.hidden || $('ClassPupil').hidden || !classState.tasks.length) return [];
  const heading = document.createElement('div');
  heading.className = 'group';
  heading.textContent = 'КЛАСС';
  return [heading, ...classState.tasks.map((task) => row(task.title, { classTask: task.name }))];
}

// Fetches the pupil's copy of the class's task, without its hidden cases, and checks
// against it as against a task file; the failure's message, empty when none.
async function chooseClassTask(name) {
  let reply;
  try {
    reply = await fetch(`/api/task?name=${encodeURIComponent(name)}`, { credentials: 'same-origin' });
  } catch {
    return 'НЕТ СВЯЗИ С СЕРВЕРОМ';
  }
  if (!reply.ok) {
    if (reply.status === 401) showClassLogin();
    return (await reply.json().catch(() => null))?.error ?? 'НЕТ СВЯЗИ С СЕРВЕРОМ';
  }
  return call('zuro_choose_task_text', 'string', ['string', 'string'], [await reply.text(), `${name}.toml`]);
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
  restoreKeyboard();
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

editor.tabIndex = -1;
placeEditor();
editor.hidden = false;
giveDesktopInnerWidth(program);
giveDesktopLetterWidths(program);
program.value = keptItem(KEPT_PROGRAM) ?? '\n';
noteAnOlderKeptProgram();
program.setSelectionRange(0, 0);
restoreKeyboard();
applyView();
flushOutput();
document.documentElement.dataset.ready = 'true';
performance.mark('zuro-ready');
