// Whole-page figures of the web page, in headless chromium: the size of what a visit
// downloads (gzip), the time from the page's load to its first frame (from the network, and
// from the service worker's cache with the network off), the CPU and wake-ups a second of the
// browser's processes while the game waits for a key (the board choice, BLUE's turn in mouse
// and keyboard play; goal: the renderer at most 0.2% of a core; and with a gamepad connected and
// left alone, which the page still reads: goal at most 1%) beside a blank page, the same on a
// phone waiting for a tap (goal: at most 1%), key to changed frame (goal: under one display
// frame), and the pacing of a minute of waits. KORVANE_BENCH_TRACE=1 adds what runs in the
// renderer at the board choice and at BLUE's turn, from a DevTools trace.
//   node page_bench.js SITE_DIR PICTURE_DIR   (bench/web/page_bench.sh runs it)
"use strict";
const fs = require("fs");
const http = require("http");
const os = require("os");
const path = require("path");
const zlib = require("zlib");
const { chromium } = require("playwright-core");

const [siteDir, pictureDir] = process.argv.slice(2);
const seconds = Number(process.env.KORVANE_BENCH_SECONDS || 30);
const pacingSeconds = Number(process.env.KORVANE_PACING_SECONDS || 60);

function gz(file) { return zlib.gzipSync(fs.readFileSync(file), { level: 9 }).length; }
function kib(n) { return (n / 1024).toFixed(1) + " KiB"; }

// A static server; with `validators` as web hosts are: Last-Modified, and 304 for an unchanged
// file. Each answer goes into `server.answers`: the file and its status.
function serve(dir, validators) {
  const types = { ".html": "text/html", ".js": "text/javascript", ".wasm": "application/wasm", ".css": "text/css",
                  ".webmanifest": "application/manifest+json", ".png": "image/png", ".svg": "image/svg+xml" };
  const server = http.createServer((req, res) => {
    const name = new URL(req.url, "http://x").pathname;
    const file = path.join(dir, name.endsWith("/") ? name + "index.html" : name);
    if (!file.startsWith(dir) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      server.answers.push({ file, status: 404 });
      res.writeHead(404);
      res.end();
      return;
    }
    const modified = new Date(Math.floor(fs.statSync(file).mtimeMs / 1000) * 1000);
    const since = Date.parse(req.headers["if-modified-since"] || "");
    const status = validators && since >= modified.getTime() ? 304 : 200;
    server.answers.push({ file, status });
    const headers = { "Content-Type": types[path.extname(file)] || "application/octet-stream" };
    if (validators) headers["Last-Modified"] = modified.toUTCString();
    res.writeHead(status, headers);
    if (status === 304) res.end();
    else fs.createReadStream(file).pipe(res);
  });
  server.answers = [];
  return new Promise((resolve) => server.listen(0, "127.0.0.1", () => resolve(server)));
}

function siteFiles(dir, sub = "") {
  const out = [];
  for (const e of fs.readdirSync(path.join(dir, sub), { withFileTypes: true })) {
    const name = sub ? sub + "/" + e.name : e.name;
    if (e.isDirectory()) out.push(...siteFiles(dir, name));
    else out.push(name);
  }
  return out.sort();
}

const kArgs = ["--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking",
               "--disable-component-update", "--disable-sync"];
if (process.getuid() === 0) kArgs.push("--no-sandbox");

function openBrowser(profile, options) {
  return chromium.launchPersistentContext(profile, { executablePath: process.env.KORVANE_CHROMIUM || "/usr/bin/chromium",
                                                     headless: true, args: kArgs, viewport: { width: 1280, height: 800 },
                                                     ...options });
}

// Five starts of the page, each its first frame's time after the page began to load.
async function firstFrames(page, url, what) {
  const firsts = [];
  for (let i = 0; i < 5; ++i) {
    await page.goto(url + "?nomouse");
    await page.evaluate(() => korvane.ready);
    firsts.push(await page.evaluate(() => korvane.firstFrameMs));
  }
  firsts.sort((a, b) => a - b);
  console.log(`first frame ${what}: ${firsts.map((t) => t.toFixed(0)).join(", ")} ms after the page began to load (median ${firsts[2].toFixed(0)} ms)`);
}

