// The game clock at the player's speed (the window's) or a replay's pace (the window's and the page's).
#include "backends/present/scaled_clock.h"

#include "platform/types.h"

namespace korvane {

namespace {
constexpr int64_t kNanosPerSecond = 1'000'000'000;
// Wide enough for days of nanoseconds times the timer's rate and the speed.
__extension__ typedef __int128 Int128;

int64_t Nanos(ScaledClock::Clock::duration d) {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(d).count();
}

// Cycles in `ns` nanoseconds at `percent`, rounded down (towards minus infinity).
int64_t CyclesIn(int64_t ns, int percent) {
  const Int128 num = Int128{ns} * kPitHz * percent;
  const Int128 den = Int128{kNanosPerSecond} * 100;
  const Int128 q = num / den;
  return static_cast<int64_t>(num % den < 0 ? q - 1 : q);
}
}  // namespace

int64_t ScaledClock::CyclesAtLocked(Clock::time_point t) const {
  return stopped_ ? base_cycles_ : base_cycles_ + CyclesIn(Nanos(t - base_time_), percent_);
}

int64_t ScaledClock::CyclesAt(Clock::time_point t) const {
  std::lock_guard lock(mutex_);
  return CyclesAtLocked(t);
}

ScaledClock::Clock::time_point ScaledClock::TimeOfCycles(int64_t cycles) const {
  std::lock_guard lock(mutex_);
  if (stopped_) return cycles <= base_cycles_ ? base_time_ : Clock::time_point::max();
  // The smallest ns with CyclesIn(ns) >= cycles - base: rounded up.
  const Int128 per = Int128{kPitHz} * percent_;
  const Int128 scaled = Int128{cycles - base_cycles_} * kNanosPerSecond * 100;
  Int128 ns = scaled / per;
  if (ns * per < scaled) ++ns;
  return base_time_ + std::chrono::duration_cast<Clock::duration>(std::chrono::nanoseconds(static_cast<int64_t>(ns)));
}

void ScaledClock::RebaseLocked(Clock::time_point now) {
  base_cycles_ = CyclesAtLocked(now);
  base_time_ = now;
}

void ScaledClock::SetPercent(int percent, Clock::time_point now) {
  std::lock_guard lock(mutex_);
  RebaseLocked(now);
  percent_ = percent;
}

int ScaledClock::Percent() const {
  std::lock_guard lock(mutex_);
  return percent_;
}

void ScaledClock::SetStopped(bool stopped, Clock::time_point now) {
  std::lock_guard lock(mutex_);
  RebaseLocked(now);
  stopped_ = stopped;
}

void ScaledClock::GoOnFrom(int64_t cycles, Clock::time_point now) {
  std::lock_guard lock(mutex_);
  base_cycles_ = cycles;
  base_time_ = now;
}

bool ScaledClock::Stopped() const {
  std::lock_guard lock(mutex_);
  return stopped_;
}

}  // namespace korvane
