'use strict';
// The page's module, compiled to WebAssembly and run under node, held byte
// for byte to the native program and to the same module compiled natively:
//
// - for every demo file, every seed corpus entry and seeded mutations of
//   them (bytes flipped, the file cut short): the listing, the CSV listing,
//   the preview and the CSV preview against `rfretune --list`, `--list
//   --csv`, `--dry-run` and `--dry-run --csv` (standard output and a done
//   call for status 0, standard error and a refused call for status 1), and
//   the batch against `rfretune --no-backup FILE </dev/null` (the empty
//   answer to the Spotedit question runs the batch): the file's bytes, and
//   the preview as the change report;
// - the table of records against the native module, and its cells against
//   the CSV listing;
// - the listing and the preview as JSON against the native module, and
//   their values against the CSV listing's and the CSV preview's rows;
// - the editors' verdicts and stored bytes for a table of typed values on
//   every record of the demo files and of a sample of the corpus, against
//   the native module (rfretune_native_module), one value and two in a row;
// - edit plans: the seed corpus's plans and edited listings on the demo
//   files, against `rfretune --apply` and the native module;
// - the version, the size cap and the text for a file over it.
//
//   node tests/web/module_test.js [--module SCRIPT] [--native BUILD]
//
// SCRIPT is the module's script from the page's build (default
// build-web/rfretune_module.js); BUILD a native build holding the
// program, its demo files and tests/web/rfretune_native_module (default
// build). Both are taken relative to the project's folder.
const { before, test } = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const fsp = require('node:fs/promises');
const os = require('node:os');
const path = require('node:path');
const {
  root, RF_DONE, RF_REFUSED, Option, NativeBuild, Run, NativeCalls: NativeCallsOf, InFolders,
  FirstDifference, FirstByteDifference, ParseCsv, CsvRow,
} = require('./native.js');

const moduleScript = Option('--module', 'build-web/rfretune_module.js');
const { program, harness, demoFolder } = NativeBuild(Option('--native', 'build'));
const corpusFolder = path.join(root, 'fuzz', 'corpus');
const recordFolder = path.join(root, 'tests', 'outputs', 'corpus');
const NativeCalls = (calls) => NativeCallsOf(harness, calls);

const kMutationSeed = 0x19f00d;
const kMutationsEach = 3;  // two with bytes flipped, one cut short
const kParallelRuns = Math.max(2, os.availableParallelism ? os.availableParallelism() : 2);

// ---------------------------------------------------------------- the module

// The module's C functions over its heap. Every result is read whole and
// freed at once; the heap is read anew after each call, since it may grow.
class WasmModule {
  constructor(instance) {
    this.m = instance;
  }

  static async Load(script) {
    const factory = require(script);
    return new WasmModule(await factory());
  }

  heap() {
    return this.m.HEAPU8;
  }

  // Copies bytes (a Buffer, or a string as UTF-8 with its NUL) into the heap.
  put(value) {
    const bytes = typeof value === 'string' ? Buffer.from(value + '\0', 'utf8') : value;
    const at = this.m._malloc(Math.max(1, bytes.length));
    if (at === 0) throw new Error('the module could not allocate ' + bytes.length + ' bytes');
    this.heap().set(bytes, at);
    return at;
  }

  cString(at) {
    const heap = this.heap();
    let end = at;
    while (heap[end] !== 0) ++end;
    return Buffer.from(heap.subarray(at, end)).toString('utf8');
  }

  // Calls rf_NAME with the arguments, strings and Buffers copied in, and
  // returns its result as the native module's harness writes it.
  call(name, ...args) {
    const pointers = [];
    const values = args.map((arg) => {
      if (typeof arg === 'number') return arg;
      const at = this.put(arg);
      pointers.push(at);
      return at;
    });
    try {
      const result = this.m['_rf_' + name](...values);
      if (result === 0) return null;
      const heap = this.heap();
      const text = this.m._rf_text(result);
      const bytes = this.m._rf_bytes(result);
      const read = {
        status: this.m._rf_status(result),
        changed: this.m._rf_changed(result),
        text: Buffer.from(heap.subarray(text, text + this.m._rf_text_size(result))),
        bytes: Buffer.from(heap.subarray(bytes, bytes + this.m._rf_bytes_size(result))),
      };
      this.m._rf_free(result);
      return read;
    } finally {
      for (const at of pointers) this.m._free(at);
    }
  }

