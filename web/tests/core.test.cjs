// The page's core against zuro-run: every example program, and a few that fail, give the
// same output area, end message included, and the same prompts and failure messages.
//   node --test web/tests/   (ZURO_WEB_BUILD: the page's build, ZURO_RUN: zuro-run)

const { test } = require('node:test');
const assert = require('node:assert/strict');
const { execFileSync, spawnSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');

const root = path.resolve(__dirname, '../..');
const site = path.resolve(process.env.ZURO_WEB_BUILD ?? path.join(root, 'build/web'), 'site');
const zuroRun = process.env.ZURO_RUN ?? path.join(root, 'build/zuro-run');
const examples = path.join(root, 'examples');
const SEED = 2024;
// The run's pause and step keys, by the values the core gives the page for them.
let KEY;

async function loadCore() {
  const create = require(path.join(site, 'zuro-core.js'));
  // Node 20 cannot fetch the module's .wasm itself.
  const core = await create({ wasmBinary: fs.readFileSync(path.join(site, 'zuro-core.wasm')) });
  const { keys } = JSON.parse(core.ccall('zuro_view_facts', 'string', [], []));
  KEY = { pause: keys[' '].key, stepForward: keys.ArrowRight.key };
  return core;
}

const cp1251 = new TextDecoder('windows-1251');
const encoder = (() => {
  const table = new Map();
  for (let byte = 0; byte < 256; ++byte) table.set(cp1251.decode(Uint8Array.of(byte)), byte);
  return (text) => Uint8Array.from([...text], (c) => table.get(c));
})();


function calls(core) {
  return (name, returns = null, types = [], args = []) => core.ccall(name, returns, types, args);
}

// Opens the run window on the lines and pauses it, so that each tick is the learner's.
function openPaused(call, lines) {
  call('zuro_open', null, ['string', 'number', 'number'], [lines.join('\n'), lines.length, 0]);
  call('zuro_press', 'number', ['number'], [KEY.pause]);
}

// Runs a program file as a learner steps through it in the page, one tick at a time,
// answering each input request with the next answer and closing each error box; returns
// the output area and what zuro-run writes to standard error for the same run. The
// failures here come from lines that leave the counter on themselves, so the counter names
// the failing line.
function runInCore(core, file, answers) {
  const call = calls(core);
  core.FS.writeFile(call('zuro_program_file_path', 'string'), fs.readFileSync(file));
  const { text, failure } = JSON.parse(call('zuro_read_program_file', 'string'));
  assert.equal(failure, undefined);
  const lines = text.split('\n');
  if (lines[lines.length - 1] === '') lines.pop();
  call('zuro_set_seed', null, ['number'], [SEED]);
  openPaused(call, lines);
  let area = [];
  const messages = [];
  const name = path.basename(file);
  const take = () => {
    const view = JSON.parse(call('zuro_view', 'string'));
    if (view.rewritten) area = [];
    area.push(...view.appended);
    area.splice(0, view.dropped);
    if (view.failure) {
      const { counter } = JSON.parse(call('zuro_machine', 'string'));
      messages.push(`${name}:${counter}: ${view.failure}`);
      call('zuro_failure_closed');
    }
    return view;
  };
  let view = take();
  const pending = [...answers];
  for (let ticks = 0; ticks < 1_000_000; ++ticks) {
    if (view.inputVisible && !view.ticksDue) {
      messages.push(view.prompt);
      if (pending.length === 0) break;
      call('zuro_answer', null, ['string'], [pending.shift()]);
    } else if (view.ticksDue) {
      call('zuro_press', 'number', ['number'], [KEY.stepForward]);
    } else {
      break;
    }
    view = take();
  }
  call('zuro_closed');
  return { area, messages };
}

function runInZuroRun(file, answers) {
  const input = answers.length ? `${answers.join('\n')}\n` : '';
  const result = spawnSync(zuroRun, ['--seed', String(SEED), '--final', path.basename(file)], {
    cwd: path.dirname(file), input, encoding: 'utf8',
  });
  const lines = (text) => text.split('\n').filter((line, i, all) => i < all.length - 1 || line !== '');
  return { area: lines(result.stdout), messages: lines(result.stderr) };
}

function answersOf(file) {
  const input = file.replace(/\.ZUR$/, '.input');
  return fs.existsSync(input) ? fs.readFileSync(input, 'utf8').split('\n').filter((a, i, all) => i < all.length - 1 || a !== '') : [];
}

// Programs that fail: a step, an answer, a cell number, a jump out and back.
const failing = {
  'division.ZUR': { text: 'ЗАГ 7\nДЕЛ 0\nВЫВ\nПСТ ДАЛЬШЕ', answers: [] },
  'answers.ZUR': { text: 'ВВД ЧИСЛО?\nВЫВ\nВВД ЕЩЁ?\nВЫВ', answers: ['семь', '$1F', '12x', '-5'] },
  'cells.ZUR': { text: 'ЗАГ 5\nПЕР 40000\nЗАГ №99999\nВЫВ\nПЕР 0\nВЫВ', answers: [] },
  'overflow.ZUR': { text: 'ЗАГ 99999999999\nПРИ 2147483647\nПРИ 1\nВЫВ\nОЧС\nВЫВ', answers: [] },
};

test('every example program gives the output, prompts and messages zuro-run gives', async () => {
  const core = await loadCore();
  const programs = fs.readdirSync(examples).filter((name) => name.endsWith('.ZUR')).sort();
  assert.ok(programs.length >= 5, `examples found: ${programs}`);
  for (const name of programs) {
    const file = path.join(examples, name);
    const expected = runInZuroRun(file, answersOf(file));
    const actual = runInCore(core, file, answersOf(file));
    assert.deepEqual(actual, expected, name);
    assert.equal(actual.area.at(-1), 'ДЛЯ ПРОДОЛЖЕНИЯ ШЁЛКНИ ТУТ', name);
  }
});

test('failing steps and rejected answers are reported as zuro-run reports them', async () => {
  const core = await loadCore();
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'zuro-core-'));
  try {
    for (const [name, { text, answers }] of Object.entries(failing)) {
      const file = path.join(folder, name);
      fs.writeFileSync(file, encoder(text.replaceAll('\n', '\r\n')));
      const expected = runInZuroRun(file, answers);
      assert.ok(expected.messages.some((line) => line.startsWith(`${name}:`)), `${name} fails in zuro-run`);
      assert.deepEqual(runInCore(core, file, answers), expected, name);
    }
  } finally {
    fs.rmSync(folder, { recursive: true });
  }
});

