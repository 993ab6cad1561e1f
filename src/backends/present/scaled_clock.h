// The game clock of the window and the page: the real clock's time in timer cycles, run at a
// speed the player chooses, or stopped (a replay's pause). A change of speed, a stop and a
// start go on from where the clock stands, so game time never jumps.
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
  // The first moment at which the clock reads `cycles` or more, to the nanosecond; a stopped
  // clock never reads more than it does (Clock::time_point::max()).
  Clock::time_point TimeOfCycles(int64_t cycles) const;
  // From `now` on the clock runs at `percent` of real time.
  void SetPercent(int percent, Clock::time_point now);
  int Percent() const;
  // From `now` on the clock stands still (or runs again at its percent).
  void SetStopped(bool stopped, Clock::time_point now);
  bool Stopped() const;
  // From `now` on the clock goes on from `cycles` (a replay run on unpaced to a checkpoint).
  void GoOnFrom(int64_t cycles, Clock::time_point now);

 private:
  int64_t CyclesAtLocked(Clock::time_point t) const;
  // The clock goes on from where it stands at `now`: what changes next starts there.
  void RebaseLocked(Clock::time_point now);

  // The sound thread reads the clock too.
  mutable std::mutex mutex_;
  Clock::time_point base_time_;
  int64_t base_cycles_ = 0;
  int percent_ = 100;
  bool stopped_ = false;
};

}  // namespace korvane
