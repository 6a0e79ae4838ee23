#!/usr/bin/env node
// Opens the Google Maps pages that brackenfold-cli writes in headless Chromium, served from
// 127.0.0.1, with the Maps API answered by our stand-in (maps-standin.js), and checks what the
// page does: where it centres, pans, puts markers and draws the line, which file it fetches,
// and that no script error occurs on load, on the pan, on a drag or on a marker click.
//
//   node page-test.js [--cli PATH] [--out DIR] [--only TEXT]
//
// The pages, marker files and KML files stay in DIR (a new temporary folder by default), each
// case in its own folder with an "args" file, for the XHTML and KML checks to read afterwards.
// --only runs the cases whose name holds TEXT.
'use strict';

const fs = require('fs');
const path = require('path');
const support = require('./support');

const KEY = 'ABQIAAAA-stand_in-key';

// Import text of n points, one second apart, each position distinct to the sixth decimal.
function trackLines(n) {
  const lines = [];
  const two = (v) => String(v).padStart(2, '0');
  for (let i = 0; i < n; i++) {
    const s = 10 + i;
    const time = `10:${two(Math.floor(s / 60))}:${two(s % 60)}`;
    const latHundredths = 1000 + 75 * i;  // 35°41'10.00" on, 0.75" a step
    const lngHundredths = 700 + 60 * i;   // 139°45'07.00" on, 0.60" a step
    const lat = `35.41.${two(Math.floor(latHundredths / 100))}.${two(latHundredths % 100)}`;
    const lng = `139.45.${two(Math.floor(lngHundredths / 100))}.${two(lngHundredths % 100)}`;
    lines.push(`${time},${lat},${lng},17,/`);
  }
  return lines;
}

// Indices of the marker elements that get a marker: the first, every point between whose index
// the divisor divides, and the last. The line runs through the same points (it always ends at
// the last one), except with one point, where no line is drawn. "a-b" stands for a to b.
const SHOWN = {
  '1/1': '0', '1/3': '0', '1/4': '0', '1/5': '0',
  '2/1': '0 1', '2/3': '0 1', '2/4': '0 1', '2/5': '0 1',
  '3/1': '0 1 2', '3/3': '0 2', '3/4': '0 2', '3/5': '0 2',
  '10/1': '0-9', '10/3': '0 3 6 9', '10/4': '0 4 8 9', '10/5': '0 5 9',
  '57/1': '0-56',
  '57/3': '0 3 6 9 12 15 18 21 24 27 30 33 36 39 42 45 48 51 54 56',
  '57/4': '0 4 8 12 16 20 24 28 32 36 40 44 48 52 56',
  '57/5': '0 5 10 15 20 25 30 35 40 45 50 55 56',
};

function indices(list) {
  const out = [];
  for (const token of list.split(' ')) {
    const [a, b] = token.split('-').map(Number);
    for (let i = a; i <= (b === undefined ? a : b); i++) out.push(i);
  }
  return out;
}

