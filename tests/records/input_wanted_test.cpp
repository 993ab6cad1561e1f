// What the game tells the machine it waits for, at each of its waits for the player, as the
// automation mode keeps it: the real program from its start, stopped at one wait a row.
#include <gtest/gtest.h>

#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "backends/headless/automation_driver.h"
#include "game/program_start.h"
#include "records/score_file.h"
#include "records_scene.h"

namespace korvane {

// A failed comparison shows what the game waited for as input-wanted.log would.
void PrintTo(const InputWanted& what, std::ostream* out) { *out << InputWantedLogLine({0, what}); }

namespace test {
namespace {

// At this time of day BLUE is drawn to play first; at the other, RED.
constexpr double kBlueFirst = 10 * 3600.0 + 30;
constexpr double kRedFirst = 10 * 3600.0 + 32;

void WriteBytes(const GameDir& dir, const char* name, const std::vector<uint8_t>& bytes) {
  std::ofstream(dir.Path() / name, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The game directory, with board 3 near its end as the saved game and a score board.
void WriteFiles(const GameDir& dir) {
  WriteBytes(dir, "KORVANE.SAV", FormatSavedGame(LastMoveOfBoardThree()));
  WriteBytes(dir, "KORVANE.SCR", FormatScoreFile(ScoreTable{}));
}

AutomationResult Play(const GameDir& dir, const std::string& script, bool mouse, double clock = kBlueFirst) {
  AutomationOptions options;
  options.game_dir = dir.Path();
  options.machine.mouse = mouse;
  options.machine.start_time_of_day_seconds = clock;
  return RunAutomation(options, script, [](Machine& m) { return ProgramStart(m); });
}

// Up to BLUE's first turn, and from there to the end of the game by the saved game's last move.
constexpr const char* kToBlue = "key 3\nkey Enter\n";
constexpr const char* kToGameEnd = "key 3\nkey Enter\nkey L\nkey Y\nclick left 570 310\n";

TEST(InputWanted, EachWaitSaysWhatItWaitsFor) {
  using W = InputWanted;
  struct Row {
    const char* wait;
    std::string script;  // ends where the game waits (or, with `end`, in the middle of its work)
    bool mouse;
    InputWanted wanted;
  };
  const std::vector<Row> rows = {
      {"the board choice", "idle\n", true, W::KeyFrom("1234567")},
      {"ready to play", "key 3\nidle\n", true, W::AnyInput(true)},
      {"ready to play, keyboard play", "key 3\nidle\n", false, W::AnyInput(false)},
      {"BLUE's turn", std::string(kToBlue) + "idle\n", true, W::Commands(true)},
      {"BLUE's turn, keyboard play", std::string(kToBlue) + "idle\n", false, W::Commands(false)},
      {"the quit question", std::string(kToBlue) + "key Q\nidle\n", true, W::KeyFrom("YN")},
      {"the score board", std::string(kToBlue) + "key C\nidle\n", true, W::AnyInput(true)},
      {"back at BLUE's turn after the score board", std::string(kToBlue) + "key C\nkey Enter\nidle\n", true,
       W::Commands(true)},
      {"the legal moves on show", std::string(kToBlue) + "key P\nwait 10\nend\n", true, W{}},
      {"the game end", std::string(kToGameEnd) + "idle\n", true, W::AnyInput(true)},
      {"the best game's initials", std::string(kToGameEnd) + "key Enter\nidle\n", true, W::Initials()},
      {"the play-again question", std::string(kToGameEnd) + "key Enter\ntype ab\nkey Enter\nkey Enter\nidle\n", true,
       W::KeyFrom("YN")},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.wait);
    GameDir dir;
    WriteFiles(dir);
    const AutomationResult run = Play(dir, row.script, row.mouse);
    ASSERT_EQ(run.end, RunEnd::ScriptEnded) << run.status;
    EXPECT_EQ(run.machine->InputWantedNow(), row.wanted);
    ASSERT_FALSE(run.inputs_wanted.empty());
    EXPECT_EQ(run.inputs_wanted.back().what, row.wanted);
  }
}

// RED and GREEN play with the game busy: from the end of the wait before them to BLUE's turn
// the game waits for nothing, and each of their turns ends with the end note.
TEST(InputWanted, NothingWhileTheComputersPlay) {
  GameDir dir;
  const AutomationResult run = Play(dir, std::string(kToBlue) + "idle\n", true, kRedFirst);
  ASSERT_EQ(run.end, RunEnd::ScriptEnded) << run.status;
  const auto& changes = run.inputs_wanted;
  ASSERT_GE(changes.size(), 3u);
  const InputWantedChange& busy = changes[changes.size() - 2];
  ASSERT_EQ(busy.what, InputWanted{});
  ASSERT_EQ(changes.back().what, InputWanted::Commands(true));
  const auto from = static_cast<int64_t>(busy.at_ticks * kCyclesPerTick);
  const auto to = static_cast<int64_t>(changes.back().at_ticks * kCyclesPerTick);
  // GREEN's note is queued as its turn ends, at the very cycle BLUE's turn begins.
  EXPECT_EQ(CountNotes(*run.machine, "MBO1L20A", from, to + 1), 2) << "RED and GREEN did not play first";
}

// A whole game, each wait begun and ended in turn, as input-wanted.log tells it.
TEST(InputWanted, AWholeGameWaitsInTurnAndTheLogSaysSo) {
  GameDir dir;
  WriteFiles(dir);
  AutomationOptions options;
  options.game_dir = dir.Path();
  options.out_dir = dir.Path() / "out";
  options.machine.start_time_of_day_seconds = kBlueFirst;
  const AutomationResult run =
      RunAutomation(options, std::string(kToGameEnd) + "key Enter\ntype ab\nkey Enter\nkey Enter\nkey N\n",
                    [](Machine& m) { return ProgramStart(m); });
  ASSERT_EQ(run.end, RunEnd::ProgramExited) << run.status;

  // The log holds the result's changes, a line each, in the order of the clock.
  std::ifstream in(options.out_dir / "input-wanted.log", std::ios::binary);
  std::vector<std::string> waits;
  for (std::string line; std::getline(in, line);) {
    ASSERT_LT(waits.size(), run.inputs_wanted.size()) << line;
    const InputWantedChange& change = run.inputs_wanted[waits.size()];
    EXPECT_EQ(line, InputWantedLogLine(change));
    if (!waits.empty()) {
      EXPECT_GE(change.at_ticks, run.inputs_wanted[waits.size() - 1].at_ticks) << line;
    }
    waits.push_back(line.substr(line.find(' ') + 1));
  }
  // Each wait is followed by nothing: the game is busy until the next one begins.
  const std::string commands = "commands PBVSLUCNQ squares clicks";
  const std::vector<std::string> each_wait = {
      "keys 1234567",                         // the board choice
      "any clicks",                           // ready
      commands,                               // L
      "keys YN",                              // load the game?
      commands,                               // the last square clicked
      "any clicks",                           // the game's end
      "initials ABCDEFGHIJKLMNOPQRSTUVWXYZ",  // the best game
      "any clicks",                           // the score board
      "keys YN",                              // play again?
  };
  std::vector<std::string> expected;
  for (const std::string& wait : each_wait) {
    expected.push_back(wait);
    expected.push_back("nothing");
  }
  EXPECT_EQ(waits, expected);
  EXPECT_EQ(waits.size(), run.inputs_wanted.size());
}

}  // namespace
}  // namespace test
}  // namespace korvane