  // The calls by the harness's words (see native_module.cc).
  run(words) {
    const [call, name, bytes] = words;
    switch (call) {
      case 'table':
      case 'convert':
        return this.call(call, name, bytes, bytes.length);
      case 'list-json':
      case 'preview-json':
        return this.call(call.replace('-', '_'), name, bytes, bytes.length);
      case 'list':
      case 'preview':
        return this.call(call, name, bytes, bytes.length, Number(words[3]));
      case 'set':
        return this.call('set', name, bytes, bytes.length, words[3], words[4], words[5]);
      case 'apply':
        return this.call('apply', name, bytes, bytes.length, words[3], words[4], words[4].length,
                         Number(words[5]));
      case 'too-large':
        return this.call('too_large', name);
      case 'version':
        return Plain(this.cString(this.m._rf_version()));
      case 'size-cap':
        return Plain(String(this.m._rf_size_cap() >>> 0));
      default:
        throw new Error('no call ' + call);
    }
  }
}

function Plain(text) {
  return { status: 0, changed: 0, text: Buffer.from(text), bytes: Buffer.alloc(0) };
}

// ----------------------------------------------------------------- inputs

// A small fixed generator, so that every run mutates alike.
function Generator(seed) {
  let state = seed >>> 0;
  return (bound) => {
    state = (state + 0x6d2b79f5) >>> 0;
    let t = state;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return (((t ^ (t >>> 14)) >>> 0) % bound);
  };
}

// The fuzz targets' input: an options byte, two bytes of script length
// (low byte first), the script, then the image.
function CorpusImage(entry) {
  if (entry.length < 3) return entry;
  const scriptSize = Math.min(entry[1] | (entry[2] << 8), entry.length - 3);
  return entry.subarray(3 + scriptSize);
}

// The ending the target saved the entry under, as its output record names
// it ("... an image of 1024 bytes run as data.DAT").
function CorpusName(target, entry) {
  const record = path.join(recordFolder, target, entry + '.txt');
  const first = fs.readFileSync(record, 'utf8').split('\n', 1)[0];
  const name = / run as (data\.\w{3})$/.exec(first);
  if (!name) throw new Error('no file name in ' + record);
  return name[1];
}

function Inputs() {
  const originals = [];
  for (const name of fs.readdirSync(demoFolder).sort()) {
    originals.push({ id: 'demo/' + name, name, bytes: fs.readFileSync(path.join(demoFolder, name)) });
  }
  for (const target of fs.readdirSync(corpusFolder).sort()) {
    // Plans are taken by the plan checks; journals are no data files.
    if (target === 'plan' || target === 'journal') continue;
    for (const entry of fs.readdirSync(path.join(corpusFolder, target)).sort()) {
      originals.push({
        id: `corpus/${target}/${entry}`,
        name: CorpusName(target, entry),
        bytes: CorpusImage(fs.readFileSync(path.join(corpusFolder, target, entry))),
      });
    }
  }
  const random = Generator(kMutationSeed);
  const mutations = [];
  for (const original of originals) {
    if (original.bytes.length === 0) continue;
    for (let k = 0; k < kMutationsEach; ++k) {
      const bytes = Buffer.from(original.bytes);
      let how;
      if (k === kMutationsEach - 1) {
        const size = random(bytes.length);
        how = `cut to ${size} bytes`;
        mutations.push({ id: `${original.id} ${how}`, name: original.name, bytes: bytes.subarray(0, size) });
        continue;
      }
      const flips = 1 + random(4);
      const offsets = [];
      for (let f = 0; f < flips; ++f) {
        const offset = random(bytes.length);
        bytes[offset] ^= 1 + random(255);
        offsets.push(offset);
      }
      how = `bytes ${offsets.join(', ')} flipped`;
      mutations.push({ id: `${original.id} ${how}`, name: original.name, bytes });
    }
  }
  return { originals, all: originals.concat(mutations) };
}

// ------------------------------------------------------------- comparing

// Collects mismatches of one group and fails the group with the first few.
class Tally {
  constructor(what) {
    this.what = what;
    this.compared = 0;
    this.refusals = 0;
    this.mismatches = [];
  }

