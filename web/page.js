// The page's own script. Everything the page shows of a data file comes from
// the module (rfretune's C++ code compiled to WebAssembly, RfretuneModule in
// the script before this one): texts, numbers, verdicts and bytes. The page
// lays them out, keeps each file's bytes, and makes downloads; it formats no
// value itself.
(function () {
  'use strict';

  // How a module call ended (web/module.h).
  // (RF_REFUSED, 1: the module's text says why.)
  const RF_DONE = 0;
  const RF_OUT_OF_MEMORY = 2;

  // The band picture's range and the band it shades, in MHz.
  const PICTURE_LOW = 800;
  const PICTURE_HIGH = 960;
  const BAND_LOW = 902;
  const BAND_HIGH = 928;

  const SVG = 'http://www.w3.org/2000/svg';

  // ---------------------------------------------------------------------
  // The module

  // A module call that could not finish: memory ran out or the module
  // trapped. The module has been started afresh by the time it is thrown.
  class ModuleFailure extends Error {}

  // The text of a failure for the user: what the page was doing, what went
  // wrong, and that nothing loaded was lost.
  function failureText(what, reason) {
    reason = reason.trim();
    return 'While ' + what + ': ' + reason + (/[.!]$/.test(reason) ? '' : '.') +
           ' The module was started afresh; the files loaded are kept.';
  }

  let modulePromise = null;
  let moduleCalls = Promise.resolve();

  function startModule() {
    modulePromise = RfretuneModule();
    return modulePromise;
  }

  // Runs work(module) once every earlier call has ended, one at a time, so
  // that a restart never meets a call in the middle.
  function withModule(what, work) {
    const call = moduleCalls.then(async function () {
      // A module that could not be started is tried once more.
      const module = await modulePromise.catch(startModule);
      try {
        return work(module);
      } catch (error) {
        // Memory ran out, or a trap (WebAssembly.RuntimeError), an abort or
        // anything else the module threw: its memory can no longer be
        // trusted, and a fresh module takes the next call.
        restartModule();
        if (error instanceof ModuleFailure) throw new ModuleFailure(failureText(what, error.message));
        throw new ModuleFailure(failureText(what, 'the module stopped with an error (' +
                                            describeError(error) + ')'));
      }
    });
    moduleCalls = call.catch(function () {});
    return call;
  }

  function restartModule() {
    startModule().catch(function (error) {
      showPageMessage('The module could not be started again: ' + describeError(error));
    });
  }

  function describeError(error) {
    if (error && typeof error === 'object' && error.message) return String(error.message);
    return String(error);
  }

  // Copies bytes into the module's memory; the caller frees the pointer.
  function copyIn(module, bytes) {
    // malloc(0) may give 0: ask for one byte at least.
    const pointer = module._malloc(Math.max(bytes.length, 1));
    if (pointer === 0) throw new ModuleFailure('Out of memory: the module had no room for the bytes');
    module.HEAPU8.set(bytes, pointer);
    return pointer;
  }

  const encoder = new TextEncoder();
  const decoder = new TextDecoder('utf-8');

  function copyInText(module, text) {
    const bytes = encoder.encode(text);
    const withEnd = new Uint8Array(bytes.length + 1);
    withEnd.set(bytes);
    return copyIn(module, withEnd);
  }

  // Reads a result and frees it: {status, text, textBytes, bytes, changed}.
  // Nothing is freed after a failure: the module is dropped whole.
  function takeResult(module, result) {
    if (result === 0) throw new ModuleFailure('Out of memory: the module had no room for its answer');
    const textAt = module._rf_text(result);
    const bytesAt = module._rf_bytes(result);
    const textBytes = module.HEAPU8.slice(textAt, textAt + module._rf_text_size(result));
    const outcome = {
      status: module._rf_status(result),
      textBytes: textBytes,
      text: decoder.decode(textBytes),
      bytes: module.HEAPU8.slice(bytesAt, bytesAt + module._rf_bytes_size(result)),
      changed: module._rf_changed(result) !== 0,
    };
    module._rf_free(result);
    if (outcome.status === RF_OUT_OF_MEMORY) throw new ModuleFailure(outcome.text);
    return outcome;
  }

  // Calls the module's function `fn` with a data file's name and bytes,
  // then `more`: texts (passed as pointers), bytes (a pointer and their
  // size) and numbers (as they are). What it copied in is freed once the
  // call has ended well; after a failure the module is dropped whole.
  function callOnFile(module, fn, fileName, bytes, more) {
    const pointers = [];
    const pass = function (item) {
      if (typeof item === 'number') return [item];
      const pointer = typeof item === 'string' ? copyInText(module, item) : copyIn(module, item);
      pointers.push(pointer);
      return typeof item === 'string' ? [pointer] : [pointer, item.length];
    };
    const args = [].concat(pass(fileName), pass(bytes), ...(more || []).map(pass));
    const outcome = takeResult(module, module[fn].apply(null, args));
    for (const pointer of pointers) module._free(pointer);
    return outcome;
  }

  // The module's calls, each giving the result's fields.
  const rf = {
    version: function () {
      return withModule('starting', function (m) { return m.UTF8ToString(m._rf_version()); });
    },
    sizeCap: function () {
      return withModule('starting', function (m) { return m._rf_size_cap(); });
    },
    tooLarge: function (name) {
      return withModule('reading ' + name, function (m) {
        const pointer = copyInText(m, name);
        const outcome = takeResult(m, m._rf_too_large(pointer));
        m._free(pointer);
        return outcome;
      });
    },
    table: function (name, bytes) {
      return withModule('reading ' + name, function (m) {
        return callOnFile(m, '_rf_table', name, bytes);
      });
    },
    list: function (name, bytes, csv) {
      return withModule('listing ' + name, function (m) {
        return callOnFile(m, '_rf_list', name, bytes, [csv ? 1 : 0]);
      });
    },
    preview: function (name, bytes, csv) {
      return withModule('previewing ' + name, function (m) {
        return callOnFile(m, '_rf_preview', name, bytes, [csv ? 1 : 0]);
      });
    },
    convert: function (name, bytes) {
      return withModule('converting ' + name, function (m) {
        return callOnFile(m, '_rf_convert', name, bytes);
      });
    },
    set: function (name, bytes, location, column, value) {
      return withModule('setting a frequency of ' + name, function (m) {
        return callOnFile(m, '_rf_set', name, bytes, [location, column, value]);
      });
    },
    apply: function (name, bytes, planName, plan, dryRun) {
      return withModule('applying ' + planName + ' to ' + name, function (m) {
        return callOnFile(m, '_rf_apply', name, bytes, [planName, plan, dryRun ? 1 : 0]);
      });
    },
  };

  // ---------------------------------------------------------------------
  // Small helpers for building the page

  function element(tag, attributes, children) {
    const node = document.createElement(tag);
    for (const key of Object.keys(attributes || {})) {
      if (key === 'text') node.textContent = attributes[key];
      else if (key === 'className') node.className = attributes[key];
      else node.setAttribute(key, attributes[key]);
    }
    for (const child of children || []) node.append(child);
    return node;
  }

  function svgElement(tag, attributes) {
    const node = document.createElementNS(SVG, tag);
    for (const key of Object.keys(attributes || {})) node.setAttribute(key, attributes[key]);
    return node;
  }

  // The program's texts end their lines in CR LF; on the page a line break
  // is enough.
  function displayText(text) {
    return text.replace(/\r\n/g, '\n');
  }

  // A failure, at the top of the page.
  function showPageMessage(text) {
    document.getElementById('page-message').textContent = text;
  }

  // What a button for all the files did.
  function showPageStatus(text) {
    document.getElementById('page-status').textContent = text;
  }

  // Reads a CSV the module wrote (RFC 4180: quoted cells with doubled
  // quotes, rows ending in CR LF) into rows of cells.
  function parseCsv(text) {
    const rows = [];
    let row = [];
    let cell = '';
    let quoted = false;
    for (let i = 0; i < text.length; i++) {
      const c = text[i];
      if (quoted) {
        if (c === '"' && text[i + 1] === '"') {
          cell += '"';
          i++;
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
      } else if (c === '\r' && text[i + 1] === '\n') {
        // the LF ends the row
      } else if (c === '\n') {
        row.push(cell);
        rows.push(row);
        row = [];
        cell = '';
      } else {
        cell += c;
      }
    }
    if (cell !== '' || row.length > 0) {
      row.push(cell);
      rows.push(row);
    }
    return rows;
  }

  // Hands bytes to the browser as a download under `name`; the file on disk
  // that they came from is never touched.
  function download(name, bytes, type) {
    const url = URL.createObjectURL(new Blob([bytes], {type: type || 'application/octet-stream'}));
    const link = element('a', {href: url, download: name});
    link.hidden = true;
    document.body.append(link);
    link.click();
    link.remove();
    // The download has taken the bytes long before this.
    setTimeout(function () { URL.revokeObjectURL(url); }, 60000);
  }

  // ---------------------------------------------------------------------
  // ZIP of several files: stored, no compression

  let crcTable = null;

  function crc32(bytes) {
    if (!crcTable) {
      crcTable = new Uint32Array(256);
      for (let n = 0; n < 256; n++) {
        let c = n;
        for (let k = 0; k < 8; k++) c = c & 1 ? 0xEDB88320 ^ (c >>> 1) : c >>> 1;
        crcTable[n] = c >>> 0;
      }
    }
    let crc = 0xFFFFFFFF;
    for (let i = 0; i < bytes.length; i++) crc = crcTable[(crc ^ bytes[i]) & 0xFF] ^ (crc >>> 8);
    return (crc ^ 0xFFFFFFFF) >>> 0;
  }

  // The time as MS-DOS stores it in a ZIP: [time, date].
  function dosDateTime(date) {
    const year = Math.max(date.getFullYear(), 1980);
    return [
      (date.getHours() << 11) | (date.getMinutes() << 5) | (date.getSeconds() >> 1),
      ((year - 1980) << 9) | ((date.getMonth() + 1) << 5) | date.getDate(),
    ];
  }

  // One ZIP archive of entries [{name, bytes}], each stored as it is, with
  // its CRC-32, names in UTF-8 (flag bit 11). Throws when the archive would
  // need ZIP64 (more than 65535 members or 4 GiB).
  function makeZip(entries, date) {
    const [time, day] = dosDateTime(date);
    const names = entries.map(function (entry) { return encoder.encode(entry.name); });
    let size = 22;
    for (let i = 0; i < entries.length; i++) size += 30 + 46 + 2 * names[i].length + entries[i].bytes.length;
    if (entries.length > 0xFFFF || size > 0xFFFFFFFF) throw new Error('too large for one ZIP file');
    const zip = new Uint8Array(size);
    const view = new DataView(zip.buffer);
    let at = 0;
    const u16 = function (value) { view.setUint16(at, value, true); at += 2; };
    const u32 = function (value) { view.setUint32(at, value, true); at += 4; };
    const put = function (bytes) { zip.set(bytes, at); at += bytes.length; };
    const offsets = [];
    const crcs = entries.map(function (entry) { return crc32(entry.bytes); });
    // What the local header and the central directory both say of an entry,
    // from the version needed to extract it to the length of its name.
    function entryFields(entry, i) {
      u16(20);          // version needed: 2.0
      u16(0x0800);      // names in UTF-8
      u16(0);           // stored
      u16(time);
      u16(day);
      u32(crcs[i]);
      u32(entry.bytes.length);
      u32(entry.bytes.length);
      u16(names[i].length);
    }
    entries.forEach(function (entry, i) {
      offsets.push(at);
      u32(0x04034B50);  // local file header
      entryFields(entry, i);
      u16(0);           // no extra field
      put(names[i]);
      put(entry.bytes);
    });
    const directory = at;
    entries.forEach(function (entry, i) {
      u32(0x02014B50);  // central directory header
      u16(20);          // made by: MS-DOS, 2.0
      entryFields(entry, i);
      u16(0);           // extra field
      u16(0);           // comment
      u16(0);           // disk
      u16(0);           // internal attributes
      u32(0);           // external attributes
      u32(offsets[i]);
      put(names[i]);
    });
    const directorySize = at - directory;
    u32(0x06054B50);    // end of central directory
    u16(0);
    u16(0);
    u16(entries.length);
    u16(entries.length);
    u32(directorySize);
    u32(directory);
    u16(0);             // no comment
    return zip;
  }

  // Names for the members of one ZIP: a name met before (in any case, as
  // Windows compares them) gets " (2)", " (3)", ... before its ending.
  function distinctNames(names) {
    const taken = new Set();
    return names.map(function (name) {
      let candidate = name;
      const dot = name.lastIndexOf('.');
      const stem = dot > 0 ? name.slice(0, dot) : name;
      const ending = dot > 0 ? name.slice(dot) : '';
      for (let n = 2; taken.has(candidate.toLowerCase()); n++) {
        candidate = stem + ' (' + n + ')' + ending;
      }
      taken.add(candidate.toLowerCase());
      return candidate;
    });
  }

  // ---------------------------------------------------------------------
  // The loaded files

  // Each loaded file: its name, its bytes as loaded and after each edit
  // (the last is the image as it stands), its tables, and its section.
  const files = [];
  let nextFileId = 1;
  let sizeCap = 0;
  // Settled once the module has started and said its cap.
  let ready = null;

  function currentBytes(file) {
    return file.images[file.images.length - 1];
  }

  // Reports a failure of the module for one file: on the file's section,
  // and, for memory and traps, at the top of the page too.
  function reportFailure(file, error) {
    let text;
    if (error instanceof ModuleFailure) {
      text = error.message;
      showPageMessage(text);
    } else {
      text = 'The page failed: ' + describeError(error);
    }
    if (file) setFileMessage(file, text);
  }

  function setFileMessage(file, text) {
    file.parts.message.textContent = text;
  }

  // Loads one chosen or dropped file: its section appears at once, with
  // the module's text when the file is refused.
  function loadFile(chosen) {
    const file = {
      id: nextFileId++,
      name: chosen.name,
      images: [],
      table: null,
      loadedTable: null,
      pendingPlan: null,
      parts: null,
      shown: null,  // the table as shown, to change only what changed
      turns: Promise.resolve(),  // what the user asked of the file, in turn
    };
    files.push(file);
    buildSection(file);
    inTurn(file, function () { return readFile(file, chosen); });
  }

  async function readFile(file, chosen) {
    await ready;
    if (chosen.size > sizeCap) {
      // Not even read: the module states its cap.
      const answer = await rf.tooLarge(file.name);
      setFileMessage(file, displayText(answer.text));
      return;
    }
    const bytes = new Uint8Array(await chosen.arrayBuffer());
    file.images.push(bytes);
    const answer = await rf.table(file.name, bytes);
    if (answer.status !== RF_DONE) {
      setFileMessage(file, displayText(answer.text));
      return;
    }
    file.loadedTable = JSON.parse(answer.text);
    await showFile(file, file.loadedTable);
  }


  // Shows the file as it stands: its type, its records, its picture.
  async function refreshFile(file) {
    const answer = await rf.table(file.name, currentBytes(file));
    if (answer.status !== RF_DONE) {
      setFileMessage(file, displayText(answer.text));
      return;
    }
    await showFile(file, JSON.parse(answer.text));
  }

  async function showFile(file, table) {
    file.table = table;
    const parts = file.parts;
    parts.type.textContent = 'Radio ' + table.model + ' \u00b7 ' + table.family + ' \u00b7 ending .' +
                             table.ending;
    parts.controls.hidden = false;
    parts.planControls.hidden = !table.plans;
    parts.undo.disabled = file.images.length <= 1;
    parts.downloadEdited.disabled = file.images.length <= 1;
    renderTable(file);
    await renderPicture(file);
  }

  // ---------------------------------------------------------------------
  // A file's section

  function buildSection(file) {
    const id = 'file-' + file.id;
    const heading = element('h2', {id: id + '-name', text: file.name});
    const type = element('p', {className: 'file-type'});
    const message = element('p', {className: 'file-message', role: 'alert'});

    const preview = element('button', {type: 'button', text: 'Preview'});
    const convert = element('button', {type: 'button', text: 'Convert and download'});
    const undo = element('button', {type: 'button', text: 'Undo'});
    const downloadEdited = element('button', {type: 'button', text: 'Download as edited'});
    const remove = element('button', {type: 'button', className: 'secondary', text: 'Remove'});
    const exportCsv = element('button', {type: 'button', text: 'Export CSV'});
    const planInput = element('input', {type: 'file', id: id + '-plan', accept: '.csv,text/csv'});
    const planLabel = element('label', {for: id + '-plan', text: 'Import plan'});
    const planControls = element('span', {className: 'plan-controls'},
                                 [exportCsv, planLabel, planInput]);
    planControls.hidden = true;
    const controls = element('div', {className: 'controls'},
                             [preview, convert, undo, downloadEdited, planControls]);
    controls.hidden = true;
    const outcome = element('div', {className: 'outcome', 'aria-live': 'polite'});
    const picture = element('div', {className: 'band'});
    const tableBox = element('div', {className: 'table-box', role: 'region', tabindex: '0',
                                     'aria-labelledby': id + '-name'});

    const section = element('section', {className: 'file', id: id, 'aria-labelledby': id + '-name'},
                            [element('div', {className: 'file-head'}, [heading, remove]),
                             type, message, controls, outcome, picture, tableBox]);
    file.parts = {section, type, message, controls, planControls, preview, undo, downloadEdited,
                  outcome, picture, tableBox};
    document.getElementById('files').append(section);

    preview.addEventListener('click', function () { inTurn(file, previewFile); });
    convert.addEventListener('click', function () { inTurn(file, convertAndDownload); });
    undo.addEventListener('click', function () { inTurn(file, undoEdit); });
    downloadEdited.addEventListener('click', function () {
      inTurn(file, function () {
        download(file.name, currentBytes(file));
        showOutcome(file, [element('p', {text: 'Downloaded ' + file.name +
                                         ' as edited, without the batch.'})]);
      });
    });
    remove.addEventListener('click', function () { removeFile(file); });
    exportCsv.addEventListener('click', function () { inTurn(file, exportPlan); });
    planInput.addEventListener('change', function () {
      const chosen = planInput.files[0];
      planInput.value = '';
      if (chosen) inTurn(file, function () { return importPlan(file, chosen); });
    });
  }

  // Runs what the user asked of a file after everything asked of it before
  // has ended, so that an undo pressed while a value is being set, say,
  // takes back that value and not the one before it.
  function inTurn(file, task) {
    file.turns = file.turns.then(function () { return task(file); }).catch(function (error) {
      reportFailure(file, error);
    });
    return file.turns;
  }

  function showOutcome(file, nodes) {
    file.parts.outcome.replaceChildren(...nodes);
  }

  function removeFile(file) {
    const index = files.indexOf(file);
    if (index >= 0) files.splice(index, 1);
    file.parts.section.remove();
    document.getElementById('file-input').focus();
  }

  // ---------------------------------------------------------------------
  // The table of records

  // The columns worth a column on the page: those the module fills for
  // some record, as loaded or now, or lets the user type in.
  function shownColumns(file) {
    const columns = file.table.columns;
    return columns.filter(function (column, index) {
      for (const table of [file.table, file.loadedTable]) {
        for (const row of table.rows) {
          if (row.cells[index] !== '' || row.editable.indexOf(column) >= 0) return true;
        }
      }
      return false;
    });
  }

  // The row of the file as loaded that shows the same record, to mark what
  // has changed since.
  function loadedRowFor(file, row, index) {
    const loaded = file.loadedTable.rows;
    if (loaded.length === file.table.rows.length) return loaded[index];
    const location = file.table.columns.indexOf('location');
    return loaded.find(function (other) { return other.cells[location] === row.cells[location]; });
  }

  // Shows the file's records. The first time, and whenever the rows or the
  // columns shown change, the table is made anew; otherwise only the cells
  // and rows that changed are, so that an edit in a file of thousands of
  // records does not lay the whole table out again.
  function renderTable(file) {
    const columns = shownColumns(file);
    const shape = columns.join(',') + '/' + file.table.rows.length;
    if (!file.shown || file.shown.shape !== shape) {
      buildTable(file, columns, shape);
      return;
    }
    file.table.rows.forEach(function (row, rowIndex) {
      const shownRow = file.shown.rows[rowIndex];
      const rowClass = rowClassName(row);
      if (shownRow.tr.className !== rowClass) shownRow.tr.className = rowClass;
      columns.forEach(function (column, i) {
        const look = cellLook(file, row, rowIndex, column);
        if (look.key !== shownRow.keys[i]) {
          fillCell(file, shownRow.cells[i], look);
          shownRow.keys[i] = look.key;
        }
      });
    });
  }

  function buildTable(file, columns, shape) {
    const table = file.table;
    const head = element('tr', {}, columns.map(function (column) {
      return element('th', {scope: 'col', 'data-column': column, text: column});
    }));
    const body = element('tbody');
    const shownRows = [];
    table.rows.forEach(function (row, rowIndex) {
      const tr = element('tr', {className: rowClassName(row)});
      const shownRow = {tr: tr, cells: [], keys: []};
      for (const column of columns) {
        const look = cellLook(file, row, rowIndex, column);
        const cell = element(column === 'location' ? 'th' : 'td', {'data-column': column});
        if (column === 'location') cell.setAttribute('scope', 'row');
        fillCell(file, cell, look);
        shownRow.cells.push(cell);
        shownRow.keys.push(look.key);
        tr.append(cell);
      }
      shownRows.push(shownRow);
      body.append(tr);
    });
    const caption = element('caption', {text: 'Records of ' + file.name +
                                         (table.plans ? ' (type a frequency in MHz in a ' +
                                          'field and press Enter to set it)' : '')});
    file.parts.tableBox.replaceChildren(element('table', {className: 'records'},
                                                [caption, element('thead', {}, [head]), body]));
    file.shown = {shape: shape, rows: shownRows};
  }

  // A row outside the band is coloured; one without editable cells is
  // marked as such.
  function rowClassName(row) {
    return (row.outside ? 'outside ' : '') + (row.editable.length === 0 ? 'fixed' : '');
  }

  // What one cell shows: the module's text, whether it may be edited,
  // whether it differs from the file as loaded, and the row's band marker
  // in the location cell. `key` tells two looks apart.
  function cellLook(file, row, rowIndex, column) {
    const columns = file.table.columns;
    const index = columns.indexOf(column);
    const loadedRow = loadedRowFor(file, row, rowIndex);
    const look = {
      column: column,
      location: row.cells[columns.indexOf('location')],
      text: row.cells[index],
      editable: row.editable.indexOf(column) >= 0,
      changed: loadedRow !== undefined && loadedRow.cells[index] !== row.cells[index],
      outside: column === 'location' && row.outside,
    };
    look.key = JSON.stringify([look.location, look.text, look.editable, look.changed, look.outside]);
    return look;
  }

  function fillCell(file, cell, look) {
    const nodes = look.editable ? editableCell(file, look.location, look.column, look.text)
                                : [element('span', {className: 'value', text: look.text})];
    cell.classList.toggle('changed', look.changed);
    if (look.changed) nodes.push(element('span', {className: 'marker changed-marker', text: 'changed'}));
    if (look.outside) {
      nodes.push(element('span', {className: 'marker outside-marker', text: 'outside 902-928 MHz'}));
    }
    cell.replaceChildren(...nodes);
  }

  // A frequency the user may set: a labelled field that Enter commits and
  // Escape resets, and a place for the module's verdict beside it.
  function editableCell(file, location, column, text) {
    const id = 'file-' + file.id + '-' + column + '-' + location.replace(/[^A-Za-z0-9]+/g, '-');
    const input = element('input', {type: 'text', id: id, className: 'value', value: text,
                                     inputmode: 'decimal', autocomplete: 'off',
                                     spellcheck: 'false', size: '11'});
    input.dataset.location = location;
    input.dataset.column = column;
    const label = element('label', {for: id, className: 'visually-hidden',
                                     text: column + ' of ' + location});
    const verdict = element('span', {className: 'verdict', role: 'alert'});
    input.addEventListener('keydown', function (event) {
      if (event.key === 'Enter') {
        event.preventDefault();
        inTurn(file, function () { return setFrequency(file, location, column, input, verdict); });
      } else if (event.key === 'Escape') {
        input.value = text;
        verdict.textContent = '';
        input.removeAttribute('aria-invalid');
      }
    });
    return [label, input, verdict];
  }

  // Judges a typed value as the editor does; on refusal the editor's text
  // stands beside the field and the value stays as it was.
  async function setFrequency(file, location, column, input, verdict) {
    const typed = input.value;
    try {
      const answer = await rf.set(file.name, currentBytes(file), location, column, typed);
      if (answer.status !== RF_DONE) {
        input.value = input.defaultValue;
        verdict.textContent = typed + ': ' + answer.text.trim();
        input.setAttribute('aria-invalid', 'true');
        return;
      }
      // The field shows the module's text again, and no earlier refusal
      // stands beside any field.
      input.value = input.defaultValue;
      for (const old of file.parts.tableBox.querySelectorAll('.verdict:not(:empty)')) {
        old.textContent = '';
        old.previousElementSibling.removeAttribute('aria-invalid');
      }
      if (answer.changed) keepImage(file, answer.bytes);
      await refreshFile(file);
      focusField(file, location, column);
    } catch (error) {
      reportFailure(file, error);
    }
  }

  function focusField(file, location, column) {
    for (const input of file.parts.tableBox.querySelectorAll('input')) {
      if (input.dataset.location === location && input.dataset.column === column) {
        input.focus();
        return;
      }
    }
  }

  // A new image of the file after an edit or a plan: the one before stays
  // on the undo stack.
  function keepImage(file, bytes) {
    file.images.push(bytes);
    file.pendingPlan = null;
    showOutcome(file, []);
  }

  // Takes back the last edit or plan, bytes and side effects alike: the
  // image before it is the file as it stands again.
  async function undoEdit(file) {
    if (file.images.length <= 1) return;
    file.images.pop();
    file.pendingPlan = null;
    try {
      await refreshFile(file);
      showOutcome(file, [element('p', {text: file.images.length > 1
        ? 'The last edit was taken back.'
        : 'The last edit was taken back: the file is as loaded.'})]);
      (file.parts.undo.disabled ? file.parts.preview : file.parts.undo).focus();
    } catch (error) {
      reportFailure(file, error);
    }
  }

  // ---------------------------------------------------------------------
  // The band picture

  // Where a frequency lies in the picture, 0 to 1600 across 800-960 MHz.
  function pictureX(mhz) {
    return (mhz - PICTURE_LOW) * 10;
  }

  function inPicture(mark) {
    return mark.mhz >= PICTURE_LOW && mark.mhz <= PICTURE_HIGH;
  }

  // One strip of the picture: the band shaded, one line per mark (derived
  // ones dashed), and beside it the marks the picture cannot show.
  function pictureRow(title, marks) {
    const svg = svgElement('svg', {viewBox: '0 0 1600 40', preserveAspectRatio: 'none',
                                   class: 'strip', role: 'img', 'aria-label': title});
    svg.append(svgElement('rect', {x: pictureX(BAND_LOW), y: 0,
                                   width: pictureX(BAND_HIGH) - pictureX(BAND_LOW), height: 40,
                                   class: 'band-shade'}));
    for (const mark of marks) {
      if (!inPicture(mark)) continue;
      const line = svgElement('line', {x1: pictureX(mark.mhz), x2: pictureX(mark.mhz), y1: 2,
                                       y2: 38, class: mark.derived ? 'mark derived' : 'mark',
                                       'vector-effect': 'non-scaling-stroke'});
      const tip = svgElement('title');
      tip.textContent = mark.text + ' MHz' + (mark.derived ? ' (derived)' : '');
      line.append(tip);
      svg.append(line);
    }
    const note = element('p', {className: 'outside-picture', text: outsideNote(marks)});
    return element('div', {className: 'band-row'},
                   [element('p', {className: 'band-title', text: title}),
                    element('div', {className: 'strip-box'}, [svg, axisLabels()]), note]);
  }

  // Says how many marks lie outside the picture, and which values (each
  // once, the first few), so that none is dropped silently.
  function outsideNote(marks) {
    const outside = marks.filter(function (mark) { return !inPicture(mark); });
    if (outside.length === 0) return '';
    const values = [];
    for (const mark of outside) {
      const text = mark.text + ' MHz' + (mark.derived ? ' (derived)' : '');
      if (values.indexOf(text) < 0) values.push(text);
    }
    const shown = values.slice(0, 8).join(', ') + (values.length > 8 ? ', ...' : '');
    return (outside.length === 1 ? '1 frequency lies' : outside.length + ' frequencies lie') +
           ' outside the picture (800-960 MHz): ' + shown;
  }

  function axisLabels() {
    const labels = [['800', 'at-800'], ['850', 'at-850'], ['902', 'at-902'], ['928', 'at-928'],
                    ['960', 'at-960']];
    return element('div', {className: 'axis', 'aria-hidden': 'true'}, labels.map(function (label) {
      return element('span', {className: label[1], text: label[0]});
    }));
  }

  function legend() {
    const swatch = function (className) {
      const svg = svgElement('svg', {viewBox: '0 0 12 20', class: 'swatch', 'aria-hidden': 'true'});
      if (className === 'band-shade') {
        svg.append(svgElement('rect', {x: 0, y: 0, width: 12, height: 20, class: className}));
      } else {
        svg.append(svgElement('line', {x1: 6, x2: 6, y1: 1, y2: 19, class: className}));
      }
      return svg;
    };
    return element('p', {className: 'legend'}, [
      swatch('mark'), ' a frequency the file stores in MHz ',
      swatch('mark derived'), ' MHz derived from a stored code ',
      swatch('band-shade'), ' the 902-928 MHz band',
    ]);
  }

  // Before the batch: the file as it stands; after: the module's table of
  // the bytes the batch gives.
  async function renderPicture(file) {
    const rows = [pictureRow('Before the batch', file.table.marks)];
    const converted = await rf.convert(file.name, currentBytes(file));
    if (converted.status === RF_DONE) {
      const after = await rf.table(file.name, converted.bytes);
      if (after.status === RF_DONE) rows.push(pictureRow('After the batch', JSON.parse(after.text).marks));
    } else {
      rows.push(element('p', {text: displayText(converted.text)}));
    }
    file.parts.picture.replaceChildren(
        element('h3', {text: 'Where the frequencies lie (MHz)'}), ...rows, legend());
  }

  // ---------------------------------------------------------------------
  // Preview, convert, downloads

  // A table of rows of cells, the first row its heads.
  function csvTable(captionText, rows) {
    const [heads, ...body] = rows;
    return element('div', {className: 'table-box', role: 'region', tabindex: '0',
                           'aria-label': captionText}, [
      element('table', {className: 'preview'}, [
        element('caption', {text: captionText}),
        element('thead', {}, [element('tr', {}, heads.map(function (head) {
          return element('th', {scope: 'col', text: head});
        }))]),
        element('tbody', {}, body.map(function (cells) {
          return element('tr', {}, cells.map(function (cell) {
            return element('td', {text: cell});
          }));
        })),
      ]),
    ]);
  }

  async function previewFile(file) {
    try {
      const csv = await rf.preview(file.name, currentBytes(file), true);
      const plain = await rf.preview(file.name, currentBytes(file), false);
      if (csv.status !== RF_DONE) {
        showOutcome(file, [element('p', {className: 'refusal', text: displayText(csv.text)})]);
        return;
      }
      // The CSV has the changes; the plain preview's last line counts them.
      const lines = plain.text.split('\r\n').filter(function (line) { return line !== ''; });
      showOutcome(file, [
        csvTable('What the batch would change in ' + file.name, parseCsv(csv.text)),
        element('p', {className: 'summary', text: lines.length ? lines[lines.length - 1] : ''}),
      ]);
    } catch (error) {
      reportFailure(file, error);
    }
  }

  async function convertAndDownload(file) {
    try {
      const answer = await rf.convert(file.name, currentBytes(file));
      if (answer.status !== RF_DONE) {
        showOutcome(file, [element('p', {className: 'refusal', text: displayText(answer.text)})]);
        return;
      }
      if (!answer.changed) {
        showOutcome(file, [element('p', {text: 'The batch changes nothing in ' + file.name +
                                         ': there is nothing to download.'})]);
        return;
      }
      download(file.name, answer.bytes);
      showOutcome(file, [
        element('p', {text: 'Converted ' + file.name + ' and downloaded it under the same name. ' +
                            'What the batch changed:'}),
        element('pre', {text: displayText(answer.text)}),
      ]);
    } catch (error) {
      reportFailure(file, error);
    }
  }

  // Every loaded file the batch changes, converted, in one ZIP.
  async function downloadAll() {
    const entries = [];
    const unchanged = [];
    const unread = [];
    for (const file of files.slice()) {
      await file.turns;
      if (!file.table) {
        unread.push(file.name);
        continue;
      }
      try {
        const answer = await rf.convert(file.name, currentBytes(file));
        if (answer.status === RF_DONE && answer.changed) {
          entries.push({name: file.name, bytes: answer.bytes});
        } else {
          unchanged.push(file.name);
        }
      } catch (error) {
        reportFailure(file, error);
        return;
      }
    }
    if (entries.length === 0) {
      showPageStatus('The batch changes none of the files loaded: there is nothing to download.');
      return;
    }
    const names = distinctNames(entries.map(function (entry) { return entry.name; }));
    entries.forEach(function (entry, i) { entry.name = names[i]; });
    let zip;
    try {
      zip = makeZip(entries, new Date());
    } catch (error) {
      showPageMessage('The converted files are ' + describeError(error) + '.');
      return;
    }
    download('rfretune-converted.zip', zip, 'application/zip');
    showPageStatus('Downloaded rfretune-converted.zip with the converted ' + names.join(', ') +
                    (unchanged.length ? '; the batch changes nothing in ' + unchanged.join(', ') : '') +
                    (unread.length ? '; not taken: ' + unread.join(', ') : '') + '.');
  }

  // ---------------------------------------------------------------------
  // Plans

  async function exportPlan(file) {
    try {
      const answer = await rf.list(file.name, currentBytes(file), true);
      if (answer.status !== RF_DONE) {
        showOutcome(file, [element('p', {className: 'refusal', text: displayText(answer.text)})]);
        return;
      }
      download(file.name + '.csv', answer.textBytes, 'text/csv');
      showOutcome(file, [element('p', {text: 'Downloaded ' + file.name + '.csv: edit its ' +
                                       'frequencies in a spreadsheet, save it as CSV, then ' +
                                       'import it here as a plan.'})]);
    } catch (error) {
      reportFailure(file, error);
    }
  }

  // Judges a plan against the file as it stands and shows what it would
  // change (or every refusal, by line); "Apply plan" then applies it.
  async function importPlan(file, chosen) {
    try {
      if (chosen.size > sizeCap) {
        const answer = await rf.tooLarge(chosen.name);
        showOutcome(file, [element('p', {className: 'refusal', text: displayText(answer.text)})]);
        return;
      }
      const plan = new Uint8Array(await chosen.arrayBuffer());
      const judged = currentBytes(file);
      const answer = await rf.apply(file.name, judged, chosen.name, plan, true);
      if (answer.status !== RF_DONE) {
        file.pendingPlan = null;
        showOutcome(file, [
          element('p', {text: 'The plan ' + chosen.name + ' is refused; nothing was changed:'}),
          element('pre', {className: 'refusal', text: displayText(answer.text)}),
        ]);
        return;
      }
      file.pendingPlan = {name: chosen.name, plan: plan, judged: judged};
      const apply = element('button', {type: 'button', text: 'Apply plan'});
      apply.addEventListener('click', function () { inTurn(file, applyPlan); });
      showOutcome(file, [
        element('p', {text: 'What the plan ' + chosen.name + ' would change:'}),
        element('pre', {text: displayText(answer.text)}),
        apply,
      ]);
    } catch (error) {
      reportFailure(file, error);
    }
  }

  async function applyPlan(file) {
    const pending = file.pendingPlan;
    if (!pending || pending.judged !== currentBytes(file)) {
      showOutcome(file, [element('p', {text: 'The file changed since the plan was judged: ' +
                                       'import the plan again.'})]);
      return;
    }
    try {
      const answer = await rf.apply(file.name, pending.judged, pending.name, pending.plan, false);
      if (answer.status !== RF_DONE) {
        showOutcome(file, [element('pre', {className: 'refusal', text: displayText(answer.text)})]);
        return;
      }
      if (answer.changed) keepImage(file, answer.bytes);
      file.pendingPlan = null;
      await refreshFile(file);
      showOutcome(file, [
        element('p', {text: 'Applied ' + pending.name + ' (Undo takes it back):'}),
        element('pre', {text: displayText(answer.text)}),
      ]);
      file.parts.undo.focus();
    } catch (error) {
      reportFailure(file, error);
    }
  }

  // ---------------------------------------------------------------------
  // Choosing and dropping files

  function loadFiles(list) {
    for (const chosen of Array.from(list)) loadFile(chosen);
  }

  function setUpOpening() {
    const input = document.getElementById('file-input');
    input.addEventListener('change', function () {
      loadFiles(input.files);
      input.value = '';
    });
    // A file dropped anywhere on the page is loaded, never opened by the
    // browser in the page's place.
    document.addEventListener('dragover', function (event) {
      event.preventDefault();
      document.body.classList.add('dragging');
    });
    document.addEventListener('dragleave', function (event) {
      if (event.relatedTarget === null) document.body.classList.remove('dragging');
    });
    document.addEventListener('drop', function (event) {
      event.preventDefault();
      document.body.classList.remove('dragging');
      if (event.dataTransfer && event.dataTransfer.files.length) loadFiles(event.dataTransfer.files);
    });
    document.getElementById('download-all').addEventListener('click', downloadAll);
  }

  async function start() {
    startModule();
    document.getElementById('version').textContent = await rf.version();
    sizeCap = await rf.sizeCap();
  }

  setUpOpening();
  ready = start();
  ready.catch(function (error) {
    document.getElementById('version').textContent =
        'The module could not be started: ' + describeError(error);
  });
})();
