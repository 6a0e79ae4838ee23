#!/usr/bin/env node
// Takes a picture of a Leaflet page in headless Chromium, opened from disk, with Leaflet from its
// npm package and stand-in tiles of ours (a plain grid: no real map is fetched), after opening
// the popup of the marker nearest the middle of the track.
//   node leaflet-screenshot.js PAGE.htm OUT.png
'use strict';

const fs = require('fs');
const path = require('path');
const support = require('./support');
const leaflet = require('./leaflet-support');

async function main() {
  const [pageFile, outFile] = process.argv.slice(2);
  if (!pageFile || !outFile) {
    console.error('usage: node leaflet-screenshot.js PAGE.htm OUT.png');
    process.exit(2);
  }
  const browser = await support.launchChromium();
  try {
    const context = await browser.newContext({ viewport: { width: 960, height: 680 } });
    const seen = await leaflet.routeRequests(context);
    const page = await context.newPage();
    const errors = [];
    page.on('pageerror', (e) => errors.push(e.message));
    await page.goto(leaflet.fileUrl(path.resolve(pageFile)), { waitUntil: 'load' });
    await page.waitForFunction(() => {
      let busy = false;
      window.map.eachLayer((l) => { if (l instanceof L.TileLayer && l.isLoading()) busy = true; });
      return !busy;
    }, null, { timeout: 10000 });
    await page.evaluate(() => {
      const marks = [];
      window.map.eachLayer((l) => { if (l instanceof L.CircleMarker) marks.push(l); });
      const m = marks[Math.floor(marks.length / 2)];
      if (m) m.fire('click', { latlng: m.getLatLng() }, true);
    });
    await page.hover('.leaflet-control-layers');  // the layer switch, opened
    await page.waitForTimeout(300);
    if (errors.length || seen.outside.length) throw new Error(`page trouble: ${[...errors, ...seen.outside].join('; ')}`);
    fs.mkdirSync(path.dirname(path.resolve(outFile)), { recursive: true });
    await page.locator('#map').screenshot({ path: outFile });
    console.log(`wrote ${outFile}`);
  } finally {
    await browser.close();
  }
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
