#!/usr/bin/env node
// Reads the NMEA logs of the reference cases with --any-nmea through gpsbabel's NMEA reader and
// compares its positions with ours: the marker file (mode 1) or the import text (mode 0), point
// for point, signed, within the rounding of the seconds to hundredths (2.8e-6 degrees).
//
//   node nmea-check.js DIR...
'use strict';

const fs = require('fs');
const path = require('path');
const { spawnSync } = require('child_process');
const support = require('./support');
const { findCases } = support;

// Half a hundredth of a second of arc is 1.4e-6 degrees; the six decimals of the marker file
// and of gpsbabel's output add 5e-7 each.
const TOLERANCE = 2.8e-6;


// "-33.26.40.23" -> -33.444508...: a leading "-" signs the whole coordinate.
function dmsDegrees(text) {
  const m = /^(-?)(\d+)\.(\d\d)\.(\d\d\.\d\d)$/.exec(text);
  if (!m) return NaN;
  const v = Number(m[2]) + Number(m[3]) / 60 + Number(m[4]) / 3600;
  return m[1] === '-' ? -v : v;
}

function ourPoints(expected) {
  const names = fs.existsSync(expected) ? fs.readdirSync(expected) : [];
  const marker = names.find((n) => n.endsWith('.xml'));
  if (marker) {
    return support.readMarkers(path.join(expected, marker)).map((p) => [Number(p.lat), Number(p.lng)]);
  }
  const text = names.find((n) => n.endsWith('.txt'));
  if (!text) return null;
  return fs.readFileSync(path.join(expected, text), 'latin1').split('\r\n').filter((l) => l.length > 0)
    .map((l) => { const f = l.split(','); return [dmsDegrees(f[1]), dmsDegrees(f[2])]; });
}

function gpsbabelPoints(log) {
  // A log of GGA lines alone carries no date; gpsbabel then needs one to keep the points.
  const r = spawnSync('gpsbabel', ['-t', '-i', 'nmea,date=20090715', '-f', log, '-o', 'unicsv', '-F', '-'],
                      { encoding: 'utf8' });
  if (r.error) throw r.error;
  if (r.status !== 0) return { error: `gpsbabel exit ${r.status}: ${r.stderr.trim()}` };
  const rows = r.stdout.split(/\r?\n/).filter((l) => l.length > 0);
  const head = rows[0].split(',');
  const la = head.indexOf('Latitude'), lo = head.indexOf('Longitude');
  return { points: rows.slice(1).map((row) => { const f = row.split(','); return [Number(f[la]), Number(f[lo])]; }) };
}

function main() {
  let checked = 0, failed = false;
  for (const root of process.argv.slice(2)) {
    for (const dir of findCases(path.resolve(root), [])) {
      const args = fs.readFileSync(path.join(dir, 'args'), 'utf8').split('\n').filter((a) => a.length > 0);
      if (!args.includes('--any-nmea')) continue;
      const ours = ourPoints(path.join(dir, 'expected'));
      const shown = path.relative(process.cwd(), dir);
      if (!ours || ours.length === 0) {
        console.log(`skip ${shown} (no point written)`);
        continue;
      }
      const theirs = gpsbabelPoints(path.join(dir, 'input', args[args.length - 1]));
      const problems = [];
      if (theirs.error) problems.push(theirs.error);
      else if (theirs.points.length !== ours.length) problems.push(`gpsbabel reads ${theirs.points.length} points, we wrote ${ours.length}`);
      else {
        theirs.points.forEach((t, i) => {
          const o = ours[i];
          const apart = [0, 1].some((k) => !(Math.abs(t[k] - o[k]) <= TOLERANCE) || Math.sign(t[k]) !== Math.sign(o[k]));
          if (apart) problems.push(`point ${i + 1}: gpsbabel ${t.join(',')}, ours ${o.join(',')}`);
        });
      }
      checked++;
      if (problems.length) {
        failed = true;
        console.log(`FAIL ${shown}`);
        for (const p of problems) console.log(`     ${p}`);
      } else {
        console.log(`ok   ${shown} (${ours.length} points)`);
      }
    }
  }
  if (checked === 0) {
    console.log('no log of another receiver found');
    failed = true;
  }
  console.log(failed ? 'NMEA checks FAILED' : 'NMEA checks passed');
  process.exit(failed ? 1 : 0);
}

main();
