// Display memory and pages: the board graphics on page 0, cut and copied square pictures, the
// switch of the shown page at the display's frame boundary.
#include <gtest/gtest.h>

#include <vector>

#include "backends/headless/headless_machine.h"

namespace korvane {
namespace {

// Stepping one pixel across changes the colour by 7 or 8 modulo 16, and one line down by 3, so a
// copy that lands one pixel off shows up. For example (43,58) gives 301 + 174 + 8 = 483, colour 3,
// and (44,58) gives 490, colour 10.
int PatternColour(int x, int y) { return (x * 7 + y * 3 + x / 5) & 15; }

// Each TEST_F gets its own fixture and so its own machine, which is why the tests can count on
// pixels they have not drawn being 0.
class DisplayTest : public ::testing::Test {
 protected:
  DisplayTest() : m_(".") { m_.SetGraphicsMode(); }
  // Writes straight to display memory, so the page may be any start address, even one like 60000
  // whose lower lines run past the end of memory.
  void PaintPattern(int32_t page) {
    for (int y = 0; y < kScreenHeight; ++y) {
      for (int x = 0; x < kScreenWidth; ++x) m_.Display().SetColour(page, x, y, PatternColour(x, y));
    }
  }
  bool PageIs(int32_t page, int colour) {
    for (int y = 0; y < kScreenHeight; ++y) {
      for (int x = 0; x < kScreenWidth; ++x) {
        if (m_.Display().Colour(page, x, y) != colour) return false;
      }
    }
    return true;
  }
  HeadlessMachine m_;
};

TEST_F(DisplayTest, PixelsOfAPageAreSixteenColours) {
  for (int colour = 0; colour < 16; ++colour) {
    m_.Display().SetColour(kPage1, 100 + colour, 200, colour);
  }
  for (int colour = 0; colour < 16; ++colour) EXPECT_EQ(m_.Display().Colour(kPage1, 100 + colour, 200), colour);
  EXPECT_EQ(m_.Display().Colour(kPage0, 100 + 15, 200), 0);
  // Pixel (0, 0) of page 1 is bit 7 of byte 30000 of each plane.
  m_.Display().SetColour(kPage1, 0, 0, 9);
  EXPECT_EQ(m_.Display().PlaneByte(30000, 0), 0x80);
  EXPECT_EQ(m_.Display().PlaneByte(30000, 1), 0);
  EXPECT_EQ(m_.Display().PlaneByte(30000, 3), 0x80);
}

TEST_F(DisplayTest, PixelsOffThePageOrOffMemoryAreNotThere) {
  DisplayMemory& d = m_.Display();
  d.SetColour(kPage0, -1, 0, 15);
  d.SetColour(kPage0, 640, 0, 15);
  d.SetColour(kPage0, 0, 350, 15);
  d.SetColour(kPage0, 0, -1, 15);
  d.SetColour(60000, 0, 100, 15);  // line 100 of that page lies past the end of memory
  d.SetColour(-100000, 0, 0, 15);
  for (int plane = 0; plane < 4; ++plane) {
    for (int64_t a = 0; a < kPlaneBytes; ++a) ASSERT_EQ(d.PlaneByte(a, plane), 0) << a;
  }
  EXPECT_EQ(d.Colour(kPage0, 700, 10), 0);
  EXPECT_EQ(d.Colour(60000, 0, 100), 0);
  d.SetColour(60000, 0, 60, 15);  // the last line that is still in memory
  EXPECT_EQ(d.Colour(60000, 0, 60), 15);
}

TEST_F(DisplayTest, APixelFoundOnceReadsAsThePixelItself) {
  PaintPattern(kPage0);
  PaintPattern(60000);
  DisplayMemory& d = m_.Display();
  struct Case {
    int32_t page;
    int x, y;
  } cases[] = {{kPage0, 0, 0},  {kPage0, 7, 0},   {kPage0, 639, 349}, {kPage0, 43 + 8, 58 + 2},
               {kPage0, -1, 5}, {kPage0, 640, 5}, {kPage0, 5, -1},    {kPage0, 5, 350},
               {60000, 3, 60},  {60000, 3, 61},   {-100000, 0, 0},    {kPage1, 17, 9}};
  for (const Case& c : cases) {
    // The spot is worked out from page and coordinates alone, without the display, so places off
    // the page or off memory must carry that fact in the spot itself and still read as Colour
    // does.
    const PixelSpot spot = DisplayMemory::SpotOf(c.page, c.x, c.y);
    const uint8_t colour = d.Colour(c.page, c.x, c.y);
    EXPECT_EQ(d.ColourAt(spot), colour) << c.page << ": " << c.x << "," << c.y;
    EXPECT_EQ(d.PlaneBitsAt(spot), PlaneBitsOf(colour)) << c.page << ": " << c.x << "," << c.y;
  }
  // Every colour has its own plane bits, and a number that is no colour matches no pixel.
  for (int a = 0; a < 16; ++a) {
    for (int b = 0; b < 16; ++b) EXPECT_EQ(PlaneBitsOf(a) == PlaneBitsOf(b), a == b);
  }
  // Keeping just the low four bits would turn 16 into 0, 17 into 1, and both -1 and 255 into 15,
  // which would then match real pixels.
  for (int no_colour : {-1, 16, 17, 255}) {
    for (int colour = 0; colour < 16; ++colour) EXPECT_NE(PlaneBitsOf(no_colour), PlaneBitsOf(colour));
  }
}

TEST_F(DisplayTest, BoardGraphicsWorkOnPageZeroWhateverTheDrawPage) {
  m_.SetDrawPage(kPage1);
  m_.ShowPage(kPage1);
  m_.WritePixel(10, 10, 4);
  m_.FillRect(20, 20, 29, 25, 2);
  m_.OutlineRect(40, 40, 49, 45, 14);
  PieceImage image;
  image.width = 2;
  image.height = 1;
  image.colours = {1, 8};
  m_.PutImage(image, 60, 60);
  // This has to come before the text call below, which draws on page 1.
  EXPECT_TRUE(PageIs(kPage1, 0));
  EXPECT_EQ(m_.ReadPixel(10, 10), 4);
  EXPECT_EQ(m_.ReadPixel(29, 25), 2);
  EXPECT_EQ(m_.ReadPixel(45, 45), 14);
  EXPECT_EQ(m_.ReadPixel(61, 60), 8);
  // And pixel reads look at page 0 even when page 1 has something else there.
  m_.TextAtPixel("\xDB", 10, 10, 12, 0);
  EXPECT_EQ(m_.Display().Colour(kPage1, 10, 10), 12);
  EXPECT_EQ(m_.ReadPixel(10, 10), 4);
}

TEST_F(DisplayTest, RectanglesHaveInclusiveCorners) {
  m_.FillRect(20, 30, 22, 31, 9);
  m_.OutlineRect(100, 100, 104, 103, 12);
  for (int y = 28; y < 34; ++y) {
    for (int x = 18; x < 25; ++x) {
      const bool inside = x >= 20 && x <= 22 && y >= 30 && y <= 31;
      EXPECT_EQ(m_.ReadPixel(x, y), inside ? 9 : 0) << x << "," << y;
    }
  }
  for (int y = 98; y < 106; ++y) {
    for (int x = 98; x < 107; ++x) {
      const bool on_edge = (x == 100 || x == 104) && y >= 100 && y <= 103;
      const bool on_top_or_bottom = (y == 100 || y == 103) && x >= 100 && x <= 104;
      EXPECT_EQ(m_.ReadPixel(x, y), on_edge || on_top_or_bottom ? 12 : 0) << x << "," << y;
    }
  }
}

// The outline lies one pixel outside the screen on all four sides, so none of its colour 3 may
// appear and page 0 stays entirely 5.
TEST_F(DisplayTest, RectanglesPastTheScreenStayOnPageZero) {
  m_.FillRect(-10, -10, 700, 400, 5);
  m_.OutlineRect(-1, -1, 640, 350, 3);
  EXPECT_TRUE(PageIs(kPage0, 5));
  EXPECT_TRUE(PageIs(kPage1, 0));
  // The first byte after page 0's last line, in the gap before page 1 that neither page check
  // covers. Colours 5 and 3 both have bit 0 set, so a spill of either would show in plane 0.
  EXPECT_EQ(m_.Display().PlaneByte(350 * kBytesPerLine, 0), 0);
}

// A square picture cut from the sheet and copied to a square replaces exactly that block,
// whatever the byte alignment of either place.
TEST_F(DisplayTest, CutAndPutImageCopyExactly) {
  struct Case {
    int from_x, from_y, to_x, to_y;
  };
  // The x positions modulo 8 go from 3 to 5, 0 to 5, 3 to 0 and 6 to 0. The third target touches
  // the bottom left corner of the screen, and the last source ends exactly at (639,349).
  const Case cases[] = {{43, 58, 77, 82}, {0, 0, 301, 7}, {3, 5, 0, 326}, {606, 326, 8, 8}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.from_x) + "," + std::to_string(c.from_y) + " to " + std::to_string(c.to_x) + "," +
                 std::to_string(c.to_y));
    PaintPattern(kPage0);
    const PieceImage image = m_.CutImage(c.from_x, c.from_y, c.from_x + 33, c.from_y + 23);
    ASSERT_EQ(image.width, 34);
    ASSERT_EQ(image.height, 24);
    // Wipes the source as well, so the pattern can come back only from the image.
    m_.FillRect(0, 0, 639, 349, 6);
    m_.PutImage(image, c.to_x, c.to_y);
    // The loop takes in a one-pixel border around the target, which must keep colour 6.
    for (int y = c.to_y - 1; y <= c.to_y + 24; ++y) {
      for (int x = c.to_x - 1; x <= c.to_x + 34; ++x) {
        if (x < 0 || y < 0 || x >= kScreenWidth || y >= kScreenHeight) continue;
        const bool inside = x >= c.to_x && x < c.to_x + 34 && y >= c.to_y && y < c.to_y + 24;
        const int expected = inside ? PatternColour(c.from_x + x - c.to_x, c.from_y + y - c.to_y) : 6;
        ASSERT_EQ(m_.ReadPixel(x, y), expected) << x << "," << y;
      }
    }
  }
}

