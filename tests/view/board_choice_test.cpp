// The board choice's picture read back: a point on a board's plate is that board's digit, a
// point between or beside the plates none, and only while the game waits for a board.
#include "view/board_choice.h"

#include <gtest/gtest.h>

namespace korvane {
namespace {

TEST(BoardChoice, APointOnABoardsPlateIsItsDigitAndBetweenThePlatesNone) {
  struct Case {
    int x, y;
    char digit;
  };
  const Case cases[] = {
      {6, 38, '1'},    {158, 165, '1'},  {159, 100, 0},    {164, 100, '2'}, {82, 100, '1'},
      {398, 100, '3'}, {556, 100, '4'},  {634, 100, 0},    {5, 100, 0},     {82, 37, 0},
      {82, 166, 0},    {85, 170, '5'},   {237, 297, '5'},  {238, 230, 0},   {243, 230, '6'},
      {553, 230, '7'}, {554, 230, 0},    {320, 320, 0},    {320, 20, 0},    {84, 230, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(BoardChoiceDigitAt(c.x, c.y), c.digit) << "(" << c.x << ", " << c.y << ")";
  }
  for (int n = 1; n <= 7; ++n) {
    const ChoicePlate p = ChoicePlateOf(n);
    const char digit = static_cast<char>('0' + n);
    EXPECT_EQ(BoardChoiceDigitAt(p.mini_x + kChoiceMiniW / 2, p.mini_y + kChoiceMiniH / 2), digit) << n;
    EXPECT_EQ(BoardChoiceDigitAt(p.x1, p.y1), digit) << n;
    EXPECT_EQ(BoardChoiceDigitAt(p.x2, p.y2), digit) << n;
    EXPECT_EQ(BoardChoiceDigitAt(p.x1 - 1, p.y1), 0) << n;
    EXPECT_EQ(BoardChoiceDigitAt(p.x2, p.y2 + 1), 0) << n;
  }
}

TEST(BoardChoice, AClickIsABoardsKeyOnlyWhileTheGameWaitsForABoard) {
  const ChoicePlate board6 = ChoicePlateOf(6);
  const int x = board6.mini_x + 10, y = board6.mini_y + 10;
  const Keystroke six = ClickAsKey(InputWanted::KeyFrom(kBoardChoiceKeys), x, y);
  EXPECT_EQ(six.character, '6');
  EXPECT_EQ(six.scan, 7);  // the PC's scan code of the 6 key
  EXPECT_EQ(ClickAsKey(InputWanted::KeyFrom(kBoardChoiceKeys), 320, 20).character, 0);
  for (const InputWanted& other : {InputWanted::KeyFrom("YN"), InputWanted::Commands(true), InputWanted::Initials(),
                                   InputWanted::AnyInput(true), InputWanted{}}) {
    EXPECT_EQ(ClickAsKey(other, x, y).character, 0) << static_cast<int>(other.kind);
  }
}

}  // namespace
}  // namespace korvane
