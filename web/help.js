// The page's help: the HELP button and F1 put the introduction picture (the game's page of rules
// and keys, with the page's keys under it) over the game until any key or click. The game hears
// none of these presses and plays on meanwhile; the help is drawn once into a canvas of its own
// over the game's, so the game's picture and the page's other work are untouched, and the page
// stays idle while it stands.
(function () {
  "use strict";
  const screen = document.getElementById("screen");
  const controls = document.getElementById("controls");

  const button = document.createElement("button");
  button.id = "help";
  button.type = "button";
  button.textContent = "HELP";
  button.title = "Help (F1)";
  controls.prepend(button);

  // Black over the whole picture's room, the help in the middle at the picture's own pixel shape
  // (the monitor's 4:3 for the 350 lines of the picture).
  const overlay = document.createElement("div");
  overlay.id = "help-overlay";
  overlay.hidden = true;
  const picture = document.createElement("canvas");
  picture.setAttribute("role", "img");
  picture.setAttribute("aria-label", "The rules and the keys");
  overlay.appendChild(picture);
  screen.appendChild(overlay);
  const kPixelHeight = 480 / 350;  // a pixel's height over its width on the monitor

  function fit() {
    if (overlay.hidden || !drawn) return;
    const aspect = picture.width / (picture.height * kPixelHeight);
    const w = Math.min(overlay.clientWidth, overlay.clientHeight * aspect);
    picture.style.width = w + "px";
    picture.style.height = w / aspect + "px";
  }
  new ResizeObserver(fit).observe(overlay);
  let drawn = false;
  let size = 0;  // the game's room for the picture's width and height

  // The picture from the game, once: null while the game is not running yet.
  function draw() {
    if (drawn) return true;
    if (typeof Module === "undefined" || !Module._korvane_help || !Module._malloc) return false;
    if (!size) size = Module._malloc(8);
    const ptr = Module._korvane_help(size);
    if (!ptr) return false;
    const w = HEAP32[size >> 2], h = HEAP32[(size >> 2) + 1];
    picture.width = w;
    picture.height = h;
    const view = picture.getContext("2d", { alpha: false });
    const image = view.createImageData(w, h);
    image.data.set(HEAPU8.subarray(ptr, ptr + w * h * 4));
    view.putImageData(image, 0, 0);
    drawn = true;
    return true;
  }

  function show() {
    if (!draw()) return;
    overlay.hidden = false;
    fit();
    button.setAttribute("aria-pressed", "true");
  }

  function hide() {
    overlay.hidden = true;
    button.setAttribute("aria-pressed", "false");
    document.getElementById("canvas").focus();
  }

  // Keys the page keeps for itself under the help, which names them.
  function pageKey(e) {
    const alt = e.altKey, ctrl = e.ctrlKey;
    return (e.code === "F11" && !alt && !ctrl) || ((e.code === "Enter" || e.code === "NumpadEnter") && alt && !ctrl) ||
           ["Shift", "Control", "Alt", "AltGraph", "Meta"].includes(e.key);
  }

  // Ahead of the page's own listener, which then never hears the key.
  window.addEventListener("keydown", (e) => {
    if (overlay.hidden) {
      if (e.code !== "F1" || e.ctrlKey || e.altKey || e.shiftKey || e.metaKey) return;
      if (!e.repeat) show();
    } else {
      if (pageKey(e)) return;
      if (!e.repeat) hide();
    }
    e.preventDefault();
    e.stopImmediatePropagation();
  }, true);
  // The overlay covers the game's canvas: a click on it reaches the help alone.
  overlay.addEventListener("pointerdown", (e) => {
    e.preventDefault();
    hide();
  });
  overlay.addEventListener("contextmenu", (e) => e.preventDefault());
  button.addEventListener("click", () => (overlay.hidden ? show() : hide()));

  window.korvaneHelp = {
    get shown() { return !overlay.hidden; },
  };
})();
