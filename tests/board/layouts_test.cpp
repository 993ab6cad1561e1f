// Laying the seven boards: the stored layouts and the random placements.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "board/board.h"
#include "board/layout_table.h"
#include "board/moves.h"
#include "support/board_scene.h"

namespace korvane {
namespace {

using test::BoardScene;

struct Tally {
  int blue = 0, red = 0, green = 0, blocked = 0, empty = 0;
};

Tally CountBoard(const BoardScene& s) {
  Tally t;
  for (const std::string& row : s.Read())
    for (char c : row) {
      t.blue += c == 'B';
      t.red += c == 'R';
      t.green += c == 'G';
      t.blocked += c == '#';
      t.empty += c == '.';
    }
  return t;
}

TEST(LayBoard, EveryBoardStartsWithItsPieces) {
  const Tally expected[7] = {{8, 8, 8, 9, 0},     {6, 6, 6, 10, 0},    {6, 6, 6, 0, 0},    {10, 10, 10, 26, 0},
                             {12, 12, 12, 16, 0}, {12, 12, 12, 16, 0}, {12, 12, 12, 12, 0}};
  for (int board = 1; board <= 7; ++board) {
    for (double start : {12 * 3600.0, 100.5, 80000.0}) {
      SCOPED_TRACE(testing::Message() << "board " << board << " at " << start);
      HeadlessOptions options;
      options.start_time_of_day_seconds = start;
      BoardScene s(test::Sheet::RealIfThere, options);
      s.g.BoardNumber = static_cast<int16_t>(board);
      LayBoard(s.g);
      const Tally got = CountBoard(s);
      const Tally& want = expected[board - 1];
      EXPECT_EQ(got.blue, want.blue);
      EXPECT_EQ(got.red, want.red);
      EXPECT_EQ(got.green, want.green);
      EXPECT_EQ(got.blocked, want.blocked);
      EXPECT_EQ(got.empty, 176 - want.blue - want.red - want.green - want.blocked);
      // The stored squares are all there, the random pieces never over them.
      if (board <= kStoredBoards) {
        for (int c = 1; c <= 16; ++c)
          for (int r = 1; r <= 11; ++r) {
            const int value = kLayoutTable[board - 1][c - 1][r - 1];
            if (value != 0) {
              ASSERT_EQ(ReadCell(s.g, c, r), value) << c << "," << r;
            }
          }
      }
    }
  }
}

TEST(LayBoard, BoardSevenDependsOnTheClock) {
  HeadlessOptions a, b;
  a.start_time_of_day_seconds = 1000;
  b.start_time_of_day_seconds = 2000;
  BoardScene first(test::Sheet::RealIfThere, a), second(test::Sheet::RealIfThere, b);
  first.g.BoardNumber = second.g.BoardNumber = 7;
  LayBoard(first.g);
  LayBoard(second.g);
  EXPECT_NE(first.Read(), second.Read());
}

TEST(RandomPlacement, FindsTheLastEmptySquares) {
  BoardScene s;
  test::BoardMap full;
  for (auto& row : full) row = "################";
  s.Lay(full);
  s.Put(16, 11, '.');
  s.Put(1, 1, '.');
  s.Put(7, 6, '.');
  // The clock stands still meanwhile: the generator must move on by itself.
  const int64_t start = s.m.NowCycles();
  RandomPlacement(s.g, Picture::RedPiece);
  RandomPlacement(s.g, Picture::BluePiece);
  RandomPlacement(s.g, Picture::GreenPiece);
  EXPECT_EQ(s.m.NowCycles(), start);
  std::string last_three = {s.Read()[10][15], s.Read()[0][0], s.Read()[5][6]};
  std::sort(last_three.begin(), last_three.end());
  EXPECT_EQ(last_three, "BGR");
}

TEST(RandomPlacement, SeedsFromTheClockBeforeEveryAttempt) {
  // A board with a few empty squares, so most attempts miss; the generator's own copy,
  // reseeded from the same clock before each pair of draws, must find the same squares.
  BoardScene s;
  test::BoardMap rows;
  for (auto& row : rows) row = "################";
  s.Lay(rows);
  for (int c : {2, 5, 9, 13, 16}) s.Put(c, c % 11 + 1, '.');
  Random model = s.m.Rng();
  for (Picture picture : {Picture::RedPiece, Picture::BluePiece, Picture::GreenPiece}) {
    int column = 0, row = 0;
    do {
      model.Reseed(s.m.TimeOfDaySeconds());
      column = static_cast<int>(model.Fraction() * 16) + 1;
      row = static_cast<int>(model.Fraction() * 11) + 1;
    } while (ReadCell(s.g, column, row, SamplePoint::Corner) != kEmptyColour);
    RandomPlacement(s.g, picture);
    Picture shown;
    ASSERT_TRUE(PictureForColour(ReadCell(s.g, column, row), shown));
    EXPECT_EQ(shown, picture) << column << "," << row;
  }
}

TEST(LayBoard, SeedsBeforeEachRoundOfPlacements) {
  // Boards 5 and 7 laid by the game and by a model of the rounds: a seed, then RED, BLUE,
  // GREEN (and a blocked square on board 7), each placement seeding before every attempt.
  for (int board : {5, 7}) {
    SCOPED_TRACE(board);
    BoardScene s;
    s.g.BoardNumber = static_cast<int16_t>(board);
    Random model = s.m.Rng();
    const double now = s.m.TimeOfDaySeconds();
    std::array<std::string, 11> want;
    for (auto& row : want) row = std::string(16, '.');
    if (board == 5)
      for (int c = 1; c <= 16; ++c)
        for (int r = 1; r <= 11; ++r)
          if (kLayoutTable[4][c - 1][r - 1] == 8) want[r - 1][c - 1] = '#';
    const std::string round = board == 7 ? "RBG#" : "RBG";
    for (int k = 0; k < 12; ++k) {
      model.Reseed(now);
      for (char piece : round) {
        int column = 0, row = 0;
        do {
          model.Reseed(now);
          column = static_cast<int>(model.Fraction() * 16) + 1;
          row = static_cast<int>(model.Fraction() * 11) + 1;
        } while (want[row - 1][column - 1] != '.');
        want[row - 1][column - 1] = piece;
      }
    }
    LayBoard(s.g);
    EXPECT_EQ(s.m.TimeOfDaySeconds(), now);
    EXPECT_EQ(s.Read(), want);
  }
}

TEST(RandomPlacement, TestsTheCornerSamplePoint) {
  BoardScene s;
  test::BoardMap full;
  for (auto& row : full) row = "################";
  s.Lay(full);
  // Square (4,4) reads empty at its main point only; (9,9) at its corner point only.
  s.m.WritePixel(s.g.ColumnX()[4] + 8, s.g.RowY()[4] + 2, 15);
  s.Put(9, 9, '.');
  s.m.WritePixel(s.g.ColumnX()[9] + 8, s.g.RowY()[9] + 2, 8);
  RandomPlacement(s.g, Picture::GreenPiece);
  EXPECT_EQ(ReadCell(s.g, 9, 9), 2);
  EXPECT_EQ(ReadCell(s.g, 4, 4, SamplePoint::Corner), 8);
}

}  // namespace
}  // namespace korvane

