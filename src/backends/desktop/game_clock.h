// The desktop's game clock: the real clock's time in timer cycles, run at a speed the player
// chooses. A change of speed starts from where the clock stands, so game time never jumps.
#pragma once

#include <chrono>
#include <cstdint>
#include <mutex>

namespace korvane {

class ScaledClock {
 public:
  using Clock = std::chrono::steady_clock;

  explicit ScaledClock(Clock::time_point start, int percent = 100) : base_time_(start), percent_(percent) {}

  // Game time at real time `t`, in timer cycles since the start.
  int64_t CyclesAt(Clock::time_point t) const;
  // The first moment at which the clock reads `cycles` or more, to the nanosecond.
  Clock::time_point TimeOfCycles(int64_t cycles) const;
  // From `now` on the clock runs at `percent` of real time.
  void SetPercent(int percent, Clock::time_point now);
  int Percent() const;

 private:
  // The sound thread reads the clock too.
  mutable std::mutex mutex_;
  Clock::time_point base_time_;
  int64_t base_cycles_ = 0;
  int percent_ = 100;
};

}  // namespace korvane
