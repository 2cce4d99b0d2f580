'use strict';
// The page in a real browser: Debian's Chromium, headless, driven by
// playwright-core, opens the built rfretune.html from disk and is held to
// the native program and the native module:
//
// - its version, and its policy: exactly default-src 'none', its one
//   script by hash with 'wasm-unsafe-eval', its one style by hash;
// - the demo files chosen through the file input: each file's type, its
//   table (every cell the CSV listing's, out-of-band records marked by a
//   word, frequency fields where the editor takes a value), the band
//   picture before and after the batch (one mark per stored frequency, the
//   derived ones apart, the ones outside the picture counted);
// - Preview: the preview's rows and its count;
// - an edit accepted (the table and the bytes as the editor leaves them),
//   converted and downloaded (the program's batch over those bytes); one
//   refused with the editor's text; Undo back to the file as loaded;
// - Export CSV: the CSV listing; a plan imported: refused with the
//   program's lines, or previewed and applied with the program's texts and
//   bytes, then undone;
// - Convert and download of every demo file: the program's bytes; of a
//   file the batch leaves: a message, and no download;
// - Download all: one ZIP, stored, of the files the batch changes, every
//   member's name, CRC and bytes the program's;
// - a file over the cap, an unknown ending, a withdrawn type and an empty
//   file: the module's texts, and the page goes on working;
// - a file dropped on the page: taken as a chosen one; its Preview reached
//   with Tab from the file's first control and pressed with Enter;
// - in a page whose module may grow to little memory, an allocation that
//   fails: reported, the module started afresh, the files loaded kept;
// - nothing requested but the page itself (a route refuses anything else),
//   and nothing on the console.
//
// A screenshot of the page with the demo files goes into the page's build
// folder (rfretune-page.png, and rfretune-page-360.png at 360 px wide).
//
//   node tests/web/browser_test.js [--page HTML] [--native BUILD] [--small-page HTML]
//
// The tests run in order over one page, the demo files chosen before them;
// each test leaves the files as loaded, and the one that converts a file
// the batch leaves loads it for Download all after it.
// (defaults build-web/rfretune.html, build, build-web-small/rfretune.html).
const { after, before, test } = require('node:test');
const assert = require('node:assert');
const crypto = require('node:crypto');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { pathToFileURL } = require('node:url');
const {
  RF_DONE, Option, NativeBuild, Run, RunOnCopy, NativeCalls: NativeCallsOf, ParseCsv, CsvRow,
} = require('./native.js');

const pagePath = Option('--page', 'build-web/rfretune.html');
const smallPagePath = Option('--small-page', 'build-web-small/rfretune.html');
const { program, harness, demoFolder } = NativeBuild(Option('--native', 'build'));
const NativeCalls = (calls) => NativeCallsOf(harness, calls);

// Chromium as the closed network here needs it: no sandbox as root, and
// none of the connections it makes by itself.
const kChromiumFlags = ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
                        '--disable-background-networking', '--disable-component-update', '--disable-sync'];

let context;
let page;
let scratch;
const demo = [];             // {name, path, bytes, listing, table, converted, convertedTable, dryRun, dryRunCsv}
const requests = [];         // every URL the browser asked for
const consoleMessages = [];  // errors and warnings on the console, and uncaught errors

function Demo(name) {
  return demo.find((file) => file.name === name);
}

// The program's texts end lines in CR LF; the page shows them as lines.
function Shown(text) {
  return text.toString('utf8').replace(/\r\n/g, '\n').trim();
}

// The section of a loaded file, by its name.
function Section(name, on = page) {
  return on.locator('section.file', { has: on.getByRole('heading', { level: 2, name, exact: true }) });
}

