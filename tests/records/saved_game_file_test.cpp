// The saved-game file as bytes.
#include "records/saved_game_file.h"

#include <gtest/gtest.h>

#include <string>

namespace korvane {
namespace {

// Checks FormatSavedGame and ParseSavedGame against each other and against bytes spelled out by
// hand, with no machine or disk in between. KnownPosition supplies the game, Text and Bytes
// convert between strings and the byte vectors, and the damaged inputs are cut from a well-formed
// file. The parser either gives a whole game or an empty optional.
std::vector<uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }
std::string Text(const std::vector<uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

SavedGame KnownPosition() {
  SavedGame game;
  game.board_number = 3;
  game.colours.fill(15);
  // Squares run down the columns, 11 to a column, so column c, row r is at (c - 1) * 11 + r - 1;
  // column 16, row 11 gives 175, the last.
  game.colours[0] = 8;    // column 1, row 1
  game.colours[1] = 1;    // column 1, row 2
  game.colours[11] = 4;   // column 2, row 1
  game.colours[175] = 2;  // column 16, row 11
  return game;
}

TEST(SavedGameFile, KnownPositionIsWrittenByteForByte) {
  std::string expected = " 3 \r\n 8  1 ";
  for (int i = 2; i < 11; ++i) expected += " 15 ";
  expected += " 4 ";
  for (int i = 12; i < 175; ++i) expected += " 15 ";
  expected += " 2 ";
  EXPECT_EQ(Text(FormatSavedGame(KnownPosition())), expected);
  // The first line takes 5 bytes; 172 squares of " 15 " take 4 each and the four one-digit squares
  // 3 each, 705 in all, with no line end after the last.
  EXPECT_EQ(FormatSavedGame(KnownPosition()).size(), 5u + 4 * 172 + 3 * 4);
}

TEST(SavedGameFile, ReadBackGivesTheSameGameAndTheSameBytes) {
  const auto bytes = FormatSavedGame(KnownPosition());
  const auto game = ParseSavedGame(bytes);
  ASSERT_TRUE(game);
  EXPECT_EQ(*game, KnownPosition());
  EXPECT_EQ(FormatSavedGame(*game), bytes);
}

TEST(SavedGameFile, NumbersMaySeparateByBlanksCommasOrLineEnds) {
  std::string text = "5\n";
  for (int i = 0; i < 176; ++i) text += (i % 3 == 0 ? "1," : i % 3 == 1 ? "  4\r\n" : "\t2 ");
  const auto game = ParseSavedGame(Bytes(text));
  ASSERT_TRUE(game);
  EXPECT_EQ(game->board_number, 5);
  EXPECT_EQ(game->colours[0], 1);
  EXPECT_EQ(game->colours[1], 4);
  EXPECT_EQ(game->colours[2], 2);
}

TEST(SavedGameFile, DamagedFilesAreRefusedWhole) {
  const std::string good = Text(FormatSavedGame(KnownPosition()));
  struct Case {
    std::string name;
    std::string bytes;
    bool accepted;
  };
  // The cuts follow the layout of the good file: offset 3 is just past the board number, offset 11
  // just past the first two squares, and the last square takes 3 bytes. The binary case gives its
  // length because it starts with a zero byte.
  const Case cases[] = {
      {"empty", "", false},
      {"board number only", " 3 \r\n", false},
      {"one square short", good.substr(0, good.size() - 3), false},
      {"a word among the squares", " 3 \r\n 15  x " + good.substr(13), false},
      {"a number run into a word", " 3 \r\n 15z" + good.substr(9), false},
      {"board 0", " 0 " + good.substr(3), false},
      {"board 8", " 8 " + good.substr(3), false},
      {"board -3", "-3 " + good.substr(3), false},
      {"odd square colours kept", " 3 \r\n 99 -1 " + good.substr(11), true},
      {"more than 177 numbers", good + " 1  2  3 ", true},
      {"binary", std::string("\0\xff\x10", 3), false},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseSavedGame(Bytes(c.bytes)).has_value(), c.accepted) << c.name;
  // The parser checks the board number's range, 1 to 7, but hands odd square colours on unchanged.
  const auto odd = ParseSavedGame(Bytes(" 3 \r\n 99 -1 " + good.substr(11)));
  ASSERT_TRUE(odd);
  EXPECT_EQ(odd->colours[0], 99);
  EXPECT_EQ(odd->colours[1], -1);
}

}  // namespace
}  // namespace korvane
