// Text on the graphics screen: placement by pixel and by cell, transparent colours, the draw
// page, cells off the page, and the framed boxes the windows and the score board are built of.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "backends/headless/headless_machine.h"
#include "platform/fonts.h"
#include "support/memory_bytes.h"

namespace korvane {
namespace {

using test::AllOfMemory;

// A height other than 8, 14 or 16 leaves the current font selected.
void SelectFont(Machine& m, int height) {
  if (height == 8) m.SelectFont8x8();
  if (height == 14) m.SelectFont8x14();
  if (height == 16) m.SelectFont8x16();
}

// The font table holds one byte per glyph row, height bytes to a character, with the leftmost
// pixel in the top bit. Row 0 of code 219 in the 14-row font is byte 219 * 14 = 3066. The code is
// unsigned because a plain char above 127 could turn into a negative index.
bool GlyphBit(int height, uint8_t code, int row, int col) {
  return (FontTable(height)[code * height + row] & (0x80 >> col)) != 0;
}

// Each test gets a new machine already in graphics mode. Paint and At go straight to the display's
// pixels, so the text and box drawing under test is not used to check itself.
class TextTest : public ::testing::Test {
 protected:
  TextTest() : m_(".") { m_.SetGraphicsMode(); }
  void Paint(int32_t page, int colour) {
    for (int y = 0; y < kScreenHeight; ++y) {
      for (int x = 0; x < kScreenWidth; ++x) m_.Display().SetColour(page, x, y, colour);
    }
  }
  uint8_t At(int x, int y, int32_t page = kPage0) { return m_.Display().Colour(page, x, y); }
  HeadlessMachine m_;
};

// Entering graphics mode again drops the font chosen before.
TEST_F(TextTest, GraphicsModeStartsWithTheFourteenRowFont) {
  m_.SelectFont8x8();
  m_.SetGraphicsMode();
  EXPECT_EQ(m_.FontHeight(), 14);
}

// In text mode both selections are ignored, and the height stays at 14.
TEST_F(TextTest, FontsCannotBeSelectedInTextMode) {
  m_.SetTextMode();
  m_.SelectFont8x16();
  m_.SelectFont8x8();
  EXPECT_EQ(m_.FontHeight(), 14);
}

// Each character sits in its own 8-pixel cell from x on, whatever x is; the pixels left and
// right of the text stay as they were.
TEST_F(TextTest, TextAtAnyPixelLaysCellsEightPixelsApart) {
  struct Case {
    int height;
    int x;
    int y;
  };
  // The last two cases sit close to the edges: 333 + 16 = 349 leaves one line below the text, and
  // 601 + 32 = 633 leaves room for the pixel on its right. Those neighbours are read further down,
  // so a new case needs the same margin.
  const Case cases[] = {{14, 3, 20}, {14, 0, 0}, {8, 5, 100}, {16, 3, 333}, {16, 601, 7}};
  const std::string text = "A\xDBg\xC4";
  for (const Case& c : cases) {
    SCOPED_TRACE("height " + std::to_string(c.height) + " x " + std::to_string(c.x));
    // Colour 2 is neither the foreground nor the background, so a pixel the text should have left
    // alone can be told from one it drew.
    Paint(kPage0, 2);
    SelectFont(m_, c.height);
    m_.TextAtPixel(text, static_cast<int16_t>(c.x), static_cast<int16_t>(c.y), 14, 1);
    for (int row = 0; row < c.height; ++row) {
      for (int k = 0; k < static_cast<int>(text.size()); ++k) {
        for (int col = 0; col < 8; ++col) {
          const int expected = GlyphBit(c.height, static_cast<uint8_t>(text[k]), row, col) ? 14 : 1;
          ASSERT_EQ(At(c.x + 8 * k + col, c.y + row), expected) << "character " << k << " row " << row;
        }
      }
      if (c.x > 0) {
        EXPECT_EQ(At(c.x - 1, c.y + row), 2);
      }
      EXPECT_EQ(At(c.x + 8 * static_cast<int>(text.size()), c.y + row), 2);
    }
    if (c.y > 0) {
      EXPECT_EQ(At(c.x, c.y - 1), 2);
    }
    EXPECT_EQ(At(c.x, c.y + c.height), 2);
  }
}

TEST_F(TextTest, FullBlockAtXThreeCoversThreeToTen) {
  Paint(kPage0, 0);
  m_.TextAtPixel("\xDB\xDB", 3, 10, 4, 0);
  for (int x = 0; x < 24; ++x) {
    const bool inside = x >= 3 && x <= 18;
    EXPECT_EQ(At(x, 10), inside ? 4 : 0) << x;
  }
  m_.TextAtPixel("\xDB", 3, 40, 4, 0);
  EXPECT_EQ(At(10, 40), 4);
  EXPECT_EQ(At(11, 40), 0);
}

// A negative colour means its pixels are skipped, separately for foreground and background. Colour
// 0 is an ordinary colour and is drawn. The screen is painted in 6, which no case uses, so a
// skipped pixel can be recognised.
TEST_F(TextTest, TransparentColoursLeaveTheirPixelsAlone) {
  struct Case {
    int16_t foreground;
    int16_t background;
  };
  const Case cases[] = {{15, 1}, {-1, 4}, {15, -1}, {-1, -1}, {0, 0}};
  const std::string text = "Kx\x03";
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.foreground) + " on " + std::to_string(c.background));
    Paint(kPage0, 6);
    m_.TextAtPixel(text, 40, 30, c.foreground, c.background);
    for (int row = 0; row < 14; ++row) {
      for (int col = 0; col < 8 * 3; ++col) {
        const bool set = GlyphBit(14, static_cast<uint8_t>(text[col / 8]), row, col % 8);
        const int drawn = set ? c.foreground : c.background;
        ASSERT_EQ(At(40 + col, 30 + row), drawn < 0 ? 6 : drawn) << "row " << row << " column " << col;
      }
    }
  }
}