// The file's table as the page shows it: for each row, each shown column's
// value (a field's value for a frequency that takes one), which cells are
// fields, and the words that mark the row and its cells.
function ShownTable(section) {
  return section.locator('table.records').evaluate((table) => ({
    columns: [...table.querySelectorAll('thead th')].map((th) => th.dataset.column),
    rows: [...table.querySelectorAll('tbody tr')].map((tr) => ({
      cells: [...tr.children].map((cell) => {
        const input = cell.querySelector('input');
        return input ? input.value : cell.querySelector('.value').textContent;
      }),
      fields: [...tr.children].map((cell) => cell.querySelector('input') !== null),
      outside: tr.querySelector('.outside-marker') !== null,
      changed: [...tr.children].map((cell) => cell.querySelector('.changed-marker') !== null),
    })),
  }));
}

// The table the page should show: the listing's cells of the columns that
// some record fills or takes a value in, as loaded or now.
function ExpectedTable(table, loadedTable, listing, loadedListing) {
  const rows = ParseCsv(listing.toString('utf8'));
  const loadedRows = ParseCsv(loadedListing.toString('utf8'));
  const shown = table.columns.filter((column, k) => [table, loadedTable].some((t) =>
    t.rows.some((row) => row.cells[k] !== '' || row.editable.includes(column))));
  const indexes = shown.map((column) => rows[0].indexOf(column));
  const outside = rows[0].indexOf('outside_band');
  return {
    columns: shown,
    rows: rows.slice(1).map((cells, r) => ({
      cells: indexes.map((k) => cells[k]),
      fields: shown.map((column) => table.rows[r].editable.includes(column)),
      outside: cells[outside] === 'yes',
      changed: indexes.map((k) => loadedRows[r + 1] !== undefined && loadedRows[r + 1][k] !== cells[k]),
    })),
  };
}

// One strip of the band picture: each mark's text, and the note beside it.
async function ShownStrip(section, title) {
  const row = section.locator('.band-row', { has: page.getByText(title, { exact: true }) });
  return row.evaluate((box) => ({
    marks: [...box.querySelectorAll('svg line')].map((line) =>
      line.querySelector('title').textContent + (line.classList.contains('derived') ? ' derived' : '')).sort(),
    note: box.querySelector('.outside-picture').textContent,
  }));
}

function ExpectedStrip(marks) {
  const inside = marks.filter((mark) => mark.mhz >= 800 && mark.mhz <= 960);
  const outside = marks.length - inside.length;
  return {
    marks: inside.map((mark) => `${mark.text} MHz${mark.derived ? ' (derived) derived' : ''}`).sort(),
    outside,
  };
}

function CsvText(rows) {
  return rows.map(CsvRow).join('');
}

// Clicks a control and takes the download it starts: its name and bytes.
async function Download(control) {
  const [download] = await Promise.all([page.waitForEvent('download'), control.click()]);
  return { name: download.suggestedFilename(), bytes: fs.readFileSync(await download.path()) };
}

function Crc32(bytes) {
  let crc = 0xffffffff;
  for (const byte of bytes) {
    crc ^= byte;
    for (let k = 0; k < 8; ++k) crc = crc & 1 ? 0xedb88320 ^ (crc >>> 1) : crc >>> 1;
  }
  return (crc ^ 0xffffffff) >>> 0;
}