// The first visit of a fresh browser, until the service worker keeps the site: what it
// downloads (every file answered in full, as gzip would send it); then starts from the
// cache with the server stopped.
async function firstVisitAndOffline(siteDir) {
  const server = await serve(path.resolve(siteDir), true);
  const url = "http://127.0.0.1:" + server.address().port + "/";
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), "korvane-bench-"));
  const context = await openBrowser(profile, {});
  const page = context.pages()[0] || await context.newPage();
  await page.goto(url);
  await page.evaluate(() => korvane.ready);
  await page.evaluate(() => navigator.serviceWorker.ready);
  await page.waitForTimeout(1000);  // the browser's own look at the manifest and its icons
  const full = server.answers.filter((a) => a.status === 200);
  const revalidated = server.answers.filter((a) => a.status === 304).length;
  const bytes = full.reduce((n, a) => n + gz(a.file), 0);
  console.log(`first visit: ${server.answers.length} requests, ${full.length} answered in full (gzip ${kib(bytes)}), ` +
              `${revalidated} revalidated unchanged (304), ${server.answers.length - full.length - revalidated} other`);
  await new Promise((resolve) => { server.close(() => resolve()); server.closeAllConnections(); });
  await context.setOffline(true);
  await firstFrames(page, url, "with the network off, from the service worker's cache");
  await context.close();
  fs.rmSync(profile, { recursive: true, force: true });
}

// CPU seconds used so far by each process under `root`, by kind (--type=renderer, gpu-process ...).
function cpuByKind(root) {
  const tick = 100;  // USER_HZ
  const kids = new Map();
  const info = new Map();
  for (const pid of fs.readdirSync("/proc").filter((d) => /^\d+$/.test(d))) {
    try {
      const stat = fs.readFileSync(`/proc/${pid}/stat`, "utf8");
      const fields = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
      const ppid = Number(fields[1]);
      const cpu = (Number(fields[11]) + Number(fields[12])) / tick;
      // Wake-ups: the voluntary and involuntary context switches of all its threads.
      let wakes = 0;
      for (const t of fs.readdirSync(`/proc/${pid}/task`)) {
        try {
          const st = fs.readFileSync(`/proc/${pid}/task/${t}/status`, "utf8");
          for (const m of st.matchAll(/^(?:non)?voluntary_ctxt_switches:\s+(\d+)/gm)) wakes += Number(m[1]);
        } catch (e) { /* gone */ }
      }
      const cmd = fs.readFileSync(`/proc/${pid}/cmdline`, "utf8");
      const m = /--type=([\w-]+)/.exec(cmd);
      info.set(Number(pid), { cpu, wakes, kind: m ? m[1] : "browser" });
      if (!kids.has(ppid)) kids.set(ppid, []);
      kids.get(ppid).push(Number(pid));
    } catch (e) { /* gone */ }
  }
  const out = {};
  const walk = (pid) => {
    const i = info.get(pid);
    if (i) {
      out[i.kind] = (out[i.kind] || 0) + i.cpu;
      out[i.kind + " wake-ups"] = (out[i.kind + " wake-ups"] || 0) + i.wakes;
    }
    for (const k of kids.get(pid) || []) walk(k);
  };
  walk(root);
  return out;
}

async function measureCpu(browserPid, what) {
  const before = cpuByKind(browserPid);
  const t0 = Date.now();
  await new Promise((r) => setTimeout(r, seconds * 1000));
  const after = cpuByKind(browserPid);
  const wall = (Date.now() - t0) / 1000;
  const parts = Object.keys(after).sort().map((k) => k.endsWith(" wake-ups")
    ? `${k} ${((after[k] - (before[k] || 0)) / wall).toFixed(2)}/s`
    : `${k} ${(100 * ((after[k] - (before[k] || 0)) / wall)).toFixed(2)}%`);
  console.log(`cpu while ${what} (${wall.toFixed(0)} s, % of one core): ${parts.join(", ")}`);
}

// Until the game waits for `wanted` (korvane.wanted) and the last sound has rested (the audio
// context is suspended a moment after it), then a second for the last picture to go out.
async function settled(page, wanted) {
  await page.waitForFunction((w) => korvane.wanted === w && !korvane.sounding, wanted, { timeout: 120000, polling: 100 });
  await page.waitForTimeout(1000);
}

