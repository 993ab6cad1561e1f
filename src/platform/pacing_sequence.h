// A fixed sequence of the game's kinds of waits (a few ticks, a whole second), with a column
// drawn and a few polls between them as the game does, for measuring how late each wait ends
// after its tick boundary. The desktop bench and the page's pacing mode both run it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>

#include "platform/types.h"

namespace korvane {

struct PacingRun {
  int waits = 0;
  int slips = 0;      // waits that ran past a whole tick: the sequence lost time
  int64_t ticks = 0;  // from the first wait's start to the last one's end
};

// Runs the sequence for `seconds` of game time on machine `m` (in graphics mode). After each
// wait, before anything else happens, after_wait(index, ticks, tick) is called with the wait's
// number, its length (-1 for a second) and the tick boundary it should have ended at.
template <typename MachineType, typename AfterWait>
PacingRun RunPacingSequence(MachineType& m, double seconds, AfterWait&& after_wait) {
  static constexpr int16_t kPattern[] = {1, 2, 3, 1, 5, -1, 4, 9, 1, 1, 2, 7, -1, 3};  // -1: a second
  m.WaitTicks(1);
  int64_t tick = m.NowCycles() / kCyclesPerTick;
  const int64_t first_tick = tick;
  const int64_t last_tick = first_tick + static_cast<int64_t>(seconds * kTicksPerSecond);
  PacingRun run;
  for (std::size_t i = 0; tick < last_tick; ++i) {
    const int16_t n = kPattern[i % std::size(kPattern)];
    if (n < 0) {
      m.WaitSeconds(1);
      tick += 18;
    } else {
      m.WaitTicks(n);
      tick += n;
    }
    after_wait(run.waits, n, tick);
    if (m.NowCycles() / kCyclesPerTick != tick) {
      ++run.slips;
      tick = m.NowCycles() / kCyclesPerTick;
    }
    ++run.waits;
    // Something to present, and a few polls, as the game does between its waits.
    const int x = static_cast<int>((tick - first_tick) % 640);
    m.FillRect(x, 340, x, 349, 14);
    for (int k = 0; k < 5; ++k) m.PollInput(0);
  }
  run.ticks = tick - first_tick;
  return run;
}

}  // namespace korvane
