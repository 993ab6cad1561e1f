// The pop-up window: frame styles, the title rule, the explosion and the parameter side effects.
#include <gtest/gtest.h>

#include <algorithm>

#include "support/same_pixels.h"
#include "support/scenario.h"
#include "view/popup.h"

namespace korvane {
namespace {

using test::PageCopy;

// Compares windows drawn by PopUpWindow on one headless machine with the same screen built by
// hand, or by a plainer window, on another. Call holds a full set of arguments as variables,
// because PopUpWindow writes some of them back: tests find the style, title, explosion or shadow
// reset afterwards. A Call therefore serves for one window, and each case makes a new one. The
// coordinates name the interior; the frame lies one cell outside it, so the default 5,10 to 7,20
// covers rows 4 to 8 and columns 9 to 21.
struct Call {
  int16_t top = 5, left = 10, bottom = 7, right = 20, style = 1, foreground = 14, background = 1;
  int16_t explode = 0, shadow = 0, shadow_foreground = 0, shadow_background = 0, title_colour = -1;
  std::string title;
  Call() = default;
  Call(int16_t t, int16_t l, int16_t b, int16_t r, int16_t s, int16_t f, int16_t bg)
      : top(t), left(l), bottom(b), right(r), style(s), foreground(f), background(bg) {}
  void On(Machine& m) {
    PopUpWindow(m, top, left, bottom, right, style, foreground, background, explode, shadow, shadow_foreground,
                shadow_background, title_colour, title);
  }
};

class PopUpWindowTest : public ::testing::Test {
 protected:
  // Both machines need the same mode and font, since the comparison is made pixel by pixel over
  // the whole page.
  void SetUp() override {
    m.SetGraphicsMode();
    m.SelectFont8x16();
    expected.SetGraphicsMode();
    expected.SelectFont8x16();
  }
  // The window drawn on `m` must equal what `expected` has drawn line by line.
  void ExpectSameScreen() { EXPECT_TRUE(test::SamePixels(PageCopy(m, kPage0), PageCopy(expected, kPage0))); }
  HeadlessMachine m{"."};
  HeadlessMachine expected{"."};
};

// The result is width + 2 characters long, as the two corners or sides come on top of the repeated
// part.
std::string Line(int first, int repeated, int last, int width) {
  return std::string(1, static_cast<char>(first)) + std::string(width, static_cast<char>(repeated)) +
         std::string(1, static_cast<char>(last));
}

TEST_F(PopUpWindowTest, EachStyleDrawsItsBoxCharacters) {
  struct Row {
    int16_t style;
    int tl, t, tr, side, bl, b, br;
  };
  // Styles 3 and 4 mix the lines: 3 has double sides (186) with single horizontals (196), 4 has
  // single sides (179) with double horizontals (205).
  const Row rows[] = {
      {0, 32, 32, 32, 32, 32, 32, 32},        {1, 218, 196, 191, 179, 192, 196, 217},
      {2, 201, 205, 187, 186, 200, 205, 188}, {3, 214, 196, 183, 186, 211, 196, 189},
      {4, 213, 205, 184, 179, 212, 205, 190},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.style);
    m.SetGraphicsMode();
    m.SelectFont8x16();
    expected.SetGraphicsMode();
    expected.SelectFont8x16();
    Call call;
    call.style = row.style;
    call.On(m);
    // Columns 10 to 20 make 20 - 10 + 1 = 11 interior cells.
    const int width = 11;
    expected.TextAtCell(Line(row.tl, row.t, row.tr, width), 4, 9, 14, 1);
    for (int16_t r = 5; r <= 7; ++r) expected.TextAtCell(Line(row.side, ' ', row.side, width), r, 9, 14, 1);
    expected.TextAtCell(Line(row.bl, row.b, row.br, width), 8, 9, 14, 1);
    ExpectSameScreen();
  }
}

TEST_F(PopUpWindowTest, StyleOutsideTheRangeIsDrawnAsBlanksAndResetInTheCaller) {
  Call call;
  call.style = 7;
  call.explode = 0;
  call.shadow = 0;
  call.title = "X";
  call.On(m);
  EXPECT_EQ(call.style, 0);
  EXPECT_EQ(call.title, "");
  // The blank frame still takes up its cells in the window's colours, and the title is still
  // written over its top line.
  for (int16_t r = 4; r <= 8; ++r) expected.TextAtCell(std::string(13, ' '), r, 9, 14, 1);
  expected.TextAtCell("[X]", 4, 10, 14, 1);
  ExpectSameScreen();
}

TEST_F(PopUpWindowTest, TitleColourRule) {
  struct Row {
    int16_t title_colour;
    int foreground, background;  // of the title text; -1: kept in the frame's colours
  };
  // Values from 0 to 32 replace the foreground and keep the frame's background. Above 32 the value
  // is split: the low four bits are the foreground, the next three the background, and bit 7 adds
  // 16 to the foreground. So 33 = 0x21 gives 1 on 2, and 0xCE gives 14 + 16 = 30 on 4.
  const Row rows[] = {{-1, 14, 1}, {12, 12, 1}, {0, 0, 1}, {32, 32, 1}, {33, 1, 2}, {0x4E, 14, 4}, {0xCE, 30, 4}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.title_colour);
    m.SetGraphicsMode();
    m.SelectFont8x16();
    expected.SetGraphicsMode();
    expected.SelectFont8x16();
    Call call;
    call.title = "MENU";
    call.title_colour = row.title_colour;
    call.On(m);
    EXPECT_EQ(call.title, "");
    std::string top = Line(218, 196, 191, 11);
    top.replace(1, 6, "[MENU]");
    expected.TextAtCell(top, 4, 9, 14, 1);
    // The title's colours apply to its letters alone; the brackets at columns 10 and 15 stay in
    // the frame's colours.
    expected.TextAtCell("MENU", 4, 11, static_cast<int16_t>(row.foreground), static_cast<int16_t>(row.background));
    for (int16_t r = 5; r <= 7; ++r) expected.TextAtCell(Line(179, ' ', 179, 11), r, 9, 14, 1);
    expected.TextAtCell(Line(192, 196, 217, 11), 8, 9, 14, 1);
    ExpectSameScreen();
  }
}

