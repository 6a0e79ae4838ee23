#!/usr/bin/env node
// The Leaflet page of a long log in headless Chromium: its size and how long it takes to load.
// Writes an import text of N points (default 100,000, one second apart), converts it with
// brackenfold-cli --mode 2 --page leaflet --info (every point kept: divisor 1), opens the page from
// disk with Leaflet from its npm package and stand-in tiles, and times, best of RUNS, the load
// event and the moment every marker and the line are on the map and drawn.
//   node bench/leaflet-load.js CLI DIR [POINTS] [RUNS]
'use strict';

const fs = require('fs');
const path = require('path');
const support = require('../tests/readers/support');
const leaflet = require('../tests/readers/leaflet-support');

async function main() {
  const [cli, dir, pointsArg, runsArg] = process.argv.slice(2);
  if (!cli || !dir) {
    console.error('usage: node bench/leaflet-load.js CLI DIR [POINTS] [RUNS]');
    process.exit(2);
  }
  const points = Number(pointsArg || 100000);
  const runs = Number(runsArg || 3);
  fs.mkdirSync(dir, { recursive: true });
  const two = (v) => String(v).padStart(2, '0');
  const lines = [];
  for (let i = 0; i < points; i++) {
    const t = 36000 + i;  // from 10:00:00, one second apart
    const lat = 3000 * 100 + i * 7, lng = 2700 * 100 + i * 11;  // hundredths of a second of arc
    const dms = (deg, h) => `${deg + Math.floor(h / 360000)}.${two(Math.floor(h / 6000) % 60)}.${two(Math.floor(h / 100) % 60)}.${two(h % 100)}`;
    lines.push(`${two(Math.floor(t / 3600) % 24)}:${two(Math.floor(t / 60) % 60)}:${two(t % 60)},${dms(35, lat)},${dms(139, lng)},17,/\r\n`);
  }
  fs.writeFileSync(path.join(dir, 'long.txt'), lines.join(''));
  const r = support.runCli(path.resolve(cli), ['--mode', '2', '--page', 'leaflet', '--info', '--zoom', '12'], 'long.txt', dir);
  if (r.status !== 0) throw new Error(`brackenfold-cli failed: ${r.stdout}${r.stderr}`);
  const page = path.join(dir, r.stdout.split('\n').find((l) => l.endsWith('.htm')).split('/').pop());
  const bytes = fs.statSync(page).size;
  const head = fs.readFileSync(page, 'utf8');
  const arrayBytes = head.indexOf('    ];') - head.indexOf('var track = [');

  const browser = await support.launchChromium();
  let bestLoad = Infinity, bestDrawn = Infinity;
  try {
    for (let run = 0; run < runs; run++) {
      const context = await browser.newContext({ viewport: { width: 1300, height: 1000 } });
      const seen = await leaflet.routeRequests(context);
      const p = await context.newPage();
      const errors = [];
      p.on('pageerror', (e) => errors.push(e.message));
      await p.goto(leaflet.fileUrl(page), { waitUntil: 'load', timeout: 120000 });
      // Drawn: every marker on the map, and two animation frames later (the canvas paints on one).
      const t = await p.evaluate((n) => new Promise((done) => {
        const check = () => {
          let marks = 0;
          window.map.eachLayer((l) => { if (l instanceof L.CircleMarker) marks++; });
          if (marks < n) return setTimeout(check, 10);
          requestAnimationFrame(() => requestAnimationFrame(() => {
            const nav = performance.getEntriesByType('navigation')[0];
            done({ load: nav.loadEventEnd, drawn: performance.now() });
          }));
        };
        check();
      }), points);
      if (errors.length || seen.outside.length) throw new Error(`page trouble: ${[...errors, ...seen.outside].join('; ')}`);
      bestLoad = Math.min(bestLoad, t.load);
      bestDrawn = Math.min(bestDrawn, t.drawn);
      await context.close();
    }
  } finally {
    await browser.close();
  }
  console.log(`Leaflet page of ${points} points (every point kept, --info): ${(bytes / 1048576).toFixed(2)} MB, ` +
    `${(arrayBytes / points).toFixed(1)} bytes a point in its track array (${(bytes / points).toFixed(1)} of the whole page)`);
  console.log(`headless Chromium, from disk, best of ${runs}: load event ${(bestLoad / 1000).toFixed(2)} s, ` +
    `every marker and the line drawn ${(bestDrawn / 1000).toFixed(2)} s`);
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