  // One comparison; `why` is empty when the two agree; `refused` counts the
  // comparisons of refusals apart.
  check(label, why, refused = false) {
    ++this.compared;
    if (refused) ++this.refusals;
    if (why) this.mismatches.push(`${label}: ${why}`);
  }

  line() {
    return `${this.what}: ${this.compared} compared (${this.refusals} of them refusals), ` +
           `${this.mismatches.length} differ`;
  }
}

// Tells each tally's counts, then fails with the first mismatches of each.
function Finish(t, ...tallies) {
  for (const tally of tallies) {
    t.diagnostic(tally.line());
    console.log(tally.line());
  }
  const failed = tallies.filter((tally) => tally.mismatches.length > 0);
  assert.deepStrictEqual(failed.map((tally) => [tally.line(), ...tally.mismatches.slice(0, 8)]), []);
}

// A module result against a program run: status 0 is a done call giving
// standard output; status 1 a refused call giving standard error.
function AgainstProgram(result, run) {
  if (result === null) return 'the module returned no result';
  if (run.signal) return 'the program ended by ' + run.signal;
  if (run.status === 0) {
    if (result.status !== RF_DONE) return `the program did it, the module said ${result.status}: ${result.text}`;
    if (run.stderr.length > 0) return 'the program wrote to standard error: ' + run.stderr;
    return result.text.equals(run.stdout) ? '' : 'output: ' + FirstDifference(run.stdout, result.text);
  }
  if (run.status === 1) {
    if (result.status !== RF_REFUSED) return `the program refused (${run.stderr}), the module said ${result.status}`;
    return result.text.equals(run.stderr) ? '' : 'refusal: ' + FirstDifference(run.stderr, result.text);
  }
  return `the program ended with status ${run.status}: ${run.stderr}`;
}

function AgainstNative(wasm, native) {
  if (wasm === null || native === null) return wasm === native ? '' : 'only one returned no result';
  if (wasm.status !== native.status) return `status ${wasm.status}, natively ${native.status}`;
  if (wasm.changed !== native.changed) return `changed ${wasm.changed}, natively ${native.changed}`;
  if (!wasm.text.equals(native.text)) return 'text: ' + FirstDifference(native.text, wasm.text);
  if (!wasm.bytes.equals(native.bytes)) return 'bytes: ' + FirstByteDifference(native.bytes, wasm.bytes);
  return '';
}

// ------------------------------------------------------------- the checks

let wasm;
let inputs;

before(async () => {
  for (const needed of [moduleScript, program, harness, demoFolder]) {
    assert.ok(fs.existsSync(needed), needed + ' is missing: build the page and the native program first');
  }
  wasm = await WasmModule.Load(moduleScript);
  inputs = Inputs();
  console.log(`${inputs.originals.length} files and ${inputs.all.length - inputs.originals.length} ` +
              `mutations of them`);
});

test('version, size cap and the text for a file over the cap are the program\'s', async (t) => {
  const tally = new Tally('version, size cap, over the cap');
  const version = await Run(program, ['--version']);
  tally.check('version', AgainstProgram(wasm.run(['version']), version.status === 0 ?
    { ...version, stdout: Buffer.from(version.stdout.toString().replace(/\r\n$/, '')) } : version));
  tally.check('size cap', wasm.run(['size-cap']).text.toString() === String(16 * 1024 * 1024) ? '' :
    'the cap is ' + wasm.run(['size-cap']).text);
  const names = ['radio.910', 'big file.DAT', 'caf\u00e9.900', 'x\u001b[2J.910'];
  const native = await NativeCalls(names.map((name) => ['too-large', name]));
  names.forEach((name, k) => tally.check(`too large ${JSON.stringify(name)}`,
                                         AgainstNative(wasm.run(['too-large', name]), native[k]), true));
  Finish(t, tally);
});

