// The game clock at a speed: the window's at the player's speed, and a replay's pace in the
// window and the page.
#include <gtest/gtest.h>

#include <string>

#include "backends/present/scaled_clock.h"
#include "platform/types.h"

namespace korvane {
namespace {

TEST(ScaledClock, ChangesOfSpeedNeverMakeGameTimeJumpAndWaitsEndOnTheirCycle) {
  using C = ScaledClock::Clock;
  const C::time_point t0{};
  ScaledClock clock(t0);
  EXPECT_EQ(clock.CyclesAt(t0 + std::chrono::seconds(1)), kPitHz);
  // Each change at the moment the last one left off: the readings just before and at the
  // change meet, and each second then runs at the new rate.
  C::time_point t = t0 + std::chrono::milliseconds(1234);
  for (int percent : {200, 25, 800, 100, 150, 400}) {
    SCOPED_TRACE(percent);
    const int64_t before = clock.CyclesAt(t);
    clock.SetPercent(percent, t);
    EXPECT_EQ(clock.Percent(), percent);
    EXPECT_EQ(clock.CyclesAt(t), before);
    EXPECT_LE(clock.CyclesAt(t - std::chrono::nanoseconds(1)), before);
    EXPECT_NEAR(clock.CyclesAt(t + std::chrono::seconds(1)) - before, kPitHz * percent / 100, 1);
    // A wait to a tick boundary ends at the first nanosecond the clock reads it.
    for (int64_t ticks = 1; ticks <= 40; ticks += 13) {
      const int64_t target = (before / kCyclesPerTick + ticks) * kCyclesPerTick;
      const C::time_point end = clock.TimeOfCycles(target);
      EXPECT_GE(clock.CyclesAt(end), target);
      EXPECT_LT(clock.CyclesAt(end - std::chrono::nanoseconds(1)), target);
    }
    t += std::chrono::milliseconds(777);
  }
}

// A replay's pace, in the window and the page: pause stops and starts the clock, the speed
// steps double and halve it. Every step goes on from where the clock stands; a stopped clock
// reads the same all along, and a wait for a later cycle never ends until it runs again.
TEST(ScaledClock, AReplaysPausesAndSpeedStepsKeepItsTimeContinuous) {
  using C = ScaledClock::Clock;
  const C::time_point t0{};
  ScaledClock clock(t0);
  struct Step {
    int percent;
    bool stopped;
  };
  C::time_point t = t0 + std::chrono::milliseconds(500);
  for (const Step step : {Step{200, false}, Step{200, true}, Step{800, true}, Step{800, false}, Step{400, false},
                          Step{400, true}, Step{100, false}, Step{100, true}, Step{100, false}}) {
    SCOPED_TRACE(std::to_string(step.percent) + (step.stopped ? "% stopped" : "%"));
    const int64_t before = clock.CyclesAt(t);
    clock.SetPercent(step.percent, t);
    clock.SetStopped(step.stopped, t);
    EXPECT_EQ(clock.Stopped(), step.stopped);
    EXPECT_EQ(clock.CyclesAt(t), before);
    const int64_t target = before + kCyclesPerTick;
    if (step.stopped) {
      EXPECT_EQ(clock.CyclesAt(t + std::chrono::seconds(5)), before);
      EXPECT_EQ(clock.TimeOfCycles(target), C::time_point::max());
      EXPECT_LE(clock.TimeOfCycles(before), t);
    } else {
      EXPECT_NEAR(clock.CyclesAt(t + std::chrono::seconds(1)) - before, kPitHz * step.percent / 100, 1);
      const C::time_point end = clock.TimeOfCycles(target);
      EXPECT_GE(clock.CyclesAt(end), target);
      EXPECT_LT(clock.CyclesAt(end - std::chrono::nanoseconds(1)), target);
    }
    t += std::chrono::milliseconds(333);
  }
}

}  // namespace
}  // namespace korvane
