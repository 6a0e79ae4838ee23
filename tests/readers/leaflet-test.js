#!/usr/bin/env node
// Opens the Leaflet pages that brackenfold-cli writes (--page leaflet) in headless Chromium
// straight from disk (file://, no server), with Leaflet answered from the npm package
// leaflet@1.9.4 and every tile with a stand-in image; any other request fails the check. What
// the page did is read from Leaflet's own objects: the map's centre and zoom, its layers, the
// markers and the line on exactly the thinned points, START, the popups, the pan after a second,
// the layer switch with its four layers and their credits.
//
//   node leaflet-test.js [--cli PATH] [--out DIR] [--only TEXT]
//
// The outputs stay in DIR (a new temporary folder by default), each case in its own folder with
// an "args" file, for the HTML5 and GPX checks to read afterwards.
'use strict';

const fs = require('fs');
const path = require('path');
const support = require('./support');
const leaflet = require('./leaflet-support');

// Import text of n points, one second apart, each position distinct to the sixth decimal.
function trackLines(n) {
  const lines = [];
  const two = (v) => String(v).padStart(2, '0');
  for (let i = 0; i < n; i++) {
    const s = 10 + i;
    const time = `10:${two(Math.floor(s / 60))}:${two(s % 60)}`;
    const latHundredths = 1000 + 75 * i;
    const lngHundredths = 700 + 60 * i;
    lines.push(`${time},35.41.${two(Math.floor(latHundredths / 100))}.${two(latHundredths % 100)},` +
      `139.45.${two(Math.floor(lngHundredths / 100))}.${two(lngHundredths % 100)},17,/`);
  }
  return lines;
}

// The points the page keeps: the first, the last and every index the divisor divides.
function kept(n, d) {
  const out = [];
  for (let i = 0; i < n; i++) if (i === 0 || i === n - 1 || i % d === 0) out.push(i);
  return out;
}

function makeCases() {
  const cases = [];
  for (const n of [1, 2, 3, 10, 57]) {
    for (const d of [1, 3, 4, 5]) {
      const info = d === 3 || d === 5;
      cases.push({ name: `points${n}-thin${d}${info ? '-info' : ''}`, file: `walk${n}.txt`, lines: trackLines(n),
        thin: d, zoom: '07', info });
    }
  }
  // Kept indices written out for a few, so the rule above is not the only word on them.
  const spelled = { 'points10-thin4': [0, 4, 8, 9], 'points10-thin3-info': [0, 3, 6, 9], 'points3-thin3-info': [0, 2],
    'points57-thin5-info': [0, 5, 10, 15, 20, 25, 30, 35, 40, 45, 50, 55, 56] };
  for (const c of cases) if (spelled[c.name]) c.spelled = spelled[c.name];
  cases.push({ name: 'pan', file: 'pan.txt', lines: trackLines(10), thin: 4, zoom: '12', pan: true, width: 800, height: 500 });
  cases.push({ name: 'pan-one-point', file: 'one.txt', lines: trackLines(1), thin: 1, zoom: '7', pan: true, info: true });
  cases.push({ name: 'marks-only', file: 'marks.txt', lines: trackLines(10), thin: 4, zoom: '15', line: false, info: true });
  cases.push({ name: 'line-only', file: 'line.txt', lines: trackLines(10), thin: 4, zoom: '15', marks: false });
  for (const [name, file] of [
    ['name-html', 'R&D <script>alert(1)<b> "q" \'a\' x.txt'],
    ['name-japanese', '京都の散歩 1.txt'],
    // A Japanese name in Shift_JIS bytes ("日本 track.txt"), as copied from a Windows disk.
    ['name-not-utf8', Buffer.concat([Buffer.from([0x93, 0xFA, 0x96, 0x7B]), Buffer.from(' track.txt')])]]) {
    cases.push({ name, file, lines: trackLines(10), thin: 3, zoom: '16', pan: true, info: true });
  }
  // Times that are no six digits reach the script as strings: the start of an end tag, quotes,
  // "&", U+2028 made of the pieces of the time, bytes that are not UTF-8.
  cases.push({ name: 'time-texts', file: 'times.txt', thin: 1, zoom: '10', info: true, lines: [
    Buffer.from('09:30:15,35.41.14.07,139.45.07.40,17,/'),
    Buffer.from('</:sc:ript>,35.41.24.00,139.45.00.00,17,/'),
    Buffer.from('"\':&<:>\',35.41.30.00,139.45.18.00,17,/'),
    Buffer.concat([Buffer.from([0xE2, 0x80]), Buffer.from(':'), Buffer.from([0xA8]), Buffer.from('A:BC,35.41.40.00,139.45.30.00,17,/')]),
    Buffer.concat([Buffer.from([0x93, 0xFA]), Buffer.from(':'), Buffer.from([0x96, 0x7B]), Buffer.from(':00,35.41.50.00,139.45.40.00,17,/')]),
  ] });
  // Clicks with the mouse on markers far enough apart, with the texts the popups show.
  cases.push({ name: 'info-clicks', file: 'clicks.txt', thin: 1, zoom: '16', info: true, realClicks: true,
    lines: ['09:30:15,35.41.14.07,139.45.07.40,17,/', '09:30:16,35.41.24.00,139.45.00.00,17,/',
      '00:00:00,35.41.30.00,139.45.18.00,17,/'],
    popupTexts: [['時刻 09:30:15', '緯度 35.687242', '経度 139.752056'],
      ['時刻 09:30:16', '緯度 35.690000', '経度 139.750000'],
      ['時刻 00:00:00', '緯度 35.691667', '経度 139.755000']] });
  for (const c of cases) {
    c.marks = c.marks !== false;
    c.line = c.line !== false;
    c.pan = !!c.pan;
    c.info = !!c.info;
    c.width = c.width || 1200;
    c.height = c.height || 900;
    c.shown = c.spelled || kept(c.lines.length, c.thin);
  }
  return cases;
}