test('listings, previews and the batch are the program\'s, byte for byte', async (t) => {
  const listings = new Tally('listing, CSV listing, preview, CSV preview against the program');
  const batches = new Tally('batch against the program (bytes, then change report against the preview)');
  const runs = [
    { words: ['list', 0], args: ['--list'] },
    { words: ['list', 1], args: ['--list', '--csv'] },
    { words: ['preview', 0], args: ['--dry-run'] },
    { words: ['preview', 1], args: ['--dry-run', '--csv'] },
  ];
  await InFolders(inputs.all, kParallelRuns, async (input, folder) => {
    const file = path.join(folder, input.name);
    await fsp.writeFile(file, input.bytes);
    let preview = null;
    for (const run of runs) {
      const result = wasm.run([run.words[0], input.name, input.bytes, run.words[1]]);
      const ran = await Run(program, [...run.args, '--', input.name], { cwd: folder });
      if (run.args.join(' ') === '--dry-run') preview = ran;
      listings.check(`${input.id}: ${run.args.join(' ')}`, AgainstProgram(result, ran), ran.status === 1);
    }
    const converted = wasm.run(['convert', input.name, input.bytes]);
    const ran = await Run(program, ['--no-backup', '--', input.name], { cwd: folder });
    const after = await fsp.readFile(file);
    const label = `${input.id}: batch`;
    if (ran.status === 1) ++batches.refusals;
    if (converted === null) {
      batches.check(label, 'the module returned no result');
    } else if (ran.signal || (ran.status !== 0 && ran.status !== 1)) {
      batches.check(label, `the program ended with ${ran.signal || ran.status}: ${ran.stderr}`);
    } else if (ran.status === 1) {
      batches.check(label, converted.status !== RF_REFUSED ? `the program refused (${ran.stderr}), the module did not` :
        !after.equals(input.bytes) ? 'the program changed a file it refused' :
        converted.text.equals(preview.stderr) ? '' : 'refusal: ' + FirstDifference(preview.stderr, converted.text));
    } else {
      const changed = after.equals(input.bytes) ? 0 : 1;
      batches.check(label, converted.status !== RF_DONE ? `the module said ${converted.status}: ${converted.text}` :
        !converted.bytes.equals(after) ? 'bytes: ' + FirstByteDifference(after, converted.bytes) :
        converted.changed !== changed ? `changed ${converted.changed}, the file ${changed ? 'changed' : 'did not'}` :
        preview.status !== 0 ? 'the program previewed nothing: ' + preview.stderr :
        converted.text.equals(preview.stdout) ? '' : 'report: ' + FirstDifference(preview.stdout, converted.text));
    }
  });
  Finish(t, listings, batches);
});

test('the table is the native module\'s, and its cells are the CSV listing\'s', async (t) => {
  const tally = new Tally('table against the native module');
  const cells = new Tally('table cells against the CSV listing');
  const native = await NativeCalls(inputs.all.map((input) => ['table', input.name, input.bytes]));
  inputs.all.forEach((input, k) => {
    const table = wasm.run(['table', input.name, input.bytes]);
    tally.check(input.id, AgainstNative(table, native[k]), native[k] !== null && native[k].status === RF_REFUSED);
    const listing = wasm.run(['list', input.name, input.bytes, 1]);
    if (table === null || listing === null || table.status !== RF_DONE || listing.status !== RF_DONE) {
      cells.check(input.id, table && listing && table.status === listing.status ? '' :
        'the table and the CSV listing do not agree on refusing the file');
      return;
    }
    const json = JSON.parse(table.text.toString('utf8'));
    const rows = ParseCsv(listing.text.toString('utf8'));
    const outside = rows[0].indexOf('outside_band');
    cells.check(input.id, JSON.stringify(json.columns) !== JSON.stringify(rows[0]) ? 'the columns differ' :
      json.rows.length !== rows.length - 1 ? `${json.rows.length} rows, the listing has ${rows.length - 1}` :
      json.rows.map((row, r) => JSON.stringify(row.cells) !== JSON.stringify(rows[r + 1]) ? `row ${r + 1}` :
        row.outside !== (rows[r + 1][outside] === 'yes') ? `row ${r + 1}'s outside mark` : '')
        .filter(Boolean).join(', '));
  });
  Finish(t, tally, cells);
});

// The CSV listing's rows (header first) as the JSON listing's records make
// them: each field's cells under its columns, a later field of a kind over
// an earlier one, as the listing writes them.
function ListingRowsOfJson(json, header) {
  const rows = [header];
  for (const record of json.records) {
    const row = header.map(() => '');
    const Set = (column, value) => {
      if (column !== null) row[header.indexOf(column)] = value === null ? '' : String(value);
    };
    Set('location', record.location);
    Set('state', record.state);
    Set('mhz_derived', record.derived ? 'yes' : '');
    Set('outside_band', record.outside_band ? 'yes' : '');
    for (const field of record.fields) {
      if (!field.inside_file) continue;
      Set(field.hex_column, field.hex);
      Set(field.mhz_column, field.mhz_text);
      Set(field.code_column, field.code);
    }
    rows.push(row);
  }
  return rows;
}

