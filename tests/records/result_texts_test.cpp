// The result of the counts and the score board's texts, as functions.
#include <gtest/gtest.h>

#include "records/records.h"

namespace korvane {
namespace {

// Runs tables of piece counts through DecideResult and hands the result on to MessageFor, so a row
// ties three counts to a result, a text and a colour. PercentageText and CountText are then
// checked as plain strings. No machine or board is set up, and the tests share no state.
TEST(GameResultTest, DecidedByTheTestsInTheirOrder) {
  struct Case {
    PieceCounts counts;
    GameResult result;
    std::string_view message;
    int16_t colour;
  };
  const Case cases[] = {
      {{60, 40, 20}, GameResult::BlueWins, "  YOU WON !!!", 1},
      {{41, 41, 60}, GameResult::GreenWins, "  GREEN WINS ", 2},  // a shared second place is no tie
      {{10, 50, 20}, GameResult::RedWins, "   RED WINS ", 4},
      {{40, 40, 20}, GameResult::TieGame, "   TIE GAME ", 0},
      {{50, 10, 50}, GameResult::TieGame, "   TIE GAME ", 0},  // BLUE shares the top
      {{20, 20, 20}, GameResult::ThreeWayTie, "THREE WAY TIE !", 0},
      {{30, 40, 40}, GameResult::RedGreenTie, "RED & GREEN TIE", 0},
      {{0, 0, 0}, GameResult::ThreeWayTie, "THREE WAY TIE !", 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DecideResult(c.counts), c.result) << c.counts.blue << " " << c.counts.red << " " << c.counts.green;
    EXPECT_EQ(MessageFor(c.result).text, c.message);
    EXPECT_EQ(MessageFor(c.result).colour, c.colour);
  }
}

TEST(ScoreBoardTexts, PercentagesInTheGamesNumberWritingCutToFive) {
  struct Case {
    int wins, total;
    std::string text;
  };
  // Surplus digits are dropped, not rounded, and the leading blank takes one of the five places: 2
  // of 3 is 66.66... and gives " 66.6". A total of 0 gives "0" without the blank.
  const Case cases[] = {
      {1, 3, " 33.3"},  {2, 3, " 66.6"}, {0, 3, " 0"}, {3, 3, " 100"},      {1, 2, " 50"},
      {1, 14, " 7.14"}, {1, 200, " .5"}, {0, 0, "0"},  {1, 10001, " .009"}, {32767, 98301, " 33.3"},
  };
  for (const Case& c : cases) EXPECT_EQ(PercentageText(c.wins, c.total), c.text) << c.wins << "/" << c.total;
}

// A leading blank uses up one of the four places, so " 1" gets only two blanks behind it.
TEST(ScoreBoardTexts, CountsPaddedOrCutToFour) {
  EXPECT_EQ(CountText("0"), "0   ");
  EXPECT_EQ(CountText("123"), "123 ");
  EXPECT_EQ(CountText("12345"), "1234");
  EXPECT_EQ(CountText(" 1"), " 1  ");
}

}  // namespace
}  // namespace korvane
