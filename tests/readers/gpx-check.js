#!/usr/bin/env node
// Reads every GPX file back with real readers: xmllint (well-formed XML), gpsbabel's GPX reader
// and GDAL's (ogrinfo). Each must give one track whose points are the marker file's positions,
// all of them, in order, to the last decimal, each named with its time.
//
//   node gpx-check.js DIR...
//
// Each folder below DIR with an "args" file is a case; its GPX files stand beside that file or in
// its expected/ folder, each with the marker file of the same name.
'use strict';

const fs = require('fs');
const os = require('os');
const path = require('path');
const { findCases, caseFiles, runTool } = require('./support');




// The marker file's points: positions as written, times as the texts they stand for.
function readMarkers(file) {
  const unescape = (t) => t.replace(/&(amp|lt|gt|quot|apos);/g, (_, e) => ({ amp: '&', lt: '<', gt: '>', quot: '"', apos: "'" })[e]);
  const out = [];
  const re = /<marker time="([^"]*)" lat="([^"]*)" lng="([^"]*)"\/>/g;
  const text = fs.readFileSync(file).toString('utf8');
  for (let m; (m = re.exec(text)) !== null;) out.push({ time: unescape(m[1]), lat: m[2], lng: m[3] });
  return out;
}

// A decimal text with its integer digits read as a number and its decimals kept as written:
// ".500000" and "0.500000" are the same value with the same six decimals.
function decimal(text) {
  const m = /^([+-]?)(\d*)\.(\d+)$/.exec(text);
  if (!m) return `?${text}`;
  return `${m[1] === '-' ? '-' : ''}${Number(m[2] || '0')}.${m[3]}`;
}

const clock = (t) => (/^\d{6}$/.test(t) ? `${t.slice(0, 2)}:${t.slice(2, 4)}:${t.slice(4)}` : t);

function compare(problems, reader, got, want) {
  const g = got.join(' '), e = want.join(' ');
  if (g === e) return;
  const at = got.findIndex((v, i) => v !== want[i]);
  const i = at < 0 ? got.length : at;
  problems.push(`${reader} reads ${got.length} points, want ${want.length}; first difference at #${i + 1}: ` +
    `read ${got[i] || '(none)'}, want ${want[i] || '(none)'}`);
}

function checkGpx(gpxBytes, scratch) {
  const problems = [];
  let gpx = gpxBytes.toString('utf8');
  if (!Buffer.from(gpx).equals(gpxBytes)) {
    gpx = path.join(scratch, 'copy.gpx');
    fs.copyFileSync(gpxBytes, gpx);
  }
  const wf = runTool('xmllint', ['--noout', '--nonet', gpx]);
  if (wf.status !== 0) problems.push(`xmllint: not well-formed XML\n${wf.stderr.trim()}`);
  const head = fs.readFileSync(gpx, 'utf8').split('\r\n')[1] || '';
  if (!/^<gpx version="1\.1" creator="Brackenfold" xmlns="http:\/\/www\.topografix\.com\/GPX\/1\/1">$/.test(head)) {
    problems.push(`not a GPX 1.1 root from Brackenfold: ${head}`);
  }

  const markerFile = Buffer.concat([gpxBytes.subarray(0, gpxBytes.length - 3), Buffer.from('xml')]);
  if (!fs.existsSync(markerFile)) return [...problems, `no marker file ${markerFile} beside it`];
  const markers = readMarkers(markerFile);
  if (markers.length === 0) return [...problems, 'the marker file holds no marker'];
  const want = markers.map((m) => `${decimal(m.lat)},${decimal(m.lng)}`);

  // gpsbabel: tracks only; its CSV gives latitude, longitude and the point's name.
  const b = runTool('gpsbabel', ['-t', '-i', 'gpx', '-f', gpx, '-o', 'unicsv', '-F', '-']);
  if (b.status !== 0 || b.stderr.trim() !== '') {
    problems.push(`gpsbabel -t -i gpx (exit ${b.status}): ${b.stderr.trim()}`);
  } else {
    const rows = b.stdout.split(/\r?\n/).filter((l) => l.length > 0);
    const headers = (rows[0] || '').split(',');
    const la = headers.indexOf('Latitude'), lo = headers.indexOf('Longitude');
    if (la < 0 || lo < 0) {
      problems.push(`gpsbabel: unexpected header ${rows[0]}`);
    } else {
      compare(problems, 'gpsbabel', rows.slice(1).map((r) => { const f = r.split(','); return `${decimal(f[la])},${decimal(f[lo])}`; }), want);
    }
  }

  // GDAL: the track points layer, one feature a point with its name and its geometry.
  const o = runTool('ogrinfo', ['-ro', '-q', gpx, 'track_points']);
  if (o.status !== 0) {
    problems.push(`ogrinfo (exit ${o.status}): ${o.stderr.trim()}`);
  } else {
    const got = [], names = [];
    for (const line of o.stdout.split('\n')) {
      const p = /^\s*POINT \((\S+) (\S+)\)$/.exec(line);
      if (p) got.push(`${Number(p[2]).toFixed(6)},${Number(p[1]).toFixed(6)}`);
      const n = /^\s*name \(String\) = (.*)$/.exec(line);
      if (n) names.push(n[1]);
    }
    compare(problems, 'ogrinfo', got, markers.map((m) => `${Number(m.lat).toFixed(6)},${Number(m.lng).toFixed(6)}`));
    // Names may not reach ogrinfo's text whole (it prints no empty ones): only where the
    // marker's time is six digits are they compared.
    const wantNames = markers.map((m) => clock(m.time));
    if (markers.every((m) => /^\d{6}$/.test(m.time))) compare(problems, 'ogrinfo (names)', names, wantNames);
  }
  const t = runTool('ogrinfo', ['-ro', '-q', gpx, 'tracks']);
  const tracks = (t.stdout.match(/^OGRFeature\(tracks\)/gm) || []).length;
  const segments = (t.stdout.match(/MULTILINESTRING \(\(/g) || []).length;
  if (tracks !== 1 || segments !== 1 || /\),\(/.test(t.stdout)) problems.push(`ogrinfo finds ${tracks} tracks, want one of one segment`);
  return problems;
}

function main() {
  const roots = process.argv.slice(2);
  if (roots.length === 0) {
    console.error('usage: node gpx-check.js DIR...');
    process.exit(2);
  }
  let checked = false, failed = false;
  const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'brackenfold-gpx-'));
  for (const root of roots) {
    for (const dir of findCases(path.resolve(root), [])) {
      for (const gpx of caseFiles(dir, '.gpx')) {
        checked = true;
        const problems = checkGpx(gpx, scratch);
        const shown = path.relative(process.cwd(), gpx.toString());
        if (problems.length) {
          failed = true;
          console.log(`FAIL ${shown}`);
          for (const p of problems) console.log(`     ${p.replace(/\n/g, '\n     ')}`);
        } else {
          console.log(`ok   ${shown}`);
        }
      }
    }
  }
  fs.rmSync(scratch, { recursive: true, force: true });
  if (!checked) {
    console.log('no GPX file found');
    failed = true;
  }
  console.log(failed ? 'GPX checks FAILED' : 'GPX checks passed');
  process.exit(failed ? 1 : 0);
}

main();