// The CSV preview's rows (header first) as the JSON preview makes them.
function PreviewRowsOfJson(json, header) {
  const Cell = (value) => (value === null ? '' : String(value));
  const rows = [header];
  for (const field of json.fields) {
    rows.push([field.locations.join('; '), field.kind.replace(/_/g, ' '), String(field.offset),
               field.old.hex, field.new.hex, Cell(field.old.mhz_text), Cell(field.new.mhz_text),
               Cell(field.old.code), Cell(field.new.code), field.new.derived ? 'yes' : '',
               field.new.outside_band ? 'yes' : '']);
  }
  for (const loose of json.loose_bytes) {
    rows.push([`offset ${loose.offset}`, 'byte', String(loose.offset), loose.old, loose.new,
               '', '', '', '', '', '']);
  }
  return rows;
}

// Where rows made from JSON part from the CSV's rows; empty when they agree.
function CsvRowsDiffer(expected, made) {
  if (expected.length !== made.length) return `${made.length - 1} rows, the CSV has ${expected.length - 1}`;
  for (let r = 0; r < expected.length; ++r) {
    if (JSON.stringify(expected[r]) !== JSON.stringify(made[r])) {
      return `row ${r}: ${JSON.stringify(made[r])}, the CSV has ${JSON.stringify(expected[r])}`;
    }
  }
  return '';
}

// Where the JSON's reading disagrees with itself: a number of megahertz
// and its text that name different values.
function ReadingFault(reading) {
  if ((reading.mhz === null) !== (reading.mhz_text === null)) return 'mhz without mhz_text';
  if (reading.mhz === null) return '';
  return Math.abs(reading.mhz - Number(reading.mhz_text)) < 0.0001 ? '' :
    `mhz ${reading.mhz} shown as ${reading.mhz_text}`;
}

test('the listing and the preview as JSON are the native module\'s, and hold the CSV\'s values', async (t) => {
  const tally = new Tally('JSON listing and preview against the native module');
  const values = new Tally('JSON listing and preview against the CSV listing and preview');
  const calls = inputs.all.flatMap((input) =>
    ['list-json', 'preview-json'].map((call) => ({ input, words: [call, input.name, input.bytes] })));
  const native = await NativeCalls(calls.map((c) => c.words));
  const demosDone = new Set();
  calls.forEach((c, k) => {
    const [call] = c.words;
    const label = `${c.input.id}: ${call}`;
    const result = wasm.run(c.words);
    tally.check(label, AgainstNative(result, native[k]), native[k] !== null && native[k].status === RF_REFUSED);
    const csv = wasm.run([call === 'list-json' ? 'list' : 'preview', c.input.name, c.input.bytes, 1]);
    if (result === null || csv === null || result.status !== RF_DONE || csv.status !== RF_DONE) {
      values.check(label, result && csv && result.status === csv.status && result.text.equals(csv.text) ? '' :
        'the JSON call and the CSV call do not refuse alike', true);
      return;
    }
    let json;
    try {
      json = JSON.parse(result.text.toString('utf8'));
    } catch (error) {
      values.check(label, 'not JSON: ' + error.message);
      return;
    }
    const rows = ParseCsv(csv.text.toString('utf8'));
    let why = '';
    if (call === 'list-json') {
      const faults = json.records.flatMap((record) => record.fields.map(ReadingFault)).filter(Boolean);
      why = faults.length > 0 ? faults[0] : CsvRowsDiffer(rows, ListingRowsOfJson(json, rows[0]));
    } else {
      const faults = json.fields.flatMap((field) => [ReadingFault(field.old), ReadingFault(field.new)])
        .filter(Boolean);
      const plain = wasm.run(['preview', c.input.name, c.input.bytes, 0]).text.toString('utf8');
      const counts = /(\d+) frequenc(?:y|ies) and (\d+) other bytes? would change\.\r\n$/.exec(plain);
      why = faults.length > 0 ? faults[0] :
        CsvRowsDiffer(rows, PreviewRowsOfJson(json, rows[0])) ||
        (!counts || Number(counts[1]) !== json.frequencies || Number(counts[2]) !== json.others ?
          `counts ${json.frequencies} and ${json.others}, the preview says ${counts && counts[0]}` : '');
    }
    values.check(label, why);
    if (!why && c.input.id.startsWith('demo/') && !c.input.id.includes(' ')) demosDone.add(label);
  });
  // Each call gave values on a demo file of each kind of file that takes the batch.
  for (const demo of ['demo/radio.910', 'demo/kpg49d.dat']) {
    for (const call of ['list-json', 'preview-json']) {
      values.check(`${demo}: ${call}`, demosDone.has(`${demo}: ${call}`) ? '' : 'no values compared');
    }
  }
  Finish(t, tally, values);
});

