// Shared pieces of the reader checks: running brackenfold-cli, reading a marker file, a small
// HTTP server on 127.0.0.1, and Chromium with every outside request answered or refused by us.
'use strict';

const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');
const { spawnSync } = require('child_process');

const READERS_DIR = __dirname;
const REPO_DIR = path.resolve(__dirname, '..', '..');

// A fixed instant, so that output names do not depend on the clock.
const FIXED_EPOCH = '1247590629';

function findOnPath(name) {
  for (const dir of (process.env.PATH || '').split(path.delimiter)) {
    if (!dir) continue;
    const candidate = path.join(dir, name);
    try {
      fs.accessSync(candidate, fs.constants.X_OK);
      return candidate;
    } catch (_) { /* not here */ }
  }
  return null;
}

function defaultCli() {
  return process.env.BRACKENFOLD_CLI || path.join(REPO_DIR, 'build', 'brackenfold-cli');
}

// Runs one conversion of `file` (a string, or a Buffer for a name that is not UTF-8) in `cwd`.
function runCli(cli, args, file, cwd) {
  let cmd = cli, argv = [...args, file];
  if (Buffer.isBuffer(file)) {
    // Arguments of a child process are UTF-8 strings: let the shell spell out the bytes.
    const octal = [...file].map((b) => '\\0' + b.toString(8).padStart(3, '0')).join('');
    cmd = 'sh';
    argv = ['-c', `exec "$@" "$(printf '%b' '${octal}')"`, 'sh', cli, ...args];
  }
  const r = spawnSync(cmd, argv, { cwd, encoding: 'utf8', env: { ...process.env, SOURCE_DATE_EPOCH: FIXED_EPOCH } });
  if (r.error) throw r.error;
  return { status: r.status, stdout: r.stdout, stderr: r.stderr };
}

// The marker file as text values: [{time, lat, lng}] in file order.
function readMarkers(file) {
  const text = fs.readFileSync(file, 'latin1');  // ASCII in practice
  const out = [];
  const re = /<marker time="([^"]*)" lat="([^"]*)" lng="([^"]*)"\/>/g;
  let m;
  while ((m = re.exec(text)) !== null) out.push({ time: m[1], lat: m[2], lng: m[3] });
  return out;
}

const CONTENT_TYPES = {
  '.htm': 'text/html',
  '.html': 'text/html',
  '.xml': 'text/xml',
  '.kml': 'application/vnd.google-earth.kml+xml',
  '.png': 'image/png',
};

// Percent-decodes an address path to its bytes, as a file name on Linux is bytes.
function pathBytes(pathname) {
  const out = [];
  const raw = Buffer.from(pathname, 'utf8');
  for (let i = 0; i < raw.length; i++) {
    if (raw[i] === 0x25 && /^[0-9A-Fa-f]{2}$/.test(raw.subarray(i + 1, i + 3).toString('latin1'))) {
      out.push(parseInt(raw.subarray(i + 1, i + 3).toString('latin1'), 16));
      i += 2;
    } else {
      out.push(raw[i]);
    }
  }
  return Buffer.from(out);
}

// Serves `root` on 127.0.0.1 at a free port; `requests` records every request and its answer,
// with the path as its bytes in a latin1 string (`bytePath`).
function startServer(root) {
  const requests = [];
  const server = http.createServer((req, res) => {
    const entry = { method: req.method, url: req.url, bytePath: null, status: 0 };
    requests.push(entry);
    const answer = (status, type, body) => {
      entry.status = status;
      res.writeHead(status, { 'Content-Type': type, 'Cache-Control': 'no-store' });
      res.end(body);
    };
    const bytes = pathBytes(new URL(req.url, 'http://127.0.0.1').pathname);
    entry.bytePath = bytes.toString('latin1');
    const segments = entry.bytePath.split('/');
    if (req.method !== 'GET' || bytes.includes(0) || segments.some((seg) => seg === '..')) {
      return answer(403, 'text/plain', 'refused');
    }
    const file = Buffer.concat([Buffer.from(root, 'utf8'), bytes]);
    const ext = path.extname(bytes.toString('latin1')).toLowerCase();
    fs.readFile(file, (err, data) => {
      if (err) return answer(404, 'text/plain', 'not found');
      answer(200, CONTENT_TYPES[ext] || 'application/octet-stream', data);
    });
  });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const origin = `http://127.0.0.1:${server.address().port}`;
      resolve({ origin, requests, close: () => new Promise((done) => server.close(done)) });
    });
  });
}

const CHROMIUM_FLAGS = [
  '--headless',
  '--disable-gpu',
  '--disable-quic',
  '--no-first-run',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
  // Belt and braces: no host name but our own server resolves, whatever a page asks for.
  '--host-resolver-rules=MAP * ~NOTFOUND, EXCLUDE 127.0.0.1',
];

