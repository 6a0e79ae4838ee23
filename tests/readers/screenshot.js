#!/usr/bin/env node
// Takes a picture of a converted page in headless Chromium, served from 127.0.0.1, with the
// stand-in Maps API drawing the markers and the line on a plain canvas.
//   node screenshot.js PAGE.htm OUT.png
'use strict';

const fs = require('fs');
const path = require('path');
const support = require('./support');

async function main() {
  const [pageFile, outFile] = process.argv.slice(2);
  if (!pageFile || !outFile) {
    console.error('usage: node screenshot.js PAGE.htm OUT.png');
    process.exit(2);
  }
  const dir = path.dirname(path.resolve(pageFile));
  const server = await support.startServer(dir);
  const browser = await support.launchChromium();
  try {
    const context = await browser.newContext({ viewport: { width: 900, height: 640 } });
    const seen = await support.routeRequests(context, server.origin);
    const page = await context.newPage();
    const errors = [];
    page.on('pageerror', (e) => errors.push(e.message));
    await page.goto(server.origin + support.urlPath(path.basename(pageFile)), { waitUntil: 'load' });
    await page.waitForFunction(() => window.__standin && window.__standin.downloads.length > 0 &&
      window.__standin.downloads.every((d) => d.done), null, { timeout: 10000 });
    if (errors.length || seen.outside.length) throw new Error(`page trouble: ${[...errors, ...seen.outside].join('; ')}`);
    fs.mkdirSync(path.dirname(path.resolve(outFile)), { recursive: true });
    await page.locator('#map').screenshot({ path: outFile });
    console.log(`wrote ${outFile}`);
  } finally {
    await browser.close();
    await server.close();
  }
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
