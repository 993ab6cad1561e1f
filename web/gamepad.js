// Playing the page with a gamepad (the browser's Gamepad API, its standard layout): the pad's
// buttons become the keys the game waits for, as the keys on the screen do (web/page.js).
//   d-pad or left stick  the arrow keys (a stick held repeats like a held key)
//   A  Enter (places BLUE's piece)   X  P (possible moves)   Y  B (best move)   LB  U (undo)
//   Back/Select  C (score board)     Start  a menu: SAVE, LOAD, SOUND, NEW GAME, QUIT
// At the board choice the d-pad moves a highlight over the seven boards and A chooses; at a
// question A is YES and B is NO; at the initials up and down turn a letter, right moves on and
// A ends; at a press-any-key wait any button goes on. The pads are read only while one is
// connected (see kBusyMs): without a pad the page stays idle.
(function () {
  "use strict";
  const page = window.korvane;
  if (!page || !navigator.getGamepads) return;

  // The standard layout's buttons.
  const kA = 0, kB = 1, kX = 2, kY = 3, kLB = 4, kBack = 8, kStart = 9;
  const kUp = 12, kDown = 13, kLeft = 14, kRight = 15;
  const kArrows = { up: "ArrowUp", down: "ArrowDown", left: "ArrowLeft", right: "ArrowRight" };
  // The letter keys on buttons at BLUE's turn.
  const kCommandButtons = [[kX, "P"], [kY, "B"], [kLB, "U"], [kBack, "C"]];
  // The commands of the Start menu.
  const kMenu = ["V", "L", "S", "N", "Q"];
  const kBoardChoice = "1234567";
  const kLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  // A stick counts as a direction past this much of its travel; held, a direction repeats as
  // the PC's keyboard repeats a held key.
  const kDeadZone = 0.5;
  const kRepeatDelayMs = 500, kRepeatMs = 100;
  const kLegendMs = 8000;
  // In use, the pads are read at every display frame (a held direction repeats smoothly); a
  // few seconds after the last touch of a button or the stick, ten times a second: a frame's
  // work at every display frame would cost a waiting page some 10% of a core, this a fraction
  // of 1%, and a press is still seen within 100 ms.
  const kBusyMs = 3000, kIdlePollMs = 100;

  const screen = document.getElementById("screen");
  function overlay(id, role, label) {
    const e = document.createElement("div");
    e.id = id;
    if (role) e.setAttribute("role", role);
    if (label) e.setAttribute("aria-label", label);
    e.hidden = true;
    screen.appendChild(e);
    return e;
  }
  const mark = overlay("padmark", null, null);
  const legend = overlay("padlegend", "note", "The gamepad's buttons");
  const menu = overlay("padmenu", "menu", "Commands");
  const letter = overlay("padletter", "status", "The letter the pad turns");
  legend.innerHTML =
    "<b>GAMEPAD</b><dl><dt>D-PAD, STICK</dt><dd>MOVE THE BOX</dd><dt>A</dt><dd>PLACE &middot; CHOOSE &middot; YES</dd>" +
    "<dt>B</dt><dd>NO &middot; CLOSE</dd><dt>X</dt><dd>POSSIBLE MOVES</dd><dt>Y</dt><dd>BEST MOVE</dd>" +
    "<dt>LB</dt><dd>UNDO</dd><dt>BACK</dt><dd>SCORE BOARD</dd><dt>START</dt><dd>MENU</dd></dl>";

  const key = (ch) => (ch >= "0" && ch <= "9" ? ["Digit" + ch, ch] : ["Key" + ch, ch.toLowerCase()]);
  const sendChar = (ch) => page.sendKey(...key(ch));

  // ---- What the pad does, by what the game waits for ---------------------------------------

  let wanted = page.wanted, keys = page.wantedKeys;
  let board = 1;             // the highlighted board at the board choice
  let menuItems = null;      // the Start menu's buttons while it is open
  let menuAt = 0;
  let initial = 0, turned = false, typed = 0;  // the initials: the letter shown, how many sent
  let legendUntil = 0, legendShown = false;

  const choosingBoard = () => wanted === "keys" && keys === kBoardChoice;
  const question = () => wanted === "keys" && keys.includes("Y") && keys.includes("N");

  function showMark() {
    const plate = choosingBoard() ? page.boardPlate(board) : null;
    const a = plate && page.screenFraction(plate[0], plate[1]);
    const b = plate && page.screenFraction(plate[2] + 1, plate[3] + 1);
    mark.hidden = !a || !b;
    if (mark.hidden) return;
    mark.style.left = 100 * a[0] + "%";
    mark.style.top = 100 * a[1] + "%";
    mark.style.width = 100 * (b[0] - a[0]) + "%";
    mark.style.height = 100 * (b[1] - a[1]) + "%";
    mark.dataset.board = String(board);
  }

  function showLetter() {
    letter.hidden = wanted !== "initials";
    if (letter.hidden) return;
    letter.innerHTML = "INITIAL " + (typed + 1) + ": <b>" + kLetters[initial] + "</b>" +
                       "<small>UP/DOWN TURN &middot; RIGHT NEXT &middot; A DONE</small>";
    letter.dataset.letter = kLetters[initial];
  }

  function closeMenu() {
    menuItems = null;
    menu.hidden = true;
    menu.replaceChildren();
  }

  function openMenu() {
    menuItems = [];
    for (const ch of kMenu) {
      const command = page.commands.find((c) => c[0] === ch);
      if (!command || !keys.includes(ch)) continue;
      const b = page.keyButton(command[1], ...key(ch), true);
      b.setAttribute("role", "menuitem");
      b.addEventListener("click", closeMenu);
      menuItems.push(b);
    }
    menu.replaceChildren(...menuItems);
    menu.hidden = false;
    legend.hidden = true;
    menuAt = 0;
    lightMenu();
  }

  function lightMenu() {
    menuItems.forEach((b, i) => b.classList.toggle("lit", i === menuAt));
    menu.dataset.at = menuItems[menuAt] ? menuItems[menuAt].textContent : "";
  }

  window.addEventListener("korvane-wanted", (e) => {
    const wasChoosing = choosingBoard(), wasInitials = wanted === "initials";
    wanted = e.detail.wanted;
    keys = e.detail.keys;
    if (choosingBoard() && !wasChoosing) board = 1;
    if (wanted === "initials" && !wasInitials) { initial = 0; turned = false; typed = 0; }
    if (wanted !== "commands") closeMenu();
    if (pads.size > 0) { showMark(); showLetter(); }
  });
  new ResizeObserver(() => { if (!mark.hidden) showMark(); }).observe(screen);

  // A direction pressed, or repeated while held.
  function steer(dir) {
    if (menuItems) {
      const n = menuItems.length;
      if (n > 0 && (dir === "down" || dir === "right")) menuAt = (menuAt + 1) % n;
      if (n > 0 && (dir === "up" || dir === "left")) menuAt = (menuAt + n - 1) % n;
      lightMenu();
    } else if (choosingBoard()) {
      board = nextBoard(board, dir);
      showMark();
    } else if (wanted === "initials") {
      if (dir === "up" || dir === "down") {
        initial = (initial + (dir === "up" ? 1 : kLetters.length - 1)) % kLetters.length;
        turned = true;
      } else if (dir === "right") {
        typeInitial();
      }
      showLetter();
    } else if (wanted === "commands") {
      page.sendKey(kArrows[dir], "");
    } else if (wanted === "any") {
      page.sendKey("Space", " ");
    }
  }

  // Held, a direction repeats where it moves something; it never goes on past a wait or
  // types one initial after another.
  function repeats(dir) {
    if (menuItems || choosingBoard() || wanted === "commands") return true;
    return wanted === "initials" && (dir === "up" || dir === "down");
  }

  function typeInitial() {
    sendChar(kLetters[initial]);
    ++typed;
    initial = 0;
    turned = false;
  }

  // The board beside `from` in direction `dir`: right and left in the boards' order, down and
  // up to the nearest board of the other row (the left one of two as near).
  function nextBoard(from, dir) {
    const n = kBoardChoice.length;
    if (dir === "right") return from % n + 1;
    if (dir === "left") return (from + n - 2) % n + 1;
    const middle = (b) => { const p = page.boardPlate(b); return p ? (p[0] + p[2]) / 2 : 0; };
    const top = (b) => page.boardPlate(b)[1];
    let best = from, bestDistance = Infinity;
    for (let b = 1; b <= n; ++b) {
      const below = top(b) > top(from), above = top(b) < top(from);
      if (!(dir === "down" ? below : above)) continue;
      const d = Math.abs(middle(b) - middle(from));
      if (d < bestDistance) { best = b; bestDistance = d; }
    }
    return best;
  }

  // A button pressed (not a direction).
  function press(button) {
    if (menuItems) {
      if (button === kA && menuItems[menuAt]) menuItems[menuAt].click();
      else if (button === kB || button === kStart) closeMenu();
      return;
    }
    if (wanted === "any") {
      page.sendKey("Space", " ");
    } else if (choosingBoard()) {
      if (button === kA) sendChar(String(board));
    } else if (question()) {
      if (button === kA) sendChar("Y");
      if (button === kB) sendChar("N");
    } else if (wanted === "initials") {
      if (button !== kA) return;
      // The third letter ends the entry by itself: an Enter after it would go to the next wait.
      if (turned) typeInitial();
      if (typed < 3) page.sendKey("Enter", "");
    } else if (wanted === "commands") {
      if (button === kA) page.sendKey("Enter", "");
      if (button === kStart) openMenu();
      for (const [b, ch] of kCommandButtons) if (button === b && keys.includes(ch)) sendChar(ch);
    }
  }

  // ---- Reading the pads ----------------------------------------------------------------------

  const pads = new Map();  // index: the buttons held at the last look, and that look's number
  let held = null, repeatAt = 0;
  let busyUntil = 0;  // the pad was last used a moment before this
  let frame = 0, timer = 0;
  const status = { polls: 0, get polling() { return frame !== 0 || timer !== 0; }, get resting() { return timer !== 0; } };
  page.gamepad = status;

  function direction(pad) {
    const b = (i) => pad.buttons[i] && pad.buttons[i].pressed;
    if (b(kUp)) return "up";
    if (b(kDown)) return "down";
    if (b(kLeft)) return "left";
    if (b(kRight)) return "right";
    const x = pad.axes[0] || 0, y = pad.axes[1] || 0;
    if (Math.hypot(x, y) < kDeadZone) return null;
    return Math.abs(x) > Math.abs(y) ? (x > 0 ? "right" : "left") : (y > 0 ? "down" : "up");
  }

  function used(now) {
    if (!legendShown) {
      legendShown = true;
      legend.hidden = false;
      legendUntil = now + kLegendMs;
      showMark();
      showLetter();
    }
  }

  function poll(now) {
    frame = 0;
    timer = 0;
    ++status.polls;
    let dir = null, pressed = false;
    // (Nothing is made anew at a look: a pad left alone costs a few comparisons.)
    for (const pad of navigator.getGamepads()) {
      if (!pad || !pad.connected) continue;
      let known = pads.get(pad.index);
      if (!known) pads.set(pad.index, known = { held: [], look: 0 });
      known.look = status.polls;
      const buttons = pad.buttons;
      for (let i = 0; i < buttons.length; ++i) {
        const down = buttons[i].pressed;
        if (!down) { known.held[i] = false; continue; }
        pressed = true;
        if (known.held[i]) continue;
        known.held[i] = true;
        used(now);
        if (i < kUp || i > kRight) press(i);
      }
      const d = direction(pad);
      if (d) dir = d;
    }
    for (const [index, known] of pads) if (known.look !== status.polls) pads.delete(index);
    if (dir !== held) {
      held = dir;
      if (dir) {
        used(now);
        steer(dir);
        repeatAt = now + kRepeatDelayMs;
      }
    } else if (dir && now >= repeatAt && repeats(dir)) {
      steer(dir);
      repeatAt = Math.max(repeatAt + kRepeatMs, now);
    }
    if (!legend.hidden && now >= legendUntil) legend.hidden = true;
    if (pressed || dir) busyUntil = now + kBusyMs;
    if (pads.size === 0) stop();
    else if (now < busyUntil) frame = requestAnimationFrame(poll);
    else timer = setTimeout(() => poll(performance.now()), kIdlePollMs);
  }

  function start() {
    if (frame === 0 && timer === 0) frame = requestAnimationFrame(poll);
  }

  function stop() {
    if (frame !== 0) cancelAnimationFrame(frame);
    if (timer !== 0) clearTimeout(timer);
    frame = 0;
    timer = 0;
    held = null;
    pads.clear();
    closeMenu();
    mark.hidden = true;
    letter.hidden = true;
    legend.hidden = true;
  }

  window.addEventListener("gamepadconnected", start);
  window.addEventListener("gamepaddisconnected", (e) => {
    if (e.gamepad) pads.delete(e.gamepad.index);
    if (!Array.from(navigator.getGamepads()).some((p) => p && p.connected)) stop();
  });
  // A pad connected before the page (the browser tells of it again at its first press).
  if (Array.from(navigator.getGamepads()).some((p) => p && p.connected)) start();
})();
