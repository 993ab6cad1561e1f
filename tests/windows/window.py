#!/usr/bin/env python3
"""The Windows program's window under Wine and a virtual X server (Xvfb), played as a player
does with xdotool: the board choice is shown, the key 3 chooses board 3, a click on a square
where BLUE captures, once BLUE's turn waits for it, places BLUE's piece there and turns the
captured one (one click, with the keyboard's focus moved away from the window first, as when
the player was in another window), and closing the window ends the program with exit code 0.

    tests/windows/window.py [WINDOWS_BUILD_DIR] [--shots DIR]   (default: build-windows)

--shots keeps the screenshots of the window taken on the way (choice.png, board.png,
placed.png). Needs Xvfb, xdotool, xwd, xwininfo and netpbm (xwdtopnm, pnmtopng for --shots)."""
import ctypes
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
BLUE, RED, GREEN, WHITE, YELLOW = 0x0000AA, 0xAA0000, 0x00AA00, 0xFFFFFF, 0xFFFF55


def near(rgb, want, tolerance=10):
    return all(abs(((rgb >> s) & 0xFF) - ((want >> s) & 0xFF)) <= tolerance for s in (16, 8, 0))


class Shot:
    """The window's client area, 640 x 480, read in game pixels (640 x 350 at 4:3)."""

    def __init__(self, width, height, rgb, left, top):
        self.width, self.height, self.rgb, self.left, self.top = width, height, rgb, left, top

    def window_pixel(self, x, y):
        i = 3 * ((self.top + y) * self.width + self.left + x)
        return (self.rgb[i] << 16) | (self.rgb[i + 1] << 8) | self.rgb[i + 2]

    def at(self, x, y):
        return self.window_pixel((2 * x + 1) * 640 // 1280, (2 * y + 1) * 480 // 700)


def board_choice(s):  # the small board 3 with its pieces
    return near(s.at(349, 87), BLUE) and near(s.at(358, 87), RED) and near(s.at(367, 87), GREEN) and \
        near(s.at(358, 95), BLUE)


def the_board(s):  # the three players' panels on top
    return near(s.at(90, 28), BLUE) and near(s.at(260, 28), RED) and near(s.at(430, 28), GREEN)


def key_banner(s):  # PRESS ANY KEY in the middle of the board
    return near(s.at(250, 190), BLUE) and near(s.at(300, 182), BLUE) and near(s.at(370, 195), BLUE)


def pointer_at(s, x, y):
    """The game's arrow pointer with its tip at game pixel (x, y): its black left edge and
    white inside, where the board has neither."""
    return all(near(s.at(x, y + r), 0) for r in range(1, 15)) and \
        all(near(s.at(x + c, y + r), WHITE) for r in range(5, 10) for c in range(1, 4)) and \
        not near(s.at(x - 1, y + 8), 0)


def blues_turn(s):
    """BLUE's turn waits for a click: BLUE's panel framed in yellow, the others not, and the
    game's pointer where each turn puts it. (The frame alone also stands for a moment while
    the game draws who begins.)"""
    return near(s.at(78, 20), YELLOW, 60) and near(s.at(211, 20), YELLOW, 60) and \
        not near(s.at(248, 20), YELLOW, 60) and not near(s.at(418, 20), YELLOW, 60) and pointer_at(s, 300, 160)


def square(s, column, row):
    c = s.at(43 + 34 * (column - 1) + 4, 58 + 24 * (row - 1) + 12)
    for name, colour in (("empty", WHITE), ("blue", BLUE), ("red", RED), ("green", GREEN)):
        if near(c, colour):
            return name
    return "other"


def blues_captures(s):
    """Empty squares where BLUE's piece closes a run of one rival colour: (square, first turned)."""
    on = lambda c, r: 1 <= c <= 16 and 1 <= r <= 11
    found = []
    for column in range(1, 17):
        for row in range(1, 12):
            if square(s, column, row) != "empty":
                continue
            for dc, dr in ((1, 0), (-1, 0), (0, 1), (0, -1), (1, 1), (1, -1), (-1, 1), (-1, -1)):
                # The game walks a diagonal only from two squares or more away from the side edges.
                if dc and dr and (column < 3 or column > 14):
                    continue
                if not on(column + dc, row + dr):
                    continue
                rival = square(s, column + dc, row + dr)
                if rival not in ("red", "green"):
                    continue
                c, r = column + dc, row + dr
                while on(c, r) and square(s, c, r) == rival:
                    c, r = c + dc, r + dr
                if on(c, r) and square(s, c, r) == "blue":
                    found.append(((column, row), (column + dc, row + dr)))
                    break
    return found


class X:
    """The X server's side: the window, its pixels, the pointer, keys and the close button."""

    def __init__(self, display):
        self.display = display
        self.env = dict(os.environ, DISPLAY=display)

    def run(self, *args):
        return subprocess.run(args, env=self.env, capture_output=True, timeout=30)

    def find_window(self, limit_s, game):
        until = time.monotonic() + limit_s
        while time.monotonic() < until and game.poll() is None:
            ids = self.run("xdotool", "search", "--onlyvisible", "--name", "^KORVANE$").stdout.split()
            if ids:
                return int(ids[-1])
            time.sleep(0.2)
        return None

    def geometry(self, window):
        out = self.run("xdotool", "getwindowgeometry", "--shell", str(window)).stdout.decode()
        values = dict(line.split("=", 1) for line in out.split() if "=" in line)
        return int(values["X"]), int(values["Y"]), int(values["WIDTH"]), int(values["HEIGHT"])

    def capture(self, window):
        """The window's pixels as a Shot of its 640 x 480 client area, or None."""
        xwd = self.run("xwd", "-silent", "-id", str(window))
        if xwd.returncode != 0:
            return None
        ppm = subprocess.run(["xwdtopnm"], input=xwd.stdout, capture_output=True).stdout
        m = re.match(rb"P6\s+(\d+)\s+(\d+)\s+(\d+)\s", ppm)
        if not m:
            return None
        width, height = int(m.group(1)), int(m.group(2))
        rgb = ppm[m.end():]
        if width < 640 or height < 480 or len(rgb) < 3 * width * height:
            return None
        # Without a window manager Wine draws the frame itself: equal borders left, right and
        # below, the caption above.
        left = (width - 640) // 2
        top = height - 480 - left
        return Shot(width, height, rgb, left, top), ppm

    def point(self, window, x, y):
        """Game pixel (x, y) as a point of the window."""
        _, _, width, height = self.geometry(window)
        left = (width - 640) // 2
        return left + x, height - 480 - left + (2 * y + 1) * 480 // 700

    def move_pointer(self, window, wx, wy):
        self.run("xdotool", "mousemove", "--window", str(window), str(wx), str(wy))

    def keys(self, *names):  # through XTEST, to the window under the pointer
        self.run("xdotool", "key", "--delay", "30", *names)

    def focus_elsewhere(self):
        """The keyboard's focus away from the window, as when the player was in another one."""
        root = re.search(rb"Window id: (0x[0-9a-f]+)", self.run("xwininfo", "-root").stdout).group(1).decode()
        self.run("xdotool", "windowfocus", root)

    def click(self, window, wx, wy):
        self.move_pointer(window, wx, wy)
        time.sleep(0.2)
        self.run("xdotool", "click", "1")

    def close(self, window):
        """What a window manager sends when the player clicks the close button."""
        xlib = ctypes.CDLL("libX11.so.6")
        xlib.XOpenDisplay.restype = ctypes.c_void_p
        xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
        xlib.XInternAtom.restype = ctypes.c_ulong
        xlib.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        xlib.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
        xlib.XFlush.argtypes = xlib.XCloseDisplay.argtypes = [ctypes.c_void_p]

        class ClientMessage(ctypes.Structure):
            _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                        ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                        ("format", ctypes.c_int), ("data", ctypes.c_long * 5), ("pad", ctypes.c_long * 12)]

        d = xlib.XOpenDisplay(self.display.encode())
        event = ClientMessage(type=33, window=window, format=32,
                              message_type=xlib.XInternAtom(d, b"WM_PROTOCOLS", 0))
        event.data[0] = xlib.XInternAtom(d, b"WM_DELETE_WINDOW", 0)
        event.data[1] = 0  # CurrentTime
        xlib.XSendEvent(d, window, 0, 0, ctypes.byref(event))
        xlib.XFlush(d)
        xlib.XCloseDisplay(d)