// Typed values, as the editor and the page take them: in the band, on and
// off the 12.5 kHz raster, outside it, a decimal comma, too many decimals,
// garbage, nothing.
const kTypedValues = [
  '915.0125', '902', '928.0000', '927.9875', '903.50', '915.01250', '915.012500', '0915.0125',
  '915.00625', '915.0063', '915.001', '929.0000', '901.9875', '0', '935.0125', '851.0000',
  '915,0125', '915.0125x', 'abc', '-915', '9.15e2', ' 915.0125', '915.0125 ', '',
];

function ValueColumns(columns) {
  return columns.filter((c) => c.endsWith('_mhz'));
}

test('the editors\' verdicts and stored bytes are the native module\'s', async (t) => {
  const tally = new Tally('single edits against the native module');
  const twice = new Tally('two edits in a row against the native module');
  // Every record of the demo files that take edits gets every typed value in
  // each of its frequency columns; the demo files that take none, their
  // first records. Every eighth corpus entry and mutation: each record (the
  // first three of a file that takes no edits) one in-band, one outside and
  // one other value, taken in turn from the table.
  const calls = [];
  const seconds = [];
  const Add = (input, location, column, value) =>
    calls.push({ input, words: ['set', input.name, input.bytes, location, column, value] });
  inputs.all.forEach((input, k) => {
    const demo = input.id.startsWith('demo/') && !input.id.includes(' ');
    if (!demo && k % 8 !== 0) return;
    const table = wasm.run(['table', input.name, input.bytes]);
    let rows = [];
    let columns = ['frequency_mhz', 'receive_mhz', 'transmit_mhz'];
    let plans = false;
    if (table && table.status === RF_DONE) {
      const json = JSON.parse(table.text.toString('utf8'));
      rows = json.rows;
      plans = json.plans;
      // The columns a value may be typed in, and once a column of another
      // type's files.
      const editable = new Set(rows.flatMap((row) => row.editable || []));
      const others = ValueColumns(json.columns).filter((column) => !editable.has(column));
      if (editable.size > 0) columns = [...editable];
      if (rows.length > 0 && others.length > 0) Add(input, rows[0].cells[0], others[0], '915.0125');
      for (const row of rows) {
        for (const column of row.editable || []) {
          // The current value again, then one in the band; two in the band.
          const current = row.cells[json.columns.indexOf(column)];
          seconds.push({ input, location: row.cells[0], column, values: [current, '903.0000'] });
          seconds.push({ input, location: row.cells[0], column, values: ['927.9875', '902.0125'] });
        }
      }
    }
    // A record by a name no record has, and a column no file has.
    Add(input, 'system 99 group 99', columns[0], '915.0125');
    Add(input, '', columns[0], '915.0125');
    if (rows.length > 0) Add(input, rows[0].cells[0], 'flags_hex', '00');
    if (demo) {
      for (const row of plans ? rows : rows.slice(0, 3)) {
        for (const column of columns) kTypedValues.forEach((value) => Add(input, row.cells[0], column, value));
      }
      return;
    }
    (plans ? rows : rows.slice(0, 3)).forEach((row, r) => {
      for (const column of columns) {
        Add(input, row.cells[0], column, '915.0125');
        Add(input, row.cells[0], column, '929.0000');
        Add(input, row.cells[0], column, kTypedValues[r % kTypedValues.length]);
      }
    });
  });
  const native = await NativeCalls(calls.map((c) => c.words));
  calls.forEach((c, k) => tally.check(`${c.input.id}: ${c.words[3]} ${c.words[4]} ${JSON.stringify(c.words[5])}`,
                                      AgainstNative(wasm.run(c.words), native[k]),
                                      native[k] !== null && native[k].status === RF_REFUSED));
  // The second edit goes onto the first edit's bytes as the native module
  // left them, in both.
  const firsts = await NativeCalls(seconds.map((s) => ['set', s.input.name, s.input.bytes, s.location, s.column, s.values[0]]));
  const secondWords = seconds.map((s, k) => ['set', s.input.name, firsts[k] && firsts[k].status === RF_DONE ?
    firsts[k].bytes : s.input.bytes, s.location, s.column, s.values[1]]);
  const natives = await NativeCalls(secondWords);
  seconds.forEach((s, k) => {
    const first = wasm.run(['set', s.input.name, s.input.bytes, s.location, s.column, s.values[0]]);
    twice.check(`${s.input.id}: ${s.location} ${s.column} ${s.values.join(' then ')}`,
                AgainstNative(first, firsts[k]) || AgainstNative(wasm.run(secondWords[k]), natives[k]),
                natives[k] !== null && natives[k].status === RF_REFUSED);
  });
  Finish(t, tally, twice);
});

