// How soon a key press is seen on the screen: a key is pressed through the X server (XTEST,
// as a keyboard does), the machine takes it on its next poll as the game does and draws a
// square in a new colour, and the pixel is read back from the X server until it changes.
// So the figure counts everything a player waits for: the server, SDL, the service loop, the
// drawing, the scaling and the present.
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
#include "support/x_window.h"

namespace korvane {

namespace {

using Clock = std::chrono::steady_clock;

// The square that changes colour at each key: a board square.
constexpr int kLeft = 281, kTop = 154, kRight = 314, kBottom = 177;

}  // namespace

int RunKeyBench(const DesktopOptions& options, int presses) {
  if (!test::XDisplay().CanPressKeys()) {
    std::fprintf(stderr, "korvane_desktop_bench: the key measurement needs an X server, libX11 and libXtst\n");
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
    // A connection of its own, on this thread: the machine's is SDL's.
    test::XDisplay x;
    const auto window = test::FindGameWindow(getpid());
    const auto size = window ? x.Size(*window) : std::nullopt;
    if (!window || !size || size->first <= 0 || size->second <= 0) {
      failed = true;
      return;
    }
    const PixelRect rect = PictureRect(size->first, size->second, 640, 350, options.aspect);
    const GamePoint probe = GameToWindow((kLeft + kRight) / 2, (kTop + kBottom) / 2, rect);
    auto pixel = [&] { return x.Pixel(*window, probe.x, probe.y); };
    x.Focus(*window);
    std::mt19937 random(7);
    for (int i = 0; i < presses && !failed; ++i) {
      // At a random moment of the display's frame.
      std::this_thread::sleep_for(std::chrono::microseconds(60000 + random() % 40000));
      const uint32_t before = pixel();
      const auto t0 = Clock::now();
      x.PressKey(0x20);  // space
      const auto give_up = t0 + std::chrono::seconds(2);
      while (pixel() == before && Clock::now() < give_up) {
      }
      const auto t1 = Clock::now();
      if (t1 >= give_up) failed = true;
      latencies_ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    }
    x.PressKey(0xff1b);  // Escape: the end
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