function cliArgs(c) {
  const args = ['--mode', '2', '--page', 'leaflet', '--gpx', '--width', String(c.width), '--height', String(c.height),
    '--zoom', c.zoom, '--thin', String(c.thin)];
  if (!c.line) args.push('--marks-only');
  if (!c.marks) args.push('--line-only');
  if (c.pan) args.push('--pan');
  if (c.info) args.push('--info');
  return args;
}

// The marker file's values as the texts they stand for (its times may hold entities).
function readMarkers(file) {
  const unescape = (t) => t.replace(/&(amp|lt|gt|quot|apos);/g, (_, e) => ({ amp: '&', lt: '<', gt: '>', quot: '"', apos: "'" })[e]);
  const text = fs.readFileSync(file).toString('utf8');
  const out = [];
  const re = /<marker time="([^"]*)" lat="([^"]*)" lng="([^"]*)"\/>/g;
  for (let m; (m = re.exec(text)) !== null;) out.push({ time: unescape(m[1]), lat: m[2], lng: m[3] });
  return out;
}

function prepare(c, cli, outDir) {
  const dir = path.join(outDir, c.name);
  fs.mkdirSync(dir, { recursive: true });
  const inDir = (name) => Buffer.concat([Buffer.from(dir + '/'), Buffer.from(name)]);
  fs.writeFileSync(inDir(c.file), Buffer.concat(c.lines.map((l) => Buffer.concat([Buffer.from(l), Buffer.from('\r\n')]))));
  const args = cliArgs(c);
  fs.writeFileSync(path.join(dir, 'args'), Buffer.concat([Buffer.from(args.join('\n') + '\n'), Buffer.from(c.file), Buffer.from('\n')]));
  const r = support.runCli(cli, args, c.file, dir);
  if (r.status !== 0) throw new Error(`brackenfold-cli failed (${r.status}): ${r.stdout}${r.stderr}`);
  const names = fs.readdirSync(dir, { encoding: 'buffer' });
  const ending = (ext) => names.filter((n) => n.toString('latin1').endsWith(ext));
  for (const ext of ['.htm', '.xml', '.kml', '.gpx']) {
    if (ending(ext).length !== 1) throw new Error(`want one ${ext} file in ${dir}: ${r.stdout}${r.stderr}`);
  }
  c.page = inDir(ending('.htm')[0]);
  c.markers = readMarkers(inDir(ending('.xml')[0]));
  // The title names the dropped file as UTF-8, each byte that is not part of a character as U+FFFD.
  c.title = `${Buffer.from(c.file).toString('utf8')} - Brackenfold`;
}