def main():
    args = sys.argv[1:]
    shots_dir = None
    if "--shots" in args:
        i = args.index("--shots")
        shots_dir = os.path.abspath(args[i + 1])
        del args[i:i + 2]
    windows = os.path.abspath(args[0] if args else os.path.join(ROOT, "build-windows"))
    cache = open(os.path.join(windows, "CMakeCache.txt")).read()
    deps = re.search(r"^KORVANE_WINDOWS_DEPS:\w*=(.*)$", cache, re.M).group(1)
    work = tempfile.mkdtemp(prefix="korvane-windows-window-")
    game_dir = os.path.join(work, "game")
    os.makedirs(game_dir)
    for n in range(4):
        shutil.copy(os.path.join(windows, "pictures", f"KORVANE.OV{n}"), game_dir)
    if shots_dir:
        os.makedirs(shots_dir, exist_ok=True)

    read_fd, write_fd = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_fd), "-screen", "0", "1024x768x24", "-nolisten", "tcp"],
                            pass_fds=(write_fd,), stderr=subprocess.DEVNULL)
    os.close(write_fd)
    display = ":" + os.read(read_fd, 16).decode().strip()
    os.close(read_fd)
    x = X(display)
    env = dict(x.env, WINEDEBUG=os.environ.get("WINEDEBUG", "-all"), WINEPREFIX=os.path.join(windows, "wine"), WINEPATH="Z:" + deps + "/bin",
               SDL_AUDIODRIVER="dummy")
    command = ["wine", os.path.join(windows, "korvane.exe"), "--dir", game_dir, "--no-config", "--scale", "1"]
    failures = []

    def start():
        # A Wine server of the prefix started for another display would put the window there.
        subprocess.run(["wineserver", "-w"], env=env)
        return subprocess.Popen(command, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE), time.monotonic()

    game, started = start()

    def step(what, ok):
        print(f"window: {'' if ok else 'FAILED: '}{what}", flush=True)
        if not ok:
            failures.append(what)
        return ok

    def until(done, limit_s, every=None):
        """Looks at the window until `done`; `every` is called once a second meanwhile."""
        end, next_call = time.monotonic() + limit_s, 0
        while time.monotonic() < end and game.poll() is None:
            got = x.capture(window)
            if got and done(got[0]):
                return got
            if every and time.monotonic() >= next_call:
                every()
                next_call = time.monotonic() + 1
            time.sleep(0.1)
        return None

    def keep(name, got):
        if shots_dir and got:
            png = subprocess.run(["pnmtopng"], input=got[1], capture_output=True).stdout
            open(os.path.join(shots_dir, name), "wb").write(png)

    try:
        window = x.find_window(60, game)
        for _ in range(2):
            if window is not None or game.poll() is None:
                break
            # On a busy machine Wine's desktop process at times fails to start ("no driver could
            # be loaded") and the program gets no window: again, after a pause.
            said = game.stderr.read().decode(errors="replace").strip().splitlines()
            print(f"window: the program ended before its window opened on {display} ({said[-1] if said else 'no word'}); "
                  "starting it again", flush=True)
            time.sleep(5)
            game, started = start()
            window = x.find_window(60, game)
        if not step("the window titled KORVANE opens", window is not None):
            return 1
        # The pointer over the window: keys go where it is (no window manager gives focus).
        x.move_pointer(window, *x.point(window, 320, 20))
        got = until(board_choice, 60)
        step(f"the board choice is shown ({time.monotonic() - started:.1f} s after the start)", got is not None)
        keep("choice.png", got)
        got = until(lambda s: not board_choice(s), 15, lambda: x.keys("3"))
        step("the key 3 chooses a board", got is not None)
        got = until(lambda s: the_board(s) and key_banner(s), 30)
        step("board 3 is laid out with PRESS ANY KEY", got is not None)
        got = until(lambda s: not key_banner(s), 15, lambda: x.keys("space"))
        got = until(blues_turn, 60)
        if step("BLUE's turn comes", got is not None):
            keep("board.png", got)
            captures = blues_captures(got[0])
            placed = None
            if captures:
                (column, row), (tc, tr) = captures[0]
                # One click, the focus elsewhere before it: that click places the piece too.
                x.focus_elsewhere()
                time.sleep(0.5)
                x.click(window, *x.point(window, 43 + 34 * (column - 1) + 17, 58 + 24 * (row - 1) + 12))
                placed = until(lambda s: square(s, column, row) == "blue" and square(s, tc, tr) == "blue", 10)
            step(f"a click on square ({column}, {row}) places BLUE's piece and turns the captured one"
                 if captures else "a square where BLUE captures is on the board", placed is not None)
            keep("placed.png", placed or x.capture(window))  # what the window shows after the click
        x.close(window)
        try:
            code = game.wait(15)
        except subprocess.TimeoutExpired:
            code = None
        step(f"closing the window ends the program with code 0 (code {code})", code == 0)
    finally:
        if game.poll() is None:
            game.kill()
            game.wait()
        err = game.stderr.read().decode(errors="replace").strip()
        if failures and err:
            print("window: the game said:\n  " + err.replace("\n", "\n  "))
        xvfb.terminate()
        xvfb.wait()
        shutil.rmtree(work, ignore_errors=True)
    if not failures:
        print("window: the Windows program plays in its window under Wine")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
