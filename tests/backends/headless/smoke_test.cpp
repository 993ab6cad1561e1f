/*
 * Checks that a one-second wait adds exactly 18 to the tick count, starting from tick one.
 */
#include <gtest/gtest.h>

#include "backends/headless/headless_machine.h"

namespace korvane {
namespace {

TEST(HeadlessMachine, WaitSecondsCountsEighteenTicks) {
  HeadlessMachine m(".");
  m.WaitTicks(1);
  const uint32_t start = m.TickCount();
  m.WaitSeconds(1);
  EXPECT_EQ(m.TickCount() - start, 18u);
}

}  // namespace
}  // namespace korvane
