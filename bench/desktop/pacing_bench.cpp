// How late each of the game's waits ends after its tick boundary, and whether the lateness
// ever adds up to a lost tick.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>

#include "backends/desktop/desktop_machine.h"
#include "desktop_bench.h"
#include "platform/pacing_sequence.h"

namespace korvane {

int RunPacingBench(const DesktopOptions& options, int seconds) {
  DesktopMachine m(options);
  m.SetGraphicsMode();
  double worst_ms = 0, sum_ms = 0, end_ms = 0;
  const PacingRun run = RunPacingSequence(m, seconds, [&](int wait, int16_t n, int64_t tick) {
    const auto now = DesktopMachine::Clock::now();
    const double late_ms =
        std::chrono::duration<double, std::milli>(now - m.TimeOfCycles(tick * kCyclesPerTick)).count();
    if (late_ms > 1000.0 / 60) std::printf("pacing: wait %d (%d ticks) ended %.1f ms late\n", wait, n, late_ms);
    worst_ms = std::max(worst_ms, late_ms);
    sum_ms += late_ms;
    end_ms = late_ms;
  });
  const double total_s = static_cast<double>(run.ticks) / kTicksPerSecond;
  std::printf(
      "pacing: %d waits over %.1f s; end of the last wait %.3f ms after its tick, worst %.3f ms, mean %.3f ms; "
      "%d slipped a tick\n",
      run.waits, total_s, end_ms, worst_ms, sum_ms / std::max(1, run.waits), run.slips);
  return 0;
}

}  // namespace korvane