// With KORVANE_BENCH_TRACE: what ran in the page's renderer over `secs` s, from a DevTools
// trace (the tasks of each thread by where they were posted, timers and animation frames),
// the most frequent first: what wakes the page when its figures are not as they should be.
async function rendererTasks(page, what, secs = 10) {
  if (!process.env.KORVANE_BENCH_TRACE) return;
  const cdp = await page.context().newCDPSession(page);
  const events = [];
  cdp.on("Tracing.dataCollected", (d) => events.push(...d.value));
  const complete = new Promise((resolve) => cdp.on("Tracing.tracingComplete", resolve));
  await cdp.send("Tracing.start", { transferMode: "ReportEvents", traceConfig: {
    includedCategories: ["toplevel", "devtools.timeline", "blink", "cc", "audio", "media"] } });
  await page.waitForTimeout(secs * 1000);
  await cdp.send("Tracing.end");
  await complete;
  await cdp.detach();
  const threads = new Map(), renderers = new Set(), counts = new Map();
  for (const e of events) {
    if (e.ph !== "M") continue;
    if (e.name === "thread_name") threads.set(e.pid + ":" + e.tid, e.args.name);
    if (e.name === "process_name" && e.args.name === "Renderer") renderers.add(e.pid);
  }
  for (const e of events) {
    if (!renderers.has(e.pid) || !["X", "B", "I", "i"].includes(e.ph)) continue;
    const from = e.args && e.args.src_func ? " <" + e.args.src_file + ":" + e.args.src_func + ">" : "";
    const key = (threads.get(e.pid + ":" + e.tid) || "thread " + e.tid) + ": " + e.name + from;
    counts.set(key, (counts.get(key) || 0) + 1);
  }
  console.log(`the renderer's tasks while ${what} (${secs} s, a second):`);
  for (const [key, n] of [...counts].sort((a, b) => b[1] - a[1]).slice(0, 25)) {
    console.log(`  ${(n / secs).toFixed(2).padStart(7)}  ${key}`);
  }
}

// Key to changed frame in keyboard play, at BLUE's turn: an arrow key moves the cursor
// square; from the key's event to the canvas drawn with it, and on to the browser's next
// animation frame (in headless chromium that frame comes when its idle compositor wakes).
async function keyToFrame(page) {
  const drawn = [], framed = [];
  for (let i = 0; i < 40; ++i) {
    await page.evaluate(() => {
      const p = Module.korvanePage, present = p.present;
      let pressed = null;
      window.__keyToFrame = new Promise((resolve) => {
        const give_up = setTimeout(() => { p.present = present; resolve(null); }, 2000);
        window.addEventListener("keydown", (e) => { pressed = e.timeStamp; }, { once: true, capture: true });
        p.present = function (...a) {
          present.apply(this, a);
          if (pressed === null) return;
          p.present = present;
          const at = performance.now();
          requestAnimationFrame(() => { clearTimeout(give_up); resolve([at - pressed, performance.now() - pressed]); });
        };
      });
    });
    await page.keyboard.press(i % 2 ? "ArrowLeft" : "ArrowRight");
    const ms = await page.evaluate(() => window.__keyToFrame);
    if (ms) { drawn.push(ms[0]); framed.push(ms[1]); }
    await page.waitForTimeout(150);
  }
  if (drawn.length === 0) { console.log("key to changed frame: no frame changed"); return; }
  const figures = (times) => {
    times.sort((a, b) => a - b);
    const at = (q) => times[Math.min(times.length - 1, Math.floor(q * times.length))].toFixed(1);
    return `median ${at(0.5)} ms, 90% ${at(0.9)} ms, worst ${times[times.length - 1].toFixed(1)} ms`;
  };
  console.log(`key to changed frame (${drawn.length} arrow keys at BLUE's turn, keyboard play; a display frame: 16.7 ms): ` +
              `the canvas drawn ${figures(drawn)}; the next animation frame ${figures(framed)}`);
}