const clock = (t) => (/^\d{6}$/.test(t) ? `${t.slice(0, 2)}:${t.slice(2, 4)}:${t.slice(4)}` : t);
const popupOf = (m) => [`時刻 ${clock(m.time)}`, `緯度 ${Number(m.lat).toFixed(6)}`, `経度 ${Number(m.lng).toFixed(6)}`];

// What Leaflet holds now, as plain data.
function leafletState(page) {
  return page.evaluate(() => {
    const m = window.map;
    const all = [];
    m.eachLayer((l) => all.push(l));
    const ll = (p) => [p.lat, p.lng];
    const sw = window.__layerSwitch;
    const popup = m._popup && m.hasLayer(m._popup) ? m._popup : null;
    const attribution = document.querySelector('.leaflet-control-attribution');
    return {
      calls: window.__calls,
      centre: ll(m.getCenter()),
      zoom: m.getZoom(),
      size: m.getSize(),
      markers: all.filter((l) => l instanceof L.CircleMarker).map((l) => ({ at: ll(l.getLatLng()), canvas: l._renderer instanceof L.Canvas })),
      lines: all.filter((l) => l instanceof L.Polyline).map((l) => ({ at: l.getLatLngs().map(ll), canvas: l._renderer instanceof L.Canvas })),
      tooltips: all.filter((l) => l instanceof L.Tooltip).map((l) => ({ at: ll(l.getLatLng()), content: l.getContent(),
        permanent: !!l.options.permanent, open: l.isOpen(), shown: !!l.getElement() && document.body.contains(l.getElement()) })),
      tileLayers: all.filter((l) => l instanceof L.TileLayer).map((l) => l._url),
      switchLayers: sw ? sw._layers.map((e) => ({ name: e.name, overlay: e.overlay, tile: e.layer instanceof L.TileLayer,
        url: e.layer._url, attribution: e.layer.options.attribution, on: m.hasLayer(e.layer) })) : null,
      attributionText: attribution ? attribution.textContent : null,
      attributionLinks: attribution ? [...attribution.querySelectorAll('a')].map((a) => ({ text: a.textContent, href: a.href })) : [],
      popup: popup ? { at: ll(popup.getLatLng()), lines: [...popup.getElement().querySelector('.leaflet-popup-content').childNodes[0].childNodes]
        .filter((n) => n.nodeType === 3).map((n) => n.textContent) } : null,
      scripts: [...document.scripts].map((s) => ({ src: s.src, integrity: s.integrity, crossOrigin: s.crossOrigin })),
      styles: [...document.querySelectorAll('link[rel=stylesheet]')].map((s) => ({ href: s.href, integrity: s.integrity, crossOrigin: s.crossOrigin })),
      title: document.title,
      charset: document.characterSet,
      mode: document.compatMode,
    };
  });
}

