// The web page played in a real headless browser: the title, the board choice, the key banner,
// BLUE's turn, a capture by keyboard and one by mouse read back from the canvas, the sound
// switch heard, a saved game kept across a reload, a finished game's score board kept across
// a reload and a browser restart, and leaving; a game on a phone by taps alone and one by a
// gamepad's buttons alone (a pad stubbed into navigator.getGamepads); then the page installed
// and offline: no installability errors, a start and a game with the network off, and a new
// version of the site taking the place of the old one whole; the help over the game at BLUE's
// turn. The screens that do not depend on the time of day are compared pixel for pixel with
// the headless machine's shots of the same steps.
//
//   node browser_test.js SITE_DIR KORVANE_BINARY PICTURE_DIR WORK_DIR
"use strict";
const crypto = require("crypto");
const fs = require("fs");
const http = require("http");
const path = require("path");
const zlib = require("zlib");
const { execFileSync } = require("child_process");
const { chromium } = require("playwright-core");

const [siteDir, korvane, pictureDir, workDir] = process.argv.slice(2);
if (!workDir) {
  console.error("usage: node browser_test.js SITE_DIR KORVANE_BINARY PICTURE_DIR WORK_DIR");
  process.exit(2);
}

let failures = 0;
let passes = 0;
function check(ok, what) {
  if (ok) {
    ++passes;
    console.log("ok: " + what);
  } else {
    ++failures;
    console.log("FAILED: " + what);
  }
  return ok;
}

// ---- The headless machine's shots ------------------------------------------------------------

// An 8-bit indexed PNG as the headless machine writes it: its colour numbers, row by row.
function readIndexedPng(file) {
  const bytes = fs.readFileSync(file);
  let pos = 8, width = 0, height = 0;
  const idat = [];
  while (pos < bytes.length) {
    const length = bytes.readUInt32BE(pos);
    const type = bytes.toString("latin1", pos + 4, pos + 8);
    const data = bytes.subarray(pos + 8, pos + 8 + length);
    if (type === "IHDR") {
      width = data.readUInt32BE(0);
      height = data.readUInt32BE(4);
      if (data[8] !== 8 || data[9] !== 3 || data[12] !== 0) throw new Error(file + ": not an 8-bit indexed PNG");
    }
    if (type === "IDAT") idat.push(data);
    pos += 12 + length;
  }
  const raw = zlib.inflateSync(Buffer.concat(idat));
  const out = new Uint8Array(width * height);
  let prev = new Uint8Array(width);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (width + 1)];
    const line = raw.subarray(y * (width + 1) + 1, (y + 1) * (width + 1));
    const cur = new Uint8Array(width);
    for (let x = 0; x < width; ++x) {
      const a = x > 0 ? cur[x - 1] : 0, b = prev[x], c = x > 0 ? prev[x - 1] : 0;
      let v = line[x];
      if (filter === 1) v += a;
      else if (filter === 2) v += b;
      else if (filter === 3) v += (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        v += pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      cur[x] = v & 255;
    }
    out.set(cur, y * width);
    prev = cur;
  }
  return { width, height, colours: out };
}

function headlessShots(name, script, files) {
  const dir = path.join(workDir, "headless-" + name);
  fs.rmSync(dir, { recursive: true, force: true });
  fs.mkdirSync(dir, { recursive: true });
  for (const f of fs.readdirSync(pictureDir)) fs.copyFileSync(path.join(pictureDir, f), path.join(dir, f));
  for (const [f, bytes] of Object.entries(files || {})) fs.writeFileSync(path.join(dir, f), bytes);
  fs.writeFileSync(path.join(dir, "script.txt"), script);
  execFileSync(korvane, ["--headless", "--script", path.join(dir, "script.txt"), "--dir", dir, "--out", dir],
               { stdio: ["ignore", "ignore", "inherit"] });
  return (shot) => readIndexedPng(path.join(dir, shot + ".png"));
}

// ---- The page --------------------------------------------------------------------------------

// Serves the site in `server.root`, on `port` (or any free one).
function serve(dir, port = 0) {
  const types = { ".html": "text/html", ".js": "text/javascript", ".wasm": "application/wasm", ".css": "text/css",
                  ".webmanifest": "application/manifest+json", ".png": "image/png", ".svg": "image/svg+xml" };
  const server = http.createServer((req, res) => {
    const dir = server.root;
    const name = decodeURIComponent(new URL(req.url, "http://x").pathname);
    const file = path.join(dir, name.endsWith("/") ? name + "index.html" : name);
    if (!file.startsWith(dir) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      res.writeHead(404);
      res.end();
      return;
    }
    res.writeHead(200, { "Content-Type": types[path.extname(file)] || "application/octet-stream" });
    fs.createReadStream(file).pipe(res);
  });
  server.root = dir;
  return new Promise((resolve) => server.listen(port, "127.0.0.1", () => resolve(server)));
}

// The network switched off: the server stopped, its open connections cut.
function stop(server) {
  return new Promise((resolve) => {
    server.close(() => resolve());
    server.closeAllConnections();
  });
}

const sha256 = (bytes) => crypto.createHash("sha256").update(bytes).digest("hex");

// Every file of a site but its service worker, by its name in the site, with its SHA-256.
function siteFiles(dir) {
  const out = {};
  const walk = (sub) => {
    for (const e of fs.readdirSync(path.join(dir, sub), { withFileTypes: true })) {
      const name = sub ? sub + "/" + e.name : e.name;
      if (e.isDirectory()) walk(name);
      else if (name !== "service_worker.js") out[name] = sha256(fs.readFileSync(path.join(dir, name)));
    }
  };
  walk("");
  return out;
}

// What the page's origin keeps (each cache's entries with their SHA-256) and what the page is
// answered for each of `names`.
const kept = (page, names) => page.evaluate(async (names) => {
  const hex = async (response) =>
    Array.from(new Uint8Array(await crypto.subtle.digest("SHA-256", await response.arrayBuffer())),
               (b) => b.toString(16).padStart(2, "0")).join("");
  const cached = {};
  for (const key of await caches.keys()) {
    const cache = await caches.open(key);
    cached[key] = {};
    for (const request of await cache.keys()) {
      cached[key][new URL(request.url).pathname.slice(1)] = await hex(await cache.match(request));
    }
  }
  const answered = {};
  for (const name of names) {
    try {
      const r = await fetch(name);
      answered[name] = r.ok ? await hex(r) : "status " + r.status;
    } catch (e) {
      answered[name] = "no answer";
    }
  }
  return { cached, answered, controlled: navigator.serviceWorker.controller !== null };
}, names);

const sameFiles = (a, b) => JSON.stringify(Object.entries(a).sort()) === JSON.stringify(Object.entries(b).sort());

// Waits until `test` (run in the page, may be async) holds.
async function waitInPage(page, test, timeout_ms) {
  const end = Date.now() + timeout_ms;
  for (;;) {
    if (await page.evaluate(test)) return true;
    if (Date.now() > end) return false;
    await page.waitForTimeout(100);
  }
}

// Debian's chromium, found on PATH.
function chromiumPath() {
  if (process.env.KORVANE_CHROMIUM) return process.env.KORVANE_CHROMIUM;
  for (const dir of (process.env.PATH || "").split(":")) {
    for (const name of ["chromium", "chromium-browser"]) {
      const file = path.join(dir, name);
      if (fs.existsSync(file)) return file;
    }
  }
  return "chromium";
}

const kLaunchArgs = ["--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking",
                     "--disable-component-update", "--disable-sync", "--autoplay-policy=no-user-gesture-required"];

// A phone held upright, touch only: Chromium's Pixel 7.
const kPhone = { viewport: { width: 412, height: 915 }, deviceScaleFactor: 2.625, isMobile: true, hasTouch: true };

async function openBrowser(userDataDir, device) {
  const args = [...kLaunchArgs];
  if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
  const context = await chromium.launchPersistentContext(userDataDir, {
    executablePath: chromiumPath(), headless: true, args,
    ...(device || { viewport: { width: 1000, height: 700 } }),
  });
  // The test listens to the sound the page hands to the browser: every buffer it starts.
  await context.addInitScript(() => {
    window.__heard = [];
    const start = AudioBufferSourceNode.prototype.start;
    AudioBufferSourceNode.prototype.start = function (...a) {
      window.__heard.push(this.buffer ? this.buffer.length : -1);
      return start.apply(this, a);
    };
  });
  return context;
}

