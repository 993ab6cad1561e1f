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
