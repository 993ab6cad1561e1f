// The page around the game: the canvas the picture is drawn on, the keyboard, mouse and touch
// events, the speaker through Web Audio, the game directory in the browser's store, and the
// buttons under the picture. Bound into korvane.js ahead of the game, which reaches it as
// Module.korvanePage.
(function () {
  "use strict";
  const kPalette = [0x000000, 0x0000aa, 0x00aa00, 0x00aaaa, 0xaa0000, 0xaa00aa, 0xaa5500, 0xaaaaaa,
                    0x555555, 0x5555ff, 0x55ff55, 0x55ffff, 0xff5555, 0xff55ff, 0xffff55, 0xffffff];
  const kGameDir = "/korvane";
  const kPictures = ["KORVANE.OV0", "KORVANE.OV1", "KORVANE.OV2", "KORVANE.OV3"];
  const kSampleRate = 48000;

  const params = new URLSearchParams(location.search);
  const screen = document.getElementById("screen");
  const canvas = document.getElementById("canvas");
  const view = canvas.getContext("2d", { alpha: false });
  const source = document.createElement("canvas");  // the game's picture, one pixel a pixel
  const sourceView = source.getContext("2d", { willReadFrequently: true });
  const sharp = document.createElement("canvas");   // enlarged by whole pixels
  const sharpView = sharp.getContext("2d");
  let image = null;
  let lastRect = null;
  let running = false;
  let ended = false;
  let wake = null;
  let firstFrameMs = null;
  let resolveReady;
  const ready = new Promise((resolve) => { resolveReady = resolve; });

  const mouse = !params.has("nomouse");

  function describe(err) {
    if (!err) return "unknown error";
    if (typeof err === "string") return err;
    const name = err.name && err.name !== "Error" ? err.name : "";
    const text = err.message || (err.errno !== undefined ? "error " + err.errno : String(err));
    return name ? name + ": " + text : text;
  }

  function wakeGame() {
    if (wake) {
      const w = wake;
      wake = null;
      w();
    }
  }

  // ---- The picture ------------------------------------------------------------------------

  function draw(r) {
    view.fillStyle = "#000";
    view.fillRect(0, 0, canvas.width, canvas.height);
    let picture = source;
    if (r.fx > 1 || r.fy > 1) {
      const w = source.width * r.fx, h = source.height * r.fy;
      if (sharp.width !== w || sharp.height !== h) {
        sharp.width = w;
        sharp.height = h;
      }
      sharpView.imageSmoothingEnabled = false;
      sharpView.drawImage(source, 0, 0, w, h);
      picture = sharp;
    }
    view.imageSmoothingEnabled = true;
    view.imageSmoothingQuality = "high";
    view.drawImage(picture, r.x, r.y, r.w, r.h);
  }

  // The largest 4:3 rectangle in the canvas, for redrawing the last picture after the end.
  function rectAfterEnd() {
    const cw = canvas.width, ch = canvas.height;
    let w = Math.round(ch * 4 / 3), h = ch;
    if (w > cw) { w = cw; h = Math.max(1, Math.min(ch, Math.round(cw * 3 / 4))); }
    return { x: Math.floor((cw - w) / 2), y: Math.floor((ch - h) / 2), w, h,
             fx: Math.max(1, Math.ceil(w / source.width)), fy: Math.max(1, Math.ceil(h / source.height)) };
  }

  function fitCanvas() {
    const dpr = window.devicePixelRatio || 1;
    const w = Math.max(1, Math.round(canvas.clientWidth * dpr));
    const h = Math.max(1, Math.round(canvas.clientHeight * dpr));
    if (canvas.width === w && canvas.height === h) return;
    canvas.width = w;
    canvas.height = h;
    if (running) {
      Module._korvane_resize(w, h);
      wakeGame();
    } else if (lastRect) {
      lastRect = rectAfterEnd();
      draw(lastRect);
    }
  }

  function picture() {
    const w = source.width, h = source.height;
    const data = sourceView.getImageData(0, 0, w, h).data;
    const index = new Map(kPalette.map((rgb, i) => [rgb, i]));
    const out = new Uint8Array(w * h);
    for (let i = 0; i < w * h; ++i) {
      const rgb = (data[4 * i] << 16) | (data[4 * i + 1] << 8) | data[4 * i + 2];
      const c = index.get(rgb);
      out[i] = c === undefined ? 255 : c;
    }
    out.width = w;
    out.height = h;
    return out;
  }

  // ---- Sound --------------------------------------------------------------------------------

  let audio = null;
  let gain = null;
  let audioOffset = null;  // the audio clock's time at game time 0
  // The player's sound settings, where the browser lets the page keep them.
  function recall(key) {
    try { return localStorage.getItem(key); } catch (e) { return null; }
  }
  function remember(key, value) {
    try { localStorage.setItem(key, value); } catch (e) { /* kept for this visit only */ }
  }
  let muted = recall("korvane.muted") === "1";
  let volume = Number(recall("korvane.volume") ?? 50);
  if (!(volume >= 0 && volume <= 100)) volume = 50;

  function applyVolume() {
    const level = volume / 100;
    if (gain) gain.gain.value = muted ? 0 : 0.5 * level * level;  // as the ear hears it
    const button = document.getElementById("mute");
    button.setAttribute("aria-pressed", muted ? "true" : "false");
    button.textContent = muted ? "Muted" : "Mute";
    document.getElementById("volume").value = String(volume);
  }

  // Browsers let a page sound only after the player's first key or click. Once the context has
  // run, a sound resumes it by itself: a key that sounds nothing leaves it at rest.
  let audioRan = false;
  function startAudio() {
    if (audio) {
      if (audio.state === "suspended" && !audioRan) audio.resume().then(suspendWhenSilent).catch(() => {});
      return;
    }
    const Context = window.AudioContext || window.webkitAudioContext;
    if (!Context) return;
    try {
      audio = new Context({ sampleRate: kSampleRate, latencyHint: "interactive" });
    } catch (e) {
      try { audio = new Context(); } catch (e2) { return; }
    }
    gain = audio.createGain();
    gain.connect(audio.destination);
    audio.addEventListener("statechange", () => { if (audio.state === "running") audioRan = true; });
    applyVolume();
    suspendWhenSilent();  // a new context runs at once, with nothing to sound yet
  }

  // While nothing sounds the audio context is suspended, so the browser's audio threads do
  // not run for nothing; a sound resumes it and starts a little late rather than losing its
  // beginning.
  let audioEnd = 0;  // the audio clock's time at which the last sound handed over ends
  let idleTimer = null;
  function suspendWhenSilent() {
    clearTimeout(idleTimer);
    idleTimer = setTimeout(() => {
      if (audio.currentTime < audioEnd) suspendWhenSilent();
      else audio.suspend().catch(() => {});
    }, Math.max(0, audioEnd - audio.currentTime) * 1000 + 1500);
  }

  function schedule(samples, startS, continues, nowS) {
    const buffer = audio.createBuffer(1, samples.length, kSampleRate);
    buffer.copyToChannel(samples, 0);
    const lead = 0.03 + (audio.baseLatency || 0);
    const target = audio.currentTime + lead - nowS;
    // A sound that follows the last one sample for sample keeps its timing; any other starts
    // afresh on the game clock.
    if (audioOffset === null || !continues || Math.abs(audioOffset - target) > 0.1 ||
        startS + audioOffset < audio.currentTime) {
      audioOffset = target;
    }
    const node = audio.createBufferSource();
    node.buffer = buffer;
    node.connect(gain);
    const when = Math.max(audio.currentTime, startS + audioOffset);
    node.start(when);
    audioEnd = Math.max(audioEnd, when + buffer.duration);
    suspendWhenSilent();
  }

  function play(ptr, count, startS, continues, nowS) {
    if (!audio || audio.state === "closed" || count <= 0) return;
    if (audio.state === "running") {
      schedule(HEAPF32.subarray(ptr >> 2, (ptr >> 2) + count), startS, continues, nowS);
      return;
    }
    const samples = HEAPF32.slice(ptr >> 2, (ptr >> 2) + count);
    const given = performance.now();
    audio.resume().then(() => {
      audioOffset = null;
      schedule(samples, startS, false, nowS + (performance.now() - given) / 1000);
    }).catch(() => {});
  }

  // ---- The game directory -------------------------------------------------------------------

  function flushStore() {
    return new Promise((resolve) => {
      let answered = false;
      const timer = setTimeout(() => { answered = true; resolve("the browser's store did not answer"); }, 10000);
      try {
        FS.syncfs(false, (err) => {
          if (answered) return;
          clearTimeout(timer);
          resolve(err ? "the browser's store cannot be written (" + describe(err) + ")" : "");
        });
      } catch (err) {
        clearTimeout(timer);
        resolve("the browser's store cannot be written (" + describe(err) + ")");
      }
    });
  }

  function sameBytes(a, b) {
    if (a.length !== b.length) return false;
    for (let i = 0; i < a.length; ++i) if (a[i] !== b[i]) return false;
    return true;
  }

  Module.preRun = Module.preRun || [];
  Module.preRun.push(function () {
    FS.mkdir(kGameDir);
    FS.mount(IDBFS, {}, kGameDir);
    addRunDependency("korvane-store");
    let answered = false;
    const done = (err) => {
      if (answered) return;
      answered = true;
      if (err) {
        console.error("korvane: the browser keeps no files for this page (" + describe(err) +
                      "); scores and saved games last only until it is closed");
      }
      // The pictures come with the page; the store gets them only when they changed.
      for (const name of kPictures) {
        const bytes = FS.readFile("/pictures/" + name);
        let old = null;
        try { old = FS.readFile(kGameDir + "/" + name); } catch (e) { old = null; }
        if (!old || !sameBytes(old, bytes)) FS.writeFile(kGameDir + "/" + name, bytes);
      }
      removeRunDependency("korvane-store");
    };
    // Always answered later, never from inside this call: the runtime is still starting.
    const later = (err) => setTimeout(() => done(err), 0);
    setTimeout(() => done("the browser's store did not answer"), 10000);
    try { FS.syncfs(true, later); } catch (err) { later(err); }
  });

  // ---- The keys on the screen ------------------------------------------------------------------
  //
  // On a touch screen the page offers the keys the game waits for, as buttons named in the
  // game's own words; each sends its key as a key press does. On a desktop they stay hidden
  // until the first touch.

  const pad = document.getElementById("pad");
  // InputWanted's kinds, in its order.
  const kWanted = ["nothing", "keys", "commands", "initials", "any"];
  // The command loop's keys as the command bar shows them.
  const kCommands = [["P", "POSSIBLE MOVES"], ["B", "BEST MOVE"], ["U", "UNDO"], ["C", "SCORE BOARD"],
                     ["N", "NEW GAME"], ["Q", "QUIT"], ["S", "SOUND"], ["V", "SAVE"], ["L", "LOAD"]];
  const kAnswers = { Y: "YES", N: "NO" };
  let wanted = "nothing";
  let wantedKeys = "";

  function touchScreen() {
    if (document.body.classList.contains("touch")) return;
    document.body.classList.add("touch");
    fitCanvas();
  }
  if (window.matchMedia && matchMedia("(hover: none) and (pointer: coarse)").matches) touchScreen();
  window.addEventListener("pointerdown", (e) => { if (e.pointerType === "touch") touchScreen(); }, true);

  // A key as the keyboard reports it: its place and the character it makes (0 for named keys).
  function keyFor(ch) {
    if (ch >= "A" && ch <= "Z") return ["Key" + ch, ch.toLowerCase()];
    if (ch >= "0" && ch <= "9") return ["Digit" + ch, ch];
    return null;
  }

  function sendKey(code, character) {
    startAudio();
    if (!running) return;
    if (!keyCode.ptr) keyCode.ptr = Module._malloc(keyCode.size);
    stringToUTF8(code, keyCode.ptr, keyCode.size);
    if (Module._korvane_key(keyCode.ptr, character ? character.codePointAt(0) : 0, 0, 0, 0, 0, 0)) wakeGame();
  }

  function padKey(label, code, character, wide) {
    const b = document.createElement("button");
    b.type = "button";
    b.textContent = label;
    if (wide) b.className = "wide";
    b.addEventListener("click", () => sendKey(code, character));
    return b;
  }

  function inputWanted(kind, keys, squares, clicks) {
    wanted = kWanted[kind] || "nothing";
    const buttons = [];
    if (wanted === "keys") {
      for (const ch of keys) {
        const k = keyFor(ch);
        if (k) buttons.push(padKey(kAnswers[ch] || ch, k[0], k[1], false));
      }
    } else if (wanted === "commands") {
      for (const command of kCommands) {
        const ch = command[0];
        if (keys.includes(ch)) buttons.push(padKey(command[1], "Key" + ch, ch.toLowerCase(), true));
      }
    } else if (wanted === "initials") {
      for (const ch of keys) {
        const k = keyFor(ch);
        if (k) buttons.push(padKey(ch, k[0], k[1], false));
      }
      buttons.push(padKey("BACKSPACE", "Backspace", "", true));
      buttons.push(padKey("ENTER", "Enter", "", true));
    } else if (wanted === "any") {
      buttons.push(padKey("TAP TO GO ON", "Space", " ", true));
    }
    pad.className = wanted;
    pad.replaceChildren(...buttons);
    wantedKeys = keys;
    window.dispatchEvent(new CustomEvent("korvane-wanted", { detail: { wanted, keys } }));
  }

  // ---- The game's side ------------------------------------------------------------------------

  const keyCode = { ptr: 0, size: 64 };

  Module.korvanePage = {
    mouseWanted: () => mouse,
    contrastWanted: () => params.get("palette") === "contrast",
    pacingSeconds: () => Math.max(0, Math.min(3600, parseInt(params.get("pacing") || "0", 10) || 0)),
    canvasSize: () => {
      running = true;
      fitCanvas();
      return [canvas.width, canvas.height];
    },
    wait: (ms) => new Promise((resolve) => {
      const done = () => {
        clearTimeout(timer);
        if (wake === done) wake = null;
        resolve();
      };
      // A wait below zero has no timer: only an event of the page ends it.
      const timer = ms >= 0 ? setTimeout(done, ms) : null;
      wake = done;
    }),
    present: (ptr, w, h, graphics, x, y, rw, rh, fx, fy) => {
      if (source.width !== w || source.height !== h || !image) {
        source.width = w;
        source.height = h;
        image = sourceView.createImageData(w, h);
      }
      image.data.set(HEAPU8.subarray(ptr, ptr + w * h * 4));
      sourceView.putImageData(image, 0, 0);
      lastRect = { x, y, w: rw, h: rh, fx, fy };
      draw(lastRect);
      // The game's arrow stands in for the browser's pointer, except on the text screen.
      screen.classList.toggle("keyboard", !mouse || !graphics);
      if (firstFrameMs === null) {
        firstFrameMs = performance.now();
        resolveReady();
      }
    },
    play,
    flushStore,
    wake: wakeGame,
    inputWanted,
    wake: wakeGame,
    startAudio,
    ended: (code) => {
      running = false;
      ended = true;
      screen.classList.add("keyboard");
      pad.replaceChildren();
      document.getElementById("keys").hidden = true;
      const again = document.getElementById("again");
      again.hidden = false;
      if (document.fullscreenElement) document.exitFullscreen().catch(() => {});
      console.log("korvane: the program ended with code " + code);
    },
  };

  // ---- Events --------------------------------------------------------------------------------

  function toggleFullscreen() {
    if (document.fullscreenElement) {
      document.exitFullscreen().catch(() => {});
    } else if (screen.requestFullscreen) {
      screen.requestFullscreen().catch(() => {});
    }
    canvas.focus();
  }

  // Keys the game does not use that the player may want from the browser.
  const kBrowserKeys = new Set(["F5", "F12"]);

  window.addEventListener("keydown", (e) => {
    startAudio();
    const alt_gr = e.getModifierState && e.getModifierState("AltGraph");
    const alt = e.altKey && !alt_gr, ctrl = e.ctrlKey && !alt_gr;
    if ((e.code === "F11" && !alt && !ctrl) || ((e.code === "Enter" || e.code === "NumpadEnter") && alt && !ctrl)) {
      e.preventDefault();
      if (!e.repeat) toggleFullscreen();
      return;
    }
    if (!running || e.metaKey) return;
    // The volume slider and the buttons keep their own keys.
    if (e.target !== canvas && e.target !== document.body && e.target !== document.documentElement) return;
    if (!keyCode.ptr) keyCode.ptr = Module._malloc(keyCode.size);
    stringToUTF8(e.code || "", keyCode.ptr, keyCode.size);
    const chars = Array.from(e.key || "");
    const character = chars.length === 1 ? chars[0].codePointAt(0) : 0;
    const numLock = e.getModifierState ? e.getModifierState("NumLock") : false;
    // The game hears Ctrl as it is held and AltGr beside it, as the window tells them.
    const used = Module._korvane_key(keyCode.ptr, character, e.shiftKey ? 1 : 0, e.ctrlKey ? 1 : 0, alt ? 1 : 0,
                                     alt_gr ? 1 : 0, numLock ? 1 : 0);
    if (used) {
      if (!ctrl && !kBrowserKeys.has(e.code)) e.preventDefault();
      wakeGame();
    }
  });

  function devicePoint(e) {
    const r = canvas.getBoundingClientRect();
    const sx = r.width > 0 ? canvas.width / r.width : 1;
    const sy = r.height > 0 ? canvas.height / r.height : 1;
    return [Math.floor((e.clientX - r.left) * sx), Math.floor((e.clientY - r.top) * sy)];
  }

  // A finger goes to the machine as a touch (a tap on the board only moves the pointer; a
  // second tap on the same square clicks), the mouse as the mouse.
  const kTouchDown = 0, kTouchMove = 1, kTouchUp = 2;
  let finger = null;
  canvas.addEventListener("pointermove", (e) => {
    if (!running) return;
    const [x, y] = devicePoint(e);
    if (e.pointerType === "touch") {
      if (finger !== e.pointerId) return;
      Module._korvane_touch(kTouchMove, x, y);
    } else {
      Module._korvane_pointer(x, y);
    }
    wakeGame();
  });
  canvas.addEventListener("pointerdown", (e) => {
    startAudio();
    canvas.focus();
    if (!running) return;
    if (e.pointerType === "touch") {
      e.preventDefault();
      if (finger !== null) return;  // one finger plays
      finger = e.pointerId;
      const [x, y] = devicePoint(e);
      Module._korvane_touch(kTouchDown, x, y);
      wakeGame();
      return;
    }
    const button = e.button === 0 ? 0 : e.button === 2 ? 1 : -1;
    if (button < 0) return;
    e.preventDefault();
    const [x, y] = devicePoint(e);
    Module._korvane_button(button, x, y);
    wakeGame();
  });
  const lift = (e) => {
    if (e.pointerType !== "touch" || finger !== e.pointerId) return;
    finger = null;
    if (!running || e.type === "pointercancel") return;
    const [x, y] = devicePoint(e);
    Module._korvane_touch(kTouchUp, x, y);
    wakeGame();
  };
  canvas.addEventListener("pointerup", lift);
  canvas.addEventListener("pointercancel", lift);
  canvas.addEventListener("contextmenu", (e) => e.preventDefault());

  document.getElementById("mute").addEventListener("click", () => {
    startAudio();
    muted = !muted;
    remember("korvane.muted", muted ? "1" : "0");
    applyVolume();
    canvas.focus();
  });
  document.getElementById("volume").addEventListener("input", (e) => {
    startAudio();
    volume = Number(e.target.value);
    remember("korvane.volume", String(volume));
    applyVolume();
  });
  document.getElementById("volume").addEventListener("change", () => canvas.focus());
  document.getElementById("fullscreen").addEventListener("click", toggleFullscreen);

  // The worker that keeps the site for starts without the network (web/service_worker.js),
  // registered after the first frame so that it takes nothing from the start.
  if ("serviceWorker" in navigator) {
    ready.then(() => navigator.serviceWorker.register("service_worker.js")).catch((err) => {
      console.warn("korvane: the page is not kept for playing offline (" + describe(err) + ")");
    });
  }

  new ResizeObserver(fitCanvas).observe(canvas);
  window.addEventListener("resize", fitCanvas);
  applyVolume();
  canvas.focus();

  window.korvane = {
    ready,
    picture,
    get firstFrameMs() { return firstFrameMs; },
    get ended() { return ended; },
    get wanted() { return wanted; },
    get sounding() { return audio !== null && audio.state === "running"; },
    get wantedKeys() { return wantedKeys; },
    // For the other ways of playing without a keyboard (web/gamepad.js): the keys the screen
    // offers, and where a game pixel of the graphics screen is on the page (as a fraction of
    // the picture's box, #screen).
    commands: kCommands,
    sendKey,
    keyButton: padKey,
    screenFraction: (x, y) => {
      if (!lastRect || canvas.width <= 0 || canvas.height <= 0) return null;
      return [(lastRect.x + x * lastRect.w / source.width) / canvas.width,
              (lastRect.y + y * lastRect.h / source.height) / canvas.height];
    },
    boardPlate: (number) => running ? [0, 1, 2, 3].map((corner) => Module._korvane_board_plate(number, corner)) : null,
  };
})();