test('a program file is written as the desktop writes it: Windows-1251, CR LF, nothing added', async () => {
  const core = await loadCore();
  const call = calls(core);
  const cases = [
    ['', []],
    ['ЗАГ 2\nВЫВ', [0xc7, 0xc0, 0xc3, 0x20, 0x32, 0x0d, 0x0a, 0xc2, 0xdb, 0xc2]],
    ['ПСТ №ё\n', [0xcf, 0xd1, 0xd2, 0x20, 0xb9, 0xb8, 0x0d, 0x0a]],
    ['\n\n', [0x0d, 0x0a, 0x0d, 0x0a]],
    ['ПСТ 😀', [0xcf, 0xd1, 0xd2, 0x20, 0x3f]],
  ];
  for (const [text, bytes] of cases) {
    assert.equal(call('zuro_write_program_file', 'string', ['string'], [text]), '');
    assert.deepEqual([...core.FS.readFile(call('zuro_program_file_path', 'string'))], bytes, JSON.stringify(text));
  }
});

test('a program file is read as the desktop reads it: every break one, a NUL ends the text', async () => {
  const core = await loadCore();
  const call = calls(core);
  const cases = [
    [[0xc2, 0xdb, 0xc2, 0x0a, 0x0d, 0x41, 0x0d, 0x0a, 0x42, 0x0d], 'ВЫВ\n\nA\nB\n'],
    [[0x41, 0x00, 0x42], 'A'],
    [[0x98, 0xff], '\u0098я'],
  ];
  for (const [bytes, text] of cases) {
    core.FS.writeFile(call('zuro_program_file_path', 'string'), Uint8Array.from(bytes));
    assert.deepEqual(JSON.parse(call('zuro_read_program_file', 'string')), { text }, JSON.stringify(bytes));
  }
});

test('the output area keeps the last 100 000 lines of a long run', async () => {
  const call = calls(await loadCore());
  openPaused(call, ['ПРИ 1', 'ВЫВ', 'ВВХ 3']);
  let area = [];
  for (let i = 0; i < 3 * 115_000; ++i) {
    call('zuro_press', 'number', ['number'], [KEY.stepForward]);
    if (i % 5000 === 0 || i === 3 * 115_000 - 1) {
      const view = JSON.parse(call('zuro_view', 'string'));
      if (view.rewritten) area = [];
      area.push(...view.appended);
      area.splice(0, view.dropped);
    }
  }
  assert.ok(area.length >= 100_000 && area.length < 110_000, `${area.length} lines kept`);
  assert.equal(area.at(-1), '115000');
  assert.equal(Number(area[0]), 115_000 - area.length + 1);
  call('zuro_closed');
});

