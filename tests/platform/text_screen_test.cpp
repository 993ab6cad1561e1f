// The 80 x 25 text screen.
#include <gtest/gtest.h>

#include <string>

#include "platform/text_screen.h"

namespace korvane {
namespace {

// Rows and columns count from 1 but the string from Row counts from 0, so column 30 is index 29.
// The seven letters fill columns 30 to 36, leaving 29 and 37 blank.
TEST(TextScreen, PrintsAtTheCursorAndMovesToTheNextLine) {
  TextScreen screen;
  screen.Locate(12, 30);
  screen.Print("KORVANE");
  EXPECT_EQ(screen.Row(12).substr(29, 7), "KORVANE");
  EXPECT_EQ(screen.At(12, 29), ' ');
  EXPECT_EQ(screen.At(12, 37), ' ');
  EXPECT_EQ(screen.CursorRow(), 13);
  EXPECT_EQ(screen.CursorColumn(), 1);
  screen.Print("NEXT");
  EXPECT_EQ(screen.Row(13).substr(0, 4), "NEXT");
  EXPECT_EQ(screen.AttributeAt(12, 30), 0x07);
}

TEST(TextScreen, ClearBlanksEverythingAndHomesTheCursor) {
  TextScreen screen;
  screen.Locate(5, 5);
  screen.Print("X");
  screen.Clear();
  for (int row = 1; row <= TextScreen::kRows; ++row) EXPECT_EQ(screen.Row(row), std::string(80, ' '));
  EXPECT_EQ(screen.CursorRow(), 1);
  EXPECT_EQ(screen.CursorColumn(), 1);
}

// Columns 75 to 80 take six letters and the other two wrap. Print ends its line, so printing on
// row 25 scrolls at once: LAST moves up to 24 and the old row 2 becomes row 1.
TEST(TextScreen, LongLinesWrapAndTheBottomLineScrolls) {
  TextScreen screen;
  screen.Locate(1, 75);
  screen.Print("ABCDEFGH");
  EXPECT_EQ(screen.Row(1).substr(74), "ABCDEF");
  EXPECT_EQ(screen.Row(2).substr(0, 3), "GH ");
  screen.Locate(25, 1);
  screen.Print("LAST");
  EXPECT_EQ(screen.Row(24).substr(0, 4), "LAST");
  EXPECT_EQ(screen.Row(25), std::string(80, ' '));
  EXPECT_EQ(screen.Row(1).substr(0, 2), "GH");  // the top line went off the screen
}

// A bad Locate leaves the cursor where it was, and reading outside the screen gives blanks.
TEST(TextScreen, PositionsOffTheScreenAreIgnored) {
  TextScreen screen;
  screen.Locate(3, 4);
  screen.Locate(0, 81);
  EXPECT_EQ(screen.CursorRow(), 3);
  EXPECT_EQ(screen.CursorColumn(), 4);
  EXPECT_EQ(screen.At(26, 1), ' ');
  EXPECT_EQ(screen.Row(0), std::string(80, ' '));
}

}  // namespace
}  // namespace korvane