TEST_F(TextTest, BothColoursTransparentOrNoTextDrawsNothing) {
  Paint(kPage0, 6);
  // The display's memory is compared as a whole, so a stray write outside the text's own area
  // would be noticed as well.
  const auto before = AllOfMemory(m_.Display());
  m_.TextAtPixel("HELLO", 10, 10, -1, -1);
  m_.TextAtPixel("", 10, 10, 15, 1);
  m_.TextAtCell("", 1, 1, 15, 1);
  EXPECT_EQ(AllOfMemory(m_.Display()), before);
}

TEST_F(TextTest, SpacesInThePanelColourBlankTheArea) {
  Paint(kPage0, 7);
  m_.TextAtPixel("BLUE:  12", 80, 14, 15, 1);
  // Thirteen spaces wipe 104 pixels, more than the nine characters under them. With both colours
  // the same, the result doesn't depend on the glyph's shape.
  m_.TextAtPixel(std::string(13, ' '), 80, 14, 1, 1);
  for (int y = 14; y < 28; ++y) {
    for (int x = 80; x < 80 + 13 * 8; ++x) ASSERT_EQ(At(x, y), 1);
  }
}

// A cell starts at x = (column - 1) * 8 and y = (row - 1) * height, so row 21 and column 10 in the
// 16-row font land at 72, 320. The full block's opposite corners prove its extent, and the pixels
// just outside prove it goes no further.
TEST_F(TextTest, CellsFollowTheFontHeight) {
  struct Case {
    int height;
    int16_t row;
    int16_t column;
    int x;
    int y;
  };
  const Case cases[] = {{16, 2, 1, 0, 16},      {14, 2, 1, 0, 14},   {8, 2, 1, 0, 8},      {14, 1, 1, 0, 0},
                        {14, 25, 80, 632, 336}, {8, 43, 3, 16, 336}, {16, 21, 10, 72, 320}};
  for (const Case& c : cases) {
    SCOPED_TRACE("height " + std::to_string(c.height) + " row " + std::to_string(c.row));
    Paint(kPage0, 0);
    SelectFont(m_, c.height);
    m_.TextAtCell("\xDB", c.row, c.column, 15, 0);
    EXPECT_EQ(At(c.x, c.y), 15);
    EXPECT_EQ(At(c.x + 7, c.y + c.height - 1), 15);
    if (c.y > 0) {
      EXPECT_EQ(At(c.x, c.y - 1), 0);
    }
    if (c.x > 0) {
      EXPECT_EQ(At(c.x - 1, c.y), 0);
    }
    if (c.y + c.height < kScreenHeight) {
      EXPECT_EQ(At(c.x, c.y + c.height), 0);
    }
  }
}

