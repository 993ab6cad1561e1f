// How late each of the game's waits ends after its tick boundary, and whether the lateness
// ever adds up to a lost tick.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <iterator>

#include "backends/desktop/desktop_machine.h"
#include "desktop_bench.h"

namespace korvane {

int RunPacingBench(const DesktopOptions& options, int seconds) {
  DesktopMachine m(options);
  m.SetGraphicsMode();
  static constexpr int16_t kPattern[] = {1, 2, 3, 1, 5, -1, 4, 9, 1, 1, 2, 7, -1, 3};  // -1: a second
  m.WaitTicks(1);
  int64_t tick = m.NowCycles() / kCyclesPerTick;
  const int64_t first_tick = tick;
  const int64_t last_tick = first_tick + static_cast<int64_t>(seconds * kTicksPerSecond);
  double worst_ms = 0, sum_ms = 0, end_ms = 0;
  int waits = 0, slips = 0;
  for (size_t i = 0; tick < last_tick; ++i) {
    const int16_t n = kPattern[i % std::size(kPattern)];
    if (n < 0) {
      m.WaitSeconds(1);
      tick += 18;
    } else {
      m.WaitTicks(n);
      tick += n;
    }
    const auto now = DesktopMachine::Clock::now();
    const double late_ms =
        std::chrono::duration<double, std::milli>(now - m.TimeOfCycles(tick * kCyclesPerTick)).count();
    if (m.NowCycles() / kCyclesPerTick != tick) {
      ++slips;  // a wait ran past a whole tick: the sequence lost time
      tick = m.NowCycles() / kCyclesPerTick;
    }
    if (late_ms > 1000.0 / 60) std::printf("pacing: wait %d (%d ticks) ended %.1f ms late\n", waits, n, late_ms);
    worst_ms = std::max(worst_ms, late_ms);
    sum_ms += late_ms;
    end_ms = late_ms;
    ++waits;
    // Something to present, and a few polls, as the game does between its waits.
    const int x = static_cast<int>((tick - first_tick) % 640);
    m.FillRect(x, 340, x, 349, 14);
    for (int k = 0; k < 5; ++k) m.PollInput(0);
  }
  const double total_s = static_cast<double>(tick - first_tick) / kTicksPerSecond;
  std::printf(
      "pacing: %d waits over %.1f s; end of the last wait %.3f ms after its tick, worst %.3f ms, mean %.3f ms; "
      "%d slipped a tick\n",
      waits, total_s, end_ms, worst_ms, sum_ms / std::max(1, waits), slips);
  return 0;
}

}  // namespace korvane