async function launchChromium() {
  const { chromium } = require(path.join(READERS_DIR, 'node_modules', 'playwright-core'));
  const executablePath = findOnPath('chromium');
  if (!executablePath) throw new Error('chromium is not on PATH (Debian package chromium)');
  return chromium.launch({ executablePath, headless: true, args: CHROMIUM_FLAGS });
}

function isMapsLoader(url) {
  const u = new URL(url);
  return u.protocol === 'https:' && u.host === 'maps.google.com' && u.pathname === '/maps' &&
    u.searchParams.get('file') === 'api' && u.searchParams.get('v') === '2';
}

// Answers the Maps API loader with our stand-in, lets requests to our server through, and refuses
// everything else; `outside` collects the refused addresses, `loader` the loader requests.
async function routeRequests(context, origin) {
  const standin = fs.readFileSync(path.join(READERS_DIR, 'maps-standin.js'), 'utf8');
  const seen = { outside: [], loader: [] };
  await context.route('**/*', (route) => {
    const url = route.request().url();
    if (url.startsWith(origin + '/')) return route.continue();
    if (isMapsLoader(url)) {
      seen.loader.push(url);
      return route.fulfill({ status: 200, contentType: 'text/javascript', body: standin });
    }
    seen.outside.push(url);
    return route.abort('blockedbyclient');
  });
  return seen;
}

// An address path for path segments given as strings or bytes, encoded byte by byte.
function urlPath(...segments) {
  const encode = (seg) => [...Buffer.from(seg)].map((b) => (
    /[A-Za-z0-9._~-]/.test(String.fromCharCode(b)) ? String.fromCharCode(b) : '%' + b.toString(16).toUpperCase().padStart(2, '0')
  )).join('');
  return '/' + segments.map(encode).join('/');
}

// A path (string or bytes) as a latin1 string of its bytes, to compare with `bytePath`.
function byteString(p) {
  return Buffer.from(p).toString('latin1');
}

// The reference cases below root: every folder with an "args" file (the command line of its
// conversion, one argument a line).
function findCases(root, out = []) {
  const entries = fs.readdirSync(root, { withFileTypes: true });
  if (entries.some((e) => e.isFile() && e.name === 'args')) out.push(root);
  for (const e of entries) if (e.isDirectory()) findCases(path.join(root, e.name), out);
  return out;
}

// A case's files of one extension, beside its "args" or in its expected/ folder, as byte paths:
// a name from a Windows disk need not be UTF-8.
function caseFiles(dir, extension) {
  const found = [];
  for (const d of [dir, path.join(dir, 'expected')]) {
    if (!fs.existsSync(d)) continue;
    for (const f of fs.readdirSync(d, { encoding: 'buffer' })) {
      if (f.toString('latin1').endsWith(extension)) found.push(Buffer.concat([Buffer.from(d + '/'), f]));
    }
  }
  return found;
}

// A reader run to its end, its output as text.
function runTool(cmd, args) {
  const r = spawnSync(cmd, args, { encoding: 'utf8' });
  if (r.error) throw r.error;
  return r;
}

// The options of a page test: --cli (the program), --out (where the pages are written; a new
// folder under the temporary one, named from `tmpPrefix`, when not given) and --only (a part of
// the names of the cases to run).
function pageTestArgs(tmpPrefix) {
  const argv = process.argv.slice(2);
  const opt = (name, fallback) => {
    const k = argv.indexOf(name);
    return k >= 0 ? argv[k + 1] : fallback;
  };
  const cli = path.resolve(opt('--cli', defaultCli()));
  const outDir = path.resolve(opt('--out', '') || fs.mkdtempSync(path.join(os.tmpdir(), tmpPrefix)));
  fs.mkdirSync(outDir, { recursive: true });
  return { cli, outDir, only: opt('--only', null) };
}

// Runs check(c) for every case, `workers` at once; prints "ok" or "FAIL" and the problems of each
// case under label(c); gives true when every case passed.
async function checkCases(cases, workers, check, label = (c) => c.name) {
  let passed = true;
  const queue = cases.slice();
  const worker = async () => {
    for (let c = queue.shift(); c; c = queue.shift()) {
      const problems = await check(c);
      if (problems.length) {
        passed = false;
        console.log(`FAIL ${label(c)}`);
        for (const p of problems) console.log(`     ${p}`);
      } else {
        console.log(`ok   ${c.name}`);
      }
    }
  };
  await Promise.all(Array.from({ length: workers }, worker));
  return passed;
}

module.exports = {
  findCases, caseFiles, runTool, pageTestArgs, checkCases,
  REPO_DIR, READERS_DIR, FIXED_EPOCH, findOnPath, defaultCli, runCli, readMarkers, startServer,
  launchChromium, routeRequests, isMapsLoader, urlPath, pathBytes, byteString,
};
