// BLUE's legal moves: the squares that capture, how many each captures, in board order.
#include <gtest/gtest.h>

#include "board/board.h"
#include "board/moves.h"
#include "support/board_scene.h"

namespace korvane {
namespace {

using test::BoardScene;

TEST(ScanLegalMoves, ListsCapturingSquaresInBoardOrderWithTheirFlips) {
  BoardScene s;
  // (2,4): RED, RED, BLUE to the right and GREEN, BLUE up: flips 3. (10,2): RED, GREEN, BLUE,
  // mixed rivals. (9,8): GREEN, GREEN, BLUE down-left. (12,6): RED, empty, BLUE. (16,11):
  // RED, BLUE to the left.
  s.Lay({"................", ".B.......RGB....", ".G..............", "..RRB...........", "................",
         "............R.B.", "................", "................", ".......G........", "......G.........",
         ".....B.......BR."});
  s.g.legal_moves.count = 99;
  s.g.legal_moves.flips[150] = 7;  // left over from an earlier scan
  const auto before = s.Read();
  ScanLegalMoves(s.g);
  EXPECT_EQ(s.Read(), before);  // the scan draws nothing
  const LegalMoveList& list = s.g.legal_moves;
  ASSERT_EQ(list.count, 3);
  const int expected[3][3] = {{2, 4, 3}, {9, 8, 2}, {16, 11, 1}};
  for (int k = 1; k <= 3; ++k) {
    EXPECT_EQ(list.column[k], expected[k - 1][0]) << k;
    EXPECT_EQ(list.row[k], expected[k - 1][1]) << k;
    EXPECT_EQ(list.flips[k], expected[k - 1][2]) << k;
  }
  EXPECT_EQ(list.column[0], 0);
  EXPECT_EQ(list.flips[0], 0);
  for (int k = list.count + 1; k <= 200; ++k) ASSERT_EQ(list.flips[k], 0) << k;
}

TEST(ScanLegalMoves, FindsNothingOnAFullOrQuietBoard) {
  BoardScene s;
  test::BoardMap full;
  for (auto& row : full) row = "RGBRGBRGBRGBRGB#";
  s.Lay(full);
  ScanLegalMoves(s.g);
  EXPECT_EQ(s.g.legal_moves.count, 0);

  // Neighbours all empty, blocked or BLUE.
  s.Lay({"................", ".#B#............", ".B.B............", ".#B#............"});
  ScanLegalMoves(s.g);
  EXPECT_EQ(s.g.legal_moves.count, 0);
}

}  // namespace
}  // namespace korvane

namespace korvane {
namespace {

// The players' scans count a square's captures in one call: it must be what the walks in the
// eight directions find, one by one, for every mover, from every square, rivals and edges alike.
TEST(CaptureCount, IsTheSumOfTheEightWalks) {
  test::BoardScene s;
  s.Lay({"RGB#.RRRB.GGGR..", "BRRRRRRRRRRRRRRB", "G.RG.BGR#.RBBG.G", "RRRB...GGGGGGB..", "#.G.RBR.G.B.R.G.",
         ".RGB#BGR.RRBGG.R", "GGG.RRR.BBB.###.", "B.R.G.B.R.G.B.R.", "..GRB..BRG..GBR.", "RRRRRRRRRRRRRRRG",
         "G.R.B.G.R.B.G.RB"});
  const auto before = s.Read();
  struct Side {
    int mover, rival_a, rival_b;
  };
  const Side sides[] = {{kBlueColour, kRedColour, kGreenColour},
                        {kRedColour, kBlueColour, kGreenColour},
                        {kGreenColour, kBlueColour, kRedColour}};
  int capturing = 0;
  for (const Side& side : sides) {
    for (int column = 0; column <= 17; ++column) {
      for (int row = 0; row <= 12; ++row) {
        int sum = 0;
        for (Direction d : kDirections)
          sum += CaptureWalk(s.g, column, row, d, side.mover, side.rival_a, side.rival_b, false);
        ASSERT_EQ(CaptureCount(s.g, column, row, side.mover, side.rival_a, side.rival_b), sum)
            << "mover " << side.mover << " at (" << column << "," << row << ")";
        if (sum > 0) ++capturing;
      }
    }
  }
  EXPECT_GT(capturing, 40);
  EXPECT_EQ(s.Read(), before);
}

}  // namespace
}  // namespace korvane