// Reads a ZIP from its end: the central directory's entries, each checked
// against its local header, stored (no compression), its CRC-32 over the
// bytes. Returns [{name, bytes}] in the directory's order.
function ReadZip(zip) {
  const end = zip.length - 22;
  assert.strictEqual(zip.readUInt32LE(end), 0x06054b50, 'no end of central directory where a ZIP without comment has it');
  const count = zip.readUInt16LE(end + 10);
  assert.strictEqual(zip.readUInt16LE(end + 8), count, 'the entries on this disk and in all differ');
  const directorySize = zip.readUInt32LE(end + 12);
  let at = zip.readUInt32LE(end + 16);
  assert.strictEqual(at + directorySize, end, 'the central directory does not end where the end record starts');
  const members = [];
  for (let k = 0; k < count; ++k) {
    assert.strictEqual(zip.readUInt32LE(at), 0x02014b50, `central directory entry ${k}`);
    const method = zip.readUInt16LE(at + 10);
    const crc = zip.readUInt32LE(at + 16);
    const compressed = zip.readUInt32LE(at + 20);
    const size = zip.readUInt32LE(at + 24);
    const nameSize = zip.readUInt16LE(at + 28);
    const extraSize = zip.readUInt16LE(at + 30);
    const commentSize = zip.readUInt16LE(at + 32);
    const local = zip.readUInt32LE(at + 42);
    const name = zip.subarray(at + 46, at + 46 + nameSize).toString('utf8');
    at += 46 + nameSize + extraSize + commentSize;

    assert.strictEqual(method, 0, `${name} is not stored`);
    assert.strictEqual(compressed, size, `${name}: stored, yet of two sizes`);
    assert.strictEqual(zip.readUInt32LE(local), 0x04034b50, `${name}: no local header`);
    assert.strictEqual(zip.readUInt16LE(local + 8), 0, `${name}: the local header's method`);
    assert.strictEqual(zip.readUInt32LE(local + 14), crc, `${name}: the local header's CRC`);
    assert.strictEqual(zip.readUInt32LE(local + 18), size, `${name}: the local header's size`);
    assert.strictEqual(zip.readUInt32LE(local + 22), size, `${name}: the local header's size`);
    const localNameSize = zip.readUInt16LE(local + 26);
    const localExtraSize = zip.readUInt16LE(local + 28);
    assert.strictEqual(zip.subarray(local + 30, local + 30 + localNameSize).toString('utf8'), name,
                       `${name}: the local header's name`);
    const start = local + 30 + localNameSize + localExtraSize;
    const bytes = zip.subarray(start, start + size);
    assert.strictEqual(Crc32(bytes), crc, `${name}: the CRC does not match its bytes`);
    members.push({ name, bytes });
  }
  assert.strictEqual(at, end, 'bytes between the central directory and its end');
  return members;
}

async function OpenPage(file, { countStarts = false } = {}) {
  const opened = await context.newPage();
  if (countStarts) {
    // Counts the module's starts: each instantiates its WebAssembly anew.
    await opened.addInitScript(() => {
      const instantiate = WebAssembly.instantiate;
      window.moduleStarts = 0;
      WebAssembly.instantiate = function (...args) {
        window.moduleStarts += 1;
        return instantiate.apply(this, args);
      };
    });
  }
  opened.on('console', (message) => {
    if (message.type() === 'error' || message.type() === 'warning') {
      consoleMessages.push(`${message.type()}: ${message.text()}`);
    }
  });
  opened.on('pageerror', (error) => consoleMessages.push('uncaught: ' + error.message));
  opened.setDefaultTimeout(20000);
  await opened.goto(pathToFileURL(file).href);
  return opened;
}

before(async () => {
  for (const needed of [pagePath, program, harness, demoFolder]) {
    assert.ok(fs.existsSync(needed), needed + ' is missing: build the page and the native program first');
  }
  scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'rfretune-browser-test-'));
  // What the native program and module say of each demo file.
  for (const name of fs.readdirSync(demoFolder).sort()) {
    const file = { name, path: path.join(demoFolder, name), bytes: fs.readFileSync(path.join(demoFolder, name)) };
    file.listing = (await RunOnCopy(program, name, file.bytes, ['--list', '--csv'])).run.stdout;
    file.dryRun = (await RunOnCopy(program, name, file.bytes, ['--dry-run'])).run.stdout;
    file.dryRunCsv = (await RunOnCopy(program, name, file.bytes, ['--dry-run', '--csv'])).run.stdout;
    const batch = await RunOnCopy(program, name, file.bytes, ['--no-backup']);
    assert.strictEqual(batch.run.status, 0, `the program's batch of ${name}: ${batch.run.stderr}`);
    file.converted = batch.after;
    const [table, convertedTable] = await NativeCalls([['table', name, file.bytes], ['table', name, file.converted]]);
    file.table = JSON.parse(table.text);
    file.convertedTable = JSON.parse(convertedTable.text);
    demo.push(file);
  }

  const { chromium } = require('playwright-core');
  context = await chromium.launchPersistentContext(path.join(scratch, 'profile'), {
    executablePath: '/usr/bin/chromium',
    headless: true,
    args: kChromiumFlags,
    acceptDownloads: true,
    viewport: { width: 1280, height: 900 },
  });
  context.on('request', (request) => requests.push(request.url()));
  // Only the pages themselves may load: anything else asked for fails.
  const pages = [pathToFileURL(pagePath).href, pathToFileURL(smallPagePath).href];
  await context.route('**/*', (route) => (pages.includes(route.request().url()) ? route.continue() : route.abort()));
  page = await OpenPage(pagePath);
  await page.getByLabel('Choose data files').setInputFiles(demo.map((file) => file.path));
});

