// A recording watched in the page, in a real headless browser: the whole game of board 3 in
// the docs and a session recorded in the window replay there to the same checkpoints as on
// the headless machine; pause holds the picture, 8x plays silent, and the steering keys and
// buttons (PgDn, End, Home) reach the checkpoints they name; a damaged file is refused before
// the game is left, and the way back to playing starts the game.
//
//   node page_replay_test.js SITE_DIR KORVANE_BINARY PICTURE_DIR WORK_DIR
"use strict";
const fs = require("fs");
const path = require("path");
const { execFileSync } = require("child_process");
const { check, tally, serve, openBrowser, pageLog, picture, samePicture, waitInPage } = require("./browser_test.js");

const [siteDir, korvane, pictureDir, workDir] = process.argv.slice(2);
const source = path.join(__dirname, "..", "..", "..");

// The recordings, each with what the headless machine reports for it.
const kRecordings = [
  { name: "board3-game.krec", file: path.join(source, "docs", "board3-game.krec") },
  { name: "window-session.krec", file: path.join(__dirname, "recordings", "window-session.krec") },
];

function headlessReplay(file) {
  const dir = path.join(workDir, "replay-" + path.basename(file, ".krec"));
  fs.rmSync(dir, { recursive: true, force: true });
  fs.mkdirSync(dir, { recursive: true });
  for (const f of fs.readdirSync(pictureDir)) fs.copyFileSync(path.join(pictureDir, f), path.join(dir, f));
  const out = execFileSync(korvane, ["--headless", "--replay", file, "--dir", dir, "--out", dir], { encoding: "utf8" });
  return out.split("\n").find((l) => l.startsWith("replay ")) || out;
}

// Each checkpoint of a recording's text: "blue", "end" or "last", counted from 1.
const checkpoints = (text) => text.split("\n").filter((l) => l.startsWith("check ")).map((l) => l.split(" ")[1]);
// The checkpoint a run on from `passed` reaches: the next of `kind`, else the last.
function nextOf(kinds, passed, kind) {
  for (let k = passed + 1; k <= kinds.length; ++k) if (kinds[k - 1] === kind) return k;
  return kinds.length;
}

const replayState = (page) => page.evaluate(() => korvaneReplay.state);

async function waitForReplay(page, test, what, timeout_ms = 60000, arg = null) {
  const ok = await page.waitForFunction(test, arg, { timeout: timeout_ms, polling: 50 }).then(() => true, () => false);
  if (!ok) console.log("  the replay stands at " + JSON.stringify(await replayState(page).catch(() => null)));
  return check(ok, what);
}

// The page opened anew to replay by `action` (a file chosen or dropped, Home).
async function replayStarted(page, action) {
  await Promise.all([page.waitForEvent("load", { timeout: 30000 }), action()]);
  await page.waitForFunction(() => window.korvaneReplay && korvaneReplay.replaying && window.korvane,
                             null, { timeout: 30000 });
  await page.evaluate(() => korvane.ready);
}

const kControls = ["PAUSE", "1x", "2x", "4x", "8x", "NEXT BLUE TURN", "NEXT GAME END", "GAME START", "BACK TO PLAYING"];

