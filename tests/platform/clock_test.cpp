// The clock and the waits on the headless machine's virtual clock.
#include <gtest/gtest.h>

#include <cmath>

#include "backends/headless/headless_machine.h"

namespace korvane {
namespace {

// Puts the clock `lines` display lines past a tick boundary, so the next tick comes mid-period.
void StartMidTick(HeadlessMachine& m, int lines) {
  m.WaitTicks(1);
  m.WaitLines(lines);
}

TEST(Waits, ZeroReturnsAtOnce) {
  HeadlessMachine m(".");
  StartMidTick(m, 100);
  const int64_t before = m.NowCycles();
  m.WaitTicks(0);
  m.WaitSeconds(0);
  m.WaitLines(0);
  m.WaitTicks(-3);  // nothing to wait for
  EXPECT_EQ(m.NowCycles(), before);
}

TEST(Waits, WaitSecondsCountsEighteenTickChanges) {
  HeadlessMachine m(".");
  for (int16_t n : {1, 2, 5}) {
    const uint32_t start = m.TickCount();
    m.WaitSeconds(n);
    EXPECT_EQ(m.TickCount() - start, 18u * n);
    EXPECT_EQ(m.NowCycles() % kCyclesPerTick, 0);
  }
}

TEST(Waits, ATickWaitLastsBetweenNMinusOneAndNPeriodsAndEndsOnATick) {
  struct Case {
    int16_t n;
    int lines_past_tick;  // where in the tick period the wait starts
  } cases[] = {{1, 0}, {1, 1}, {1, 1000}, {2, 600}, {5, 1199}, {18, 10}, {100, 500}};
  for (const auto& c : cases) {
    HeadlessMachine m(".");
    StartMidTick(m, c.lines_past_tick);
    const int64_t start = m.NowCycles();
    const uint32_t start_tick = m.TickCount();
    m.WaitTicks(c.n);
    const int64_t lasted = m.NowCycles() - start;
    EXPECT_GT(lasted, (c.n - 1) * kCyclesPerTick) << c.n << " from line " << c.lines_past_tick;
    EXPECT_LE(lasted, c.n * kCyclesPerTick) << c.n << " from line " << c.lines_past_tick;
    EXPECT_EQ(m.NowCycles() % kCyclesPerTick, 0);
    EXPECT_EQ(m.TickCount() - start_tick, static_cast<uint32_t>(c.n));
  }
}

TEST(Waits, WaitLinesCountsDisplayLines) {
  const double cycles_per_line = kPitHz / kLinesPerSecond;
  for (int32_t n : {1, 10, 350, 21850}) {
    HeadlessMachine m(".");
    StartMidTick(m, 7);
    m.WaitTicks(0);
    const int64_t start = m.NowCycles();
    m.WaitLines(n);
    const double lasted = static_cast<double>(m.NowCycles() - start);
    EXPECT_GT(lasted, (n - 1) * cycles_per_line) << n;
    EXPECT_LE(lasted, n * cycles_per_line + 1) << n;
  }
}

TEST(TimeOfDay, StartsAtTheGivenTimeAndMovesByWholeTicks) {
  HeadlessOptions options;
  options.start_time_of_day_seconds = 6 * 3600 + 30 * 60;
  HeadlessMachine m(".", options);
  const double start = m.TimeOfDaySeconds();
  EXPECT_NEAR(start, 6 * 3600 + 30 * 60, 1 / kTicksPerSecond);

  // Within one tick the reading does not change; each tick moves it by one tick's length.
  m.WaitLines(100);
  EXPECT_EQ(m.TimeOfDaySeconds(), start);
  double last = start;
  for (int i = 0; i < 20; ++i) {
    m.WaitTicks(1);
    const double now = m.TimeOfDaySeconds();
    EXPECT_NEAR(now - last, 1 / kTicksPerSecond, 1e-6);
    last = now;
  }
}

TEST(TimeOfDay, WrapsAtMidnight) {
  HeadlessOptions options;
  options.start_time_of_day_seconds = 86399.9;
  HeadlessMachine m(".", options);
  m.WaitSeconds(1);
  EXPECT_LT(m.TimeOfDaySeconds(), 1.0);
}

}  // namespace
}  // namespace korvane