after(async () => {
  if (context) await context.close();
  if (scratch) fs.rmSync(scratch, { recursive: true, force: true });
});

test('the page opens from disk with its version, under a policy of its own script and style only', async () => {
  const version = await Run(program, ['--version']);
  await page.locator('#version').getByText(version.stdout.toString().trim(), { exact: true }).waitFor();
  const found = await page.evaluate(() => ({
    policies: [...document.querySelectorAll('meta[http-equiv="Content-Security-Policy" i]')].map((m) => m.content),
    scripts: [...document.scripts].map((script) => ({ text: script.textContent, src: script.src })),
    styles: [...document.querySelectorAll('style')].map((style) => style.textContent),
  }));
  assert.strictEqual(found.policies.length, 1, 'one policy');
  assert.strictEqual(found.scripts.length, 1, 'one script');
  assert.strictEqual(found.scripts[0].src, '', 'the script is inline');
  const Hash = (text) => `'sha256-${crypto.createHash('sha256').update(text, 'utf8').digest('base64')}'`;
  const expected = {
    'default-src': ["'none'"],
    'script-src': [Hash(found.scripts[0].text), "'wasm-unsafe-eval'"].sort(),
  };
  if (found.styles.length > 0) {
    assert.strictEqual(found.styles.length, 1, 'one style');
    expected['style-src'] = [Hash(found.styles[0])];
  }
  const directives = {};
  for (const directive of found.policies[0].split(';').map((d) => d.trim()).filter(Boolean)) {
    const [name, ...sources] = directive.split(/\s+/);
    assert.ok(!(name in directives), 'directive named twice: ' + name);
    directives[name] = sources.sort();
  }
  assert.deepStrictEqual(directives, expected);
});

test('the demo files, chosen, show their type and each record as the listing does', async () => {
  for (const file of demo) {
    const section = Section(file.name);
    await section.locator('table.records').waitFor();
    const type = await section.locator('.file-type').textContent();
    for (const part of [file.table.model, file.table.family, '.' + file.table.ending]) {
      assert.ok(type.includes(part), `${file.name}: "${type}" names no ${part}`);
    }
    assert.deepStrictEqual(await ShownTable(section),
                           ExpectedTable(file.table, file.table, file.listing, file.listing), file.name);
  }
  await page.screenshot({ path: path.join(path.dirname(pagePath), 'rfretune-page.png'), fullPage: true });
  // At a phone's width and a wide screen's, the page never scrolls sideways
  // and every control lies inside the window: a wide table scrolls in its
  // own box.
  for (const width of [360, 1920]) {
    await page.setViewportSize({ width, height: 800 });
    const overflow = await page.evaluate(() => {
      const shown = document.documentElement.clientWidth;
      const outside = [...document.querySelectorAll('button, input, label, h2, .file-type, .band svg, .table-box')]
        .filter((element) => element.getClientRects().length > 0)
        .filter((element) => element.matches('.table-box') || !element.closest('.table-box'))
        .filter((element) => {
          const box = element.getBoundingClientRect();
          return box.left < 0 || box.right > shown + 0.5;
        })
        .map((element) => element.getAttribute('aria-label') || element.textContent.trim().slice(0, 40) || element.tagName);
      return { page: document.documentElement.scrollWidth - shown, outside };
    });
    assert.deepStrictEqual(overflow, { page: 0, outside: [] }, `at ${width} px`);
    if (width === 360) {
      await page.screenshot({ path: path.join(path.dirname(pagePath), 'rfretune-page-360.png') });
    }
  }
  await page.setViewportSize({ width: 1280, height: 900 });
});