async function runCase(browser, c) {
  const problems = [];
  const check = (ok, what) => { if (!ok) problems.push(what); };
  const context = await browser.newContext({ viewport: { width: 1300, height: 1000 } });
  const seen = await leaflet.routeRequests(context);
  await context.addInitScript(leaflet.leafletHooks);
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(`script error: ${e.message}`));
  page.on('console', (m) => { if (m.type() === 'error') errors.push(`console: ${m.text()}`); });
  page.on('requestfailed', (r) => {
    if (!seen.outside.includes(r.url())) errors.push(`request failed: ${r.url()} ${r.failure() && r.failure().errorText}`);
  });
  const same = (a, b) => JSON.stringify(a) === JSON.stringify(b);
  const pos = (m) => [Number(m.lat), Number(m.lng)];
  try {
    check(c.markers.length === c.lines.length, `marker file holds ${c.markers.length} points, not ${c.lines.length}`);
    const first = c.markers[0], last = c.markers[c.markers.length - 1];
    await page.goto(leaflet.fileUrl(c.page), { waitUntil: 'load' });
    await page.waitForFunction(() => window.map && window.__calls.some((x) => x.name === 'setView'), null, { timeout: 10000 });
    await page.waitForFunction((pan) => {
      const set = window.__calls.find((x) => x.name === 'setView');
      const moving = window.map._panAnim && window.map._panAnim._inProgress;
      return pan ? window.__calls.some((x) => x.name === 'panTo') && !moving
        : performance.now() - set.t > 1600;
    }, c.pan, { timeout: 10000 });
    let s = await leafletState(page);

    // The page itself: HTML5 in standards mode, UTF-8, Leaflet pinned with its integrity, no
    // other script but its own.
    check(s.mode === 'CSS1Compat' && s.charset === 'UTF-8', `document mode ${s.mode}, charset ${s.charset}`);
    check(s.title === c.title, `title ${JSON.stringify(s.title)}, want ${JSON.stringify(c.title)}`);
    check(s.scripts.length === 2 && s.scripts[1].src === '', `scripts ${JSON.stringify(s.scripts)}`);
    check(s.scripts[0] && s.scripts[0].src === leaflet.LEAFLET_BASE + 'leaflet.js' &&
      s.scripts[0].integrity === leaflet.sri(path.join(leaflet.LEAFLET_DIST, 'leaflet.js')) && s.scripts[0].crossOrigin === 'anonymous',
      `Leaflet script ${JSON.stringify(s.scripts[0])}`);
    check(s.styles.length === 1 && s.styles[0].href === leaflet.LEAFLET_BASE + 'leaflet.css' &&
      s.styles[0].integrity === leaflet.sri(path.join(leaflet.LEAFLET_DIST, 'leaflet.css')) && s.styles[0].crossOrigin === 'anonymous',
      `Leaflet style sheet ${JSON.stringify(s.styles)}`);
    check(seen.leaflet.includes('leaflet.js') && seen.leaflet.includes('leaflet.css'), `Leaflet files fetched: ${seen.leaflet}`);

    // Centre, zoom, size.
    const sets = s.calls.filter((x) => x.name === 'setView');
    check(sets.length >= 1 && same([sets[0].lat, sets[0].lng], pos(first)) && sets[0].zoom === Number(c.zoom),
      `first setView ${JSON.stringify(sets[0])}; want the first point ${first.lat}, ${first.lng} at zoom ${Number(c.zoom)}`);
    check(s.zoom === Number(c.zoom), `zoom ${s.zoom}, want ${Number(c.zoom)}`);
    check(s.size.x === c.width && s.size.y === c.height, `map size ${s.size.x} x ${s.size.y}, want ${c.width} x ${c.height}`);

    // The pan: to the last point, a second after the map was set.
    const pans = s.calls.filter((x) => x.name === 'panTo');
    if (c.pan) {
      const delay = pans.length ? pans[0].t - sets[0].t : NaN;
      check(pans.length === 1 && same([pans[0].lat, pans[0].lng], pos(last)), `panTo ${JSON.stringify(pans)}; want ${last.lat}, ${last.lng}`);
      check(delay >= 995 && delay < 5000, `pan ${Math.round(delay)} ms after centring, not one second`);
      // The map moves by whole pixels: the last point ends within a pixel of the centre.
      const off = await page.evaluate((at) => {
        const p = window.map.latLngToContainerPoint(at), size = window.map.getSize();
        return Math.hypot(p.x - size.x / 2, p.y - size.y / 2);
      }, pos(last));
      check(off <= 1, `after the pan the centre is ${s.centre}, ${off.toFixed(1)} px from the last point`);
    } else {
      check(pans.length === 0, `panTo without --pan: ${JSON.stringify(pans)}`);
      check(same(s.centre, pos(first)), `the centre moved to ${s.centre} without --pan`);
    }

    // Markers and line on exactly the kept points, drawn on the canvas.
    const indexOf = (at) => c.markers.findIndex((m) => same(pos(m), at));
    const gotMarks = s.markers.map((m) => indexOf(m.at));
    check(same(gotMarks, c.marks ? c.shown : []), `markers on ${JSON.stringify(gotMarks)}, want ${JSON.stringify(c.marks ? c.shown : [])}`);
    check(s.markers.every((m) => m.canvas), 'a marker not drawn by the canvas renderer');
    if (c.line && c.markers.length >= 2) {
      const got = s.lines.length === 1 ? s.lines[0].at.map(indexOf) : null;
      check(same(got, c.shown), `line through ${JSON.stringify(got)}, want ${JSON.stringify(c.shown)}`);
      check(s.lines.length === 1 && s.lines[0].canvas, 'the line is not drawn by the canvas renderer');
    } else {
      check(s.lines.length === 0, `${s.lines.length} lines drawn, want none`);
    }
    check(s.tooltips.length === 1 && s.tooltips[0].content === 'START' && s.tooltips[0].permanent && s.tooltips[0].open &&
      s.tooltips[0].shown && same(s.tooltips[0].at, pos(first)), `START label: ${JSON.stringify(s.tooltips)}`);

    // Popups: with --info each marker shows its time and position; without, none opens.
    for (let k = 0; k < s.markers.length; k++) {
      if (c.realClicks) {
        const box = await page.locator('#map').boundingBox();
        const pt = await page.evaluate((at) => window.map.latLngToContainerPoint(at), s.markers[k].at);
        await page.mouse.click(box.x + pt.x, box.y + pt.y);
      } else {
        await page.evaluate((k) => {
          const marks = [];
          window.map.eachLayer((l) => { if (l instanceof L.CircleMarker) marks.push(l); });
          marks[k].fire('click', { latlng: marks[k].getLatLng() }, true);  // up to the group, as a real click
        }, k);
      }
      const after = await leafletState(page);
      const m = c.markers[indexOf(s.markers[k].at)];
      if (c.info) {
        const want = c.popupTexts ? c.popupTexts[k] : popupOf(m);
        check(after.popup && same(after.popup.lines, want) && same(after.popup.at, pos(m)),
          `click on marker ${indexOf(s.markers[k].at)} opened ${JSON.stringify(after.popup)}, want ${JSON.stringify(want)}`);
      } else {
        check(after.popup === null, `a popup opened without --info: ${JSON.stringify(after.popup)}`);
      }
    }
    if (c.popupTexts) check(s.markers.length === c.popupTexts.length, `${s.markers.length} markers to click`);

    // The layer switch: four base layers in order, the first on; each chosen with the mouse
    // brings its tiles and its provider's credit.
    check(s.switchLayers && same(s.switchLayers.map((l) => l.name), leaflet.LAYERS.map((l) => l.name)) &&
      s.switchLayers.every((l) => !l.overlay && l.tile), `layer switch: ${JSON.stringify(s.switchLayers)}`);
    check(s.tileLayers.length === 1 && s.switchLayers && s.switchLayers[0].on, `tile layers on the map: ${JSON.stringify(s.tileLayers)}`);
    for (let n = 0; n < leaflet.LAYERS.length && s.switchLayers; n++) {
      const want = leaflet.LAYERS[n];
      if (n > 0) {
        await page.hover('.leaflet-control-layers');
        await page.locator('.leaflet-control-layers-base label').filter({ hasText: want.name }).click();
      }
      await page.waitForFunction((name) => {
        const e = window.__layerSwitch._layers.find((x) => x.name === name);
        return window.map.hasLayer(e.layer) && !e.layer.isLoading();
      }, want.name, { timeout: 10000 });
      s = await leafletState(page);
      const on = s.switchLayers.filter((l) => l.on).map((l) => l.name);
      check(same(on, [want.name]) && s.tileLayers.length === 1, `after choosing ${want.name} the layers on are ${JSON.stringify(on)}`);
      check(want.tiles.test(s.switchLayers[n].url.replace('{z}', '1').replace('{x}', '2').replace('{y}', '3')),
        `${want.name} takes its tiles from ${s.switchLayers[n].url}`);
      check((seen.tiles[want.name] || 0) > 0, `no tile of ${want.name} was asked for`);
      check(s.attributionText.includes(want.credit) && s.attributionLinks.some((a) => a.href === want.link && want.credit.includes(a.text)),
        `credit with ${want.name}: ${JSON.stringify(s.attributionText)} ${JSON.stringify(s.attributionLinks)}`);
    }
  } catch (e) {
    problems.push(`${e.message.split('\n')[0]}`);
  } finally {
    await context.close();
  }
  for (const e of errors) problems.push(e);
  for (const u of seen.outside) problems.push(`outside request refused: ${u}`);
  return problems;
}

async function main() {
  const { cli, outDir, only } = support.pageTestArgs('brackenfold-leaflet-');
  const cases = makeCases().filter((c) => !only || c.name.includes(only));
  for (const c of cases) prepare(c, cli, outDir);
  console.log(`Leaflet pages written to ${outDir}`);

  const browser = await support.launchChromium();
  console.log(`chromium ${browser.version()}, pages opened from disk`);
  let failed = false;
  try {
    failed = !(await support.checkCases(cases, 3, (c) => runCase(browser, c)));
  } finally {
    await browser.close();
  }
  console.log(failed ? 'Leaflet page checks FAILED' : 'Leaflet page checks passed');
  process.exit(failed ? 1 : 0);
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
