// A game on board 3 played from an automation script, as a bug report or the docs would.
#include <gtest/gtest.h>

#include "backends/headless/automation_driver.h"
#include "game/program_start.h"
#include "support/board_scene.h"

namespace korvane {
namespace {

using namespace korvane::test;

AutomationResult RunScript(const GameDir& dir, const std::string& script) {
  AutomationOptions options;
  options.game_dir = dir.Path();
  options.machine.start_time_of_day_seconds = 10 * 3600.0 + 30;
  return RunAutomation(options, script, [](Machine& m) { return ProgramStart(m); });
}

TEST(Script, BoardThreeThroughSeveralRoundsOfAllThreePlayers) {
  GameDir dir;
  const auto marker = SheetSquares(dir.Path())[3];
  // Each BLUE turn asks for the legal moves, looks at them during the hint and clicks the
  // first; the script grows by one turn per run, as someone writing it by hand would.
  std::string script = "key 3\nkey Space\nidle\nshot after0 page0\n";
  constexpr int kTurns = 4;
  for (int turn = 1; turn <= kTurns; ++turn) {
    const std::string hint = "key p\nwait 20\nshot hint" + std::to_string(turn) + " page0\n";
    AutomationResult probe = RunScript(dir, script + hint);
    ASSERT_EQ(probe.end, RunEnd::ScriptEnded) << probe.status;
    const Shot* shot = probe.FindShot("hint" + std::to_string(turn));
    ASSERT_NE(shot, nullptr);
    int column = 0, row = 0;
    for (int c = 1; c <= 16 && column == 0; ++c)
      for (int r = 1; r <= 11 && column == 0; ++r)
        if (PageHasBlock(shot->pixels, marker, ColumnX(c), RowY(r))) column = c, row = r;
    ASSERT_NE(column, 0) << "no legal move shown on turn " << turn;
    script += hint + "click left " + std::to_string(ColumnX(column) + 9) + " " + std::to_string(RowY(row) + 3) +
              "\nidle\nshot after" + std::to_string(turn) + " page0\n";
  }

  AutomationResult run = RunScript(dir, script);
  ASSERT_EQ(run.end, RunEnd::ScriptEnded) << run.status;
  const auto sounds = SoundsOf(*run.machine);
  for (int turn = 1; turn <= kTurns; ++turn) {
    SCOPED_TRACE(turn);
    const Shot* before = run.FindShot("after" + std::to_string(turn - 1));
    const Shot* after = run.FindShot("after" + std::to_string(turn));
    ASSERT_TRUE(before && after);
    // BLUE is to move again, the board has changed, and in between RED and GREEN each ended
    // one turn with the end note.
    EXPECT_EQ(YellowFrame(after->pixels), 1);
    EXPECT_NE(ReadBoard(after->pixels), ReadBoard(before->pixels));
    const auto from = static_cast<int64_t>(before->at_ticks * kCyclesPerTick);
    const auto to = static_cast<int64_t>(after->at_ticks * kCyclesPerTick);
    int end_notes = 0;
    for (const Sound& s : sounds)
      end_notes += s.is_note && s.music == "MBO1L20A" && s.start_cycles >= from && s.start_cycles < to;
    EXPECT_EQ(end_notes, 2);
  }
}

}  // namespace
}  // namespace korvane
