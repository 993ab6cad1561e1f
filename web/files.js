// The player's files, in and out of the page's store: the score board, the saved game, the
// last game's recording and every kept recording to download, and a score board or a saved
// game to bring in from a file. A file brought in is read by the game's own readers first
// (korvane_bring_in): a damaged or foreign one is refused and the stored one kept. Nothing is
// brought in while the game writes one of its files.
(function () {
  "use strict";
  const kGameDir = "/korvane";
  const kIncoming = "/incoming";
  const kRecordings = kGameDir + "/recordings";
  const kDownloads = [["DOWNLOAD SCORE BOARD", "KORVANE.SCR"], ["DOWNLOAD SAVED GAME", "KORVANE.SAV"],
                      ["DOWNLOAD LAST GAME", "last-game.krec"]];
  const kBringIns = [["BRING IN SCORE BOARD", "KORVANE.SCR", ".SCR,.scr"], ["BRING IN SAVED GAME", "KORVANE.SAV", ".SAV,.sav"]];

  // The game's writes to the store (each replacement of a file ends with one): counted while
  // they are under way.
  let writing = 0;
  let bringing = false;
  const page = Module.korvanePage;
  let answered = null;
  page.broughtIn = (ok, text) => {
    const a = answered;
    answered = null;
    if (a) a([ok, text]);
  };
  const flush = page.flushStore;
  page.flushStore = async () => {
    ++writing;
    try { return await flush(); } finally { --writing; }
  };

  function button(label, onClick) {
    const b = document.createElement("button");
    b.type = "button";
    b.textContent = label;
    b.addEventListener("click", onClick);
    return b;
  }

  function stored(path) {
    try { return FS.readFile(path); } catch (e) { return null; }
  }

  function download(name, bytes) {
    const url = URL.createObjectURL(new Blob([bytes], { type: "application/octet-stream" }));
    const a = document.createElement("a");
    a.href = url;
    a.download = name;
    document.body.append(a);
    a.click();
    a.remove();
    setTimeout(() => URL.revokeObjectURL(url), 60000);
  }

  const menu = document.createElement("dialog");
  menu.id = "files-menu";
  menu.setAttribute("aria-label", "FILES");
  const title = document.createElement("h2");
  title.textContent = "FILES";
  const said = document.createElement("p");
  said.id = "files-said";
  said.setAttribute("role", "status");
  const downloads = document.createElement("div");
  const bringIns = document.createElement("div");
  const kept = document.createElement("ul");
  kept.setAttribute("aria-label", "KEPT RECORDINGS");
  const keptTitle = document.createElement("h3");
  keptTitle.textContent = "KEPT RECORDINGS";
  const close = button("CLOSE", () => menu.close());
  menu.append(title, said, downloads, bringIns, keptTitle, kept, close);
  document.body.append(menu);

  function say(text) { said.textContent = text; }

  function cString(text) {
    const size = lengthBytesUTF8(text) + 1;
    const p = Module._malloc(size);
    stringToUTF8(text, p, size);
    return p;
  }

  // The game's own readers decide; the page only hands them the file (no more of it than the
  // largest such file and one byte, so a huge one is refused without being read).
  async function bringIn(name, file) {
    const busy = () => say(name + " not brought in: a game file is being written; try again in a moment");
    if (writing > 0 || bringing) return busy();
    bringing = true;
    try {
      const nameArg = cString(name);
      const largest = Module._korvane_largest_brought_in(nameArg);
      const bytes = new Uint8Array(await file.slice(0, largest + 1).arrayBuffer());
      if (writing > 0) {
        Module._free(nameArg);
        return busy();
      }
      try { FS.mkdir(kIncoming); } catch (e) { /* there already */ }
      const staged = kIncoming + "/" + name;
      FS.writeFile(staged, bytes);
      const fromArg = cString(staged);
      // Answered by the game at its next wait (or at once when the game has ended).
      const answer = new Promise((resolve) => { answered = resolve; });
      Module._korvane_bring_in(nameArg, fromArg);
      for (const p of [nameArg, fromArg]) Module._free(p);
      page.wake();
      const [ok, text] = await answer;
      FS.unlink(staged);
      if (ok) {
        const error = await page.flushStore();
        say(error === "" ? text : name + " is brought in for this visit only: " + error);
      } else {
        say(text);
      }
    } finally {
      bringing = false;
      refresh();
    }
  }

  for (const [label, name] of kDownloads) {
    const b = button(label, () => {
      const bytes = stored(kGameDir + "/" + name);
      if (bytes) download(name, bytes);
      else say("no " + name + " is stored yet");
    });
    b.dataset.file = name;
    downloads.append(b);
  }
  for (const [label, name, accept] of kBringIns) {
    const input = document.createElement("input");
    input.type = "file";
    input.accept = accept;
    input.hidden = true;
    input.setAttribute("aria-label", label);
    input.addEventListener("change", () => {
      const file = input.files && input.files[0];
      input.value = "";
      if (file) bringIn(name, file);
    });
    bringIns.append(button(label, () => input.click()), input);
  }

  function kib(n) { return n < 1024 ? n + " bytes" : (n / 1024).toFixed(1) + " KB"; }

  // The kept recordings, newest first, each a button named after its file.
  function refresh() {
    for (const b of downloads.children) b.disabled = stored(kGameDir + "/" + b.dataset.file) === null;
    let names = [];
    try { names = FS.readdir(kRecordings).filter((n) => n.endsWith(".krec")); } catch (e) { names = []; }
    names.sort().reverse();
    kept.replaceChildren(...names.map((n) => {
      const li = document.createElement("li");
      const b = button(n, () => {
        const bytes = stored(kRecordings + "/" + n);
        if (bytes) download(n, bytes);
      });
      const size = document.createElement("span");
      size.textContent = kib(FS.stat(kRecordings + "/" + n).size);
      li.append(b, size);
      return li;
    }));
    keptTitle.hidden = names.length === 0;
  }

  const open = button("FILES", () => {
    say("");
    refresh();
    menu.showModal();
  });
  open.id = "files";
  open.title = "The score board, the saved game and the recordings, in and out";
  document.getElementById("controls").append(open);
  menu.addEventListener("close", () => document.getElementById("canvas").focus());

  window.korvaneFiles = { get writing() { return writing; } };
})();