// The same measure for a bare page in the same browser: its canvas drawn anew at each arrow
// key, then the browser's next animation frame. Once with a plain canvas of the game's size,
// once drawn as the page draws the game: the picture made sharp at a whole multiple, then
// smoothed into the largest 4:3 rectangle of a canvas as large as the window. What the browser
// takes on its own between a drawn canvas and its next frame.
async function keyToFrameOfABarePage(page) {
  for (const asThePage of [false, true]) {
    await page.goto("about:blank");
    await page.evaluate((asThePage) => {
      document.body.style.margin = "0";
      const c = document.createElement("canvas");
      c.style.display = "block";
      if (asThePage) {
        c.style.width = "100vw";
        c.style.height = "100vh";
      }
      document.body.appendChild(c);
      c.width = asThePage ? Math.round(c.clientWidth * devicePixelRatio) : 640;
      c.height = asThePage ? Math.round(c.clientHeight * devicePixelRatio) : 350;
      const view = c.getContext("2d");
      const source = document.createElement("canvas");
      source.width = 640;
      source.height = 350;
      const sourceView = source.getContext("2d");
      const image = sourceView.createImageData(640, 350);
      let w = Math.round(c.height * 4 / 3), h = c.height;
      if (w > c.width) { w = c.width; h = Math.round(c.width * 3 / 4); }
      const fx = Math.max(1, Math.ceil(w / 640)), fy = Math.max(1, Math.ceil(h / 350));
      const sharp = document.createElement("canvas");
      sharp.width = 640 * fx;
      sharp.height = 350 * fy;
      const sharpView = sharp.getContext("2d");
      let n = 0;
      window.__drawn = null;
      window.addEventListener("keydown", (e) => {
        const pressed = e.timeStamp;
        image.data.fill(++n % 2 ? 170 : 0);
        sourceView.putImageData(image, 0, 0);
        if (asThePage) {
          sharpView.imageSmoothingEnabled = false;
          sharpView.drawImage(source, 0, 0, sharp.width, sharp.height);
          view.imageSmoothingEnabled = true;
          view.imageSmoothingQuality = "high";
          view.drawImage(sharp, Math.floor((c.width - w) / 2), Math.floor((c.height - h) / 2), w, h);
        } else {
          view.drawImage(source, 0, 0);
        }
        const at = performance.now();
        window.__drawn = new Promise((resolve) => requestAnimationFrame(() => resolve([at - pressed, performance.now() - pressed])));
      });
    }, asThePage);
    await page.waitForTimeout(2000);
    const drawn = [], framed = [];
    for (let i = 0; i < 40; ++i) {
      await page.keyboard.press(i % 2 ? "ArrowLeft" : "ArrowRight");
      const ms = await page.evaluate(() => window.__drawn);
      if (ms) { drawn.push(ms[0]); framed.push(ms[1]); }
      await page.waitForTimeout(150);
    }
    const figures = (times) => {
      times.sort((a, b) => a - b);
      const at = (q) => times[Math.min(times.length - 1, Math.floor(q * times.length))].toFixed(1);
      return `median ${at(0.5)} ms, 90% ${at(0.9)} ms, worst ${times[times.length - 1].toFixed(1)} ms`;
    };
    console.log(`key to changed frame of a bare page, ${asThePage ? "its canvas drawn as the page draws the game" : "a plain canvas"} ` +
                `(${drawn.length} arrow keys): the canvas drawn ${figures(drawn)}; the next animation frame ${figures(framed)}`);
  }
}

// A phone (Chromium's Pixel 7, touch only) at the game's wait for any key: TAP TO GO ON.
async function phoneTapWait(url) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), "korvane-bench-"));
  const context = await openBrowser(profile, { serviceWorkers: "block", viewport: { width: 412, height: 915 },
                                              deviceScaleFactor: 2.625, isMobile: true, hasTouch: true });
  const page = context.pages()[0] || await context.newPage();
  const browserPid = browserOf(profile);
  await page.goto(url);
  await page.evaluate(() => korvane.ready);
  await settled(page, "keys");
  await measureCpu(browserPid, "the board choice waits for a tap (phone)");
  await page.tap("#pad button:has-text('3')");
  await settled(page, "any");
  await measureCpu(browserPid, "TAP TO GO ON waits for a tap (phone)");
  await context.close();
  fs.rmSync(profile, { recursive: true, force: true });
}

// The browser process: the chromium whose cmdline names `profile` and has no --type.
function browserOf(profile) {
  let browserPid = 0;
  for (const pid of fs.readdirSync("/proc").filter((d) => /^\d+$/.test(d))) {
    try {
      const cmd = fs.readFileSync(`/proc/${pid}/cmdline`, "utf8");
      if (cmd.includes(profile) && !cmd.includes("--type=")) browserPid = Number(pid);
    } catch (e) { /* gone */ }
  }
  return browserPid;
}