TEST_F(PopUpWindowTest, TitleLongerThanTheLineLessFiveIsNotShown) {
  // The line is 13 characters long: a title of 8 fits, one of 9 does not.
  for (std::string title : {std::string("ABCDEFGH"), std::string("ABCDEFGHI")}) {
    SCOPED_TRACE(title);
    m.SetGraphicsMode();
    m.SelectFont8x16();
    expected.SetGraphicsMode();
    expected.SelectFont8x16();
    Call call;
    call.title = title;
    call.title_colour = 12;
    call.On(m);
    std::string top = Line(218, 196, 191, 11);
    // Eight letters and two brackets take 10 of the 11 cells between the corners. Nine would fill
    // all 11, yet the rule already drops that title.
    if (title.size() <= 8) top.replace(1, title.size() + 2, "[" + title + "]");
    expected.TextAtCell(top, 4, 9, 14, 1);
    if (title.size() <= 8) expected.TextAtCell(title, 4, 11, 12, 1);
    for (int16_t r = 5; r <= 7; ++r) expected.TextAtCell(Line(179, ' ', 179, 11), r, 9, 14, 1);
    expected.TextAtCell(Line(192, 196, 217, 11), 8, 9, 14, 1);
    ExpectSameScreen();
  }
}

TEST_F(PopUpWindowTest, ExplosionGrowsThreeColumnsAndOneRowAStep) {
  struct Row {
    int16_t top, left, bottom, right;
    int steps;
  };
  // Width 21, height 5: from one column at the centre, 10 columns each way at 3 a step.
  const Row rows[] = {{5, 10, 9, 30, 4}, {3, 20, 13, 26, 5}, {10, 10, 10, 10, 1}, {2, 2, 23, 78, 13}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.steps);
    m.SetGraphicsMode();
    m.SelectFont8x16();
    expected.SetGraphicsMode();
    expected.SelectFont8x16();
    Call call(row.top, row.left, row.bottom, row.right, 2, 15, 4);
    call.explode = 1000;  // display lines between the steps
    const int64_t start = m.NowCycles();
    call.On(m);
    const double lines = static_cast<double>(m.NowCycles() - start) * kLinesPerSecond / kPitHz;
    // The tolerance allows about one display line of rounding a step, far less than the 1000 lines
    // a missing or extra step would make.
    EXPECT_NEAR(lines, 1000.0 * row.steps, row.steps + 1.0);
    EXPECT_EQ(call.explode, 0);

    // The finished window must equal one drawn without an explosion, so no smaller frame may show
    // through.
    Call plain(row.top, row.left, row.bottom, row.right, 2, 15, 4);
    plain.On(expected);
    ExpectSameScreen();
  }
}

