// How soon a key press is seen on the screen: a key is pressed through the X server (XTEST,
// as a keyboard does), the machine takes it on its next poll as the game does and draws a
// square in a new colour, and the pixel is read back from the X server until it changes.
// So the figure counts everything a player waits for: the server, SDL, the service loop, the
// drawing, the scaling and the present.
#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "backends/desktop/desktop_machine.h"
#include "backends/present/picture_layout.h"
#include "desktop_bench.h"

namespace korvane {

namespace {

using Clock = std::chrono::steady_clock;

// The square that changes colour at each key: a board square.
constexpr int kLeft = 281, kTop = 154, kRight = 314, kBottom = 177;

// The few Xlib and XTEST calls the watcher needs, loaded at run time.
struct XCalls {
  using XDisplay = void;
  XDisplay* (*open)(const char*) = nullptr;
  int (*close)(XDisplay*) = nullptr;
  void* (*get_image)(XDisplay*, unsigned long, int, int, unsigned, unsigned, unsigned long, int) = nullptr;
  int (*destroy_image)(void*) = nullptr;
  unsigned char (*keysym_to_keycode)(XDisplay*, unsigned long) = nullptr;
  int (*fake_key)(XDisplay*, unsigned, int, unsigned long) = nullptr;
  int (*set_focus)(XDisplay*, unsigned long, int, unsigned long) = nullptr;
  int (*flush)(XDisplay*) = nullptr;
  int (*sync)(XDisplay*, int) = nullptr;
  bool Load() {
    void* x11 = dlopen("libX11.so.6", RTLD_NOW);
    void* xtst = dlopen("libXtst.so.6", RTLD_NOW);
    if (!x11 || !xtst) return false;
    open = reinterpret_cast<decltype(open)>(dlsym(x11, "XOpenDisplay"));
    close = reinterpret_cast<decltype(close)>(dlsym(x11, "XCloseDisplay"));
    get_image = reinterpret_cast<decltype(get_image)>(dlsym(x11, "XGetImage"));
    destroy_image = reinterpret_cast<decltype(destroy_image)>(dlsym(x11, "XDestroyImage"));
    keysym_to_keycode = reinterpret_cast<decltype(keysym_to_keycode)>(dlsym(x11, "XKeysymToKeycode"));
    set_focus = reinterpret_cast<decltype(set_focus)>(dlsym(x11, "XSetInputFocus"));
    flush = reinterpret_cast<decltype(flush)>(dlsym(x11, "XFlush"));
    sync = reinterpret_cast<decltype(sync)>(dlsym(x11, "XSync"));
    fake_key = reinterpret_cast<decltype(fake_key)>(dlsym(xtst, "XTestFakeKeyEvent"));
    return open && close && get_image && destroy_image && keysym_to_keycode && set_focus && flush && sync && fake_key;
  }
};

// XImage's first fields, as Xlib lays them out: enough to read one 32-bit pixel.
struct ImageHead {
  int width, height, xoffset, format;
  char* data;
};

std::string Run(const std::string& command) {
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buf[256];
    while (fgets(buf, sizeof buf, p)) out += buf;
    pclose(p);
  }
  return out;
}

}  // namespace

int RunKeyBench(const DesktopOptions& options, int presses) {
  XCalls x;
  if (!x.Load()) {
    std::fprintf(stderr, "korvane_desktop_bench: the key measurement needs libX11 and libXtst\n");
    return 1;
  }
  DesktopMachine m(options);
  m.SetGraphicsMode();
  m.FillRect(0, 0, 639, 349, 7);
  m.FillRect(kLeft, kTop, kRight, kBottom, 15);
  m.WaitTicks(2);  // on view

  std::atomic<bool> failed{false};
  std::vector<double> latencies_ms;
  std::thread watcher([&] {
    auto* d = x.open(nullptr);
    const std::string id = Run("xdotool search --all --onlyvisible --pid " + std::to_string(getpid()) +
                               " --name '^KORVANE$' 2>/dev/null | head -n 1");
    const std::string size = Run("xdotool getwindowgeometry --shell " + id + " 2>/dev/null");
    int w = 0, h = 0;
    if (const auto at = size.find("WIDTH="); at != std::string::npos) w = std::atoi(size.c_str() + at + 6);
    if (const auto at = size.find("HEIGHT="); at != std::string::npos) h = std::atoi(size.c_str() + at + 7);
    if (!d || id.empty() || w <= 0 || h <= 0) {
      failed = true;
      if (d) x.close(d);
      return;
    }
    const unsigned long window = std::stoul(id);
    const PixelRect rect = PictureRect(w, h, 640, 350, options.aspect);
    const GamePoint probe = GameToWindow((kLeft + kRight) / 2, (kTop + kBottom) / 2, rect);
    auto pixel = [&]() -> uint32_t {
      auto* image = static_cast<ImageHead*>(x.get_image(d, window, probe.x, probe.y, 1, 1, ~0ul, 2 /* ZPixmap */));
      if (!image) return 0;
      uint32_t p = 0;
      std::copy_n(image->data, sizeof p, reinterpret_cast<char*>(&p));
      x.destroy_image(image);
      return p & 0xFFFFFF;
    };
    x.set_focus(d, window, 1 /* RevertToPointerRoot */, 0);
    x.sync(d, 0);
    std::mt19937 random(7);
    auto press = [&](unsigned long keysym) {
      const unsigned code = x.keysym_to_keycode(d, keysym);
      x.fake_key(d, code, 1, 0);
      x.fake_key(d, code, 0, 0);
      x.flush(d);
    };
    for (int i = 0; i < presses && !failed; ++i) {
      // At a random moment of the display's frame.
      std::this_thread::sleep_for(std::chrono::microseconds(60000 + random() % 40000));
      const uint32_t before = pixel();
      const auto t0 = Clock::now();
      press(0x20);  // space
      const auto give_up = t0 + std::chrono::seconds(2);
      while (pixel() == before && Clock::now() < give_up) {
      }
      const auto t1 = Clock::now();
      if (t1 >= give_up) failed = true;
      latencies_ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    }
    press(0xff1b);  // Escape: the end
    x.close(d);
  });

  // The "game": waits for a key with the game's polls and answers each with a new colour.
  int colour = 15;
  for (;;) {
    const InputReport r = m.PollInput(0);
    if (r.character == 27 || (failed && r.character == 0)) break;
    if (r.character == ' ') {
      colour = colour == 15 ? 1 : colour + 1;
      if (colour == 7) colour = 8;
      m.FillRect(kLeft, kTop, kRight, kBottom, colour);
    }
  }
  watcher.join();
  if (failed || latencies_ms.empty()) {
    std::printf("keys: the window could not be watched, or a key was not shown within 2 s\n");
    return 1;
  }
  std::sort(latencies_ms.begin(), latencies_ms.end());
  double sum = 0;
  for (double v : latencies_ms) sum += v;
  std::printf("keys: key to changed frame over %zu presses: median %.1f ms, mean %.1f ms, worst %.1f ms\n",
              latencies_ms.size(), latencies_ms[latencies_ms.size() / 2], sum / latencies_ms.size(),
              latencies_ms.back());
  return 0;
}

}  // namespace korvane
