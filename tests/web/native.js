'use strict';
// What the page's tests share: the native build they compare with, running
// it and the native module, and reading and comparing what they print.
const { spawn } = require('node:child_process');
const fsp = require('node:fs/promises');
const os = require('node:os');
const path = require('node:path');

const root = path.resolve(__dirname, '..', '..');

// How a module call ended (web/module.h).
const RF_DONE = 0;
const RF_REFUSED = 1;
const RF_OUT_OF_MEMORY = 2;

// The value of a command line option, as a path from the project's folder.
function Option(name, fallback) {
  const at = process.argv.indexOf(name);
  return path.resolve(root, at > 0 && at + 1 < process.argv.length ? process.argv[at + 1] : fallback);
}

// What a native build holds for the tests.
function NativeBuild(folder) {
  return {
    program: path.join(folder, 'rfretune'),
    harness: path.join(folder, 'tests', 'web', 'rfretune_native_module'),
    demoFolder: path.join(folder, 'demo'),
  };
}

// Runs a program; its status (or the signal that ended it) and output.
function Run(file, args, { cwd, input } = {}) {
  return new Promise((resolve, reject) => {
    const child = spawn(file, args, { cwd, stdio: ['pipe', 'pipe', 'pipe'] });
    const out = [];
    const err = [];
    child.stdout.on('data', (chunk) => out.push(chunk));
    child.stderr.on('data', (chunk) => err.push(chunk));
    child.on('error', reject);
    child.on('close', (status, signal) =>
      resolve({ status, signal, stdout: Buffer.concat(out), stderr: Buffer.concat(err) }));
    child.stdin.on('error', () => {});  // a program that reads nothing closes it early
    child.stdin.end(input || Buffer.alloc(0));
  });
}

// Runs calls (lists of words, see native_module.cc) through one process of
// the native module at `harness`; its results in order, each
// {status, changed, text, bytes} or null.
async function NativeCalls(harness, calls) {
  const request = [];
  for (const words of calls) {
    request.push(Buffer.from(words.length + '\n'));
    for (const word of words) {
      const bytes = Buffer.isBuffer(word) ? word : Buffer.from(String(word), 'utf8');
      request.push(Buffer.from(bytes.length + '\n'), bytes);
    }
  }
  const run = await Run(harness, [], { input: Buffer.concat(request) });
  if (run.status !== 0) {
    throw new Error('the native module ended with ' + (run.signal || run.status) + ': ' + run.stderr);
  }
  const results = [];
  let at = 0;
  const out = run.stdout;
  while (at < out.length) {
    const end = out.indexOf(10, at);
    const line = out.subarray(at, end).toString();
    at = end + 1;
    if (line === 'null') {
      results.push(null);
      continue;
    }
    const fields = /^status (-?\d+) changed (\d+) text (\d+) bytes (\d+)$/.exec(line);
    if (!fields) throw new Error('the native module wrote ' + JSON.stringify(line));
    const textSize = Number(fields[3]);
    const bytesSize = Number(fields[4]);
    results.push({
      status: Number(fields[1]),
      changed: Number(fields[2]),
      text: out.subarray(at, at + textSize),
      bytes: out.subarray(at + textSize, at + textSize + bytesSize),
    });
    at += textSize + bytesSize + 1;
  }
  if (results.length !== calls.length) {
    throw new Error(`the native module answered ${results.length} of ${calls.length} calls`);
  }
  return results;
}

// Runs jobs, at most `width` at a time, each in a scratch folder of its own
// that is emptied before each job.
async function InFolders(items, width, job) {
  const scratch = await fsp.mkdtemp(path.join(os.tmpdir(), 'rfretune-module-test-'));
  let next = 0;
  async function Worker(k) {
    const folder = path.join(scratch, String(k));
    while (next < items.length) {
      const item = items[next++];
      await fsp.rm(folder, { recursive: true, force: true });
      await fsp.mkdir(folder);
      await job(item, folder);
    }
  }
  try {
    await Promise.all(Array.from({ length: width }, (_, k) => Worker(k)));
  } finally {
    await fsp.rm(scratch, { recursive: true, force: true });
  }
}

// A short account of where two outputs part.
function FirstDifference(expected, actual) {
  const a = expected.toString('latin1').split('\n');
  const b = actual.toString('latin1').split('\n');
  for (let k = 0; k < Math.max(a.length, b.length); ++k) {
    if (a[k] !== b[k]) {
      return `line ${k + 1}: expected ${JSON.stringify(a[k])}, got ${JSON.stringify(b[k])}`;
    }
  }
  return 'equal';
}

function FirstByteDifference(expected, actual) {
  if (expected.length !== actual.length) return `${expected.length} bytes expected, ${actual.length} got`;
  for (let k = 0; k < expected.length; ++k) {
    if (expected[k] !== actual[k]) return `offset ${k}: ${expected[k]} expected, ${actual[k]} got`;
  }
  return 'equal';
}

// RFC 4180 as the listing writes it: CR LF rows, quoted cells.
function ParseCsv(text) {
  const rows = [];
  let row = [];
  let cell = '';
  let quoted = false;
  for (let k = 0; k < text.length; ++k) {
    const c = text[k];
    if (quoted) {
      if (c === '"' && text[k + 1] === '"') {
        cell += '"';
        ++k;
      } else if (c === '"') {
        quoted = false;
      } else {
        cell += c;
      }
    } else if (c === '"') {
      quoted = true;
    } else if (c === ',') {
      row.push(cell);
      cell = '';
    } else if (c === '\r' && text[k + 1] === '\n') {
      row.push(cell);
      rows.push(row);
      row = [];
      cell = '';
      ++k;
    } else {
      cell += c;
    }
  }
  if (cell !== '' || row.length > 0) rows.push(row.concat([cell]));
  return rows;
}

// Writes a CSV row as the listing does.
function CsvRow(cells) {
  return cells.map((c) => (/[",\r\n]/.test(c) ? '"' + c.replace(/"/g, '""') + '"' : c)).join(',') + '\r\n';
}

// Runs the program on a copy of the bytes under `name` in a scratch folder
// of its own: the run, and the file's bytes after it.
async function RunOnCopy(program, name, bytes, args) {
  const folder = await fsp.mkdtemp(path.join(os.tmpdir(), 'rfretune-run-'));
  try {
    await fsp.writeFile(path.join(folder, name), bytes);
    const run = await Run(program, [...args, '--', name], { cwd: folder });
    return { run, after: await fsp.readFile(path.join(folder, name)) };
  } finally {
    await fsp.rm(folder, { recursive: true, force: true });
  }
}

module.exports = {
  root, RF_DONE, RF_REFUSED, RF_OUT_OF_MEMORY, Option, NativeBuild, Run, RunOnCopy, NativeCalls,
  InFolders, FirstDifference, FirstByteDifference, ParseCsv, CsvRow,
};