// Keeps the draw page at every wait, so each step of an explosion can be looked at.
class StepRecorder : public HeadlessMachine {
 public:
  StepRecorder() : HeadlessMachine(".") {}
  std::vector<std::vector<uint8_t>> pages;

 protected:
  void SleepUntil(int64_t cycles) override {
    // The page is copied before the wait is passed on, while the step just drawn is still on it.
    pages.push_back(PageCopy(*this, kPage0));
    HeadlessMachine::SleepUntil(cycles);
  }
};

TEST_F(PopUpWindowTest, ExplosionDrawsEveryStepFromTheCentre) {
  StepRecorder steps;
  steps.SetGraphicsMode();
  steps.SelectFont8x16();
  Call call(5, 10, 9, 30, 1, 15, 4);
  // The value must be positive: without waits SleepUntil would record no pages.
  call.explode = 100;
  call.On(steps);
  // Interior after each step: from column 20, row 7 out by 3 columns and 1 row a step.
  const int16_t interiors[][4] = {{6, 17, 8, 23}, {5, 14, 9, 26}, {5, 11, 9, 29}, {5, 10, 9, 30}};
  // This has to end the test on failure, because the loop below indexes four pages.
  ASSERT_EQ(steps.pages.size(), 4u);
  for (int k = 0; k < 4; ++k) {
    SCOPED_TRACE(k);
    HeadlessMachine alone{"."};
    alone.SetGraphicsMode();
    alone.SelectFont8x16();
    Call plain(interiors[k][0], interiors[k][1], interiors[k][2], interiors[k][3], 1, 15, 4);
    plain.On(alone);
    EXPECT_TRUE(test::SamePixels(steps.pages[k], PageCopy(alone, kPage0)));
  }
}

TEST_F(PopUpWindowTest, NegativeExplosionGrowsWithoutWaiting) {
  Call call(5, 10, 9, 30, 1, 15, 4);
  call.explode = -5;
  const int64_t start = m.NowCycles();
  call.On(m);
  // An unchanged clock also shows that drawing by itself takes no time on this machine.
  EXPECT_EQ(m.NowCycles(), start);
  EXPECT_EQ(call.explode, 0);
  Call(5, 10, 9, 30, 1, 15, 4).On(expected);
  ExpectSameScreen();
}

TEST_F(PopUpWindowTest, ShadowIsOneCellRightAndBelow) {
  Call call;
  call.shadow = 1;
  call.shadow_foreground = 8;
  call.shadow_background = 0;
  call.On(m);
  EXPECT_EQ(call.shadow, 0);
  const auto page = PageCopy(m, kPage0);
  const std::string shade(1, static_cast<char>(177));
  // The window covers rows 4 to 8 and columns 9 to 21, so its shadow shows in column 22, rows 5 to
  // 9, and in row 9, columns 10 to 22.
  for (int r = 5; r <= 9; ++r) EXPECT_TRUE(test::ShowsText(page, shade, r, 22, 8, 0, 16)) << r;
  EXPECT_TRUE(test::ShowsText(page, std::string(13, static_cast<char>(177)), 9, 10, 8, 0, 16));
}

TEST_F(PopUpWindowTest, CoverPageFillsTheWholePageInBothFonts) {
  // 350 lines are exactly 25 rows of 14 but not a whole number of rows of 16: 21 * 16 = 336 leaves
  // 14 lines that must be filled too.
  for (int font : {14, 16}) {
    SCOPED_TRACE(font);
    m.SetGraphicsMode();
    if (font == 14)
      m.SelectFont8x14();
    else
      m.SelectFont8x16();
    m.SetDrawPage(kPage1);
    CoverPage(m, 5);
    const auto page1 = PageCopy(m, kPage1);
    EXPECT_EQ(std::count(page1.begin(), page1.end(), 5), 640 * 350);
    const auto page0 = PageCopy(m, kPage0);
    EXPECT_EQ(std::count(page0.begin(), page0.end(), 0), 640 * 350);  // the other page is untouched
  }
}

}  // namespace
}  // namespace korvane