async function main() {
  fs.mkdirSync(workDir, { recursive: true });
  const server = await serve(path.resolve(siteDir));
  const url = "http://127.0.0.1:" + server.address().port + "/";
  const log = [];
  const context = await openBrowser(path.join(workDir, "profile-replay"));
  const page = context.pages()[0] || await context.newPage();
  pageLog(page, log);
  try {
    const [game, session] = kRecordings.map((r) => ({ ...r, text: fs.readFileSync(r.file, "utf8"),
                                                      headless: headlessReplay(r.file) }));
    const kinds = checkpoints(game.text);
    check(game.headless === "replay matched " + kinds.length + " checkpoints",
          "the headless machine matches every checkpoint of " + game.name + " (" + game.headless + ")");

    // ---- A damaged recording is refused by the game's own reader; the game plays on ----
    await page.goto(url);
    await page.evaluate(() => korvane.ready);
    await page.setInputFiles("input[type=file][accept='.krec']",
                             { name: "damaged.krec", mimeType: "text/plain",
                               buffer: Buffer.from(game.text.replace("poll 100 1193", "poll 100 11x3")) });
    check(await waitInPage(page, () => /^cannot replay damaged\.krec: line \d+: /.test(
      document.getElementById("replay-notice").textContent), 10000) &&
          !(await page.evaluate(() => korvaneReplay.replaying)),
          "a damaged recording is refused with its line and the reason, and the page stays at the game");

    // ---- The whole game of board 3, opened from a file ----
    await replayStarted(page, () => page.setInputFiles("input[type=file][accept='.krec']", game.file));
    const sizes = await page.evaluate((names) => names.map((name) => {
      const b = Array.from(document.querySelectorAll("#replay button")).find((e) => e.getAttribute("aria-label") === name);
      const r = b ? b.getBoundingClientRect() : { width: 0, height: 0 };
      return [name, Math.round(r.width), Math.round(r.height)];
    }), kControls);
    check(sizes.every(([, w, h]) => w >= 48 && h >= 48),
          "the replay's controls are buttons by their names, each at least 48 x 48 CSS pixels (" +
          JSON.stringify(sizes) + ")");
    await waitForReplay(page, () => korvaneReplay.state.passed >= 1, "the replay reaches BLUE's first turn");

    // Paused: the overlay says so, and neither the picture nor the checkpoints move.
    await page.getByRole("button", { name: "PAUSE", exact: true }).click();
    await waitForReplay(page, () => korvaneReplay.state.paused && korvaneReplay.overlay.startsWith("PAUSED  GAME 1 - BLUE TURN"),
                        "PAUSE: the overlay shows PAUSED and where the replay stands", 5000);
    const held = { state: await replayState(page), picture: await picture(page) };
    await page.waitForTimeout(1500);
    check(JSON.stringify(await replayState(page)) === JSON.stringify(held.state) &&
          samePicture(await picture(page), held.picture), "while paused the picture and the checkpoints stand still");
    await page.screenshot({ path: path.join(workDir, "page-replay.png") });
    await page.keyboard.press("Space");
    await waitForReplay(page, () => !korvaneReplay.state.paused && korvaneReplay.overlay.startsWith("1x  "),
                        "Space goes on at 1x", 5000);

    // PgDn, and the button, to BLUE's next turns.
    for (const how of ["PageDown", "NEXT BLUE TURN"]) {
      const from = (await replayState(page)).passed;
      const target = nextOf(kinds, from, "blue");
      if (how === "PageDown") await page.keyboard.press("PageDown");
      else await page.getByRole("button", { name: how, exact: true }).click();
      await waitForReplay(page, (t) => korvaneReplay.state.passed >= t, how + ": runs on from checkpoint " + from,
                          20000, target);
      const at = (await replayState(page)).passed;
      check(at === target, how + " stops at BLUE's next turn, checkpoint " + target + " (at " + at + ")");
    }

    // Home: the recording played again from its start, to BLUE's first turn of the game.
    await replayStarted(page, () => page.keyboard.press("Home"));
    await waitForReplay(page, () => korvaneReplay.state.passed >= 1 && korvaneReplay.overlay === "1x  GAME 1 - BLUE TURN 1",
                        "Home plays it again from its start to BLUE's first turn of the game", 20000);
    check((await replayState(page)).passed === 1, "Home stands at checkpoint 1");

    // 8x, then End to the game's end; the rest at 8x to the end of the recording.
    await page.getByRole("button", { name: "8x", exact: true }).click();
    await waitForReplay(page, () => korvaneReplay.state.speed === 8 && korvaneReplay.overlay.startsWith("8x  "),
                        "8x: the overlay shows 8x", 5000);
    // Faster than 1x and running on it is silent, as in the window (the game sounds all along).
    await page.evaluate(() => { window.__heard.length = 0; });
    const end = nextOf(kinds, 1, "end");
    await page.keyboard.press("End");
    await waitForReplay(page, (e) => korvaneReplay.state.passed >= e || korvaneReplay.state.over,
                        "End runs on to the game's end", 30000, end);
    const atEnd = await replayState(page);
    check(atEnd.passed === end && (atEnd.over || atEnd.speed === 8),
          "End stops at the game's end, checkpoint " + end + ", and goes on at 8x (" + JSON.stringify(atEnd) + ")");
    await waitForReplay(page, () => korvaneReplay.state.over, "the replay of " + game.name + " ends", 30000);
    check((await page.evaluate(() => window.__heard.length)) === 0, "at 8x and running on nothing sounds");
    const over = await replayState(page);
    check(over.message === game.headless, "the page reports what the headless machine does: " + over.message);
    check(await page.evaluate(() => korvaneReplay.overlay) ===
          "REPLAY ENDED: MATCHED " + kinds.length + " CHECKPOINTS - ESC LEAVES", "the last picture says how it ended");

    // ---- A session recorded in the window, dropped on the page ----
    await replayStarted(page, () => page.evaluate(([name, text]) => {
      const dt = new DataTransfer();
      dt.items.add(new File([text], name, { type: "text/plain" }));
      document.dispatchEvent(new DragEvent("drop", { dataTransfer: dt, bubbles: true, cancelable: true }));
    }, [session.name, session.text]));
    await page.keyboard.press("End");  // no game end in it: on to its end
    await waitForReplay(page, () => korvaneReplay.state.over, "the window's session replays to its end", 60000);
    const windowed = await replayState(page);
    check(session.headless.startsWith("replay matched ") && windowed.message === session.headless,
          "the window's session matches in the page as on the headless machine (" + windowed.message + " / " +
          session.headless + ")");

    // ---- Back to playing ----
    await Promise.all([page.waitForEvent("load", { timeout: 30000 }), page.keyboard.press("Escape")]);
    await page.evaluate(() => korvane.ready);
    check(await waitInPage(page, () => korvane.wanted === "keys" && !korvaneReplay.replaying, 30000) &&
          !new URL(page.url()).searchParams.has("replay"),
          "Esc leaves the replay: the game starts and waits for the board choice");
  } finally {
    await context.close().catch(() => {});
    server.close();
    const errors = log.filter((l) => l.startsWith("pageerror") || l.startsWith("error"));
    if (errors.length) console.log("page console:\n  " + errors.join("\n  "));
  }
  const { passes, failures } = tally();
  console.log(passes + " passed, " + failures + " failed");
  process.exit(failures === 0 ? 0 : 1);
}

main().catch((e) => {
  console.log("FAILED: " + (e && e.stack ? e.stack : e));
  process.exit(1);
});