TEST_F(DisplayTest, ImagesPartlyOffTheScreenAreCutAndPutSafely) {
  PaintPattern(kPage0);
  const PieceImage image = m_.CutImage(630, 340, 650, 360);
  // The image keeps the full requested size, 650 - 630 + 1 = 21, although just ten of its columns
  // are on the screen.
  ASSERT_EQ(image.width, 21);
  EXPECT_EQ(image.colours[0], PatternColour(630, 340));
  EXPECT_EQ(image.colours[20], 0);  // (650, 340) is not on the screen
  m_.PutImage(image, 635, 345);
  EXPECT_EQ(m_.ReadPixel(635, 345), PatternColour(630, 340));
  EXPECT_TRUE(PageIs(kPage1, 0));
  // The sizes promise 10,000 pixels while the vector is empty, so they cannot be relied on to
  // index it.
  PieceImage damaged;
  damaged.width = 100;
  damaged.height = 100;  // and no pixels at all
  m_.PutImage(damaged, 0, 0);
  EXPECT_EQ(m_.ReadPixel(0, 0), PatternColour(0, 0));
}

// ---- The shown page and the display's frames -------------------------------------------

// Frame boundaries fall every 1/60 s of the timer's clock.
int64_t FrameBoundary(int64_t frame) { return (frame * kPitHz + 59) / 60; }