test('the band picture marks every stored frequency before and after the batch', async () => {
  for (const file of demo) {
    const section = Section(file.name);
    for (const [title, marks] of [['Before the batch', file.table.marks], ['After the batch', file.convertedTable.marks]]) {
      const shown = await ShownStrip(section, title);
      const expected = ExpectedStrip(marks);
      assert.deepStrictEqual(shown.marks, expected.marks, `${file.name}, ${title}`);
      if (expected.outside === 0) {
        assert.strictEqual(shown.note, '', `${file.name}, ${title}`);
      } else {
        assert.match(shown.note, new RegExp(`^${expected.outside} frequenc(y lies|ies lie) outside the picture`),
                     `${file.name}, ${title}`);
      }
    }
  }
});

test('Preview shows the preview\'s changes and its count', async () => {
  for (const file of demo) {
    const section = Section(file.name);
    await section.getByRole('button', { name: 'Preview', exact: true }).click();
    const table = section.locator('table.preview');
    await table.waitFor();
    const shown = await table.evaluate((t) => [...t.querySelectorAll('tr')].map((tr) =>
      [...tr.children].map((cell) => cell.textContent)));
    assert.deepStrictEqual(shown, ParseCsv(file.dryRunCsv.toString('utf8')), file.name);
    const lines = Shown(file.dryRun).split('\n');
    assert.strictEqual(await section.locator('.summary').textContent(), lines[lines.length - 1], file.name);
  }
});

test('an edit is judged and stored as the editor does, converted with it, refused with the editor\'s text, and undone', async () => {
  for (const name of ['radio.910', 'kpg49d.dat']) {
    const file = Demo(name);
    const section = Section(name);
    const row = file.table.rows.find((r) => r.editable.length > 0);
    const location = row.cells[0];
    const column = row.editable[row.editable.length - 1];  // a .DAT file's transmit direction
    const field = section.getByLabel(`${column} of ${location}`, { exact: true });
    const [accepted, refused] = await NativeCalls([
      ['set', name, file.bytes, location, column, '903.0125'],
      ['set', name, file.bytes, location, column, '929'],
    ]);
    assert.strictEqual(accepted.status, RF_DONE, Shown(accepted.text));
    const [editedTable, editedListing] = await NativeCalls([['table', name, accepted.bytes], ['list', name, accepted.bytes, 1]]);

    await field.fill('903.0125');
    await field.press('Enter');
    await section.locator('.changed-marker').first().waitFor();
    assert.deepStrictEqual(await ShownTable(section),
                           ExpectedTable(JSON.parse(editedTable.text), file.table, editedListing.text, file.listing),
                           `${name} after the edit`);
    const edited = await Download(section.getByRole('button', { name: 'Download as edited', exact: true }));
    assert.strictEqual(edited.name, name);
    assert.ok(edited.bytes.equals(accepted.bytes), `${name}: the edited bytes are not the editor's`);
    const batch = await RunOnCopy(program, name, accepted.bytes, ['--no-backup']);
    const converted = await Download(section.getByRole('button', { name: 'Convert and download', exact: true }));
    assert.strictEqual(converted.name, name);
    assert.ok(converted.bytes.equals(batch.after), `${name}: the edited file converted is not the program's`);

    // Refused: the editor's text beside the field, the bytes as they were.
    const afterEdit = await ShownTable(section);
    await field.fill('929');
    await field.press('Enter');
    const verdict = section.locator('.verdict').filter({ hasText: /\S/ });
    await verdict.waitFor();
    assert.strictEqual(await verdict.textContent(), '929: ' + Shown(refused.text));
    assert.deepStrictEqual(await ShownTable(section), afterEdit, `${name} after the refused value`);

    // Undo: the file as loaded, nothing marked changed.
    const undo = section.getByRole('button', { name: 'Undo', exact: true });
    await undo.click();
    await section.getByText('the file is as loaded').waitFor();
    assert.deepStrictEqual(await ShownTable(section),
                           ExpectedTable(file.table, file.table, file.listing, file.listing), `${name} undone`);
    assert.ok(await undo.isDisabled(), `${name}: Undo still offered`);
    assert.ok(await section.getByRole('button', { name: 'Download as edited', exact: true }).isDisabled());
  }
});