function pageLog(page, log) {
  page.on("console", (m) => log.push(m.type() + ": " + m.text()));
  page.on("response", (r) => { if (r.status() >= 400) log.push("error: " + r.status() + " for " + r.url()); });
  page.on("pageerror", (e) => log.push("pageerror: " + e.message));
}

const picture = (page) => page.evaluate(() => {
  const p = korvane.picture();
  return { width: p.width, height: p.height, colours: Array.from(p) };
});

function samePicture(a, b) {
  if (a.width !== b.width || a.height !== b.height) return false;
  for (let i = 0; i < a.colours.length; ++i) if (a.colours[i] !== b.colours[i]) return false;
  return true;
}

function differences(a, b) {
  let n = 0;
  for (let i = 0; i < Math.min(a.colours.length, b.colours.length); ++i) if (a.colours[i] !== b.colours[i]) ++n;
  return n;
}

// Waits until `test` holds for the canvas's picture; the last picture seen.
async function waitForPicture(page, test, timeout_ms) {
  const end = Date.now() + timeout_ms;
  let p = null;
  for (;;) {
    p = await picture(page);
    if (test(p)) return { ok: true, picture: p };
    if (Date.now() > end) return { ok: false, picture: p };
    await page.waitForTimeout(50);
  }
}

// Waits until the canvas shows exactly `shot`, comparing in the page at every display frame.
async function expectScreen(page, shot, what, timeout_ms = 15000) {
  const r = await page.evaluate(([expected, w, h, timeout_ms]) => new Promise((resolve) => {
    const end = performance.now() + timeout_ms;
    const look = () => {
      const p = korvane.picture();
      let differ = p.width === w && p.height === h ? 0 : -1;
      for (let i = 0; differ >= 0 && i < p.length; ++i) if (p[i] !== expected.charCodeAt(i)) ++differ;
      if (differ === 0 || performance.now() > end) resolve(differ);
      else requestAnimationFrame(look);
    };
    look();
  }), [Buffer.from(shot.colours).toString("latin1"),
       shot.width, shot.height, timeout_ms]);
  if (!check(r === 0, what + " matches the headless machine's shot pixel for pixel")) {
    console.log("  " + (r < 0 ? "the picture's size differs" : r + " pixels differ"));
    await page.screenshot({ path: path.join(workDir, what.replace(/\W+/g, "-") + ".png") });
  }
  return r === 0;
}

// The board as the canvas shows it: the colour at each square's sample point.
const kColumnX = (c) => 43 + 34 * (c - 1);
const kRowY = (r) => 58 + 24 * (r - 1);
function cellOf(p, c, r) { return p.colours[(kRowY(r) + 2) * p.width + kColumnX(c) + 8]; }
function board(p) {
  const cells = [];
  for (let c = 1; c <= 16; ++c) for (let r = 1; r <= 11; ++r) cells.push(cellOf(p, c, r));
  return cells;
}

// A square where BLUE captures, and the squares it turns.
function capturingMove(p) {
  for (let c = 1; c <= 16; ++c) {
    for (let r = 1; r <= 11; ++r) {
      if (cellOf(p, c, r) !== 15) continue;
      const turned = [];
      for (const [dc, dr] of [[1, 0], [-1, 0], [0, 1], [0, -1], [1, 1], [1, -1], [-1, 1], [-1, -1]]) {
        let cc = c + dc, rr = r + dr;
        const run = [];
        let rival = -1;
        while (cc >= 1 && cc <= 16 && rr >= 1 && rr <= 11) {
          const v = cellOf(p, cc, rr);
          if ((v === 4 || v === 2) && (rival === -1 || v === rival)) {
            rival = v;
            run.push([cc, rr]);
          } else {
            if (v === 1 && run.length > 0) turned.push(...run);
            break;
          }
          cc += dc;
          rr += dr;
        }
      }
      if (turned.length > 0) return { c, r, turned };
    }
  }
  return null;
}

// BLUE's turn: in mouse play the pointer stands at (300, 160); in keyboard play the cursor box
// is on square (1, 1).
function bluesTurnWithMouse(p) {
  for (let y = 160; y <= 176; ++y) if (p.colours[y * p.width + 300] !== 0) return false;
  return p.colours[165 * p.width + 302] === 15;
}
function bluesTurnWithKeys(p) { return p.colours[58 * p.width + 43] === 14 && p.colours[70 * p.width + 42] === 14; }

async function toBluesTurn(page, withMouse, what) {
  // A key typed in the display frame that shows a screen may come before the game empties
  // the keyboard buffer for it: the player's key comes a little later.
  await expectScreen(page, shots.choice, what + ": the board choice", 20000);
  await page.waitForTimeout(400);
  await page.keyboard.press("3");
  await expectScreen(page, shots.banner, what + ": board 3 under the key banner");
  await page.waitForTimeout(400);
  await page.keyboard.press("Space");
  const r = await waitForPicture(page, withMouse ? bluesTurnWithMouse : bluesTurnWithKeys, 60000);
  check(r.ok, what + ": BLUE's turn comes");
  return r.picture;
}

// The canvas position (CSS pixels) of the middle of game pixel (x, y).
async function canvasPoint(page, x, y) {
  return page.evaluate(([x, y]) => {
    const c = document.getElementById("canvas");
    const r = c.getBoundingClientRect();
    let w = Math.round(c.height * 4 / 3), h = c.height;
    if (w > c.width) { w = c.width; h = Math.round(c.width * 3 / 4); }
    const left = Math.floor((c.width - w) / 2), top = Math.floor((c.height - h) / 2);
    const sx = r.width / c.width, sy = r.height / c.height;
    return [r.left + (left + (x + 0.5) * w / 640) * sx, r.top + (top + (y + 0.5) * h / 350) * sy];
  }, [x, y]);
}

// BLUE's capture stands on the canvas only until RED answers it: the page itself looks at every
// display frame from before the move is made, so a slow round trip to the browser misses nothing.
async function watchForCapture(page, move, timeout_ms = 15000) {
  const points = [[move.c, move.r], ...move.turned].map(([c, r]) => [kColumnX(c) + 8, kRowY(r) + 2]);
  await page.evaluate(([points, timeout_ms]) => {
    window.korvaneCaptureSeen = null;
    const end = performance.now() + timeout_ms;
    const look = () => {
      const p = korvane.picture();
      if (points.every(([x, y]) => p[y * p.width + x] === 1)) window.korvaneCaptureSeen = true;
      else if (performance.now() > end) window.korvaneCaptureSeen = false;
      else requestAnimationFrame(look);
    };
    requestAnimationFrame(look);
  }, [points, timeout_ms]);
}

async function waitForCaptured(page, move, what, timeout_ms = 15000) {
  await page.waitForFunction(() => window.korvaneCaptureSeen !== null, null, { timeout: timeout_ms + 10000 });
  check(await page.evaluate(() => window.korvaneCaptureSeen),
        what + ": BLUE's piece on (" + move.c + "," + move.r + ") and " + move.turned.length +
        " captured pieces read back from the canvas");
}

let shots = null;
// The headless machine's title, board choice and board 3's banner, for the canvas to match.
function makeShots() {
  const shot = headlessShots("steps", [
    "wait 9", "shot title", "idle", "shot choice", "key 3", "idle", "shot banner",
  ].join("\n") + "\n");
  shots = { title: shot("title"), choice: shot("choice"), banner: shot("banner") };
}

// ---- The help over the game ----------------------------------------------------------------------

const helpShown = (page) => page.evaluate(() => korvaneHelp.shown);