test('plans give the program\'s preview, report, refusals and bytes', async (t) => {
  const programTally = new Tally('plans against the program');
  const nativeTally = new Tally('plans against the native module');
  const planFolder = path.join(corpusFolder, 'plan');
  const plans = fs.readdirSync(planFolder).sort().map((name) => ({ name, text: fs.readFileSync(path.join(planFolder, name)) }));
  const files = inputs.originals.filter((input) => input.id.startsWith('demo/') && /\.(910|810|dat)$/i.test(input.name));
  const cases = [];
  for (const file of files) {
    for (const plan of plans) cases.push({ file, plan });
    // The file's own listing, unedited, then with one value set in the band
    // and one refused.
    const listing = wasm.run(['list', file.name, file.bytes, 1]);
    const json = JSON.parse(wasm.run(['table', file.name, file.bytes]).text.toString('utf8'));
    const rows = ParseCsv(listing.text.toString('utf8'));
    const editable = json.rows.findIndex((row) => (row.editable || []).length > 0);
    cases.push({ file, plan: { name: 'unedited.csv', text: listing.text } });
    if (editable < 0) continue;
    const column = rows[0].indexOf(json.rows[editable].editable[0]);
    for (const [planName, value] of [['edited.csv', '915.0125'], ['refused.csv', '929.0000']]) {
      const edited = rows.map((row) => row.slice());
      edited[editable + 1][column] = value;
      cases.push({ file, plan: { name: planName, text: Buffer.from(edited.map(CsvRow).join('')) } });
    }
  }
  const runs = cases.flatMap((c) => [0, 1].map((dry) => ({ ...c, dry })));
  const native = await NativeCalls(runs.map((r) => ['apply', r.file.name, r.file.bytes, r.plan.name, r.plan.text, r.dry]));
  const results = runs.map((r) => wasm.run(['apply', r.file.name, r.file.bytes, r.plan.name, r.plan.text, r.dry]));
  runs.forEach((r, k) => nativeTally.check(`${r.file.id} ${r.plan.name}${r.dry ? ' dry run' : ''}`,
                                           AgainstNative(results[k], native[k]),
                                           native[k] !== null && native[k].status === RF_REFUSED));
  await InFolders(runs.map((r, k) => ({ ...r, result: results[k] })), kParallelRuns, async (r, folder) => {
    const file = path.join(folder, r.file.name);
    await fsp.writeFile(file, r.file.bytes);
    await fsp.writeFile(path.join(folder, r.plan.name), r.plan.text);
    const args = ['--no-backup', '--apply', r.plan.name, ...(r.dry ? ['--dry-run'] : []), '--', r.file.name];
    const ran = await Run(program, args, { cwd: folder });
    const after = await fsp.readFile(file);
    const label = `${r.file.id} ${r.plan.name}${r.dry ? ' dry run' : ''}`;
    const why = AgainstProgram(r.result, ran);
    programTally.check(label, why || (r.dry || ran.status !== 0 ? '' :
      r.result.bytes.equals(after) ? '' : 'bytes: ' + FirstByteDifference(after, r.result.bytes)),
      ran.status === 1);
  });
  Finish(t, programTally, nativeTally);
});