// Notes the clock at the moment the shown page changes, which a caller cannot learn from ShowPage
// because it returns a frame later.
class WatchedMachine : public HeadlessMachine {
 public:
  WatchedMachine() : HeadlessMachine(".") {}
  int64_t switched_at = -1;

 protected:
  void OnShownPageChanged() override { switched_at = NowCycles(); }
};

TEST(ShowPage, SwitchesAtTheNextFrameAndReturnsAtTheOneAfter) {
  WatchedMachine m;
  m.SetGraphicsMode();
  // At about 18 ticks and 60 frames a second, a tick ends roughly 3.3 frames in. So frame is 3
  // here, the switch falls on boundary 4 and the return on boundary 5.
  m.WaitTicks(1);  // somewhere inside a frame
  const int64_t start = m.NowCycles();
  const int64_t frame = start * 60 / kPitHz;
  ASSERT_NE(start, FrameBoundary(frame));
  m.ShowPage(kPage1);
  EXPECT_EQ(m.switched_at, FrameBoundary(frame + 1));
  EXPECT_EQ(m.NowCycles(), FrameBoundary(frame + 2));
  EXPECT_EQ(m.ShownPage(), kPage1);
  EXPECT_EQ(m.DrawPage(), kPage0);
}

TEST(ShowPage, AtARetraceSwitchesAtOnceAndStillWaitsAFrame) {
  WatchedMachine m;
  m.SetGraphicsMode();
  // ShowPage returns on a frame boundary, which puts the clock exactly at a retrace for the second
  // call.
  m.ShowPage(kPage1);
  const int64_t at_retrace = m.NowCycles();
  // FrameBoundary rounds up, so dividing a boundary back down gives that same frame and not the
  // one before.
  const int64_t frame = at_retrace * 60 / kPitHz;
  m.ShowPage(kPage1);  // the page already shown: the same waits, nothing else changes
  // The first call switched a frame earlier, so this equality also shows that the hook ran again
  // for the same page.
  EXPECT_EQ(m.switched_at, at_retrace);
  EXPECT_EQ(m.NowCycles(), FrameBoundary(frame + 1));
  EXPECT_EQ(m.ShownPage(), kPage1);
}

TEST(ShowPage, TextOnTheHiddenPageAppearsOnlyWhenItIsShown) {
  HeadlessMachine m(".");
  m.SetGraphicsMode();
  m.SetDrawPage(kPage1);
  m.TextAtCell("HELLO", 1, 1, 15, 1);
  std::vector<uint8_t> shown;
  m.Display().CopyPage(m.ShownPage(), shown);
  EXPECT_EQ(shown[0], 0);
  m.ShowPage(kPage1);
  m.Display().CopyPage(m.ShownPage(), shown);
  // Pixel (0,0) belongs to the background of the first cell, hence colour 1 and not the text's 15.
  EXPECT_EQ(shown[0], 1);
}

}  // namespace
}  // namespace korvane