test('Export CSV gives the CSV listing, and a plan imported previews, applies and refuses as --apply does', async () => {
  for (const name of ['radio.910', 'kpg35d.dat']) {
    const file = Demo(name);
    const section = Section(name);
    const exported = await Download(section.getByRole('button', { name: 'Export CSV', exact: true }));
    assert.strictEqual(exported.name, name + '.csv');
    assert.ok(exported.bytes.equals(file.listing), `${name}: the exported CSV is not the listing`);

    // The listing with one value set, and with one the editor refuses.
    const rows = ParseCsv(file.listing.toString('utf8'));
    const row = file.table.rows.findIndex((r) => r.editable.length > 0);
    const column = rows[0].indexOf(file.table.rows[row].editable[0]);
    const Plan = (planName, value) => {
      const edited = rows.map((cells) => cells.slice());
      edited[row + 1][column] = value;
      const planPath = path.join(scratch, planName);
      fs.writeFileSync(planPath, CsvText(edited));
      return planPath;
    };
    const plan = Plan('plan.csv', '915.0125');
    const refusedPlan = Plan('refused.csv', '929.0000');
    const Apply = async (planPath, dryRun) => RunOnCopy(program, name, file.bytes,
      ['--no-backup', '--apply', planPath, ...(dryRun ? ['--dry-run'] : [])]);
    const dryRun = await Apply(plan, true);
    const applied = await Apply(plan, false);
    const refused = await Apply(refusedPlan, true);
    assert.strictEqual(applied.run.status, 0, Shown(applied.run.stderr));
    assert.strictEqual(refused.run.status, 1);

    const input = section.getByLabel('Import plan', { exact: true });
    await input.setInputFiles(refusedPlan);
    const refusal = section.locator('.outcome pre.refusal');
    await refusal.waitFor();
    // The command line names the plan by the path it was given.
    assert.strictEqual(await refusal.textContent(),
                       Shown(refused.run.stderr).split(refusedPlan).join('refused.csv') + '\n');
    await input.setInputFiles(plan);
    const apply = section.getByRole('button', { name: 'Apply plan', exact: true });
    await apply.waitFor();
    assert.strictEqual(await section.locator('.outcome pre').textContent(), Shown(dryRun.run.stdout) + '\n');
    await apply.click();
    await section.getByText(/^Applied plan\.csv/).waitFor();
    assert.strictEqual(await section.locator('.outcome pre').textContent(), Shown(applied.run.stdout) + '\n');
    const edited = await Download(section.getByRole('button', { name: 'Download as edited', exact: true }));
    assert.ok(edited.bytes.equals(applied.after), `${name}: the plan's bytes are not the program's`);
    await section.getByRole('button', { name: 'Undo', exact: true }).click();
    await section.getByText('the file is as loaded').waitFor();
  }
});

