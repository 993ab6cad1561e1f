// The headless machine's own clock: when polling becomes a wait for input, alarms inside a
// long wait, and the time limit.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "backends/headless/headless_machine.h"

namespace korvane {
namespace {

TEST(HeadlessClock, AFewEmptyPollsTakeNoTimeThenPollingWaitsForInput) {
  HeadlessMachine m(".");
  int input_waits = 0;
  int64_t first_wait_at = -1;
  m.on_input_wait = [&](HeadlessMachine& machine) {
    if (input_waits++ == 0) first_wait_at = machine.NowCycles();
  };
  for (int i = 0; i < 10; ++i) m.PollInput(0);  // the game's ten discarding polls
  EXPECT_EQ(m.NowCycles(), 0);
  for (int i = 0; i < 200; ++i) m.PollInput(0);
  EXPECT_EQ(input_waits, 2);
  EXPECT_EQ(first_wait_at, 100 * HeadlessMachine::kIdlePollCycles);
}

TEST(HeadlessClock, AnyOtherWaitRestartsTheCountTowardsAWaitForInput) {
  HeadlessMachine m(".");
  int input_waits = 0;
  m.on_input_wait = [&](HeadlessMachine&) { ++input_waits; };
  // A game loop that polls 50 times and then waits a tick never waits for input.
  for (int round = 0; round < 20; ++round) {
    for (int i = 0; i < 60; ++i) m.PollInput(0);
    m.WaitTicks(1);
  }
  EXPECT_EQ(input_waits, 0);
}

TEST(HeadlessClock, AnAlarmStopsTheClockInsideALongWait) {
  HeadlessMachine m(".");
  std::vector<int64_t> rang;
  m.on_alarm = [&](HeadlessMachine& machine) {
    rang.push_back(machine.NowCycles());
    if (rang.size() == 1) machine.SetAlarm(machine.NowCycles() + 7 * kCyclesPerTick);
  };
  m.SetAlarm(20 * kCyclesPerTick + 5);
  m.WaitSeconds(10);
  ASSERT_EQ(rang.size(), 2u);
  EXPECT_EQ(rang[0], 20 * kCyclesPerTick + 5);
  EXPECT_EQ(rang[1], 27 * kCyclesPerTick + 5);
  EXPECT_EQ(m.TickCount(), 180u);  // the wait itself is not changed
}

TEST(HeadlessClock, StopsAtTheTimeLimit) {
  HeadlessOptions options;
  options.max_ticks = 50;
  HeadlessMachine m(".", options);
  try {
    for (;;) m.PollInput(0);
  } catch (const MachineStop& stop) {
    EXPECT_EQ(stop.exit_code, HeadlessMachine::kTimeLimitExitCode);
  }
  EXPECT_TRUE(m.TimeLimitReached());
  EXPECT_EQ(m.NowCycles(), 50 * kCyclesPerTick);
}

// The command line takes up to INT64_MAX / kCyclesPerTick ticks, and a replay adds the
// recording's own length to that: a limit that large is as good as none, never a wrapped one.
TEST(HeadlessClock, ALimitTooLargeToCountInCyclesIsNoLimit) {
  for (const int64_t max_ticks :
       {INT64_MAX / kCyclesPerTick, INT64_MAX / kCyclesPerTick + 1, int64_t{1} << 60, INT64_MAX}) {
    SCOPED_TRACE(max_ticks);
    HeadlessOptions options;
    options.max_ticks = max_ticks;
    HeadlessMachine m(".", options);
    m.WaitSeconds(100);
    for (int i = 0; i < 1000; ++i) m.PollInput(0);
    EXPECT_FALSE(m.TimeLimitReached());
    EXPECT_EQ(m.NowCycles(), 1800 * kCyclesPerTick + 990 * HeadlessMachine::kIdlePollCycles);
  }
}

}  // namespace
}  // namespace korvane