// At BLUE's turn (`p` on view): the HELP button and F1 show the help over the game until a key or
// a click, which the game never hears; the game's picture stays as it was under the help.
async function helpOverBluesTurn(page, p) {
  const button = page.getByRole("button", { name: "HELP", exact: true });
  const box = await button.boundingBox();
  check(box && Math.round(box.width) === 48 && Math.round(box.height) === 48,
        "the HELP button is 48 x 48 CSS pixels (" + JSON.stringify(box) + ")");
  const move = capturingMove(p) || { c: 8, r: 6 };
  const ways = [
    ["the HELP button", () => button.click(), "P", () => page.keyboard.press("p")],
    ["F1", () => page.keyboard.press("F1"), "a click on a square where BLUE captures", async () => {
      const [x, y] = await canvasPoint(page, kColumnX(move.c) + 17, kRowY(move.r) + 12);
      await page.mouse.click(x, y);
    }],
  ];
  for (const [opener, open, closer, close] of ways) {
    await open();
    if (!check(await helpShown(page), opener + " shows the help")) continue;
    const size = await page.evaluate(() => {
      const o = document.getElementById("help-overlay"), help = o.querySelector("canvas");
      const r = o.getBoundingClientRect(), c = document.getElementById("canvas").getBoundingClientRect();
      const shown = help.getBoundingClientRect();
      const d = help.getContext("2d").getImageData(0, 0, help.width, help.height).data;
      const colours = new Set();
      for (let i = 0; i < d.length; i += 4 * 97) colours.add((d[i] << 16) | (d[i + 1] << 8) | d[i + 2]);
      return { w: help.width, h: help.height, covers: r.left === c.left && r.top === c.top && r.width === c.width &&
               r.height === c.height, shape: shown.height / shown.width, colours: colours.size };
    });
    // As tall for its width as the game's 640 x 350 at the monitor's 4:3.
    const shape = (350 + 4 + 2 * 20) * (480 / 350) / 640;
    check(size.w === 640 && size.h === 350 + 4 + 2 * 20 && size.covers && Math.abs(size.shape - shape) < 0.01 &&
          size.colours >= 4,
          opener + ": the introduction picture with the page's keys under it, over the game (" +
          JSON.stringify(size) + ")");
    if (opener === "F1") await page.screenshot({ path: path.join(workDir, "page-help.png") });
    await page.waitForTimeout(300);
    check(samePicture(await picture(page), p), opener + ": the game's picture is unchanged under the help");
    await close();
    check(!(await helpShown(page)), closer + " takes the help away");
    await page.waitForTimeout(800);
    check(samePicture(await picture(page), p), closer + " does not reach the game: its picture is unchanged");
  }
}

// ---- A phone: the game played by taps alone -----------------------------------------------------

// The keys on the screen: a button's name, its size in CSS pixels.
const padButtons = (page) => page.evaluate(() => Array.from(document.querySelectorAll("#pad button"), (b) => {
  const r = b.getBoundingClientRect();
  return { name: b.textContent, w: r.width, h: r.height, visible: r.width > 0 && r.height > 0 };
}));

async function tapButton(page, name) {
  await page.getByRole("button", { name, exact: true }).tap({ timeout: 30000 });
}

async function tapGame(page, x, y) {
  const [cx, cy] = await canvasPoint(page, x, y);
  await page.touchscreen.tap(cx, cy);
}

// Whether square (c, r) shows the mark of a possible move: its cyan ring.
function markedSquare(p, c, r) {
  for (let y = kRowY(r) + 1; y < kRowY(r) + 23; ++y) {
    for (let x = kColumnX(c) + 1; x < kColumnX(c) + 33; ++x) if (p.colours[y * p.width + x] === 3) return true;
  }
  return false;
}

const squareMiddle = (c, r) => [kColumnX(c) + 17, kRowY(r) + 12];

// Waits until the keys on the screen are exactly `names` (all of them shown, each at least 48
// x 48 CSS pixels).
async function expectKeys(page, names, what, timeout_ms = 30000) {
  const end = Date.now() + timeout_ms;
  let keys = [];
  for (;;) {
    keys = await padButtons(page);
    if (keys.length === names.length && keys.every((k, i) => k.name === names[i])) break;
    if (Date.now() > end) break;
    await page.waitForTimeout(50);
  }
  const same = keys.length === names.length && keys.every((k, i) => k.name === names[i]);
  check(same, what + ": the keys on the screen are " + JSON.stringify(names) +
        (same ? "" : " (shown: " + JSON.stringify(keys.map((k) => k.name)) + ")"));
  if (same) {
    check(keys.every((k) => k.visible && k.w >= 48 && k.h >= 48),
          what + ": every key is at least 48 x 48 CSS pixels (" +
          JSON.stringify(keys.map((k) => Math.round(k.w) + "x" + Math.round(k.h))) + ")");
  }
  return same;
}

const kCommandBar = ["POSSIBLE MOVES", "BEST MOVE", "UNDO", "SCORE BOARD", "NEW GAME", "QUIT", "SOUND", "SAVE",
                     "LOAD"];

async function phoneToBluesTurn(page, what) {
  await expectScreen(page, shots.choice, what + ": the board choice", 20000);
  await expectKeys(page, ["1", "2", "3", "4", "5", "6", "7"], what + ": at the board choice");
  await page.waitForTimeout(400);
  await tapGame(page, 320, 20);  // the heading, beside the boards
  await page.waitForTimeout(300);
  await tapGame(page, 398, 100);  // board 3's picture
  await expectScreen(page, shots.banner, what + ": a tap on board 3's picture lays out board 3");
  await expectKeys(page, ["TAP TO GO ON"], what + ": under the key banner");
  await tapButton(page, "TAP TO GO ON");
  const r = await waitForPicture(page, bluesTurnWithMouse, 60000);
  check(r.ok, what + ": BLUE's turn comes");
  await expectKeys(page, kCommandBar, what + ": the command bar at BLUE's turn");
  return r.picture;
}

// Where the picture and the keys are on the page, in CSS pixels, and how far the page scrolls.
const pageLayout = (page) => page.evaluate(() => {
  const r = document.getElementById("canvas").getBoundingClientRect();
  const pad = document.getElementById("pad").getBoundingClientRect();
  return { left: r.left, top: r.top, w: r.width, h: r.height, padTop: pad.top, padLeft: pad.left,
           scrollW: document.documentElement.scrollWidth, scrollH: document.documentElement.scrollHeight };
});

