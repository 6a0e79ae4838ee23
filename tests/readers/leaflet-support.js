// What the Leaflet page checks share: the page opened from disk in Chromium with Leaflet answered
// from the npm package leaflet@1.9.4, every tile with a stand-in image of ours, and every other
// request refused; and hooks that record what the page asks of Leaflet.
'use strict';

const fs = require('fs');
const path = require('path');
const zlib = require('zlib');
const crypto = require('crypto');
const support = require('./support');

const LEAFLET_DIST = path.join(support.READERS_DIR, 'node_modules', 'leaflet', 'dist');
const LEAFLET_BASE = 'https://unpkg.com/leaflet@1.9.4/dist/';

// The tile layers the page must offer, in the order of its layer switch, each with the address
// pattern of its tiles and the credit its provider asks for.
const LAYERS = [
  { name: '地理院地図 標準', tiles: /^https:\/\/cyberjapandata\.gsi\.go\.jp\/xyz\/std\/\d+\/\d+\/\d+\.png$/,
    credit: '地理院タイル', link: 'https://maps.gsi.go.jp/development/ichiran.html', colour: [232, 240, 226] },
  { name: '淡色地図', tiles: /^https:\/\/cyberjapandata\.gsi\.go\.jp\/xyz\/pale\/\d+\/\d+\/\d+\.png$/,
    credit: '地理院タイル', link: 'https://maps.gsi.go.jp/development/ichiran.html', colour: [246, 246, 246] },
  { name: '写真', tiles: /^https:\/\/cyberjapandata\.gsi\.go\.jp\/xyz\/seamlessphoto\/\d+\/\d+\/\d+\.jpg$/,
    credit: '地理院タイル', link: 'https://maps.gsi.go.jp/development/ichiran.html', colour: [120, 140, 110] },
  { name: 'OpenStreetMap', tiles: /^https:\/\/tile\.openstreetmap\.org\/\d+\/\d+\/\d+\.png$/,
    credit: '© OpenStreetMap contributors', link: 'https://www.openstreetmap.org/copyright', colour: [242, 239, 233] },
];

// The integrity value of a file as a page names it.
function sri(file) {
  return 'sha256-' + crypto.createHash('sha256').update(fs.readFileSync(file)).digest('base64');
}

const CRC_TABLE = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; k++) c = c & 1 ? 0xEDB88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});

function crc32(buf) {
  let c = 0xFFFFFFFF;
  for (const b of buf) c = CRC_TABLE[(c ^ b) & 0xFF] ^ (c >>> 8);
  return (c ^ 0xFFFFFFFF) >>> 0;
}

// A 256 x 256 stand-in tile: the layer's colour with a darker grid, as an RGB PNG.
function tilePng(colour) {
  const size = 256;
  const rows = [];
  for (let y = 0; y < size; y++) {
    const row = Buffer.alloc(1 + size * 3);
    for (let x = 0; x < size; x++) {
      const grid = x % 64 === 0 || y % 64 === 0;
      for (let k = 0; k < 3; k++) row[1 + x * 3 + k] = grid ? Math.max(0, colour[k] - 40) : colour[k];
    }
    rows.push(row);
  }
  const chunk = (type, data) => {
    const len = Buffer.alloc(4);
    len.writeUInt32BE(data.length);
    const body = Buffer.concat([Buffer.from(type, 'latin1'), data]);
    const crc = Buffer.alloc(4);
    crc.writeUInt32BE(crc32(body));
    return Buffer.concat([len, body, crc]);
  };
  const header = Buffer.alloc(13);
  header.writeUInt32BE(size, 0);
  header.writeUInt32BE(size, 4);
  header[8] = 8;  // bit depth
  header[9] = 2;  // RGB
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A]),
    chunk('IHDR', header),
    chunk('IDAT', zlib.deflateSync(Buffer.concat(rows))),
    chunk('IEND', Buffer.alloc(0)),
  ]);
}

// A file:// address for a path given as bytes or a string, every byte but the plain ones encoded.
function fileUrl(p) {
  const bytes = Buffer.isBuffer(p) ? p : Buffer.from(p);
  let out = 'file://';
  for (const b of bytes) {
    const c = String.fromCharCode(b);
    out += /[A-Za-z0-9._~\/-]/.test(c) ? c : '%' + b.toString(16).toUpperCase().padStart(2, '0');
  }
  return out;
}

// Leaflet from the package, tiles from the stand-in, the page itself from disk; everything else is
// refused and listed in `outside`. `tiles` counts the tiles given out per layer name.
async function routeRequests(context) {
  const seen = { outside: [], leaflet: [], tiles: {} };
  const pngs = LAYERS.map((l) => tilePng(l.colour));
  await context.route('**/*', (route) => {
    const url = route.request().url();
    if (url.startsWith('file:')) return route.continue();
    if (url.startsWith(LEAFLET_BASE)) {
      const rel = url.slice(LEAFLET_BASE.length);
      const file = path.join(LEAFLET_DIST, rel);
      if (/^(leaflet\.js|leaflet\.css|images\/[a-z0-9-]+\.png)$/.test(rel) && fs.existsSync(file)) {
        seen.leaflet.push(rel);
        const type = rel.endsWith('.js') ? 'text/javascript' : rel.endsWith('.css') ? 'text/css' : 'image/png';
        // The CDN allows every origin; a page from disk has none of its own.
        return route.fulfill({ status: 200, contentType: type, headers: { 'Access-Control-Allow-Origin': '*' },
          body: fs.readFileSync(file) });
      }
    }
    const layer = LAYERS.findIndex((l) => l.tiles.test(url));
    if (layer >= 0) {
      seen.tiles[LAYERS[layer].name] = (seen.tiles[LAYERS[layer].name] || 0) + 1;
      return route.fulfill({ status: 200, contentType: 'image/png', headers: { 'Access-Control-Allow-Origin': '*' },
        body: pngs[layer] });
    }
    seen.outside.push(url);
    return route.abort('blockedbyclient');
  });
  return seen;
}

// Runs in the page before its scripts: when Leaflet sets window.L, the map's setView and panTo
// and the layer switch's start are wrapped to record what the page asked, and when.
function leafletHooks() {
  window.__calls = [];
  let value;
  Object.defineProperty(window, 'L', {
    configurable: true,
    get() { return value; },
    set(v) {
      value = v;
      if (!v || !v.Map || v.Map.prototype.__hooked) return;
      const proto = v.Map.prototype;
      proto.__hooked = true;
      for (const name of ['setView', 'panTo']) {
        const original = proto[name];
        proto[name] = function (centre, zoom, ...rest) {
          const c = v.latLng(centre);
          window.__calls.push({ name, lat: c.lat, lng: c.lng, zoom: name === 'setView' ? zoom : null, t: performance.now() });
          return original.call(this, centre, zoom, ...rest);
        };
      }
      const onAdd = v.Control.Layers.prototype.onAdd;
      v.Control.Layers.prototype.onAdd = function (...args) {
        window.__layerSwitch = this;
        return onAdd.apply(this, args);
      };
    },
  });
}

module.exports = { LAYERS, LEAFLET_DIST, LEAFLET_BASE, sri, tilePng, fileUrl, routeRequests, leafletHooks };
