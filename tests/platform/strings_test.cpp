// Upper-casing, trimming, the attribute split and the way numbers are written.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "platform/strings.h"

namespace korvane {
namespace {

// The case with a zero byte gives its size, as a string made from the bare literal would end at
// that byte. Working on it shows that the whole size is converted, not just the part up to the
// first zero.
TEST(UpperCaseInPlace, ChangesOnlyATillZ) {
  struct Case {
    std::string text, expected;
  } cases[] = {
      {"aB1z", "AB1Z"},
      {"", ""},
      {"`az{", "`AZ{"},                // the neighbours of a and z stay
      {"j\x84\xa4 d", "J\x84\xa4 D"},  // letters outside a..z stay
      {std::string("a\0b", 3), std::string("A\0B", 3)},
  };
  for (auto c : cases) {
    UpperCaseInPlace(c.text);
    EXPECT_EQ(c.text, c.expected);
  }
}

// Bit 1 of sides trims the front and bit 2 the back; 3 does both, and 0 or 4 neither. Codes up to
// 32 count as blank, control characters included. The "\x1f" literal is split because the A behind
// it would otherwise be read as another hex digit.
TEST(TrimInPlace, Cases) {
  struct Case {
    std::string text;
    int sides;
    int16_t length;
    std::string kept;  // the first `length` characters afterwards
  } cases[] = {
      {"  AB C  ", 3, 4, "AB C"},
      {"  AB", 1, 2, "AB"},
      {"  AB  ", 1, 4, "AB  "},
      {"  AB  ", 2, 4, "  AB"},
      {"  AB  ", 0, 6, "  AB  "},
      {"  AB  ", 4, 6, "  AB  "},  // neither flag
      {"AB", 3, 2, "AB"},
      {"", 3, 0, ""},
      {"   ", 1, 0, ""},
      {"   ", 2, 0, ""},
      {"   ", 3, 0, ""},
      {"\t\r\n\x01", 1, 0, ""},
      {"\t\r\n\x01", 2, 0, ""},
      {"\x1f"
       "A\x20",
       3, 1, "A"},
      {"!A!", 3, 3, "!A!"},  // 33 is no blank
  };
  for (auto c : cases) {
    const std::string before = c.text;
    const int16_t length = TrimInPlace(c.text, c.sides);
    EXPECT_EQ(length, c.length) << '"' << before << "\" sides " << c.sides;
    EXPECT_EQ(c.text.substr(0, length), c.kept) << '"' << before << "\" sides " << c.sides;
    EXPECT_EQ(c.text.size(), before.size());  // the text's own length is unchanged
  }
}

// The four kept characters move to the front and the rest is not cleared: positions 4 to 7 still
// hold the old " C  ". A caller has to use the returned length.
TEST(TrimInPlace, LeavesTheCharactersAfterTheNewLength) {
  std::string text = "  AB C  ";
  ASSERT_EQ(TrimInPlace(text, 3), 4);
  EXPECT_EQ(text, "AB C C  ");
}

// Unlike TrimInPlace, Strip shortens the string itself. Blanks inside the text stay.
TEST(Strip, KeepsTheTextBetweenTheBlanks) {
  struct Case {
    std::string text, expected;
  } cases[] = {{"\tJD ", "JD"}, {"   ", ""}, {"", ""}, {" A B ", "A B"}, {"XY", "XY"}};
  for (auto c : cases) {
    Strip(c.text);
    EXPECT_EQ(c.text, c.expected);
  }
}

// The low four bits are the foreground, bits 4 to 6 the background, and bit 7 adds 16 to the
// foreground. 158 is 0x9E: 14 + 16 = 30 on 1.
TEST(SplitAttribute, Cases) {
  struct Case {
    int attribute;
    int16_t foreground, background;
  } cases[] = {{30, 14, 1}, {158, 30, 1}, {0, 0, 0}, {7, 7, 0}, {127, 15, 7}, {255, 31, 7}, {128, 16, 0}};
  for (const auto& c : cases) {
    // No case expects -1, so an output that was never written shows up.
    int16_t fg = -1, bg = -1;
    SplitAttribute(c.attribute, fg, bg);
    EXPECT_EQ(fg, c.foreground) << c.attribute;
    EXPECT_EQ(bg, c.background) << c.attribute;
  }
}

// A space stands where the minus would. LONG_MIN is the edge case, as its positive counterpart
// doesn't fit in a long.
TEST(NumberText, IntegersCarryASignPosition) {
  struct Case {
    long value;
    const char* text;
  } cases[] = {{0, " 0"},
               {7, " 7"},
               {100, " 100"},
               {-1, "-1"},
               {-32768, "-32768"},
               // A long is 64 bits on Linux, 32 on Windows.
               {LONG_MIN, sizeof(long) == 8 ? "-9223372036854775808" : "-2147483648"}};
  for (const auto& c : cases) EXPECT_EQ(NumberText(c.value), c.text);
  EXPECT_EQ(NumberText(static_cast<int16_t>(12)), " 12");
}

// There is no zero before the point, so 0.5 is " .5". Cutting is not rounding: 200 / 3 gives "
// 66.6", not 66.7. The full text carries up to 16 significant digits, the last one rounded.
TEST(NumberText, FractionsAsTheScoreBoardCutsThemToFiveCharacters) {
  struct Case {
    double value;
    const char* cut;
  } cases[] = {
      {100.0, " 100"}, {50.0, " 50"}, {100.0 / 3, " 33.3"}, {200.0 / 3, " 66.6"}, {50.0 / 7, " 7.14"},
      {0.5, " .5"},    {0.0, " 0"},   {12.5, " 12.5"},      {-2.25, "-2.25"},
  };
  for (const auto& c : cases) EXPECT_EQ(NumberText(c.value).substr(0, 5), c.cut) << c.value;
  EXPECT_EQ(NumberText(100.0 / 3), " 33.33333333333334");
  EXPECT_EQ(NumberText(0.05), " .05");
}

}  // namespace
}  // namespace korvane