async function main() {
  const files = siteFiles(siteDir);
  let total = 0;
  for (const f of files) {
    const n = gz(path.join(siteDir, f));
    total += n;
    console.log(`size: ${f} ${kib(fs.statSync(path.join(siteDir, f)).size)}, gzip ${kib(n)}`);
  }
  let pictures = 0;
  for (const f of fs.readdirSync(pictureDir)) pictures += gz(path.join(pictureDir, f));
  console.log(`size: the whole page gzip ${kib(total)} (the pictures inside korvane.wasm: gzip ${kib(pictures)} on their own)`);

  const server = await serve(path.resolve(siteDir), false);
  const url = "http://127.0.0.1:" + server.address().port + "/";
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), "korvane-bench-"));
  // Without the service worker: every start from the network, as a first visit.
  const context = await openBrowser(profile, { serviceWorkers: "block" });
  const browser = context.browser();
  const page = context.pages()[0] || await context.newPage();
  const browserPid = browserOf(profile);
  await firstFrames(page, url, "from the network");
  // A gamepad that stays idle, plugged in when a measure asks for it.
  await page.addInitScript(() => {
    const pad = { id: "Idle pad (STANDARD GAMEPAD)", index: 0, connected: true, mapping: "standard", timestamp: 0,
                  axes: [0, 0, 0, 0], buttons: Array.from({ length: 17 }, () => ({ pressed: false, touched: false, value: 0 })) };
    window.__plugPad = () => {
      Object.defineProperty(Navigator.prototype, "getGamepads", { configurable: true, value: () => [pad, null, null, null] });
      const e = new Event("gamepadconnected");
      e.gamepad = pad;
      window.dispatchEvent(e);
    };
  });

  // The measure of a page that costs nothing: a blank one, in the same browser.
  await page.goto("about:blank");
  await page.waitForTimeout(2000);
  await measureCpu(browserPid, "a blank page stands (the measure of nothing)");
  await page.goto(url);
  await page.evaluate(() => korvane.ready);
  await settled(page, "keys");  // the board choice waits for a digit
  await measureCpu(browserPid, "the board choice waits for a digit");
  await rendererTasks(page, "the board choice waits for a digit");
  await page.keyboard.press("3");
  await page.waitForTimeout(6000);
  await page.keyboard.press("Space");
  // BLUE's turn: the pointer stands at (300, 160).
  await page.waitForFunction(() => {
    const p = korvane.picture();
    for (let y = 160; y <= 176; ++y) if (p[y * 640 + 300] !== 0) return false;
    return true;
  }, null, { timeout: 120000, polling: 200 });
  await settled(page, "commands");
  await measureCpu(browserPid, "BLUE's turn waits for a command (mouse play)");
  await rendererTasks(page, "BLUE's turn waits for a command (mouse play)");
  await page.evaluate(() => __plugPad());
  await page.waitForFunction(() => korvane.gamepad.resting, null, { timeout: 30000 });
  await measureCpu(browserPid, "BLUE's turn waits for a command, a gamepad connected and left alone");

  // Keyboard play: BLUE's turn is where the picture has stood still for 4 s after the start.
  await page.goto(url + "?nomouse");
  await page.evaluate(() => korvane.ready);
  await settled(page, "keys");
  await page.keyboard.press("3");
  await page.waitForTimeout(6000);
  await page.keyboard.press("Space");
  let last = "", still = 0;
  for (let i = 0; i < 240 && still < 8; ++i) {
    await page.waitForTimeout(500);
    const now = await page.evaluate(() => Array.from(korvane.picture()).join(""));
    still = now === last ? still + 1 : 0;
    last = now;
  }
  await settled(page, "commands");
  await measureCpu(browserPid, "BLUE's turn waits for a command (keyboard play)");
  await keyToFrame(page);
  await keyToFrameOfABarePage(page);

  const pacing = new Promise((resolve) => page.on("console", (m) => { if (m.text().startsWith("pacing:")) resolve(m.text()); }));
  await page.goto(url + "?pacing=" + pacingSeconds);
  console.log(await Promise.race([pacing, new Promise((r) => setTimeout(() => r("pacing: no answer"), (pacingSeconds + 30) * 1000))]));
  await context.close();
  fs.rmSync(profile, { recursive: true, force: true });
  void browser;
  await phoneTapWait(url);
  server.close();
  await firstVisitAndOffline(siteDir);
}

main().catch((e) => { console.error(e); process.exit(1); });