test('Convert and download gives the program\'s bytes under the file\'s name, and nothing for a file it leaves', async () => {
  // A file the batch has converted already, which it leaves as it is.
  const again = { name: 'again.910', bytes: Demo('radio.910').converted };
  const rerun = await RunOnCopy(program, again.name, again.bytes, ['--no-backup']);
  assert.ok(rerun.after.equals(again.bytes), 'the program\'s batch changes its own result');
  fs.writeFileSync(path.join(scratch, again.name), again.bytes);
  await page.getByLabel('Choose data files').setInputFiles(path.join(scratch, again.name));
  const section = Section(again.name);
  await section.locator('table.records').waitFor();
  const downloads = [];
  const Count = () => downloads.push(1);
  page.on('download', Count);
  await section.getByRole('button', { name: 'Convert and download', exact: true }).click();
  await section.getByText(`The batch changes nothing in ${again.name}: there is nothing to download.`).waitFor();
  await page.waitForTimeout(500);
  page.off('download', Count);
  assert.strictEqual(downloads.length, 0, 'a download of a file the batch leaves');

  for (const file of demo) {
    const converted = await Download(Section(file.name).getByRole('button', { name: 'Convert and download', exact: true }));
    assert.strictEqual(converted.name, file.name);
    assert.ok(converted.bytes.equals(file.converted), `${file.name}: not the program's bytes`);
  }
});

test('Download all gives one stored ZIP of every converted file', async () => {
  const zip = await Download(page.getByRole('button', { name: 'Download all', exact: true }));
  assert.match(zip.name, /\.zip$/);
  const members = ReadZip(zip.bytes);
  // again.910, which the batch leaves, is not among them.
  const changed = demo.filter((file) => !file.converted.equals(file.bytes));
  assert.deepStrictEqual(members.map((m) => m.name), changed.map((file) => file.name));
  members.forEach((member, k) => assert.ok(member.bytes.equals(changed[k].converted), member.name));
});

test('a file over the cap, an unknown ending, a withdrawn type and an empty file get the module\'s texts, and the page goes on', async () => {
  const Write = (name, bytes) => {
    const file = path.join(scratch, name);
    fs.writeFileSync(file, bytes);
    return file;
  };
  const cap = Number((await NativeCalls([['size-cap']]))[0].text);
  const bad = [
    { name: 'large.910', file: Write('large.910', Buffer.alloc(cap + 1)), call: ['too-large', 'large.910'] },
    { name: 'notes.txt', file: Write('notes.txt', Demo('radio.910').bytes) },
    { name: 'radio.B90', file: Write('radio.B90', Demo('radio.B80').bytes) },
    { name: 'empty.DAT', file: Write('empty.DAT', Buffer.alloc(0)) },
    { name: 'empty.910', file: Write('empty.910', Buffer.alloc(0)) },
  ];
  const answers = await NativeCalls(bad.map((b) => b.call || ['table', b.name, fs.readFileSync(b.file)]));
  await page.getByLabel('Choose data files').setInputFiles(bad.map((b) => b.file));
  for (const [k, b] of bad.entries()) {
    const section = Section(b.name);
    if (answers[k].status === RF_DONE) {
      // Taken: listed as the program lists it.
      await section.locator('table.records').waitFor();
      const listing = (await RunOnCopy(program, b.name, fs.readFileSync(b.file), ['--list', '--csv'])).run.stdout;
      const table = JSON.parse(answers[k].text);
      assert.deepStrictEqual(await ShownTable(section), ExpectedTable(table, table, listing, listing), b.name);
    } else {
      const message = section.locator('.file-message');
      await message.filter({ hasText: /\S/ }).waitFor();
      assert.strictEqual((await message.textContent()).trim(), Shown(answers[k].text), b.name);
    }
  }
  // Still usable: a file chosen again is listed, and converts as the program does.
  await page.getByLabel('Choose data files').setInputFiles(Demo('radio.810').path);
  const sections = Section('radio.810');
  await sections.nth(1).locator('table.records').waitFor();
  const converted = await Download(sections.nth(1).getByRole('button', { name: 'Convert and download', exact: true }));
  assert.ok(converted.bytes.equals(Demo('radio.810').converted));
});

