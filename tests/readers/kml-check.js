#!/usr/bin/env node
// Reads every KML file back with real readers: xmllint (well-formed XML) and gpsbabel's KML
// reader, whose waypoints and track points must be the marker file's positions, in order, to
// the last decimal: waypoints only with marks, track points only with the line.
//
//   node kml-check.js DIR...
//
// Each folder below DIR with an "args" file (the command line of its conversion, one argument a
// line) is a case; its KML files stand beside that file or in its expected/ folder, each with the
// marker file of the same name.
'use strict';

const fs = require('fs');
const os = require('os');
const path = require('path');
const support = require('./support');
const { findCases, caseFiles, runTool } = support;




// gpsbabel's unicsv output as [{lat, lng}] texts, header line first.
function readUnicsv(text) {
  const rows = text.split(/\r?\n/).filter((l) => l.length > 0);
  if (rows.length === 0) return { error: 'no output at all' };
  const head = rows[0].split(',');
  const la = head.indexOf('Latitude'), lo = head.indexOf('Longitude');
  if (la < 0 || lo < 0) return { error: `unexpected header ${rows[0]}` };
  return { points: rows.slice(1).map((r) => { const f = r.split(','); return { lat: f[la], lng: f[lo] }; }) };
}

// A decimal text with its integer digits read as a number and its decimals kept as written: our
// files write 0.5 as ".500000", gpsbabel as "0.500000"; both carry the same six decimals.
function decimal(text) {
  const m = /^([+-]?)(\d*)\.(\d+)$/.exec(text);
  if (!m) return `?${text}`;
  return `${m[1] === '-' ? '-' : ''}${Number(m[2] || '0')}.${m[3]}`;
}

function checkKml(kmlBytes, marks, line, scratch) {
  const problems = [];
  // Readers get the file by a name that a command line can carry.
  let kml = kmlBytes.toString('utf8');
  if (!Buffer.from(kml).equals(kmlBytes)) {
    kml = path.join(scratch, 'copy.kml');
    fs.copyFileSync(kmlBytes, kml);
  }
  const wf = runTool('xmllint', ['--noout', '--nonet', kml]);
  if (wf.status !== 0) problems.push(`xmllint: not well-formed XML\n${wf.stderr.trim()}`);

  const markerFile = Buffer.concat([kmlBytes.subarray(0, kmlBytes.length - 3), Buffer.from('xml')]);
  if (!fs.existsSync(markerFile)) return [...problems, `no marker file ${markerFile} beside it`];
  const want = support.readMarkers(markerFile).map((m) => ({ lat: m.lat, lng: m.lng }));
  if (want.length === 0) return [...problems, 'the marker file holds no marker'];

  // -w: waypoints only (the placemarks of the marks); -t: tracks only (the line).
  for (const [flag, what, expected] of [['-w', 'waypoints', marks ? want : []], ['-t', 'track points', line ? want : []]]) {
    const r = runTool('gpsbabel', [flag, '-i', 'kml', '-f', kml, '-o', 'unicsv', '-F', '-']);
    if (r.status !== 0 || r.stderr.trim() !== '') {
      problems.push(`gpsbabel ${flag} -i kml (exit ${r.status}): ${r.stderr.trim()}`);
      continue;
    }
    const got = readUnicsv(r.stdout);
    if (got.error) {
      problems.push(`gpsbabel ${flag}: ${got.error}`);
      continue;
    }
    const show = (list) => list.map((p) => `${decimal(p.lat)},${decimal(p.lng)}`);
    const g = show(got.points), e = show(expected);
    if (g.join(' ') !== e.join(' ')) {
      const at = g.findIndex((v, i) => v !== e[i]);
      problems.push(`gpsbabel reads ${g.length} ${what}, want ${e.length}; first difference at #${at < 0 ? g.length : at + 1}: ` +
        `read ${g[at < 0 ? g.length : at] || '(none)'}, want ${e[at < 0 ? g.length : at] || '(none)'}`);
    }
  }
  return problems;
}

function main() {
  const roots = process.argv.slice(2);
  if (roots.length === 0) {
    console.error('usage: node kml-check.js DIR...');
    process.exit(2);
  }
  let checked = false, failed = false;
  const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'brackenfold-kml-'));
  for (const root of roots) {
    for (const dir of findCases(path.resolve(root), [])) {
      const args = fs.readFileSync(path.join(dir, 'args'), 'utf8').split('\n');
      const marks = !args.includes('--line-only');
      const line = !args.includes('--marks-only');
      for (const kml of caseFiles(dir, '.kml')) {
        checked = true;
        const problems = checkKml(kml, marks, line, scratch);
        const shown = path.relative(process.cwd(), kml.toString());
        if (problems.length) {
          failed = true;
          console.log(`FAIL ${shown}`);
          for (const p of problems) console.log(`     ${p.replace(/\n/g, '\n     ')}`);
        } else {
          console.log(`ok   ${shown}${marks ? ' marks' : ''}${line ? ' line' : ''}`);
        }
      }
    }
  }
  fs.rmSync(scratch, { recursive: true, force: true });
  if (!checked) {
    console.log('no KML file found');
    failed = true;
  }
  console.log(failed ? 'KML checks FAILED' : 'KML checks passed');
  process.exit(failed ? 1 : 0);
}

main();
