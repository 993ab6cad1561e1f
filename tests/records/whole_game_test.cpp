// A whole game in the automation mode: the real program from its start, board 3, a saved
// game loaded at BLUE's first turn, BLUE's last move filling the board, the announcement,
// the best game's initials, the score board and the play-again question.
#include <gtest/gtest.h>

#include <fstream>

#include "backends/headless/automation_driver.h"
#include "game/program_start.h"
#include "platform/game_files.h"
#include "records/saved_game_file.h"
#include "records_scene.h"

namespace korvane::test {
namespace {

TEST(WholeGame, PlayedToItsEndThroughTheScoreBoardAndThePlayAgainQuestion) {
  TempGameDir dir;
  for (const std::string_view name : kPictureFileNames) {
    const auto from = std::filesystem::path(KORVANE_BINARY_DIR) / "pictures" / name;
    if (!std::filesystem::exists(from)) GTEST_SKIP() << "the build made no pictures";
    std::filesystem::copy_file(from, dir.Path() / name);
  }
  const auto save = FormatSavedGame(LastMoveOfBoardThree());
  std::ofstream(dir.Path() / "KORVANE.SAV", std::ios::binary)
      .write(reinterpret_cast<const char*>(save.data()), static_cast<std::streamsize>(save.size()));

  const std::string script =
      "key 3\n"      // the board choice
      "key Enter\n"  // ready
      "key L\n"      // BLUE's first turn: load
      "key Y\n"
      "click left 570 310\n"  // the last empty square
      "idle\n"
      "shot end page0\n"
      "key Enter\n"  // the end of the announcement
      "type ab\n"    // the initials
      "key Enter\n"
      "idle\n"
      "shot scores page1\n"
      "key Enter\n"  // press any key
      "idle\n"
      "shot again page0\n"
      "key N\n";  // no more games
  AutomationOptions options;
  options.game_dir = dir.Path();
  const AutomationResult run = RunAutomation(options, script, [](Machine& m) { return ProgramStart(m); });
  ASSERT_EQ(run.end, RunEnd::ProgramExited) << run.status;
  EXPECT_EQ(run.exit_code, 0);

  std::ifstream in(dir.Path() / "KORVANE.SCR", std::ios::binary);
  const std::string scores((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string expected;
  for (int board = 1; board <= 7; ++board) expected += board == 3 ? "AB ,103\r\n1,0,0,0\r\n" : "---,0\r\n0,0,0,0\r\n";
  EXPECT_EQ(scores, expected);
  EXPECT_FALSE(std::filesystem::exists(dir.Path() / "KORVANE.TEM"));

  // The announcement on the board, the table with the new best, the question's banner.
  const Shot* end = run.FindShot("end");
  const Shot* table = run.FindShot("scores");
  const Shot* again = run.FindShot("again");
  ASSERT_TRUE(end && table && again);
  EXPECT_EQ(end->pixels[183 * 640 + 250], 14);  // the yellow box
  EXPECT_EQ(table->pixels[60 * 640 + 50], 1);   // the blue panel
  EXPECT_NE(again->pixels, end->pixels);        // the play-again banner over rows 6 and 7
  if (const char* docs = std::getenv("KORVANE_WRITE_DOCS")) {
    WriteIndexedPng(std::filesystem::path(docs) / "records-game-end.png", 640, 350, end->pixels);
  }
}

}  // namespace
}  // namespace korvane::test