function makeCases() {
  const cases = [];
  for (const n of [1, 2, 3, 10, 57]) {
    for (const d of [1, 3, 4, 5]) {
      const info = d === 3 || d === 5;  // every track length both with and without
      cases.push({
        name: `points${n}-thin${d}${info ? '-info' : ''}`,
        file: `walk${n}.txt`,
        lines: trackLines(n),
        thin: d, zoom: '07', info, shown: indices(SHOWN[`${n}/${d}`]),
      });
    }
  }
  const ten4 = indices(SHOWN['10/4']);
  cases.push({ name: 'pan', file: 'pan.txt', lines: trackLines(10), thin: 4, zoom: '12', pan: true, shown: ten4 });
  cases.push({ name: 'pan-one-point', file: 'one.txt', lines: trackLines(1), thin: 1, zoom: '7', pan: true, info: true, shown: [0] });
  cases.push({ name: 'marks-only', file: 'marks.txt', lines: trackLines(10), thin: 4, zoom: '15', marks: true, line: false, info: true, shown: ten4 });
  cases.push({ name: 'line-only', file: 'line.txt', lines: trackLines(10), thin: 4, zoom: '15', marks: false, line: true, shown: ten4 });
  // The page fetches its marker file by name, relative to itself.
  for (const [name, file] of [['name-blanks-hash-percent', 'walk 2 #3 50%.txt'],
    ['name-japanese', '京都の散歩 1.txt'],
    ['name-amp-lt-japanese', 'R&D <京都> ?x.txt'],
    ['name-cdata-quotes', 'end]]> "q" \'a\'.txt'],
    // A Japanese name in Shift_JIS bytes ("日本 track.txt"), as copied from a Windows disk.
    ['name-not-utf8', Buffer.concat([Buffer.from([0x93, 0xFA, 0x96, 0x7B]), Buffer.from(' track.txt')])]]) {
    cases.push({ name, file, lines: trackLines(10), thin: 3, zoom: '16', pan: true, info: true, shown: indices(SHOWN['10/3']) });
  }
  // Clicks on the information markers, with the texts the window shows: values read as numbers.
  cases.push({
    name: 'info-clicks', file: 'clicks.txt', thin: 1, zoom: '16', info: true, shown: [0, 1, 2], realClicks: true,
    lines: ['09:30:15,35.41.14.07,139.45.07.40,17,/',
      '09:30:16,35.41.24.00,139.45.00.00,17,/',
      '10:00:00,35.41.30.00,139.45.18.00,17,/'],
    clickTexts: [
      '[Infomation]<b><BR>time=93015<BR>ido=35.687242<BR>keido=139.752056</b>',
      '[Infomation]<b><BR>time=93016<BR>ido=35.69<BR>keido=139.75</b>',
      '[Infomation]<b><BR>time=100000<BR>ido=35.691667<BR>keido=139.755</b>',
    ],
  });
  for (const c of cases) {
    c.marks = c.marks !== false;
    c.line = c.line !== false;
    c.pan = !!c.pan;
    c.info = !!c.info;
  }
  return cases;
}

function cliArgs(c) {
  const args = ['--mode', '2', '--width', '1200', '--height', '900', '--zoom', c.zoom, '--key', KEY, '--thin', String(c.thin)];
  if (!c.line) args.push('--marks-only');
  if (!c.marks) args.push('--line-only');
  if (c.pan) args.push('--pan');
  if (c.info) args.push('--info');
  return args;
}

// Writes the case's import text and converts it; the outputs stay beside it.
function prepare(c, cli, outDir) {
  const dir = path.join(outDir, c.name);
  fs.mkdirSync(dir, { recursive: true });
  const inDir = (name) => Buffer.concat([Buffer.from(dir + '/'), Buffer.from(name)]);
  fs.writeFileSync(inDir(c.file), c.lines.map((l) => l + '\r\n').join(''));
  const args = cliArgs(c);
  fs.writeFileSync(path.join(dir, 'args'), Buffer.concat([Buffer.from(args.join('\n') + '\n'), Buffer.from(c.file), Buffer.from('\n')]));
  const r = support.runCli(cli, args, c.file, dir);
  if (r.status !== 0) throw new Error(`brackenfold-cli failed (${r.status}): ${r.stdout}${r.stderr}`);
  const names = fs.readdirSync(dir, { encoding: 'buffer' });
  const ending = (ext) => names.filter((n) => n.toString('latin1').endsWith(ext));
  if (ending('.htm').length !== 1 || ending('.xml').length !== 1) {
    throw new Error(`want one page and one marker file in ${dir}: ${r.stdout}${r.stderr}`);
  }
  c.dir = dir;
  c.pageName = ending('.htm')[0];
  c.markerName = ending('.xml')[0];
  c.markers = support.readMarkers(inDir(c.markerName));
}

const num = (text) => Number(text);
const centreText = (m) => `(${num(m.lat)}, ${num(m.lng)})`;

