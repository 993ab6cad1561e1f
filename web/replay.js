// Watching a recording in the page: a .krec opened from a file or dropped on the page starts
// the page anew to replay it (the game cannot be taken back, so every replay, and Home, begins
// with a fresh page), with its controls under the picture: pause, 1x 2x 4x 8x, BLUE's next
// turn (PgDn), the next game end (End), the game's start (Home) and the way back to playing
// (Esc). Its state shows over the picture, drawn by the page. Loaded before korvane.js, which
// reaches it as Module.korvaneReplay.
(function () {
  "use strict";
  const kAsked = "korvane.replay";  // in the tab's session store: { name, text, runTo }
  const Module = (window.Module = window.Module || {});
  const params = new URLSearchParams(location.search);

  let asked = null;
  if (params.has("replay")) {
    try { asked = JSON.parse(sessionStorage.getItem(kAsked)); } catch (e) { asked = null; }
    if (!asked || typeof asked.text !== "string") asked = null;
  }

  function element(tag, props, ...children) {
    const e = document.createElement(tag);
    Object.assign(e, props);
    e.append(...children);
    return e;
  }

  // The page's address with or without the replay, its other settings kept.
  function address(replay) {
    const p = new URLSearchParams(location.search);
    p.delete("replay");
    if (replay) p.set("replay", "");
    const query = p.toString().replace(/=(&|$)/g, "$1");
    return location.pathname + (query ? "?" + query : "");
  }

  // ---- Opening a recording --------------------------------------------------------------

  const notice = element("span", { id: "replay-notice", role: "status" });
  const picker = element("input", { type: "file", accept: ".krec", hidden: true });
  picker.setAttribute("aria-label", "Recording to watch");
  const openButton = element("button", { type: "button", id: "watch", title: "Watch a recording (.krec)" },
                             "Watch a recording");
  openButton.addEventListener("click", () => picker.click());
  picker.addEventListener("change", () => {
    if (picker.files.length > 0) open(picker.files[0]);
    picker.value = "";
  });

  // Why the game's reader refuses `text`; null when it cannot tell yet (the game not started).
  function refusal(text) {
    if (typeof Module._korvane_recording_refusal !== "function" || typeof lengthBytesUTF8 !== "function") return null;
    const size = lengthBytesUTF8(text) + 1;
    const ptr = Module._malloc(size);
    stringToUTF8(text, ptr, size);
    const why = UTF8ToString(Module._korvane_recording_refusal(ptr));
    Module._free(ptr);
    return why;
  }

  function open(file) {
    if (!/\.krec$/i.test(file.name)) {
      notice.textContent = file.name + " is not a recording (.krec)";
      return;
    }
    file.text().then((text) => {
      const why = refusal(text);
      if (why) {
        notice.textContent = "cannot replay " + file.name + ": " + why;
        return;
      }
      try {
        sessionStorage.setItem(kAsked, JSON.stringify({ name: file.name, text, runTo: 0 }));
      } catch (e) {
        notice.textContent = "cannot replay " + file.name + ": the browser keeps no room for it in this tab";
        return;
      }
      location.assign(address(true));
    }, (err) => { notice.textContent = "cannot read " + file.name + " (" + err + ")"; });
  }

  document.addEventListener("dragover", (e) => {
    if (!e.dataTransfer || !Array.from(e.dataTransfer.types).includes("Files")) return;
    e.preventDefault();
    e.dataTransfer.dropEffect = "copy";
  });
  document.addEventListener("drop", (e) => {
    if (!e.dataTransfer || e.dataTransfer.files.length === 0) return;
    e.preventDefault();
    open(e.dataTransfer.files[0]);
  });

  const controls = document.getElementById("controls");
  controls.prepend(openButton, picker);
  document.getElementById("bar").append(notice);

  // ---- The replay -------------------------------------------------------------------------

  // WebMachine::ReplayCommand, in its order.
  const kPause = 0, kSpeed = 1, kFaster = 2, kSlower = 3, kNextBlueTurn = 4, kNextGameEnd = 5, kGameStart = 6;
  const kShownMs = 2000;
  let state = { passed: 0, paused: false, speed: 1, over: false, message: "", reason: "" };
  let overlay = null, overlayTimer = null, status = null;
  const buttons = {};

  function steer(command, speed = 0) {
    const page = Module.korvanePage;
    if (page) page.startAudio();  // the browser lets the replay sound from the first control used
    if (typeof Module._korvane_replay_steer !== "function") return;
    Module._korvane_replay_steer(command, speed);
    if (page) page.wake();
  }

  function backToPlaying() {
    try { sessionStorage.removeItem(kAsked); } catch (e) { /* nothing kept */ }
    location.assign(address(false));
  }

  function button(label, name, title, action) {
    const b = element("button", { type: "button", title }, label);
    b.setAttribute("aria-label", name);
    b.addEventListener("click", action);
    buttons[name] = b;
    return b;
  }

  if (asked) {
    document.body.classList.add("replaying");
    overlay = element("div", { id: "replay-state", hidden: true });
    overlay.setAttribute("aria-live", "polite");
    document.getElementById("screen").append(overlay);
    window.addEventListener("resize", () => { if (!overlay.hidden) placeOverlay(); });
    status = element("span", { id: "replay-status", role: "status" }, "replaying " + (asked.name || "a recording"));
    const bar = element("div", { id: "replay", role: "group" },
      button("PAUSE", "PAUSE", "Pause and go on (Space)", () => steer(kPause)),
      ...[1, 2, 4, 8].map((s) => button(s + "x", s + "x", "Play at " + s + " times the pace played (+ and -)",
                                        () => steer(kSpeed, s))),
      button("NEXT BLUE TURN", "NEXT BLUE TURN", "Run on to BLUE's next turn (PgDn)", () => steer(kNextBlueTurn)),
      button("NEXT GAME END", "NEXT GAME END", "Run on to the next game end (End)", () => steer(kNextGameEnd)),
      button("GAME START", "GAME START", "Back to BLUE's first turn of this game, or to the start (Home)",
             () => steer(kGameStart)),
      button("BACK TO PLAYING", "BACK TO PLAYING", "Leave the replay (Esc)", backToPlaying),
      status);
    bar.setAttribute("aria-label", "The replay's controls");
    document.getElementById("side").prepend(bar);

    const kKeys = { Space: [kPause], Equal: [kFaster], NumpadAdd: [kFaster], Minus: [kSlower],
                    NumpadSubtract: [kSlower], PageDown: [kNextBlueTurn], End: [kNextGameEnd], Home: [kGameStart] };
    window.addEventListener("keydown", (e) => {
      if (e.ctrlKey || e.altKey || e.metaKey) return;
      if (e.code === "Escape") {
        e.preventDefault();
        backToPlaying();
        return;
      }
      const command = e.key === "+" ? [kFaster] : kKeys[e.code];
      if (!command) return;
      e.preventDefault();
      e.stopImmediatePropagation();
      if (!e.repeat) steer(...command);
    }, true);
  }

  // Over the board's top edge (game line 58 of 350), where it hides no count or banner: the
  // picture is the largest 4:3 rectangle in the canvas, in its middle.
  function placeOverlay() {
    const canvas = document.getElementById("canvas");
    const cw = canvas.clientWidth, ch = canvas.clientHeight;
    const h = Math.min(ch, cw * 3 / 4);
    overlay.style.top = Math.round((ch - h) / 2 + h * 58 / 350 - overlay.offsetHeight / 2) + "px";
  }

  function show(text, forever) {
    if (!overlay) return;
    clearTimeout(overlayTimer);
    overlay.textContent = text;
    overlay.hidden = false;
    placeOverlay();
    if (!forever) overlayTimer = setTimeout(() => { overlay.hidden = true; }, kShownMs);
  }

  function showStatus(s) {
    state = s;
    if (!status) return;
    buttons.PAUSE.setAttribute("aria-pressed", s.paused && !s.over ? "true" : "false");
    for (const speed of [1, 2, 4, 8]) buttons[speed + "x"].setAttribute("aria-pressed", speed === s.speed ? "true" : "false");
    for (const name of ["PAUSE", "1x", "2x", "4x", "8x", "NEXT BLUE TURN", "NEXT GAME END", "GAME START"]) {
      buttons[name].disabled = s.over;
    }
    if (s.over) status.textContent = s.message + (s.reason ? ": " + s.reason : "");
  }

  Module.korvaneReplay = {
    asked: () => asked,
    show,
    status: showStatus,
    // Home: the page starts anew and runs on to checkpoint `target`.
    again: (target) => {
      asked.runTo = target;
      try { sessionStorage.setItem(kAsked, JSON.stringify(asked)); } catch (e) { return; }
      location.reload();
    },
    refused: (why) => {
      try { sessionStorage.removeItem(kAsked); } catch (e) { /* nothing kept */ }
      if (status) status.textContent = "cannot replay " + (asked.name || "the recording") + ": " + why;
    },
  };

  // For the page's tests and tools: where the replay stands.
  window.korvaneReplay = {
    get replaying() { return asked !== null; },
    get state() { return state; },
    get overlay() { return overlay && !overlay.hidden ? overlay.textContent : ""; },
  };
})();
