// Makes the page: one HTML file holding the module's script (with its
// WebAssembly inside), the page's own script after it in the one <script>
// element, and the page's style in the one <style> element, under a policy
// that lets only that script and that style run, by their hashes.
//
//   node make_page.js PAGE.html PAGE.css MODULE.js PAGE.js OUT.html
'use strict';

const crypto = require('crypto');
const fs = require('fs');

function read(path) {
  // The HTML parser turns CR LF into LF before the browser hashes an
  // element's text, so the hashes are taken over what it will see.
  return fs.readFileSync(path, 'utf8').replace(/\r\n?/g, '\n');
}

function hash(text) {
  return "'sha256-" + crypto.createHash('sha256').update(text, 'utf8').digest('base64') + "'";
}

// Text that would end the element early, or start markup inside it, in
// the HTML parser's script and style states.
function checkInlinable(what, text, tag) {
  const bad = new RegExp('</' + tag + '|<!--|<' + tag, 'i');
  const found = bad.exec(text);
  if (found) throw new Error(what + ' holds "' + found[0] + '", which cannot stand inside <' + tag + '>');
  if (text.includes('\0')) throw new Error(what + ' holds a NUL character');
}

// The module's script as the page holds it. In a browser the module first
// tries to fetch() the WebAssembly it carries as a data: URL, which the
// page's policy refuses (no connection of any kind, data: included) with an
// error on the console, and only then decodes it itself. Inside this
// wrapper `fetch` names nothing, so the module decodes it at once; the
// rest of the page keeps the browser's fetch, and uses none.
function moduleWithoutFetch(module) {
  if (!/\bvar RfretuneModule\b/.test(module)) throw new Error('the module defines no RfretuneModule');
  return 'var RfretuneModule = (function () {\nvar fetch;\n' + module +
         '\nreturn RfretuneModule;\n})();';
}

function replaceOnce(page, marker, text) {
  const parts = page.split(marker);
  if (parts.length !== 2) throw new Error('the page template must hold ' + marker + ' once');
  // Joined, not String.replace: the text may hold "$&" and the like.
  return parts[0] + text + parts[1];
}

function main(argv) {
  if (argv.length !== 5) {
    throw new Error('usage: node make_page.js PAGE.html PAGE.css MODULE.js PAGE.js OUT.html');
  }
  const [templatePath, stylePath, modulePath, scriptPath, outPath] = argv;
  const template = read(templatePath);
  for (const tag of ['script', 'style']) {
    const count = (template.match(new RegExp('<' + tag + '[\\s>]', 'gi')) || []).length;
    if (count !== 1) throw new Error('the page template must hold one <' + tag + '>, not ' + count);
  }
  const style = read(stylePath);
  const script = moduleWithoutFetch(read(modulePath)) + '\n' + read(scriptPath);
  checkInlinable(stylePath, style, 'style');
  checkInlinable(modulePath + ' and ' + scriptPath, script, 'script');

  // Nothing may be loaded: no source of any kind but the one script and
  // the one style, and the module may compile its WebAssembly.
  const policy = "default-src 'none'; script-src " + hash(script) + " 'wasm-unsafe-eval'; " +
                 'style-src ' + hash(style);
  let page = replaceOnce(template, '@POLICY@', policy);
  page = replaceOnce(page, '@STYLE@', style);
  page = replaceOnce(page, '@SCRIPT@', script);
  fs.writeFileSync(outPath + '.partial', page);
  fs.renameSync(outPath + '.partial', outPath);
}

try {
  main(process.argv.slice(2));
} catch (error) {
  console.error('make_page.js: ' + error.message);
  process.exit(1);
}