// The run's one output: the page's area shows the lines `zuro-run --final` prints, on
// programs printing around the number kept (the last 100 000; the oldest 10 000 go on
// reaching 110 000). The desktop's window is compared the same way in
// tests/ui/output_agreement_test.cpp.
test('the page shows the lines zuro-run --final prints, around the number kept', async () => {
  const core = await loadCore();
  const call = calls(core);
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'zuro-core-'));
  try {
    for (const [printed, firstKept] of [[99_999, 1], [100_000, 1], [100_001, 1], [105_000, 1], [110_001, 10_001]]) {
      const program = ['ЗАГ 0', '*', '*', 'ПРИ 1', 'ВЫВ', `ЕСЛ ${printed}`, 'ВВХ 5'];
      const file = path.join(folder, 'PRINTER.ZUR');
      fs.writeFileSync(file, encoder(program.join('\r\n')));
      const expected = runInZuroRun(file, []).area;
      openPaused(call, program);
      let area = [];
      for (let ticks = 0; ; ++ticks) {
        // Looked at now and then, as the page's timer looks: drops and appends in between.
        const view = ticks % 7000 === 0 ? JSON.parse(call('zuro_view', 'string')) : null;
        if (view) {
          if (view.rewritten) area = [];
          area.splice(0, view.dropped);
          area.push(...view.appended);
          if (!view.ticksDue) break;
        }
        call('zuro_press', 'number', ['number'], [KEY.stepForward]);
      }
      call('zuro_closed');
      assert.equal(area.length, expected.length, `${printed} printed`);
      assert.deepEqual(area, expected, `${printed} printed`);
      assert.equal(area.length, printed - firstKept + 2, `${printed} printed`);
      assert.equal(area[0], String(firstKept));
      assert.equal(area.at(-1), 'ДЛЯ ПРОДОЛЖЕНИЯ ШЁЛКНИ ТУТ');
    }
  } finally {
    fs.rmSync(folder, { recursive: true });
  }
});

// The facts the page shows as the desktop does: the editor's place the desktop's tests find
// it at, the captions and figures tests/ui/run_learner_keys_test.cpp reads in the desktop's
// machine view, and each key doing on the page what it does in the desktop's run window.
test('the core gives the page where the editor first stands, the machine view, the keys and the offset the desktop has', async () => {
  const call = calls(await loadCore());
  const facts = JSON.parse(call('zuro_view_facts', 'string'));
  assert.deepEqual(facts.editorPlace, { left: 347, top: 260 });
  assert.deepEqual(facts.captions, {
    cellsHeading: 'ЯЧЕЙКИ, НОВЫЕ СВЕРХУ',
    linesHeading: 'СТРОКИ × РАЗ',
    counter: 'СЧЁТЧИК %1: %2',
    accumulator: 'АККУМУЛЯТОР %1',
    steps: 'ШАГОВ %1',
    pace: 'ТЕМП %1%2',
    paused: ' · ПАУЗА',
    cellRow: '%1 = %2',
    lineRow: '%1 × %2',
    moreRows: '… ЕЩЁ %1',
  });
  assert.equal(facts.listRows, 1000);
  assert.equal(facts.machineRefreshMilliseconds, 33);
  assert.deepEqual(facts.runWindowOffset, { left: 50, top: -50 });
  assert.deepEqual(
    Object.entries(facts.keys).map(([name, { shiftSelects }]) => [name, shiftSelects]),
    [['+', false], ['=', false], ['-', false], [' ', true], ['ArrowRight', true], ['ArrowLeft', true], ['Escape', false]],
  );

  const press = (name) => call('zuro_press', 'number', ['number'], [facts.keys[name].key]);
  const view = () => JSON.parse(call('zuro_view', 'string'));
  const steps = () => JSON.parse(call('zuro_machine', 'string')).steps;
  call('zuro_open', null, ['string', 'number', 'number'], [['ПРИ 1', 'ЗАП 0', 'ВВХ 1'].join('\n'), 3, 0]);
  assert.equal(press(' '), 1);
  assert.equal(view().paused, true);
  const standard = view().pace;
  for (const [name, faster] of [['+', true], ['-', false], ['=', true], ['-', false]]) {
    assert.equal(press(name), 1, name);
    assert.equal(view().pace !== standard, faster, name);
  }
  assert.equal(press('ArrowRight'), 1);
  assert.equal(steps(), 1);
  assert.equal(press('ArrowLeft'), 1);
  assert.equal(steps(), 0);
  assert.equal(press(' '), 1);
  assert.equal(view().paused, false);
  assert.equal(press('Escape'), 1);
  assert.equal(view().closeAsked, true);
  call('zuro_closed');
});
