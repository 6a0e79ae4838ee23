#!/usr/bin/env node
// Reads every Leaflet page (.htm beginning "<!DOCTYPE html>") under the given folders with
// parse5, the HTML5 parser of the standard: no parse error at all; exactly two script elements,
// Leaflet by its pinned address and the page's own; nothing in the page's script that could end
// it early or open a comment ("</" or "<!"), and a script that compiles; nothing but blanks as text outside
// the head's title; no event-handler attribute anywhere.
//
//   node html5-check.js DIR|FILE...
'use strict';

const fs = require('fs');
const path = require('path');
const vm = require('vm');
const parse5 = require('./node_modules/parse5');

const LEAFLET_JS = 'https://unpkg.com/leaflet@1.9.4/dist/leaflet.js';

function findPages(p, out) {
  const st = fs.statSync(p);
  if (st.isFile()) {
    out.push(Buffer.from(p));
    return out;
  }
  for (const e of fs.readdirSync(p, { withFileTypes: true, encoding: 'buffer' })) {
    const full = Buffer.concat([Buffer.from(p + '/'), e.name]);
    if (e.isDirectory()) findPages(full.toString('latin1') === full.toString('utf8') ? full.toString() : full, out);
    else if (e.name.toString('latin1').endsWith('.htm')) out.push(full);
  }
  return out;
}

function checkPage(bytes) {
  const problems = [];
  const text = bytes.toString('utf8');
  if (!Buffer.from(text).equals(bytes)) problems.push('not valid UTF-8');
  const errors = [];
  const doc = parse5.parse(text, { sourceCodeLocationInfo: true, onParseError: (e) => errors.push(e) });
  for (const e of errors.slice(0, 5)) problems.push(`parse error ${e.code} at line ${e.startLine}, column ${e.startCol}`);

  const scripts = [];
  const walk = (node, inside) => {
    for (const a of node.attrs || []) {
      if (/^on/i.test(a.name)) problems.push(`event-handler attribute ${a.name} on <${node.tagName}>`);
    }
    if (node.nodeName === '#text' && !inside && node.value.trim() !== '') {
      problems.push(`text outside the script and title: ${JSON.stringify(node.value.slice(0, 60))}`);
    }
    if (node.tagName === 'script') scripts.push(node);
    const into = inside || node.tagName === 'script' || node.tagName === 'title';
    for (const child of node.childNodes || []) walk(child, into);
  };
  walk(doc, false);
  const attr = (node, name) => ((node.attrs || []).find((a) => a.name === name) || {}).value;
  if (scripts.length !== 2) {
    problems.push(`${scripts.length} script elements, want Leaflet and the page's own`);
  } else {
    const [lib, own] = scripts;
    if (attr(lib, 'src') !== LEAFLET_JS || !attr(lib, 'integrity') || attr(lib, 'crossorigin') === undefined ||
        lib.childNodes.length !== 0) {
      problems.push(`the first script is not Leaflet by its pinned address with its integrity: ${JSON.stringify(lib.attrs)}`);
    }
    const code = own.childNodes.map((n) => n.value).join('');
    if (attr(own, 'src') !== undefined) problems.push('the page\'s own script has a src');
    // The raw text between the tags must be exactly what the parser took as the script.
    const loc = own.sourceCodeLocation;
    // (the parser reads CR LF as LF).
    const raw = text.slice(loc.startTag.endOffset, loc.endTag.startOffset).replace(/\r\n/g, '\n');
    if (raw !== code) problems.push('the script element ends before its own end tag');
    // No end tag and no comment can start inside it, whatever an older parser takes for one.
    for (const bad of [/<\//, /<!/]) {
      const at = code.search(bad);
      if (at >= 0) problems.push(`${bad.source} in the page's script at ${JSON.stringify(code.slice(Math.max(0, at - 20), at + 20))}`);
    }
    try {
      new vm.Script(code);
    } catch (e) {
      problems.push(`the page's script does not compile: ${e.message}`);
    }
  }
  return problems;
}

function main() {
  const roots = process.argv.slice(2);
  if (roots.length === 0) {
    console.error('usage: node html5-check.js DIR|FILE...');
    process.exit(2);
  }
  let checked = 0, failed = false;
  for (const root of roots) {
    for (const page of findPages(path.resolve(root), [])) {
      const bytes = fs.readFileSync(page);
      if (!bytes.subarray(0, 17).equals(Buffer.from('<!DOCTYPE html>\r\n'))) continue;  // the XHTML pages
      checked++;
      const problems = checkPage(bytes);
      const shown = path.relative(process.cwd(), page.toString());
      if (problems.length) {
        failed = true;
        console.log(`FAIL ${shown}`);
        for (const p of problems) console.log(`     ${p}`);
      } else {
        console.log(`ok   ${shown}`);
      }
    }
  }
  if (checked === 0) {
    console.log('no Leaflet page found');
    failed = true;
  }
  console.log(failed ? 'HTML5 checks FAILED' : 'HTML5 checks passed');
  process.exit(failed ? 1 : 0);
}

main();