async function playOnAPhone(url) {
  const context = await openBrowser(path.join(workDir, "profile-phone"), kPhone);
  await context.addInitScript(() => {
    window.__keysTyped = 0;
    window.addEventListener("keydown", () => { ++window.__keysTyped; }, true);
  });
  const page = context.pages()[0] || await context.newPage();
  const log = [];
  pageLog(page, log);
  try {
    await page.goto(url);
    await page.evaluate(() => korvane.ready);
    const layout = await pageLayout(page);
    check(layout.top === 0 && layout.left === 0 && layout.w === 412 && Math.abs(layout.h - 309) <= 1 &&
          layout.padTop >= layout.h && layout.scrollW <= 412 && layout.scrollH <= 915,
          "upright, the picture is across the whole width at the top and the keys below it (" +
          JSON.stringify(layout) + ")");

    let p = await phoneToBluesTurn(page, "on a phone");
    const move = capturingMove(p);
    if (check(move !== null, "on a phone: BLUE has a capturing move")) {
      const before = board(p);
      await tapGame(page, ...squareMiddle(move.c, move.r));
      const [px, py] = squareMiddle(move.c, move.r);
      const pointed = await waitForPicture(page, (q) => q.colours[(py + 8) * q.width + px + 2] === 15 &&
                                                         q.colours[(py + 1) * q.width + px] === 0, 5000);
      check(pointed.ok, "a first tap puts the pointer on the square tapped");
      await page.waitForTimeout(800);
      check(board(await picture(page)).every((v, i) => v === before[i]), "a first tap places no piece");
      await watchForCapture(page, move);
      await tapGame(page, ...squareMiddle(move.c, move.r));
      await waitForCaptured(page, move, "a second tap on the same square");
      await expectKeys(page, [], "while the computers play", 10000);
    }
    p = (await waitForPicture(page, bluesTurnWithMouse, 60000)).picture;
    await expectKeys(page, kCommandBar, "on a phone: BLUE's turn again");
    const marked = capturingMove(p);
    await tapButton(page, "POSSIBLE MOVES");
    const marks = await waitForPicture(page, (q) => marked && markedSquare(q, marked.c, marked.r), 5000);
    check(marks.ok, "POSSIBLE MOVES from the command bar shows the marks on the squares BLUE may take");
    await waitForPicture(page, (q) => marked && !markedSquare(q, marked.c, marked.r), 8000);

    // Upright and on its side, as the player sees them.
    await page.screenshot({ path: path.join(workDir, "page-phone-portrait.png") });
    await page.setViewportSize({ width: 915, height: 412 });
    await page.waitForTimeout(500);
    const side = await pageLayout(page);
    check(side.top === 0 && side.left === 0 && side.h === 412 && Math.abs(side.w - 549) <= 1 &&
          side.padLeft >= side.w && side.scrollW <= 915 && side.scrollH <= 412,
          "on its side, the picture is at the full height and the keys beside it (" + JSON.stringify(side) + ")");
    await expectKeys(page, kCommandBar, "on its side");
    await page.screenshot({ path: path.join(workDir, "page-phone-landscape.png") });
    await page.setViewportSize(kPhone.viewport);
    await page.waitForTimeout(500);

    // A game is loaded only before BLUE's first move: a new game (NEW GAME, then YES), and in it
    // a game near its end (LOAD, then YES).
    await tapButton(page, "NEW GAME");
    await expectKeys(page, ["YES", "NO"], "NEW GAME asks its question");
    await tapButton(page, "YES");
    await phoneToBluesTurn(page, "a new game on a phone");
    await page.evaluate((text) => FS.writeFile("/korvane/KORVANE.SAV", text), kNearEnd);
    await tapButton(page, "LOAD");
    await expectKeys(page, ["YES", "NO"], "LOAD asks its question");
    await tapButton(page, "YES");
    await waitForPicture(page, (q) => cellOf(q, 15, 11) === 4 && cellOf(q, 1, 1) === 1, 10000);
    await expectKeys(page, kCommandBar, "the loaded game");
    await tapGame(page, ...squareMiddle(16, 11));
    await page.waitForTimeout(300);
    await tapGame(page, ...squareMiddle(16, 11));
    // The result, then the best game of board 3: the initials on the letter pad.
    await expectKeys(page, ["TAP TO GO ON"], "the game's result", 60000);
    await tapButton(page, "TAP TO GO ON");
    const letters = Array.from("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    await expectKeys(page, [...letters, "BACKSPACE", "ENTER"], "the initials", 60000);
    for (const letter of ["K", "O", "R"]) await tapButton(page, letter);
    const scoreFile = async () => page.evaluate(() => {
      try { return new TextDecoder("latin1").decode(FS.readFile("/korvane/KORVANE.SCR")); } catch (e) { return ""; }
    });
    await page.waitForFunction(() => {
      try { return /\r\nKOR,176\r\n/.test(new TextDecoder("latin1").decode(FS.readFile("/korvane/KORVANE.SCR"))); } catch (e) { return false; }
    }, null, { timeout: 30000 }).catch(() => {});
    const scr = await scoreFile();
    check(/\r\nKOR,176\r\n/.test(scr), "the initials tapped on the pad are board 3's best game on the score board");

    // The score board with the initials, then the question of another game.
    await expectKeys(page, ["TAP TO GO ON"], "the score board with the initials", 30000);
    await tapButton(page, "TAP TO GO ON");
    // The next game: its score board from the command bar.
    const next = await expectKeys(page, ["YES", "NO"], "the game's end asks for another", 60000);
    if (next) {
      await tapButton(page, "YES");
      await phoneToBluesTurn(page, "the next game on a phone");
      const scoreShot = headlessShots("phone-scores", [
        "idle", "key 3", "idle", "key Space", "idle", "key C", "idle", "shot scores",
      ].join("\n") + "\n", { "KORVANE.SCR": Buffer.from(scr, "latin1") })("scores");
      await tapButton(page, "SCORE BOARD");
      await expectScreen(page, scoreShot, "SCORE BOARD from the command bar: the score board");
    }
    check(await page.evaluate(() => window.__keysTyped) === 0, "on a phone not one key event was sent");
    check(await page.evaluate(() => window.scrollX === 0 && window.scrollY === 0), "the taps never scroll the page");
  } finally {
    await context.close().catch(() => {});
    const errors = log.filter((l) => l.startsWith("pageerror") || l.startsWith("error"));
    if (errors.length) console.log("phone page console:\n  " + errors.join("\n  "));
  }
}

// ---- A gamepad: the game played by the pad's buttons alone ---------------------------------------

// The standard layout's buttons by their names on the pad.
const kPad = { A: 0, B: 1, X: 2, Y: 3, LB: 4, BACK: 8, START: 9, UP: 12, DOWN: 13, LEFT: 14, RIGHT: 15 };

// A pad the test holds in its hand: what navigator.getGamepads reports, plugged in and out by
// the events the browser sends.
function stubGamepad() {
  const button = () => ({ pressed: false, touched: false, value: 0 });
  const pad = { id: "Test pad (STANDARD GAMEPAD)", index: 0, connected: false, mapping: "standard", timestamp: 0,
                axes: [0, 0, 0, 0], buttons: Array.from({ length: 17 }, button) };
  window.__pad = pad;
  Object.defineProperty(Navigator.prototype, "getGamepads", {
    configurable: true, value: () => [pad.connected ? pad : null, null, null, null],
  });
  window.__plug = (on) => {
    pad.connected = on;
    const e = new Event(on ? "gamepadconnected" : "gamepaddisconnected");
    e.gamepad = pad;
    window.dispatchEvent(e);
  };
  // Resolves once the page has read the pads `n` more times.
  window.__polled = (n) => new Promise((resolve) => {
    const until = korvane.gamepad.polls + n;
    const look = () => (korvane.gamepad.polls >= until ? resolve() : requestAnimationFrame(look));
    requestAnimationFrame(look);
  });
  window.__keysTyped = 0;
  window.addEventListener("keydown", () => { ++window.__keysTyped; }, true);
}

// Presses and lets go of a pad button, `times` times, each seen by the page.
async function padPress(page, name, times = 1) {
  for (let i = 0; i < times; ++i) {
    await page.evaluate(async (b) => {
      __pad.buttons[b].pressed = true;
      __pad.buttons[b].value = 1;
      await __polled(2);
      __pad.buttons[b].pressed = false;
      __pad.buttons[b].value = 0;
      await __polled(2);
    }, kPad[name]);
  }
}

const padStick = (page, x, y) => page.evaluate(async ([x, y]) => {
  __pad.axes[0] = x;
  __pad.axes[1] = y;
  await __polled(2);
}, [x, y]);

// The square the yellow cursor box stands on, or null.
function boxAt(p) {
  for (let c = 1; c <= 16; ++c) {
    for (let r = 1; r <= 11; ++r) {
      if (p.colours[kRowY(r) * p.width + kColumnX(c)] === 14 && p.colours[(kRowY(r) + 12) * p.width + kColumnX(c) - 1] === 14) {
        return { c, r };
      }
    }
  }
  return null;
}

// Moves the cursor box to (c, r) with the d-pad; false if it is not there after.
async function padBoxTo(page, c, r) {
  const at = boxAt(await picture(page));
  if (!at) return false;
  const steps = [[c - at.c, "RIGHT", "LEFT"], [r - at.r, "DOWN", "UP"]];
  for (const [d, more, less] of steps) if (d !== 0) await padPress(page, d > 0 ? more : less, Math.abs(d));
  const there = await waitForPicture(page, (q) => { const b = boxAt(q); return b && b.c === c && b.r === r; }, 5000);
  return there.ok;
}

const padOverlay = (page) => page.evaluate(() => {
  const shown = (id) => !document.getElementById(id).hidden;
  const mark = document.getElementById("padmark");
  const r = mark.getBoundingClientRect();
  return { legend: shown("padlegend"), mark: shown("padmark") ? Number(mark.dataset.board) : 0,
           box: [r.left, r.top, r.right, r.bottom], letter: shown("padletter") ? document.getElementById("padletter").dataset.letter : "",
           menu: shown("padmenu") ? Array.from(document.querySelectorAll("#padmenu button"), (b) => b.textContent) : null,
           lit: document.getElementById("padmenu").dataset.at || "", polling: korvane.gamepad.polling };
});

async function padToBoard3(page, what) {
  await expectScreen(page, shots.choice, what + ": the board choice", 20000);
  await page.waitForTimeout(400);
  // The highlight starts on board 1; right and left step in order, down and up change rows.
  const moves = [["RIGHT", 2], ["RIGHT", 3], ["RIGHT", 4], ["RIGHT", 5], ["LEFT", 4], ["DOWN", 7], ["UP", 3],
                 ["DOWN", 6], ["UP", 2], ["LEFT", 1], ["LEFT", 7], ["RIGHT", 1], ["DOWN", 5], ["UP", 1],
                 ["RIGHT", 2], ["RIGHT", 3]];
  const seen = [];
  for (const [button] of moves) {
    await padPress(page, button);
    seen.push((await padOverlay(page)).mark);
  }
  check(seen.every((b, i) => b === moves[i][1]),
        what + ": the d-pad moves the highlight over the boards " + JSON.stringify(moves.map((m) => m[1])) +
        " (seen " + JSON.stringify(seen) + ")");
  const o = await padOverlay(page);
  const [mx, my] = await canvasPoint(page, 398, 100);
  check(o.box[0] < mx && mx < o.box[2] && o.box[1] < my && my < o.box[3], what + ": the highlight is on board 3's picture");
  await padPress(page, "A");
  await expectScreen(page, shots.banner, what + ": A lays out board 3");
  await page.waitForTimeout(400);
  check(!(await padOverlay(page)).mark, what + ": the highlight goes with the board choice");
  await padPress(page, "B");  // any button goes on
  const r = await waitForPicture(page, bluesTurnWithMouse, 60000);
  check(r.ok, what + ": any button goes on to BLUE's turn");
  return r.picture;
}

// A menu command from Start: moved to with the d-pad, chosen with A.
async function padMenu(page, name) {
  await padPress(page, "START");
  const o = await padOverlay(page);
  const at = o.menu ? o.menu.indexOf(name) : -1;
  if (at < 0) return false;
  await padPress(page, "DOWN", at);
  if ((await padOverlay(page)).lit !== name) return false;
  await padPress(page, "A");
  return (await padOverlay(page)).menu === null;
}

async function playWithAPad(url) {
  const context = await openBrowser(path.join(workDir, "profile-pad"));
  await context.addInitScript(stubGamepad);
  const page = context.pages()[0] || await context.newPage();
  const log = [];
  pageLog(page, log);
  try {
    // A score board with a game of board 3 on it, for BACK to show.
    const lines = [];
    for (let n = 1; n <= 7; ++n) lines.push(n === 3 ? "PAD,99" : "---,0", n === 3 ? "2,1,0,1" : "0,0,0,0");
    const scores = lines.join("\r\n") + "\r\n";
    await page.goto(url);
    await page.evaluate(() => korvane.ready);
    await page.evaluate((text) => FS.writeFile("/korvane/KORVANE.SCR", text), scores);
    await page.waitForTimeout(300);
    check(await page.evaluate(() => korvane.gamepad.polls === 0 && !korvane.gamepad.polling),
          "without a pad the page never reads the pads");
    await page.evaluate(() => __plug(true));
    check((await padOverlay(page)).polling, "a pad plugged in is read");

    const scoreShot = headlessShots("pad-scores", [
      "idle", "key 3", "idle", "key Space", "idle", "key C", "idle", "shot scores",
    ].join("\n") + "\n", { "KORVANE.SCR": Buffer.from(scores, "latin1") })("scores");
    await expectScreen(page, shots.choice, "with a pad: the board choice", 20000);
    await page.waitForTimeout(400);
    await padPress(page, "RIGHT");
    const o1 = await padOverlay(page);
    check(o1.legend && o1.mark === 2, "the first use of the pad shows the legend of its buttons (and moves on to board 2)");
    await page.screenshot({ path: path.join(workDir, "page-pad-legend.png") });
    await padPress(page, "LEFT");
    let p = await padToBoard3(page, "with a pad");

    // The cursor box: the first direction brings it up where the pointer was; the stick moves it
    // past its dead zone and, held, repeats.
    const move = capturingMove(p);
    await padPress(page, "RIGHT");
    const first = await waitForPicture(page, (q) => boxAt(q) !== null, 5000);
    check(first.ok && !bluesTurnWithMouse(first.picture), "the first direction hides the pointer and brings up the box");
    const start = boxAt(first.picture) || { c: 1, r: 1 };
    const sideways = start.c <= 8 ? 1 : -1;
    await padStick(page, 0.3 * sideways, 0.2);
    await page.evaluate(() => __polled(30));
    check(JSON.stringify(boxAt(await picture(page))) === JSON.stringify(start), "the stick inside its dead zone moves nothing");
    // Held over to one side, watched at every display frame: the columns the box passes through.
    const ran = await page.evaluate(([row, sideways, timeout_ms]) => new Promise((resolve) => {
      const columns = new Set();
      const end = performance.now() + timeout_ms;
      __pad.axes[0] = 0.9 * sideways;
      __pad.axes[1] = 0.1;
      const look = () => {
        const p = korvane.picture();
        const y = 58 + 24 * (row - 1);
        for (let c = 1; c <= 16; ++c) {
          const x = 43 + 34 * (c - 1);
          if (p[y * p.width + x] === 14 && p[(y + 12) * p.width + x - 1] === 14) columns.add(c);
        }
        if (columns.size < 4 && performance.now() < end) return requestAnimationFrame(look);
        __pad.axes[0] = __pad.axes[1] = 0;
        resolve(columns.size);
      };
      requestAnimationFrame(look);
    }), [start.r, sideways, 10000]);
    await page.evaluate(() => __polled(2));
    check(ran >= 4, "the stick held over to one side moves the box on and on, as a held arrow key (" + ran + " columns)");
    if (check(move !== null && await padBoxTo(page, move.c, move.r), "the d-pad brings the box onto BLUE's capturing move")) {
      await watchForCapture(page, move);
      await padPress(page, "A");
      await waitForCaptured(page, move, "A places the piece");
    }
    await waitForCommands(page);
    p = await picture(page);
    const marked = capturingMove(p);
    await padPress(page, "X");
    const marks = await waitForPicture(page, (q) => marked && markedSquare(q, marked.c, marked.r), 5000);
    check(marks.ok, "X shows the marks of BLUE's possible moves");
    await waitForPicture(page, (q) => marked && !markedSquare(q, marked.c, marked.r), 8000);
    await page.waitForTimeout(500);
    await padPress(page, "BACK");
    await expectScreen(page, scoreShot, "BACK shows the score board");
    await page.waitForTimeout(400);
    await padPress(page, "A");
    await waitForCommands(page);

    // The Start menu: SAVE, LOAD, SOUND, NEW GAME, QUIT; B closes it.
    await padPress(page, "START");
    let o = await padOverlay(page);
    check(JSON.stringify(o.menu) === JSON.stringify(["SAVE", "LOAD", "SOUND", "NEW GAME", "QUIT"]) && o.lit === "SAVE",
          "Start opens the menu of SAVE, LOAD, SOUND, NEW GAME, QUIT on SAVE (" + JSON.stringify(o) + ")");
    await padPress(page, "DOWN", 2);
    o = await padOverlay(page);
    check(o.lit === "SOUND" && !o.legend, "the d-pad moves along the menu, and the legend makes way");
    await page.screenshot({ path: path.join(workDir, "page-pad-menu.png") });
    await padPress(page, "B");
    check((await padOverlay(page)).menu === null, "B closes the menu");
    // SAVE from the menu asks its question: A is YES.
    const saved = () => page.evaluate(() => { try { return FS.readFile("/korvane/KORVANE.SAV").length; } catch (e) { return 0; } });
    check(await saved() === 0, "no saved game yet");
    check(await padMenu(page, "SAVE"), "SAVE chosen from the menu");
    await expectKeysShown(page, "YN", "SAVE asks its question");
    await padPress(page, "A");
    check(await page.waitForFunction(() => { try { return FS.readFile("/korvane/KORVANE.SAV").length > 0; } catch (e) { return false; } },
                                     null, { timeout: 10000 }).then(() => true, () => false),
          "A answers YES: the game is saved");

    // A new game, and in it a game near its end: loaded, finished, the initials turned on the pad.
    await waitForCommands(page);
    await page.waitForTimeout(300);
    check(await padMenu(page, "NEW GAME"), "NEW GAME chosen from the menu");
    await expectKeysShown(page, "YN", "NEW GAME asks its question");
    await padPress(page, "A");
    await padToBoard3(page, "a new game with a pad");
    await page.evaluate((text) => FS.writeFile("/korvane/KORVANE.SAV", text), kNearEnd);
    check(await padMenu(page, "LOAD"), "LOAD chosen from the menu");
    await expectKeysShown(page, "YN", "LOAD asks its question");
    await padPress(page, "A");
    await waitForPicture(page, (q) => cellOf(q, 15, 11) === 4 && cellOf(q, 1, 1) === 1, 10000);
    await waitForCommands(page);
    await padPress(page, "DOWN");
    await waitForPicture(page, (q) => boxAt(q) !== null, 5000);
    check(await padBoxTo(page, 16, 11), "the box on the last free square");
    await padPress(page, "A");
    await page.waitForFunction(() => korvane.wanted === "any", null, { timeout: 60000 });
    await padPress(page, "Y");  // the result: any button goes on
    await page.waitForFunction(() => korvane.wanted === "initials", null, { timeout: 60000 });
    check((await padOverlay(page)).letter === "A", "at the initials the pad's letter starts at A");
    const turns = [];
    for (const [ch, button, times] of [["K", "UP", 10], ["O", "DOWN", 12], ["R", "UP", 17]]) {
      await padPress(page, button, times);
      turns.push((await padOverlay(page)).letter === ch);
      await padPress(page, ch === "R" ? "A" : "RIGHT");
    }
    check(turns.every((t) => t), "up and down turn the letter (K, O, R: " + JSON.stringify(turns) + ")");
    check(await page.waitForFunction(() => {
      try { return /\r\nKOR,176\r\n/.test(new TextDecoder("latin1").decode(FS.readFile("/korvane/KORVANE.SCR"))); } catch (e) { return false; }
    }, null, { timeout: 30000 }).then(() => true, () => false),
          "right moves on and A ends: KOR is board 3's best game on the score board");
    await page.waitForFunction(() => korvane.wanted === "any", null, { timeout: 30000 });
    check(!(await padOverlay(page)).letter, "the letter goes with the initials");
    await padPress(page, "X");  // the score board: any button goes on
    await expectKeysShown(page, "YN", "the game's end asks for another");
    await padPress(page, "B");  // no other game
    check(await page.waitForFunction(() => korvane.ended, null, { timeout: 30000 }).then(() => true, () => false),
          "B answers NO to another game: the program ends");
    check(await page.evaluate(() => window.__keysTyped) === 0, "with a pad not one key event was sent");

    check(await page.waitForFunction(() => korvane.gamepad.resting, null, { timeout: 20000 }).then(() => true, () => false),
          "a pad left alone is read now and then, no longer at every display frame");
    await page.evaluate(() => __plug(false));
    await page.waitForTimeout(200);
    check(!(await padOverlay(page)).polling, "the pad unplugged, the page reads the pads no more");
  } finally {
    await context.close().catch(() => {});
    const errors = log.filter((l) => l.startsWith("pageerror") || l.startsWith("error"));
    if (errors.length) console.log("pad page console:\n  " + errors.join("\n  "));
  }
}

// Waits until the game waits for one of `keys` (a question: "YN").
async function expectKeysShown(page, keys, what) {
  const asked = await page.waitForFunction((keys) => korvane.wanted === "keys" && korvane.wantedKeys === keys, keys,
                                           { timeout: 30000 }).then(() => true, () => false);
  return check(asked, what + ": the game waits for one of " + keys);
}

const waitForCommands = (page) => page.waitForFunction(() => korvane.wanted === "commands", null, { timeout: 60000 });

// A saved game one move from its end: BLUE fills the last square (16, 11) and wins board 3.
const kNearEnd = (() => {
  const colours = [];
  for (let c = 1; c <= 16; ++c) for (let r = 1; r <= 11; ++r) colours.push(c === 16 && r === 11 ? 15 : c === 15 && r === 11 ? 4 : 1);
  return " 3 \r\n" + colours.map((v) => " " + v + " ").join("");
})();
// Board 3's line of the score board holds the best game: its initials and BLUE's 176 pieces.
const kBestOfBoard3 = /\r\n[A-Z ]{3},176\r\n/;
const storedText = (page, name) => page.evaluate((name) => {
  try { return new TextDecoder("latin1").decode(FS.readFile("/korvane/" + name)); } catch (e) { return ""; }
}, name);

// With kNearEnd in the store: loads it, places the last piece with the mouse and types the
// initials of the best game; the score board the game wrote.
async function finishTheLastGame(page, what) {
  await toBluesTurn(page, true, what);
  await page.keyboard.press("l");
  await page.waitForTimeout(300);
  await page.keyboard.press("y");
  await waitForPicture(page, (q) => cellOf(q, 15, 11) === 4 && cellOf(q, 1, 1) === 1, 10000);
  await page.waitForTimeout(500);
  const [x, y] = await canvasPoint(page, kColumnX(16) + 17, kRowY(11) + 12);
  await page.mouse.click(x, y);
  // The best game of board 3: the initials, then the play-again question.
  let scr = "";
  for (let i = 0; i < 240 && !kBestOfBoard3.test(scr); ++i) {
    await page.keyboard.type("ABC");
    await page.keyboard.press("Enter");
    await page.waitForTimeout(250);
    scr = await storedText(page, "KORVANE.SCR");
  }
  return scr;
}

// ---- The player's files: downloaded, brought in, and every game kept ----

const fileButton = (page, name) => page.getByRole("button", { name, exact: true });

async function downloaded(page, name) {
  const [download] = await Promise.all([page.waitForEvent("download", { timeout: 10000 }), fileButton(page, name).click()]);
  const file = path.join(workDir, "downloads", download.suggestedFilename());
  fs.mkdirSync(path.dirname(file), { recursive: true });
  await download.saveAs(file);
  return { name: download.suggestedFilename(), bytes: fs.readFileSync(file), file };
}

const storedBytes = (page, name) => page.evaluate((name) => {
  try { return Array.from(FS.readFile("/korvane/" + name)); } catch (e) { return null; }
}, name).then((a) => a && Buffer.from(a));

// Brings `bytes` in through the menu's button; what the menu then says.
async function broughtIn(page, button, bytes) {
  await page.evaluate(() => { document.getElementById("files-said").textContent = ""; });
  const [chooser] = await Promise.all([page.waitForEvent("filechooser", { timeout: 10000 }), fileButton(page, button).click()]);
  await chooser.setFiles({ name: "from-outside", mimeType: "application/octet-stream", buffer: bytes });
  await page.waitForFunction(() => document.getElementById("files-said").textContent !== "", null, { timeout: 20000 });
  return page.evaluate(() => document.getElementById("files-said").textContent);
}

async function filesInAndOut(url) {
  const profile = path.join(workDir, "profile-files");
  fs.rmSync(profile, { recursive: true, force: true });
  let context = await openBrowser(profile);
  let page = context.pages()[0] || await context.newPage();
  const log = [];
  pageLog(page, log);
  try {
    // The game near its end is in the store before the visit begins, so the visit's recording
    // begins with it; then the game is played to its end.
    await page.goto(url);
    await page.evaluate(() => korvane.ready);
    await page.evaluate(async (text) => {
      FS.writeFile("/korvane/KORVANE.SAV", text);
      await Module.korvanePage.flushStore();
    }, kNearEnd);
    await page.reload();
    await page.evaluate(() => korvane.ready);
    const scr = await finishTheLastGame(page, "a game to keep");
    check(await page.waitForFunction(() => FS.analyzePath("/korvane/last-game.krec").exists, null, { timeout: 20000 })
      .then(() => true, () => false), "a game played to its end leaves last-game.krec in the store");

    // Everything kept survives a reload: the store was written.
    await page.reload();
    await page.evaluate(() => korvane.ready);
    await fileButton(page, "FILES").click();
    const scores = await downloaded(page, "DOWNLOAD SCORE BOARD");
    const save = await downloaded(page, "DOWNLOAD SAVED GAME");
    const last = await downloaded(page, "DOWNLOAD LAST GAME");
    check(scores.name === "KORVANE.SCR" && scores.bytes.toString("latin1") === scr,
          "DOWNLOAD SCORE BOARD gives KORVANE.SCR as the game wrote it, after a reload");
    check(save.name === "KORVANE.SAV" && save.bytes.toString("latin1") === kNearEnd, "DOWNLOAD SAVED GAME gives KORVANE.SAV");
    check(last.name === "last-game.krec" && last.bytes.equals(await storedBytes(page, "last-game.krec")),
          "DOWNLOAD LAST GAME gives last-game.krec");
    const kept = await page.evaluate(() => Array.from(document.querySelectorAll("#files-menu li button"), (b) => b.textContent));
    check(kept.some((n) => /^\d{4}-\d\d-\d\d_\d\d-\d\d-\d\d(-\d+)?_board-3_blue-wins\.krec$/.test(n)),
          "the kept recordings list the game's session under when it began, its board and its result (" + kept.join(", ") + ")");
    const session = kept.find((n) => /_board-3_blue-wins\.krec$/.test(n));
    if (session) {
      const d = await downloaded(page, session);
      check(d.name === session && d.bytes.equals(last.bytes), "a kept recording downloads under its name");
    }

    // The last game replays on the headless machine to the same checkpoints.
    const replayDir = path.join(workDir, "replay-last-game");
    fs.rmSync(replayDir, { recursive: true, force: true });
    fs.mkdirSync(replayDir, { recursive: true });
    for (const f of fs.readdirSync(pictureDir)) fs.copyFileSync(path.join(pictureDir, f), path.join(replayDir, f));
    let replayed = "";
    try {
      replayed = execFileSync(korvane, ["--headless", "--replay", last.file, "--dir", replayDir, "--out", replayDir],
                              { encoding: "utf8", stdio: ["ignore", "pipe", "pipe"] });
    } catch (e) {
      replayed = String(e.stdout || "") + String(e.stderr || "") + " (exit " + e.status + ")";
    }
    check(/replay matched [1-9]\d* checkpoints/.test(replayed),
          "the page's last-game.krec replays matched on the headless machine (" + replayed.trim() + ")");

    // Download then bring in gives the same bytes: each file first replaced by another good
    // one, then by the one downloaded.
    const otherScores = Buffer.from("---,0\r\n0,0,0,0\r\n".repeat(7).slice(0, -2), "latin1");
    const otherSave = Buffer.from(kNearEnd.replace(/^ 3 /, " 5 "), "latin1");
    for (const [button, name, other, mine] of [["BRING IN SCORE BOARD", "KORVANE.SCR", otherScores, scores.bytes],
                                               ["BRING IN SAVED GAME", "KORVANE.SAV", otherSave, save.bytes]]) {
      const first = await broughtIn(page, button, other);
      check(first === name + " brought in" && (await storedBytes(page, name)).equals(other),
            button + ": another good " + name + " takes the stored one's place (" + first + ")");
      const again = await broughtIn(page, button, mine);
      check(again === name + " brought in" && (await storedBytes(page, name)).equals(mine),
            button + ": the downloaded " + name + " brought in gives the same bytes");
    }
    // A damaged or foreign file is refused, and the stored one stays.
    const refusals = [
      ["BRING IN SCORE BOARD", "KORVANE.SCR", Buffer.from(scr.slice(0, scr.length - 9), "latin1"), "it is a damaged score board"],
      ["BRING IN SCORE BOARD", "KORVANE.SCR", fs.readFileSync(path.join(siteDir, "icons", "korvane-192.png")), "it is no score board"],
      ["BRING IN SAVED GAME", "KORVANE.SAV", Buffer.from(" 9 " + kNearEnd.slice(3), "latin1"), "it is no saved game"],
      ["BRING IN SAVED GAME", "KORVANE.SAV", Buffer.alloc(70000, 32), "the file cannot be read (larger than"],
    ];
    for (const [button, name, bytes, why] of refusals) {
      const before = await storedBytes(page, name);
      const said = await broughtIn(page, button, bytes);
      check(said.startsWith(name + " not brought in: " + why) && said.endsWith("the one stored is kept") &&
            (await storedBytes(page, name)).equals(before), button + " refuses: " + said);
    }
    // What was brought in is in the store: a reload finds it.
    await page.reload();
    await page.evaluate(() => korvane.ready);
    check((await storedBytes(page, "KORVANE.SCR")).equals(scores.bytes) && (await storedBytes(page, "KORVANE.SAV")).equals(save.bytes),
          "after a reload the store holds the files brought in");
    await context.close();

    // On a phone: the menu's buttons are large enough for a finger.
    context = await openBrowser(profile, kPhone);
    page = context.pages()[0] || await context.newPage();
    pageLog(page, log);
    await page.goto(url);
    await page.evaluate(() => korvane.ready);
    await page.getByRole("button", { name: "FILES", exact: true }).tap();
    await page.waitForTimeout(300);
    const small = await page.evaluate(() => Array.from(document.querySelectorAll("#files-menu button, #files"))
      .map((b) => [b.textContent, b.getBoundingClientRect()]).filter(([, r]) => r.width < 48 || r.height < 48)
      .map(([t, r]) => t + " " + r.width + "x" + r.height));
    check(small.length === 0, "on a phone every button of the files menu is at least 48 x 48 CSS px (" + small.join(", ") + ")");
    await page.screenshot({ path: path.join(workDir, "page-files-menu.png") });
  } finally {
    await context.close().catch(() => {});
    const errors = log.filter((l) => l.startsWith("pageerror") || l.startsWith("error"));
    if (errors.length) console.log("files page console:\n  " + errors.join("\n  "));
  }
}

async function main() {
  fs.mkdirSync(workDir, { recursive: true });
  const userDataDir = path.join(workDir, "profile");
  fs.rmSync(userDataDir, { recursive: true, force: true });
  makeShots();

  const server = await serve(path.resolve(siteDir));
  const url = "http://127.0.0.1:" + server.address().port + "/";
  const log = [];
  let context = await openBrowser(userDataDir);
  let page = context.pages()[0] || await context.newPage();
  let offline = null;
  pageLog(page, log);
  try {
    // ---- Mouse play: the screens, a capture by click, the sound switch, saving ----
    await page.goto(url);
    check(await page.title() === "KORVANE", "the page is titled KORVANE");
    await page.evaluate(() => korvane.ready);
    check(await page.evaluate(() => korvane.firstFrameMs) > 0, "korvane.ready resolves with the first frame");
    await expectScreen(page, shots.title, "the title (its introduction, on view for a second)");
    let p = await toBluesTurn(page, true, "mouse play");
    const click = capturingMove(p);
    if (check(click !== null, "BLUE has a capturing move on the canvas")) {
      const [x, y] = await canvasPoint(page, kColumnX(click.c) + 17, kRowY(click.r) + 12);
      await watchForCapture(page, click);
      await page.mouse.click(x, y);
      await waitForCaptured(page, click, "a click");
    }
    p = (await waitForPicture(page, bluesTurnWithMouse, 60000)).picture;
    await helpOverBluesTurn(page, p);

    // S: off in silence, then on with one click of 0.1 tick (264 samples at 48 kHz).
    const audioRunning = await page.evaluate(() => new Promise((r) => setTimeout(r, 100)).then(() => true));
    await page.evaluate(() => { window.__heard.length = 0; });
    await page.keyboard.press("s");
    const off = await waitForPicture(page, (q) => q.colours[185 * 640 + 250] === 14, 3000);
    check(off.ok, "S shows the sound switch's notice");
    await waitForPicture(page, bluesTurnWithMouse, 5000);
    const silent = await page.evaluate(() => window.__heard.slice());
    check(silent.length === 0, "switching the sound off makes no sound");
    await page.keyboard.press("s");
    await waitForPicture(page, (q) => q.colours[185 * 640 + 250] === 14, 3000);
    await waitForPicture(page, bluesTurnWithMouse, 5000);
    const heard = await page.evaluate(() => window.__heard.slice());
    check(audioRunning && heard.length === 1 && Math.abs(heard[0] - 264) <= 1,
          "switching it on clicks once, 0.1 tick long (heard: " + JSON.stringify(heard) + ")");
    // The sound rests between sounds, and a key that sounds nothing does not wake it.
    check(await waitInPage(page, () => !korvane.sounding, 10000), "a moment after the click the sound rests");
    await page.keyboard.press("x");
    await page.waitForTimeout(500);
    check(await page.evaluate(() => !korvane.sounding && window.__heard.length === 1),
          "a key that sounds nothing leaves the sound at rest");

    // V, Y: the game saved in the browser's store.
    p = await picture(page);
    const savedBoard = board(p);
    await page.keyboard.press("v");
    await page.waitForTimeout(300);
    await page.keyboard.press("y");
    await page.waitForTimeout(3000);
    await waitForPicture(page, bluesTurnWithMouse, 5000);
    check(log.every((l) => !l.includes("not saved")), "V saves the game (no complaint in the console)");

    // A reload, then L loads it.
    await page.reload();
    await page.evaluate(() => korvane.ready);
    await toBluesTurn(page, true, "after a reload");
    await page.keyboard.press("l");
    await page.waitForTimeout(300);
    await page.keyboard.press("y");
    const loaded = await waitForPicture(page, (q) => board(q).every((v, i) => v === savedBoard[i]), 10000);
    check(loaded.ok, "after a reload L loads the saved game: every square as it was saved");

    // ---- A finished game: one move from the end, BLUE fills the last square ----
    await page.goto(url);
    await page.evaluate(() => korvane.ready);
    await page.evaluate((text) => FS.writeFile("/korvane/KORVANE.SAV", text), kNearEnd);
    const scr = await finishTheLastGame(page, "the last game");
    check(kBestOfBoard3.test(scr), "the finished game is on the score board as board 3's best game, with initials");
    await page.waitForTimeout(1000);
    await context.close();

    // ---- A browser restart: the score board is still there ----
    context = await openBrowser(userDataDir);
    page = context.pages()[0] || await context.newPage();
    pageLog(page, log);
    await page.goto(url);
    await page.evaluate(() => korvane.ready);
    check(await storedText(page, "KORVANE.SCR") === scr, "after a browser restart KORVANE.SCR is as the game left it");
    const scoreShot = headlessShots("scores", [
      "idle", "key 3", "idle", "key Space", "idle", "key C", "idle", "shot scores",
    ].join("\n") + "\n", { "KORVANE.SCR": Buffer.from(scr, "latin1") })("scores");
    await toBluesTurn(page, true, "after a browser restart");
    await page.keyboard.press("c");
    await expectScreen(page, scoreShot, "the score board of that KORVANE.SCR");

    // ---- Keyboard play (?nomouse): a capture with the arrows and Enter, then leaving ----
    await page.goto(url + "?nomouse");
    await page.evaluate(() => korvane.ready);
    p = await toBluesTurn(page, false, "keyboard play");
    const keyed = capturingMove(p);
    if (check(keyed !== null, "BLUE has a capturing move on the canvas (keyboard play)")) {
      await watchForCapture(page, keyed);
      for (let i = 1; i < keyed.c; ++i) await page.keyboard.press("ArrowRight");
      for (let i = 1; i < keyed.r; ++i) await page.keyboard.press("ArrowDown");
      await page.keyboard.press("Enter");
      await waitForCaptured(page, keyed, "the arrows and Enter");
    }
    await waitForPicture(page, bluesTurnWithKeys, 60000);
    check(await page.evaluate(() => window.scrollX === 0 && window.scrollY === 0), "the keys never scroll the page");
    await page.keyboard.press("q");
    await page.waitForTimeout(300);
    await page.keyboard.press("y");
    await page.waitForFunction(() => korvane.ended, null, { timeout: 30000 });
    // The text screen is drawn as the desktop window draws it, 25 rows of 16 pixels.
    p = await picture(page);
    check(p.width === 640 && p.height === 400, "the page shows the text screen the program leaves");
    check(await page.isVisible("#again"), "a play-again link is shown");
    await context.close();

    await playOnAPhone(url);
    await playWithAPad(url);
    await filesInAndOut(url);

    // ---- A browser that keeps nothing for the page: a save fails as the game says ----
    context = await openBrowser(path.join(workDir, "profile-no-store"));
    await context.addInitScript(() => {
      IDBFactory.prototype.open = () => { throw new DOMException("the store is switched off", "SecurityError"); };
    });
    page = context.pages()[0] || await context.newPage();
    const noStoreLog = [];
    pageLog(page, noStoreLog);
    await page.goto(url);
    await page.evaluate(() => korvane.ready);
    await toBluesTurn(page, true, "without a store");
    const before = noStoreLog.length;
    await page.keyboard.press("v");
    await page.waitForTimeout(300);
    await page.keyboard.press("y");
    await waitForPicture(page, bluesTurnWithMouse, 8000);
    const said = noStoreLog.slice(before).filter((l) => l.includes("korvane"));
    check(said.length === 1 && said[0].includes("the game was not saved"),
          "without a store V ends in the game's failure path, one line in the console (" + JSON.stringify(said) + ")");
    await context.close();

    // ---- Installed and offline: a site of its own, on a port of its own ----
    const site1 = siteFiles(path.resolve(siteDir));
    const names = Object.keys(site1);
    offline = await serve(path.resolve(siteDir));
    const port = offline.address().port;
    const offlineUrl = "http://127.0.0.1:" + port + "/";
    fs.rmSync(path.join(workDir, "profile-offline"), { recursive: true, force: true });
    context = await openBrowser(path.join(workDir, "profile-offline"));
    page = context.pages()[0] || await context.newPage();
    pageLog(page, log);
    await page.goto(offlineUrl);
    await page.evaluate(() => korvane.ready);
    await page.evaluate(() => navigator.serviceWorker.ready);
    let k = await kept(page, []);
    const version1 = Object.keys(k.cached)[0];
    check(Object.keys(k.cached).length === 1 && sameFiles(k.cached[version1], site1),
          "after the first visit one cache (" + version1 + ") holds every file of the site as served");
    const cdp = await context.newCDPSession(page);
    const { installabilityErrors } = await cdp.send("Page.getInstallabilityErrors");
    check(installabilityErrors.length === 0,
          "Chromium reports no installability errors (" + JSON.stringify(installabilityErrors) + ")");

    await stop(offline);
    await context.setOffline(true);
    await page.reload();
    await page.evaluate(() => korvane.ready);
    await toBluesTurn(page, true, "with the network off");
    k = await kept(page, names);
    check(k.controlled && sameFiles(k.answered, site1), "with the network off every file of the site comes from the cache");

    // A second version: one file changed, the worker written anew as the build writes it.
    const siteDir2 = path.join(workDir, "site-2");
    fs.rmSync(siteDir2, { recursive: true, force: true });
    fs.cpSync(path.resolve(siteDir), siteDir2, { recursive: true });
    fs.appendFileSync(path.join(siteDir2, "korvane.css"), "/* the second version */\n");
    const source = path.join(__dirname, "..", "..", "..");
    execFileSync("cmake", ["-DSITE=" + siteDir2, "-DWORKER=" + path.join(source, "web", "service_worker.js"),
                           "-P", path.join(source, "src", "backends", "web", "site_worker.cmake")]);
    const site2 = siteFiles(siteDir2);
    offline = await serve(siteDir2, port);
    await context.setOffline(false);
    await page.reload();
    await page.evaluate(() => korvane.ready);
    check(await waitInPage(page, async () => {
      const r = await navigator.serviceWorker.getRegistration();
      return r && r.waiting !== null && r.waiting.state === "installed";
    }, 30000), "the changed site's worker is installed beside the running one");
    k = await kept(page, names);
    check(sameFiles(k.answered, site1), "while the old version runs, every file still comes from the old version");

    // The next start: the browser closed, so no page of the old version is open, and opened
    // again.
    await context.close();
    context = await openBrowser(path.join(workDir, "profile-offline"));
    page = context.pages()[0] || await context.newPage();
    pageLog(page, log);
    await stop(offline);
    await context.setOffline(true);
    await page.goto(offlineUrl);
    await page.evaluate(() => korvane.ready);
    k = await kept(page, names);
    const versions = Object.keys(k.cached);
    check(versions.length === 1 && versions[0] !== version1 && sameFiles(k.cached[versions[0]], site2),
          "at the next start one cache (" + versions.join(", ") + ") holds every file of the new version, no old one");
    check(k.controlled && sameFiles(k.answered, site2), "every file the new start is answered is the new version's");
    await expectScreen(page, shots.choice, "the new version with the network off: the board choice", 20000);
  } finally {
    await context.close().catch(() => {});
    server.close();
    if (offline && offline.listening) await stop(offline);
    const errors = log.filter((l) => l.startsWith("pageerror") || l.startsWith("error"));
    if (errors.length) console.log("page console:\n  " + errors.join("\n  "));
  }
  console.log(passes + " passed, " + failures + " failed");
  process.exit(failures === 0 ? 0 : 1);
}

// The page's other tests (page_replay_test.js) share these.
module.exports = { check, tally: () => ({ passes, failures }), serve, openBrowser, pageLog, picture, samePicture,
                   waitInPage, makeShots, stubGamepad, padPress, padBoxTo, padOverlay, padToBoard3, boxAt, cellOf,
                   capturingMove, waitForPicture };

if (require.main === module) {
  main().catch((e) => {
    console.log("FAILED: " + (e && e.stack ? e.stack : e));
    console.log(passes + " passed, " + (failures + 1) + " failed");
    process.exit(1);
  });
}