namespace korvane {
namespace {

// Run by hand (--gtest_also_run_disabled_tests) to look at the board as the player sees it:
// writes board1.png, board1_frame.png and board1_capture.png into $KORVANE_SNAPSHOTS (default /tmp).
TEST(LookAtTheBoard, DISABLED_WriteSnapshots) {
  const char* where = std::getenv("KORVANE_SNAPSHOTS");
  const std::filesystem::path dir = where ? where : "/tmp";
  BoardScene s;
  s.g.BoardNumber = 1;
  LayBoard(s.g);
  ShowCounts(s.g);
  DrawPanelFrame(s.m, kBlue, 14);
  ASSERT_TRUE(s.Snapshot(dir / "board1.png"));
  // BLUE at (5,5) takes GREEN (4,5) to the left and RED (4,6) down-left.
  // board1_frame.png catches the second frame of the first capture.
  s.g.MoveColumn = 5;
  s.g.MoveRow = 5;
  int waits = 0;
  s.m.on_wait = [&](int64_t) {
    if (++waits == 3) s.Snapshot(dir / "board1_frame.png");
  };
  EXPECT_EQ(HumanMoveFromKeyboard(s.g), MoveOutcome::Stands);
  s.m.on_wait = nullptr;
  DrawCursorBox(s.m, s.g.geometry, 9, 9, 14);
  ASSERT_TRUE(s.Snapshot(dir / "board1_capture.png"));
}

}  // namespace
}  // namespace korvane
