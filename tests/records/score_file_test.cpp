// The score-board file as bytes: reading fields, numeric values, counting a game, best games,
// damaged files.
#include "records/score_file.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>

#include "records/number_field.h"

namespace korvane {
namespace {

// The length comes from the view, so zero bytes inside a std::string are kept. A plain literal
// would end at its first zero byte.
std::vector<uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }
std::string Text(const std::vector<uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

// 16 bytes without blanks. A board that has just been counted has a blank before each counter that
// is not negative.
const std::string kDefaultBoard = "---,0\r\n0,0,0,0\r\n";

std::string DefaultBoards(int n) {
  std::string text;
  for (int i = 0; i < n; ++i) text += kDefaultBoard;
  return text;
}

// Seven boards of two lines make the 14. The second check ties the text to the default member
// values: parsing the default file must give the same table as an empty initializer.
TEST(ScoreFile, DefaultFileIsFourteenLinesEndedByCrLf) {
  EXPECT_EQ(Text(DefaultScoreFile()), DefaultBoards(7));
  EXPECT_EQ(ParseScoreFile(DefaultScoreFile()), ScoreTable{});
}

// Leading blanks are skipped, text after the number is ignored, and text without a number gives 0.
// Halves go to the even neighbour, so 2.5 becomes 2 and 3.5 becomes 4. Values beyond 16 bits stop
// at 32767 or -32768 instead of wrapping.
TEST(ScoreFile, FieldValueTakesTheLeadingNumber) {
  struct Case {
    std::string_view text;
    int16_t value;
  };
  const Case cases[] = {
      {"0", 0},   {" 1", 1},        {"45", 45},       {"---", 0},         {"", 0},
      {"abc", 0}, {"12abc", 12},    {"  -3", -3},     {"2.5", 2},         {"3.5", 4},
      {"2.6", 3}, {"32767", 32767}, {"40000", 32767}, {"-40000", -32768}, {"99999999999", 32767},
      {".", 0},   {"-", 0},         {"+7", 7},
  };
  for (const Case& c : cases) EXPECT_EQ(FieldValue(c.text), c.value) << "\"" << c.text << "\"";
}

// Blanks around a bare field are dropped but those inside it stay. Quotes keep commas and outer
// blanks, anything between the closing quote and the next comma is lost, and an unclosed quote
// runs to the end of the line. An empty line still gives one empty field.
TEST(ScoreFile, FieldReaderSkipsBlanksAndHonoursQuotes) {
  struct Case {
    std::string_view line;
    std::vector<std::string> fields;
  };
  const Case cases[] = {
      {"---,0", {"---", "0"}},
      {"AB ,45", {"AB", "45"}},
      {" 1, 0, 0, 0", {"1", "0", "0", "0"}},
      {"  X Y  ,  7  ", {"X Y", "7"}},
      {"\"A,B\",45", {"A,B", "45"}},
      {"\" Q \" junk,3", {" Q ", "3"}},
      {"\"open", {"open"}},
      {"", {""}},
      {"1,,2", {"1", "", "2"}},
  };
  for (const Case& c : cases) EXPECT_EQ(ReadFields(c.line), c.fields) << c.line;
  // A field holds at most 255 characters; the rest is cut off.
  EXPECT_EQ(ReadFields(std::string(300, 'x'))[0].size(), 255u);
}

// The one reader of numbers both files share: how much of the text the number takes decides
// whether a saved game's token is a number at all.
TEST(ScoreFile, ALeadingNumberSaysHowFarItReaches) {
  struct Case {
    std::string_view text;
    // The rounded value and the number of characters it used, or nothing when the text does not
    // start with a number.
    std::optional<std::pair<int16_t, size_t>> number;
  };
  // Unlike FieldValue, a leading blank means no number here. The length covers all the digits and
  // the point even where the value is rounded or capped: ".5" gives 0 with length 2, and "99999"
  // gives 32767 with length 5.
  const Case cases[] = {
      {"15", {{15, 2}}},  {"12abc", {{12, 2}}}, {"-3 ", {{-3, 2}}}, {"3.", {{3, 2}}},
      {"2.6x", {{3, 3}}}, {".5", {{0, 2}}},     {"+7", {{7, 2}}},   {"99999", {{32767, 5}}},
      {" 1", {}},         {"abc", {}},          {"-", {}},          {".", {}},
      {"", {}},
  };
  for (const Case& c : cases) {
    const auto number = ReadLeadingNumber(c.text);
    // This has to stop the test on a mismatch, because the block below reads c.number whenever a
    // number was returned.
    ASSERT_EQ(number.has_value(), c.number.has_value()) << c.text;
    if (number) {
      EXPECT_EQ(number->value, c.number->first) << c.text;
      EXPECT_EQ(number->length, c.number->second) << c.text;
    }
  }
}

TEST(ScoreFile, FirstBlueWinOnBoardThreeThenTheInitials) {
  ScoreTable table = ParseScoreFile(DefaultScoreFile());
  // CountResult raises the counter and reports a new best, but does not store it: the line written
  // next still says "---,0". Storing is left to StoreBestGame.
  EXPECT_TRUE(CountResult(table, 3, GameResult::BlueWins, 45));
  EXPECT_EQ(Text(FormatScoreFile(table)), DefaultBoards(2) + "---,0\r\n 1, 0, 0, 0\r\n" + DefaultBoards(4));

  // The best-game rewrite reads the file again and stores count and initials.
  table = ParseScoreFile(FormatScoreFile(table));
  // Parsing dropped the blanks before the counters and StoreBestGame does not touch them, so they
  // come out as bare digits.
  StoreBestGame(table, 3, 45, "AB ");
  EXPECT_EQ(Text(FormatScoreFile(table)), DefaultBoards(2) + "AB ,45\r\n1,0,0,0\r\n" + DefaultBoards(4));

  // The same win again with the same count: counted, but no new best.
  table = ParseScoreFile(FormatScoreFile(table));
  // The padding blank is lost when the file is read, so the next rewrite has "AB,45" where the
  // last one had "AB ,45".
  EXPECT_EQ(table[2].initials, "AB");
  EXPECT_FALSE(CountResult(table, 3, GameResult::BlueWins, 45));
  EXPECT_EQ(Text(FormatScoreFile(table)), DefaultBoards(2) + "AB,45\r\n 2, 0, 0, 0\r\n" + DefaultBoards(4));
  EXPECT_TRUE(CountResult(table, 3, GameResult::BlueWins, 46));
}

// Counting turns all four counters of its own board into numbers with a leading blank. Board 3 is
// only read and written back, so its blanks vanish while its values stay.
TEST(ScoreFile, AGameOnBoardTwoDropsTheBlanksOfOtherBoards) {
  const std::string before = DefaultBoards(2) + "---,0\r\n 1, 0, 0, 0\r\n" + DefaultBoards(4);
  ScoreTable table = ParseScoreFile(Bytes(before));
  EXPECT_FALSE(CountResult(table, 2, GameResult::RedWins, 10));
  EXPECT_EQ(Text(FormatScoreFile(table)),
            kDefaultBoard + "---,0\r\n 0, 1, 0, 0\r\n" + "---,0\r\n1,0,0,0\r\n" + DefaultBoards(4));
}

// Every kind of tie grows the same fourth counter. Each case starts with an empty table whose best
// is 0, so 100 pieces would be a best for any result if the winner were not looked at. Board 7
// also checks the last valid board number.
TEST(ScoreFile, EveryResultGrowsItsCounterAndOnlyBlueWinsCanBeABest) {
  struct Case {
    GameResult result;
    std::string counters;
    bool best;
  };
  const Case cases[] = {
      {GameResult::BlueWins, " 1, 0, 0, 0", true},     {GameResult::RedWins, " 0, 1, 0, 0", false},
      {GameResult::GreenWins, " 0, 0, 1, 0", false},   {GameResult::TieGame, " 0, 0, 0, 1", false},
      {GameResult::ThreeWayTie, " 0, 0, 0, 1", false}, {GameResult::RedGreenTie, " 0, 0, 0, 1", false},
  };
  for (const Case& c : cases) {
    ScoreTable table;
    EXPECT_EQ(CountResult(table, 7, c.result, 100), c.best);
    EXPECT_EQ(Text(FormatScoreFile(table)), DefaultBoards(6) + "---,0\r\n" + c.counters + "\r\n");
  }
}

// The stored text stays as it was read; only the comparison takes it as 0, so a win with 1 piece
// beats it. The last check shows that an equal count is no new best.
TEST(ScoreFile, ABestThatIsNoNumberCountsAsZero) {
  ScoreTable table = ParseScoreFile(Bytes("---,---\r\n0,0,0,0\r\n"));
  EXPECT_EQ(table[0].best, "---");
  EXPECT_TRUE(CountResult(table, 1, GameResult::BlueWins, 1));
  table[0].best = "ZZ";
  EXPECT_TRUE(CountResult(table, 1, GameResult::BlueWins, 1));
  table[0].best = "5";
  EXPECT_FALSE(CountResult(table, 1, GameResult::BlueWins, 5));
}

// Counting a BLUE win rewrites the other counters too, so 40000 is capped although GREEN did not
// win. A minus sign takes the place of the leading blank, and a negative counter still goes up by
// one, from -5 to -4.
TEST(ScoreFile, CountersStopAtTheLargest16BitValue) {
  ScoreTable table = ParseScoreFile(Bytes("---,0\r\n32767,-5,40000,7\r\n"));
  CountResult(table, 1, GameResult::BlueWins, 1);
  EXPECT_EQ(table[0].blue_wins, " 32767");
  EXPECT_EQ(table[0].red_wins, "-5");
  EXPECT_EQ(table[0].green_wins, " 32767");
  EXPECT_EQ(table[0].ties, " 7");
  CountResult(table, 1, GameResult::RedWins, 1);
  EXPECT_EQ(table[0].red_wins, "-4");
}

// The initials arrive already three characters long and are written with their blanks. The count
// has no blank before it, unlike the counters CountResult writes.
TEST(ScoreFile, InitialsPaddedToThreeAndCountAsBareDigits) {
  struct Case {
    std::string initials;
    std::string line;
  };
  const Case cases[] = {{"X  ", "X  ,9"}, {"AB ", "AB ,9"}, {"XYZ", "XYZ,9"}, {"???", "???,9"}};
  for (const Case& c : cases) {
    ScoreTable table;
    StoreBestGame(table, 1, 9, c.initials);
    EXPECT_EQ(Text(FormatScoreFile(table)).substr(0, c.line.size() + 2), c.line + "\r\n");
  }
}

// A damaged file: what is there is read, the rest is the default, the next rewrite is whole.
TEST(ScoreFile, DamagedFilesKeepWhatIsThere) {
  struct Case {
    std::string name;
    std::string bytes;
    ScoreRecord board1;
    ScoreRecord board2;
  };
  const ScoreRecord def;
  // Missing or empty fields get their defaults one by one, so a short line keeps the fields it
  // has. The binary case gives its length of 5 because it contains a zero byte. Surplus fields and
  // lines are ignored.
  const Case cases[] = {
      {"empty", "", def, def},
      {"one line", "JD,50", {"JD", "50", "0", "0", "0", "0"}, def},
      {"short counter line", "JD,50\r\n3,4\r\n", {"JD", "50", "3", "4", "0", "0"}, def},
      {"no line end at the end", "---,0\r\n1,2,3,4", {"---", "0", "1", "2", "3", "4"}, def},
      {"unix line ends", "A,1\n2,3,4,5\nB,6\n", {"A", "1", "2", "3", "4", "5"}, {"B", "6", "0", "0", "0", "0"}},
      {"empty fields", ",\r\n,,,\r\n", def, def},
      {"binary junk",
       std::string("\x01\xff\0,\x80", 5),
       {std::string("\x01\xff\0", 3), "\x80", "0", "0", "0", "0"},
       def},
      {"extra fields and lines", "A,1,2\r\n1,2,3,4,5\r\n" + DefaultBoards(7), {"A", "1", "1", "2", "3", "4"}, def},
  };
  for (const Case& c : cases) {
    const ScoreTable table = ParseScoreFile(Bytes(c.bytes));
    EXPECT_EQ(table[0], c.board1) << c.name;
    EXPECT_EQ(table[1], c.board2) << c.name;
    for (int n = 2; n < 7; ++n) EXPECT_EQ(table[n], def) << c.name;
    const std::string rewritten = Text(FormatScoreFile(table));
    // Whatever was read must survive a rewrite unchanged, odd bytes included.
    EXPECT_EQ(ParseScoreFile(Bytes(rewritten)), table) << c.name;
    size_t line_ends = 0;
    // Adds 1 for each CR LF pair. Writing i + 1 on the left avoids the wrap that size() - 1 would
    // have on an empty text.
    for (size_t i = 0; i + 1 < rewritten.size(); ++i) line_ends += rewritten.compare(i, 2, "\r\n") == 0;
    EXPECT_EQ(line_ends, 14u) << c.name;
  }
}

// Without quotes the line would read back as initials "A" and best "B". The test compares tables
// and not bytes, so the exact quoting is left open.
TEST(ScoreFile, AQuotedFieldWithACommaIsWrittenBackQuoted) {
  const ScoreTable table = ParseScoreFile(Bytes("\"A,B\",45\r\n"));
  EXPECT_EQ(table[0].initials, "A,B");
  EXPECT_EQ(ParseScoreFile(FormatScoreFile(table)), table);
}

}  // namespace
}  // namespace korvane