test('an allocation that fails is reported, the module starts afresh and the files loaded are kept', async (t) => {
  if (!fs.existsSync(smallPagePath)) {
    assert.fail(smallPagePath + ' is missing: build the page with a small RFRETUNE_WEB_MAXIMUM_MEMORY');
  }
  const small = await OpenPage(smallPagePath, { countStarts: true });
  try {
    const input = small.getByLabel('Choose data files');
    const kept = Demo('radio.910');
    await input.setInputFiles(kept.path);
    await Section(kept.name, small).locator('table.records').waitFor();
    // Under the cap, more than the small module can hold with its copies.
    const cap = Number((await NativeCalls([['size-cap']]))[0].text);
    const large = path.join(scratch, 'large.DAT');
    fs.writeFileSync(large, Buffer.alloc(cap - 1));
    await input.setInputFiles(large);
    const message = small.locator('#page-message');
    await message.filter({ hasText: /\S/ }).waitFor();
    const text = await message.textContent();
    t.diagnostic(text);
    assert.match(text, /^While reading large\.DAT: .*Out of memory.*started afresh/);
    await small.waitForFunction(() => window.moduleStarts === 2, null, { timeout: 5000 })
      .catch(() => assert.fail('the module was not started afresh'));
    // The module works again, and the file loaded before is kept.
    const next = Demo('kpg35d.dat');
    await input.setInputFiles(next.path);
    const section = Section(next.name, small);
    await section.locator('table.records').waitFor();
    assert.deepStrictEqual(await ShownTable(section), ExpectedTable(next.table, next.table, next.listing, next.listing));
    const [download] = await Promise.all([
      small.waitForEvent('download'),
      Section(kept.name, small).getByRole('button', { name: 'Convert and download', exact: true }).click(),
    ]);
    assert.ok(fs.readFileSync(await download.path()).equals(kept.converted), 'the file kept converts as the program does');
  } finally {
    await small.close();
  }
});

test('a file dropped on the page is taken, and its controls are reached and used by keyboard alone', async () => {
  const file = Demo('radio.B80');
  const transfer = await page.evaluateHandle(({ name, bytes }) => {
    const data = new DataTransfer();
    data.items.add(new File([new Uint8Array(bytes)], name));
    return data;
  }, { name: 'dropped.B80', bytes: [...file.bytes] });
  await page.dispatchEvent('body', 'dragover', { dataTransfer: transfer });
  await page.dispatchEvent('body', 'drop', { dataTransfer: transfer });
  const section = Section('dropped.B80');
  await section.locator('table.records').waitFor();
  assert.deepStrictEqual(await ShownTable(section),
                         ExpectedTable(file.table, file.table, file.listing, file.listing), 'dropped.B80');

  // From the file's first control (Remove, beside its name) on with Tab to
  // its Preview, then Enter: the preview, as a click gives it.
  const preview = section.getByRole('button', { name: 'Preview', exact: true });
  await section.getByRole('button', { name: 'Remove', exact: true }).focus();
  let reached = false;
  for (let k = 0; k < 20 && !reached; ++k) {
    await page.keyboard.press('Tab');
    reached = await preview.evaluate((button) => button === document.activeElement);
  }
  assert.ok(reached, 'Tab does not reach the dropped file\'s Preview');
  await page.keyboard.press('Enter');
  const table = section.locator('table.preview');
  await table.waitFor();
  const shown = await table.evaluate((t) => [...t.querySelectorAll('tr')].map((tr) =>
    [...tr.children].map((cell) => cell.textContent)));
  assert.deepStrictEqual(shown, ParseCsv(file.dryRunCsv.toString('utf8')));
});

test('nothing was requested but the pages, and nothing went to the console', () => {
  const pages = [pathToFileURL(pagePath).href, pathToFileURL(smallPagePath).href];
  // Downloads are the page's own bytes, handed over as blob: URLs.
  const others = requests.filter((url) => !pages.includes(url) && !url.startsWith('blob:'));
  assert.deepStrictEqual(others, []);
  assert.ok(requests.includes(pages[0]), 'the page itself was not seen as a request');
  assert.deepStrictEqual(consoleMessages, []);
});
