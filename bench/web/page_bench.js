// Whole-page figures of the web page, in headless chromium: the size of what a visit
// downloads (gzip), the time from the page's load to its first frame, the CPU and wake-ups
// a second of the browser's processes while the game waits for a key (the board choice,
// BLUE's turn in mouse and keyboard play; goal: the renderer at most 0.2% of a core) beside a
// blank page, and the pacing of a minute of waits.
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

function serve(dir) {
  const types = { ".html": "text/html", ".js": "text/javascript", ".wasm": "application/wasm", ".css": "text/css" };
  const server = http.createServer((req, res) => {
    const name = new URL(req.url, "http://x").pathname;
    const file = path.join(dir, name.endsWith("/") ? name + "index.html" : name);
    if (!file.startsWith(dir) || !fs.existsSync(file)) { res.writeHead(404); res.end(); return; }
    res.writeHead(200, { "Content-Type": types[path.extname(file)] || "application/octet-stream" });
    fs.createReadStream(file).pipe(res);
  });
  return new Promise((resolve) => server.listen(0, "127.0.0.1", () => resolve(server)));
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

async function main() {
  const files = ["index.html", "korvane.css", "korvane.js", "korvane.wasm"];
  let total = 0;
  for (const f of files) {
    const n = gz(path.join(siteDir, f));
    total += n;
    console.log(`size: ${f} ${kib(fs.statSync(path.join(siteDir, f)).size)}, gzip ${kib(n)}`);
  }
  let pictures = 0;
  for (const f of fs.readdirSync(pictureDir)) pictures += gz(path.join(pictureDir, f));
  console.log(`size: the whole page gzip ${kib(total)} (the pictures inside korvane.wasm: gzip ${kib(pictures)} on their own)`);

  const server = await serve(path.resolve(siteDir));
  const url = "http://127.0.0.1:" + server.address().port + "/";
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), "korvane-bench-"));
  const args = ["--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking",
                "--disable-component-update", "--disable-sync"];
  if (process.getuid() === 0) args.push("--no-sandbox");
  const context = await chromium.launchPersistentContext(profile, { executablePath: process.env.KORVANE_CHROMIUM || "/usr/bin/chromium",
                                                                   headless: true, args, viewport: { width: 1280, height: 800 } });
  const browser = context.browser();
  const page = context.pages()[0] || await context.newPage();
  const pids = fs.readdirSync("/proc").filter((d) => /^\d+$/.test(d)).map(Number);
  // The browser process: the chromium whose cmdline names our profile and has no --type.
  let browserPid = 0;
  for (const pid of pids) {
    try {
      const cmd = fs.readFileSync(`/proc/${pid}/cmdline`, "utf8");
      if (cmd.includes(profile) && !cmd.includes("--type=")) browserPid = pid;
    } catch (e) { /* gone */ }
  }
  const firsts = [];
  for (let i = 0; i < 5; ++i) {
    await page.goto(url + "?nomouse");
    await page.evaluate(() => korvane.ready);
    firsts.push(await page.evaluate(() => korvane.firstFrameMs));
  }
  firsts.sort((a, b) => a - b);
  console.log(`first frame: ${firsts.map((t) => t.toFixed(0)).join(", ")} ms after the page began to load (median ${firsts[2].toFixed(0)} ms)`);

  // The measure of a page that costs nothing: a blank one, in the same browser.
  await page.goto("about:blank");
  await page.waitForTimeout(2000);
  await measureCpu(browserPid, "a blank page stands (the measure of nothing)");
  await page.goto(url);
  await page.evaluate(() => korvane.ready);
  await page.waitForTimeout(3000);  // the board choice waits for a digit
  await measureCpu(browserPid, "the board choice waits for a digit");
  await page.keyboard.press("3");
  await page.waitForTimeout(6000);
  await page.keyboard.press("Space");
  // BLUE's turn: the pointer stands at (300, 160).
  await page.waitForFunction(() => {
    const p = korvane.picture();
    for (let y = 160; y <= 176; ++y) if (p[y * 640 + 300] !== 0) return false;
    return true;
  }, null, { timeout: 120000, polling: 200 });
  await page.waitForTimeout(1000);
  await measureCpu(browserPid, "BLUE's turn waits for a command (mouse play)");

  // Keyboard play: BLUE's turn is where the picture has stood still for 4 s after the start.
  await page.goto(url + "?nomouse");
  await page.evaluate(() => korvane.ready);
  await page.waitForTimeout(3000);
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
  await page.waitForTimeout(1000);
  await measureCpu(browserPid, "BLUE's turn waits for a command (keyboard play)");

  const pacing = new Promise((resolve) => page.on("console", (m) => { if (m.text().startsWith("pacing:")) resolve(m.text()); }));
  await page.goto(url + "?pacing=" + pacingSeconds);
  console.log(await Promise.race([pacing, new Promise((r) => setTimeout(() => r("pacing: no answer"), (pacingSeconds + 30) * 1000))]));
  await context.close();
  server.close();
  fs.rmSync(profile, { recursive: true, force: true });
  void browser;
}

main().catch((e) => { console.error(e); process.exit(1); });