// Drawing page and shown page are set independently: choosing page 1 for drawing leaves page 0 on
// show until ShowPage is called. The box's frame lies outside its corners, which is why 99, 99 has
// the border colour.
TEST_F(TextTest, TextGoesToTheDrawPageOnly) {
  m_.SetDrawPage(kPage1);
  m_.TextAtCell("\xDB\xDB\xDB", 1, 1, 12, 1);
  m_.DrawFramedBox(100, 100, 120, 110, 14, 3, 1, 1);
  EXPECT_EQ(m_.ShownPage(), kPage0);
  EXPECT_EQ(At(0, 0, kPage1), 12);
  EXPECT_EQ(At(110, 105, kPage1), 3);
  EXPECT_EQ(At(99, 99, kPage1), 14);
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) ASSERT_EQ(At(x, y, kPage0), 0);
  }
  m_.ShowPage(kPage1);
  EXPECT_EQ(m_.ShownPage(), kPage1);
}

// The pop-up windows draw their frames one cell outside the window; near the screen's edges
// those cells are off the page and nothing at all may be written for them, least of all into
// the other page.
TEST_F(TextTest, CellsOffThePageAreNotDrawn) {
  struct Case {
    int32_t page;
    int height;
    int16_t row;
    int16_t column;
  };
  // The rows are the first that lie wholly below the page for their font: 26 at 14 lines starts at
  // 350, while 45 at 8 and 23 at 16 both start at 352. The row before, in the last two fonts,
  // would still be partly visible.
  const Case cases[] = {{kPage0, 14, 0, 5},   {kPage0, 14, 5, 0},   {kPage0, 14, 26, 5}, {kPage0, 8, 45, 1},
                        {kPage0, 16, 23, 1},  {kPage0, 14, 1, 81},  {kPage1, 14, 0, 1},  {kPage1, 14, 26, 1},
                        {kPage1, 16, 23, 40}, {kPage0, 14, -3, -7}, {kPage1, 8, 500, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE("page " + std::to_string(c.page) + " row " + std::to_string(c.row) + " column " +
                 std::to_string(c.column));
    m_.Display().Clear();
    const auto before = AllOfMemory(m_.Display());
    m_.SetDrawPage(c.page);
    SelectFont(m_, c.height);
    m_.TextAtCell("\xDB", c.row, c.column, 15, 4);
    EXPECT_EQ(AllOfMemory(m_.Display()), before);
  }
}

TEST_F(TextTest, ACellHalfOffThePageDrawsItsVisibleHalf) {
  m_.TextAtPixel("\xDB", -4, 345, 15, 0);
  EXPECT_EQ(At(0, 345), 15);
  EXPECT_EQ(At(3, 349), 15);
  EXPECT_EQ(At(4, 345), 0);
  // Lines 350 and below of page 0 are not the screen: nothing there, nothing on page 1.
  EXPECT_EQ(m_.Display().PlaneByte(350 * kBytesPerLine, 0), 0);
  for (int y = 0; y < 20; ++y) EXPECT_EQ(At(0, y, kPage1), 0);
}

// ---- Framed boxes ----------------------------------------------------------------------------

struct Rect {
  int x1, y1, x2, y2, colour;
};

// A fill of -1 means none. height is the thickness of the bands above and below, width that of the
// bands at the sides, and either may be 0. Where painted rectangles overlap, the later one wins.
struct BoxCase {
  const char* name;
  int16_t x1, y1, x2, y2, border, fill, height, width;
  std::vector<Rect> painted;  // what changes, in order, over a screen of colour 6
};

// The bands lie outside the box, and the top and bottom ones are widened by the side bands. With
// height 3 and width 5 around 200 to 209, they run from 195 to 214. The last case shows the
// clipping: the top and left bands vanish, and what is left of the others starts at 0.
TEST_F(TextTest, FramedBoxBands) {
  const std::vector<BoxCase> cases = {
      {"fill only", 100, 50, 139, 59, 14, 1, 0, 0, {{100, 50, 139, 59, 1}}},
      {"two-pixel bands above and below, no fill",
       100,
       50,
       139,
       59,
       14,
       -1,
       2,
       0,
       {{100, 48, 139, 49, 14}, {100, 60, 139, 61, 14}}},
      {"one-pixel outline",
       100,
       50,
       139,
       59,
       14,
       1,
       1,
       1,
       {{100, 50, 139, 59, 1},
        {99, 49, 140, 49, 14},
        {99, 60, 140, 60, 14},
        {99, 50, 99, 59, 14},
        {140, 50, 140, 59, 14}}},
      {"corners belong to the top and bottom bands",
       200,
       100,
       209,
       104,
       4,
       0,
       3,
       5,
       {{200, 100, 209, 104, 0},
        {195, 97, 214, 99, 4},
        {195, 105, 214, 107, 4},
        {195, 100, 199, 104, 4},
        {210, 100, 214, 104, 4}}},
      {"sides only", 10, 10, 19, 12, 2, -1, 0, 2, {{8, 10, 9, 12, 2}, {20, 10, 21, 12, 2}}},
      {"a fill colour of 0 is a colour", 5, 5, 6, 6, 14, 0, 0, 0, {{5, 5, 6, 6, 0}}},
      {"one pixel", 320, 175, 320, 175, 14, 12, 0, 0, {{320, 175, 320, 175, 12}}},
      {"off the screen's edges", -5, -5, 3, 2, 14, 1, 2, 2, {{0, 0, 3, 2, 1}, {0, 3, 5, 4, 14}, {4, 0, 5, 2, 14}}},
  };
  for (const BoxCase& c : cases) {
    SCOPED_TRACE(c.name);
    Paint(kPage0, 6);
    m_.DrawFramedBox(c.x1, c.y1, c.x2, c.y2, c.border, c.fill, c.height, c.width);
    // The expected page is built pixel by pixel from the rectangles and then compared in full, so
    // a stray pixel anywhere on it counts. ASSERT stops at the first difference, as a misplaced
    // box could otherwise report thousands.
    std::vector<uint8_t> expected(kScreenWidth * kScreenHeight, 6);
    for (const Rect& r : c.painted) {
      for (int y = r.y1; y <= r.y2; ++y) {
        for (int x = r.x1; x <= r.x2; ++x) expected[y * kScreenWidth + x] = static_cast<uint8_t>(r.colour);
      }
    }
    std::vector<uint8_t> actual;
    m_.Display().CopyPage(kPage0, actual);
    for (int i = 0; i < kScreenWidth * kScreenHeight; ++i) {
      ASSERT_EQ(actual[i], expected[i]) << "pixel (" << i % kScreenWidth << "," << i / kScreenWidth << ")";
    }
  }
}

TEST_F(TextTest, AHugeBoxFillsItsPageAndNothingElse) {
  // The corners are the limits of int16_t, so adding the frame gives values such as -32868 that no
  // longer fit in one. The frame falls wholly off the page and only the fill is seen.
  m_.DrawFramedBox(-32768, -32768, 32767, 32767, 14, 5, 100, 100);
  EXPECT_EQ(At(0, 0), 5);
  EXPECT_EQ(At(639, 349), 5);
  EXPECT_EQ(m_.Display().PlaneByte(350 * kBytesPerLine, 0), 0);
  EXPECT_EQ(At(0, 0, kPage1), 0);
}

}  // namespace
}  // namespace korvane
