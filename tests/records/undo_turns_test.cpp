// Undo in BLUE's real turns: the snapshot of the 1st, 3rd ... turn and the U command.
#include <gtest/gtest.h>

#include "game/game_flow.h"
#include "records_scene.h"

namespace korvane::test {
namespace {

constexpr Keystroke kRight{0, 77};
constexpr Keystroke kEnter{13, 28};

BoardMap RowOne(std::string_view row) {
  BoardMap map;
  map.fill("................");
  map[0] = row;
  return map;
}

std::array<std::string, 11> Rows(const BoardMap& map) {
  std::array<std::string, 11> rows;
  for (int i = 0; i < 11; ++i) rows[i] = map[i];
  return rows;
}

// One BLUE turn: U first, a look at the board the undo left, then the move at `column` of row 1.
void TurnWithUndo(RecordsScene& s, const BoardMap& expected_after_undo, int column) {
  std::vector<Keystroke> move(static_cast<size_t>(column - 1), kRight);
  move.push_back(kEnter);
  s.Give("U");
  s.Give({"", 0, [&s, expected = Rows(expected_after_undo)] { EXPECT_EQ(s.Read(), expected); }, move});
  EXPECT_EQ(HumanTurn(s.g), TurnEnd::Next);
  EXPECT_TRUE(s.answers.empty());
}

TEST(UndoInTurns, FirstTurnKeepsSecondTakesBackThirdKeeps) {
  RecordsScene s;
  const BoardMap first = RowOne("BR..............");
  s.Lay(first);
  TurnWithUndo(s, first, 3);  // BLUE's first turn: nothing to take back
  EXPECT_EQ(s.Read()[0], "BBB.............");

  const BoardMap second = RowOne("BBBR............");  // after RED's and GREEN's turns
  s.Lay(second);
  TurnWithUndo(s, first, 3);  // second turn: back to the first turn's board
  EXPECT_EQ(s.g.counts.blue, 3);

  const BoardMap third = RowOne("BBBBBR..........");
  s.Lay(third);
  TurnWithUndo(s, third, 7);  // third turn: a new snapshot, so the board stays
  EXPECT_EQ(s.Read()[0], "BBBBBBB.........");
}

}  // namespace
}  // namespace korvane::test
