// Board order: column 1 to 16 outer, row 1 to 11 inner, for the walk and the square index.
#include <gtest/gtest.h>

#include <vector>

#include "state/board_order.h"

namespace korvane {
namespace {

// The index is 11 * (column - 1) + row - 1, so column 9, row 5 gives 88 + 4 = 92. The last loop
// checks both conversions against the walk for every square.
TEST(BoardOrder, TheWalkGoesDownEachColumnAndTheIndexFollowsIt) {
  std::vector<Square> walked;
  EXPECT_TRUE(ForEachSquare([&](int16_t column, int16_t row) { walked.push_back({column, row}); }));
  // The loops below index `walked` directly, so a short walk must end the test here.
  ASSERT_EQ(walked.size(), static_cast<size_t>(kBoardSquares));
  struct Case {
    int index;
    Square square;
  };
  const Case cases[] = {{0, {1, 1}}, {1, {1, 2}}, {10, {1, 11}}, {11, {2, 1}}, {92, {9, 5}}, {175, {16, 11}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    EXPECT_EQ(walked[static_cast<size_t>(c.index)], c.square);
  }
  for (int index = 0; index < kBoardSquares; ++index) {
    const Square& s = walked[static_cast<size_t>(index)];
    ASSERT_EQ(SquareIndex(s.column, s.row), index);
    ASSERT_EQ(SquareAtIndex(index), s);
  }
}

TEST(BoardOrder, AVisitThatAnswersFalseEndsTheWalkThere) {
  int visits = 0;
  const bool whole = ForEachSquare([&](int column, int row) {
    ++visits;
    return !(column == 2 && row == 3);
  });
  EXPECT_FALSE(whole);
  // The square that answers false counts as visited: column 2, row 3 has index 13, which makes 14
  // visits.
  EXPECT_EQ(visits, SquareIndex(2, 3) + 1);
}

}  // namespace
}  // namespace korvane
