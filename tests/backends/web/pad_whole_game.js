// A whole game in the page by a pad alone, from the board choice to the program's end: board 3
// chosen by the highlight, every BLUE move brought up with the d-pad and placed with A, the
// result and the score board gone on from with a button, the initials turned letter by letter
// and NO to another game. Not one key event is sent. A game takes some minutes, so this is run
// by hand, not with the suite:
//
//   tests/backends/web/run_browser_test.sh . build pad_whole_game.js
//
// It writes the last picture of the game to WORK_DIR/page-pad-whole-game.png.
"use strict";
const path = require("path");
const t = require("./browser_test.js");

const [siteDir, , , workDir] = process.argv.slice(2);
const kLongest_ms = 40 * 60 * 1000;

const wanted = (page) => page.evaluate(() => korvane.wanted);
const waitForWanted = (page, kinds, timeout_ms = 120000) =>
  page.waitForFunction((kinds) => kinds.includes(korvane.wanted), kinds, { timeout: timeout_ms }).then(() => true, () => false);

async function main() {
  t.makeShots();
  const server = await t.serve(path.resolve(siteDir));
  const url = "http://127.0.0.1:" + server.address().port + "/";
  const context = await t.openBrowser(path.join(workDir, "profile-pad-whole-game"));
  await context.addInitScript(t.stubGamepad);
  const page = context.pages()[0] || await context.newPage();
  const log = [];
  t.pageLog(page, log);
  const started = Date.now();
  try {
    await page.goto(url);
    await page.evaluate(() => korvane.ready);
    await page.evaluate(() => __plug(true));
    await t.padToBoard3(page, "a whole game by pad");

    // BLUE's turns until the game's end: each a capturing square read off the canvas.
    let moves = 0, stalls = 0;
    for (;;) {
      if (!(await waitForWanted(page, ["commands", "any", "initials"]))) {
        t.check(false, "the game goes on to BLUE's turn or its end (it waits for " + await wanted(page) + ")");
        break;
      }
      if ((await wanted(page)) !== "commands") break;
      const p = await t.picture(page);
      const move = t.capturingMove(p);
      if (!move) {
        t.check(false, "BLUE has a capturing move at its turn " + (moves + 1));
        break;
      }
      if (!t.boxAt(p)) await t.padPress(page, "DOWN");  // the first direction brings up the box
      await t.waitForPicture(page, (q) => t.boxAt(q) !== null, 5000);
      if (!(await t.padBoxTo(page, move.c, move.r))) {
        if (++stalls > 3) { t.check(false, "the d-pad brings the box onto (" + move.c + "," + move.r + ")"); break; }
        continue;
      }
      await t.padPress(page, "A");
      // The move is taken once the game leaves BLUE's turn.
      const left = await page.waitForFunction(() => korvane.wanted !== "commands", null, { timeout: 10000 })
        .then(() => true, () => false);
      if (!left) {
        if (++stalls > 3) { t.check(false, "A places BLUE's piece at turn " + (moves + 1)); break; }
        continue;
      }
      ++moves;
      if (moves % 10 === 0) console.log("  " + moves + " BLUE moves, " + Math.round((Date.now() - started) / 1000) + " s");
      if (Date.now() - started > kLongest_ms) { t.check(false, "the game ends within 40 minutes"); break; }
    }
    t.check(moves > 0, "BLUE placed " + moves + " pieces by the pad");
    await page.screenshot({ path: path.join(workDir, "page-pad-whole-game.png") });

    // The result, perhaps the initials of a best game, the score board, and no other game.
    let initials = false;
    for (let step = 0; step < 8; ++step) {
      const w = await wanted(page);
      if (w === "any") {
        await t.padPress(page, "Y");
      } else if (w === "initials") {
        initials = true;
        await t.padPress(page, "UP", 1);  // B
        await t.padPress(page, "RIGHT");
        await t.padPress(page, "UP", 15);  // P
        await t.padPress(page, "RIGHT");
        await t.padPress(page, "A");
      } else if (w === "keys" && (await page.evaluate(() => korvane.wantedKeys)) === "YN") {
        await t.padPress(page, "B");
        break;
      }
      await page.waitForFunction((w) => korvane.wanted !== w, w, { timeout: 60000 }).catch(() => {});
      await page.waitForTimeout(300);
    }
    console.log("  " + (initials ? "a best game: initials entered by the pad" : "not a best game: no initials asked"));
    t.check(await page.waitForFunction(() => korvane.ended, null, { timeout: 30000 }).then(() => true, () => false),
            "NO to another game ends the program");
    t.check(await page.evaluate(() => window.__keysTyped) === 0, "not one key event was sent");
    console.log("  the whole game took " + Math.round((Date.now() - started) / 1000) + " s");
  } finally {
    await context.close().catch(() => {});
    server.close();
    const errors = log.filter((l) => l.startsWith("pageerror") || l.startsWith("error"));
    if (errors.length) console.log("page console:\n  " + errors.join("\n  "));
  }
  const { passes, failures } = t.tally();
  console.log(passes + " passed, " + failures + " failed");
  process.exit(failures === 0 ? 0 : 1);
}

main().catch((e) => {
  console.log("FAILED: " + (e && e.stack ? e.stack : e));
  process.exit(1);
});