async function runCase(browser, server, c) {
  const problems = [];
  const check = (ok, what) => { if (!ok) problems.push(what); };
  const context = await browser.newContext({ viewport: { width: 1300, height: 1000 } });
  const seen = await support.routeRequests(context, server.origin);
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(`script error: ${e.message}`));
  page.on('console', (m) => { if (m.type() === 'error') errors.push(`console: ${m.text()}`); });
  page.on('requestfailed', (r) => {
    if (!seen.outside.includes(r.url())) errors.push(`request failed: ${r.url()} ${r.failure() && r.failure().errorText}`);
  });
  const pageUrl = server.origin + support.urlPath(c.name, c.pageName);
  const state = () => page.evaluate(() => {
    const s = window.__standin;
    return s && JSON.parse(JSON.stringify({
      calls: s.calls, overlays: s.overlays, controls: s.controls, infoWindows: s.infoWindows,
      downloads: s.downloads, maps: s.maps, unloads: s.unloads, size: s.size,
      centre: s.map && s.map.center ? s.map.center.toString() : null,
      message: document.getElementById('message') ? document.getElementById('message').textContent : null,
    }));
  });
  try {
    check(c.markers.length === c.lines.length, `marker file holds ${c.markers.length} points, not ${c.lines.length}`);
    const first = c.markers[0], last = c.markers[c.markers.length - 1];
    const downloads = (c.marks ? 1 : 0) + (c.line ? 1 : 0);

    await page.goto(pageUrl, { waitUntil: 'load' });
    await page.waitForFunction((k) => window.__standin && window.__standin.downloads.length === k &&
      window.__standin.downloads.every((d) => d.done), downloads, { timeout: 10000 });
    // Until the pan with --pan; else well past the second after which it would come.
    await page.waitForFunction((pan) => {
      const calls = window.__standin.calls;
      const set = calls.find((x) => x.name === 'setCenter');
      return set && (pan ? calls.some((x) => x.name === 'panTo') : performance.now() - set.t > 1600);
    }, c.pan, { timeout: 10000 });
    const s = await state();
    const calls = (name) => s.calls.filter((x) => x.name === name);

    check(seen.loader.length === 1, `the Maps API loader was requested ${seen.loader.length} times`);
    if (seen.loader.length) check(new URL(seen.loader[0]).searchParams.get('key') === KEY, `loader key: ${seen.loader[0]}`);
    check(calls('GBrowserIsCompatible').length === 1, 'GBrowserIsCompatible not asked once');
    check(s.maps === 1 && calls('GMap2')[0].id === 'map', 'the map is not made once in the element "map"');
    check(s.size && s.size.width === 1200 && s.size.height === 900, `map size ${JSON.stringify(s.size)}`);

    const set = calls('setCenter');
    check(set.length === 1 && set[0].lat === num(first.lat) && set[0].lng === num(first.lng) && set[0].zoom === Number(c.zoom),
      `setCenter ${JSON.stringify(set)}; want the first point ${first.lat}, ${first.lng} at zoom ${Number(c.zoom)}`);
    const start = s.infoWindows[0];
    check(start && start.text === 'START' && start.lat === num(first.lat) && start.lng === num(first.lng),
      `START window: ${JSON.stringify(start)}`);
    check(JSON.stringify(s.controls) === '["GSmallMapControl","GMapTypeControl"]', `controls ${JSON.stringify(s.controls)}`);

    const pans = calls('panTo');
    if (c.pan) {
      const delay = pans.length ? pans[0].t - set[0].t : NaN;
      check(pans.length === 1 && pans[0].lat === num(last.lat) && pans[0].lng === num(last.lng),
        `panTo ${JSON.stringify(pans)}; want the last point ${last.lat}, ${last.lng}`);
      // A busy machine may run the timer late, never early.
      check(delay >= 995 && delay < 5000, `pan ${Math.round(delay)} ms after centring, not one second`);
      check(s.message === centreText(last), `after the pan "message" shows ${JSON.stringify(s.message)}, want ${centreText(last)}`);
    } else {
      check(pans.length === 0, `panTo without --pan: ${JSON.stringify(pans)}`);
      check(s.message === '', `"message" shows ${JSON.stringify(s.message)} before any move`);
    }

    // The marker file, fetched by name from beside the page, once for each block.
    const wanted = support.byteString(`/${c.name}/`) + support.byteString(c.markerName);
    const fetched = (d) => (d.resolved ? support.pathBytes(new URL(d.resolved).pathname).toString('latin1') : null);
    check(s.downloads.length === downloads, `${s.downloads.length} downloads, want ${downloads}`);
    for (const d of s.downloads) {
      check(d.status === 200 && fetched(d) === wanted,
        `GDownloadUrl("${d.url}") went to ${d.resolved} (${d.status}), want ${support.urlPath(c.name, c.markerName)}`);
    }
    const served = server.requests.filter((r) => r.bytePath === wanted && r.status === 200);
    check(served.length === downloads, `the server gave out the marker file ${served.length} times, want ${downloads}`);
    check(calls('GXml.parse').every((x) => x.root === 'markers' && !x.failed), 'GXml.parse did not read <markers>');

    // Markers: each shown index once, in order, with an information marker after it with --info.
    const wantMarkers = [];
    if (c.marks) {
      for (const i of c.shown) {
        wantMarkers.push({ i, clickable: false });
        if (c.info) wantMarkers.push({ i, clickable: true });
      }
    }
    const indexOf = (o) => c.markers.findIndex((m) => num(m.lat) === o.lat && num(m.lng) === o.lng);
    const gotMarkers = s.overlays.filter((o) => o.kind === 'marker').map((o) => ({ i: indexOf(o), clickable: o.clickable }));
    check(JSON.stringify(gotMarkers) === JSON.stringify(wantMarkers),
      `markers on ${fmtMarkers(gotMarkers)}, want ${fmtMarkers(wantMarkers)}`);

    const lines = s.overlays.filter((o) => o.kind === 'line');
    if (c.line && c.markers.length >= 2) {
      const got = lines.length === 1 ? lines[0].points.map(indexOf) : null;
      check(JSON.stringify(got) === JSON.stringify(c.shown), `line through ${JSON.stringify(got)}, want ${JSON.stringify(c.shown)}`);
      check(got && got[got.length - 1] === c.markers.length - 1, 'the line does not end at the last point');
    } else {
      check(lines.length === 0, `${lines.length} lines drawn, want none`);
    }

    // Clicks on the information markers.
    const clickable = s.overlays.map((o, k) => (o.kind === 'marker' && o.clickable ? k : -1)).filter((k) => k >= 0);
    for (let n = 0; n < clickable.length; n++) {
      const k = clickable[n];
      const before = (await state()).infoWindows.length;
      if (c.realClicks) {
        const pin = await page.evaluate((idx) => window.__standin.pinOf(idx), k);
        await page.mouse.click(pin.x, pin.y);
      } else {
        await page.evaluate((idx) => GEvent.trigger(window.__standin.map.overlays[idx], 'click'), k);
      }
      const after = await state();
      const opened = after.infoWindows.slice(before);
      const m = c.markers[indexOf(s.overlays[k])];
      const want = c.clickTexts ? c.clickTexts[n]
        : `[Infomation]<b><BR>time=${num(m.time)}<BR>ido=${num(m.lat)}<BR>keido=${num(m.lng)}</b>`;
      check(opened.length === 1 && opened[0].html === want && opened[0].lat === num(m.lat),
        `click on marker ${indexOf(s.overlays[k])} opened ${JSON.stringify(opened)}, want ${want}`);
    }
    if (c.clickTexts) check(clickable.length === c.clickTexts.length, `${clickable.length} information markers to click`);

    // A drag ends in "moveend": the centre then shows under the map.
    const box = await page.locator('#map').boundingBox();
    const x0 = box.x + box.width / 2, y0 = box.y + box.height / 2;
    await page.mouse.move(x0, y0);
    await page.mouse.down();
    await page.mouse.move(x0 - 60, y0 + 40, { steps: 4 });
    await page.mouse.move(x0 - 150, y0 + 100, { steps: 4 });
    await page.mouse.up();
    const dragged = await state();
    check(dragged.calls.some((x) => x.name === 'drag'), 'the drag did not move the map');
    check(dragged.message === dragged.centre && dragged.centre !== s.centre,
      `after the drag "message" shows ${JSON.stringify(dragged.message)}, the centre is ${dragged.centre}`);

    await page.evaluate(() => window.dispatchEvent(new Event('unload')));
    check((await state()).unloads === 1, 'leaving the page did not call GUnload');
  } catch (e) {
    problems.push(`${e.message.split('\n')[0]}`);
  } finally {
    await context.close();
  }
  for (const e of errors) problems.push(e);
  for (const u of seen.outside) problems.push(`outside request refused: ${u}`);
  return problems;
}

function fmtMarkers(list) {
  return list.map((m) => (m.clickable ? `${m.i}i` : `${m.i}`)).join(' ') || '(none)';
}

async function main() {
  const { cli, outDir, only } = support.pageTestArgs('brackenfold-pages-');
  const cases = makeCases().filter((c) => !only || c.name.includes(only));
  for (const c of cases) prepare(c, cli, outDir);
  console.log(`pages written to ${outDir}`);

  const server = await support.startServer(outDir);
  const browser = await support.launchChromium();
  console.log(`chromium ${browser.version()}, serving ${server.origin}`);
  let failed = false;
  try {
    failed = !(await support.checkCases(cases, 4, (c) => runCase(browser, server, c),
      (c) => `${c.name} (${c.pageName.toString()})`));
  } finally {
    await browser.close();
    await server.close();
  }
  console.log(failed ? 'page checks FAILED' : 'page checks passed');
  process.exit(failed ? 1 : 0);
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
