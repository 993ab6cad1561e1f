// The whole-byte drawing against the pixel-by-pixel reference: fills, colour rows (picture
// copies and cuts), text rows and page copies at every x alignment, on pages anywhere in
// memory (near its end, partly before its start), with pieces off every edge of the page.
// Both memories start from the same random bits and must hold the same bits after each step.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "backends/headless/headless_machine.h"
#include "platform/drawing_reference.h"
#include "platform/fonts.h"
#include "support/memory_bytes.h"

namespace korvane {
namespace {

using test::AllOfMemory;

// Pages where whole lines, parts of lines or nothing lie inside memory.
constexpr int32_t kPages[] = {kPage0,
                              kPage1,
                              kPlaneBytes - 350 * kBytesPerLine + 3,
                              kPlaneBytes - 41,
                              kPlaneBytes - 1,
                              -5 * kBytesPerLine - 7,
                              -350 * kBytesPerLine + 2,
                              70000};

class WholeByteDrawing : public ::testing::Test {
 protected:
  WholeByteDrawing() : random_(12) {
    // Random bits in every plane: one whole-memory "line" a plane, written from its start.
    std::vector<uint8_t> bits(static_cast<size_t>(kPlaneBytes));
    for (int plane = 0; plane < 4; ++plane) {
      for (auto& b : bits) b = static_cast<uint8_t>(random_());
      fast_.WritePlaneLine(0, 0, plane, bits.data(), kPlaneBytes);
      slow_.WritePlaneLine(0, 0, plane, bits.data(), kPlaneBytes);
    }
  }
  int Between(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random_); }
  std::vector<uint8_t> Bytes(int n) {
    std::vector<uint8_t> bytes(static_cast<size_t>(n));
    for (auto& b : bytes) b = static_cast<uint8_t>(random_());  // colours above 15 too: only 4 bits count
    return bytes;
  }
  // An x with the given alignment, often near or past an edge of the page.
  int XAt(int alignment) {
    const int bases[] = {-16, 0, 8 * Between(1, 78), 624, 632, 640};
    return bases[Between(0, 5)] + alignment;
  }
  void ExpectSameMemory() { ASSERT_EQ(AllOfMemory(fast_), AllOfMemory(slow_)); }

  std::mt19937 random_;
  DisplayMemory fast_, slow_;
};

TEST_F(WholeByteDrawing, FillsLeaveTheBitsOfPixelByPixel) {
  for (const int32_t page : kPages) {
    for (int alignment = 0; alignment < 8; ++alignment) {
      SCOPED_TRACE("page " + std::to_string(page) + ", x % 8 = " + std::to_string(alignment));
      for (int k = 0; k < 3; ++k) {
        const int x1 = XAt(alignment), x2 = x1 + Between(-2, 40) + (k == 2 ? 700 : 0);
        const int y1 = Between(-20, 360), y2 = y1 + Between(-1, 30) + (k == 1 ? 400 : 0);
        const int colour = Between(0, 15);
        fast_.FillRect(page, x1, y1, x2, y2, colour);
        reference::FillRect(slow_, page, x1, y1, x2, y2, colour);
      }
      ExpectSameMemory();
    }
  }
}

// One-pixel outlines: narrow ones inside one byte column, one or two lines tall, corners given
// the wrong way round, and boxes reaching off the page, as their four sides drawn pixel by pixel.
TEST_F(WholeByteDrawing, OutlinesLeaveTheBitsOfTheirFourSidesPixelByPixel) {
  for (const int32_t page : kPages) {
    for (int alignment = 0; alignment < 8; ++alignment) {
      SCOPED_TRACE("page " + std::to_string(page) + ", x % 8 = " + std::to_string(alignment));
      for (int k = 0; k < 6; ++k) {
        const int x1 = k < 3 ? 8 * Between(0, 70) + alignment : XAt(alignment);
        const int x2 = x1 + (k == 0 ? Between(0, 7 - alignment) : k == 5 ? -Between(1, 9) : Between(0, 140));
        const int y1 = k < 3 ? Between(0, 300) : Between(-20, 360);
        const int y2 = y1 + (k == 1 ? Between(0, 1) : k == 4 ? -Between(1, 3) : Between(0, 40));
        const int colour = Between(0, 15);
        fast_.OutlineRect(page, x1, y1, x2, y2, colour);
        reference::FillRect(slow_, page, x1, y1, x2, y1, colour);
        reference::FillRect(slow_, page, x1, y2, x2, y2, colour);
        reference::FillRect(slow_, page, x1, y1, x1, y2, colour);
        reference::FillRect(slow_, page, x2, y1, x2, y2, colour);
      }
      ExpectSameMemory();
    }
  }
}

TEST_F(WholeByteDrawing, ColourRowsWriteAndReadAsPixelByPixel) {
  for (const int32_t page : kPages) {
    for (int alignment = 0; alignment < 8; ++alignment) {
      SCOPED_TRACE("page " + std::to_string(page) + ", x % 8 = " + std::to_string(alignment));
      for (int k = 0; k < 3; ++k) {
        const int x = XAt(alignment), y = Between(-2, 351);
        const int count = k == 0 ? Between(1, 9) : k == 1 ? 34 : Between(600, 700);
        const auto colours = Bytes(count);
        fast_.WriteColours(page, x, y, colours.data(), count);
        reference::WriteColours(slow_, page, x, y, colours.data(), count);

        std::vector<uint8_t> got(static_cast<size_t>(count) + 2, 0xEE), want(got);
        fast_.ReadColours(page, x - 1, y, got.data(), count + 1);
        reference::ReadColours(slow_, page, x - 1, y, want.data(), count + 1);
        ASSERT_EQ(got, want) << "reading x " << x - 1 << " y " << y << " count " << count + 1;
      }
      ExpectSameMemory();
    }
  }
}

TEST_F(WholeByteDrawing, TextRowsDrawAsPixelByPixelInEveryColourPair) {
  const int pairs[][2] = {{15, 1}, {-1, 4}, {14, -1}, {0, 0}, {-1, -1}};
  for (const int32_t page : kPages) {
    for (int alignment = 0; alignment < 8; ++alignment) {
      SCOPED_TRACE("page " + std::to_string(page) + ", x % 8 = " + std::to_string(alignment));
      for (const auto& pair : pairs) {
        const int x = XAt(alignment), y = Between(-2, 351), count = Between(1, 90);
        const auto patterns = Bytes(count);
        fast_.DrawPatterns(page, x, y, patterns.data(), count, pair[0], pair[1]);
        reference::DrawPatterns(slow_, page, x, y, patterns.data(), count, pair[0], pair[1]);
      }
      ExpectSameMemory();
    }
  }
}

// Text as the machine hands it over, each glyph's rows in 16 bytes of its own: short and long
// texts in the three font heights, opaque and with either colour clear, at every alignment,
// wholly on the page (where whole rows of cells are stored at once) and off its edges.
TEST_F(WholeByteDrawing, GlyphRowsDrawAsPixelByPixelInEveryColourPair) {
  const int pairs[][2] = {{15, 1}, {-1, 4}, {14, -1}, {0, 0}, {7, 0}};
  for (const int32_t page : kPages) {
    for (int alignment = 0; alignment < 8; ++alignment) {
      SCOPED_TRACE("page " + std::to_string(page) + ", x % 8 = " + std::to_string(alignment));
      for (const auto& pair : pairs) {
        for (const int rows : {8, 14, 16}) {
          const int count = Between(1, 2) == 1 ? Between(1, 9) : Between(10, 79);
          const int x = Between(0, 3) == 0 ? XAt(alignment) : 8 * Between(0, 79 - count) + alignment;
          const int y = Between(0, 3) == 0 ? Between(-20, 351) : Between(0, 350 - rows);
          const auto glyphs = Bytes(16 * count);
          fast_.DrawPatternRows(page, x, y, glyphs.data(), count, rows, 1, 16, pair[0], pair[1]);
          for (int row = 0; row < rows; ++row) {
            for (int k = 0; k < count; ++k) {
              reference::DrawPatterns(slow_, page, x + 8 * k, y + row, &glyphs[static_cast<size_t>(16 * k + row)], 1,
                                      pair[0], pair[1]);
            }
          }
        }
      }
      ExpectSameMemory();
    }
  }
}

// Pictures one to seven columns wide, and wider, at every alignment, put where every row lies
// inside memory (page 0, and a page whose last rows end at memory's end) and where some do not.
TEST_F(WholeByteDrawing, PlacedPicturesOfEveryWidthLeaveTheBitsOfPixelByPixel) {
  for (const int32_t page : {kPage0, kPlaneBytes - 350 * kBytesPerLine, kPlaneBytes - 41}) {
    for (int width : {1, 2, 7, 8, 9, 15, 16, 17, 24, 25, 34, 40, 41, 48, 49, 57, 64, 100}) {
      for (int shift = 0; shift < 8; ++shift) {
        SCOPED_TRACE("page " + std::to_string(page) + " width " + std::to_string(width) + " shift " +
                     std::to_string(shift));
        PieceImage image;
        image.width = static_cast<int16_t>(width);
        image.height = static_cast<int16_t>(Between(1, 5));
        image.colours = Bytes(width * image.height);
        const PlacedPicture placed = PlacePicture(image, shift);
        const int x = 8 * Between(0, 60) + shift, y = Between(0, 350 - image.height);
        fast_.PutPlaced(page, placed, x, y);
        for (int row = 0; row < image.height; ++row) {
          reference::WriteColours(slow_, page, x, y + row, image.colours.data() + static_cast<size_t>(row) * width,
                                  width);
        }
      }
    }
    ExpectSameMemory();
  }
}

TEST_F(WholeByteDrawing, PageCopiesMatchPixelByPixel) {
  for (const int32_t page : kPages) {
    SCOPED_TRACE(page);
    std::vector<uint8_t> got, want;
    fast_.CopyPage(page, got);
    reference::CopyPage(slow_, page, want);
    ASSERT_EQ(got, want);
  }
}

// The machine's board graphics and text, each against the same steps done pixel by pixel,
// with pictures larger than the page and text starting far off either side.
TEST(WholeByteMachine, PicturesBoxesAndTextLeaveTheBitsOfPixelByPixel) {
  HeadlessMachine m(".");
  m.SetGraphicsMode();
  DisplayMemory want;
  std::mt19937 random(5);
  PieceImage tall;
  tall.width = 700;
  tall.height = 400;
  std::vector<uint8_t> colours(700 * 400);
  for (auto& c : colours) c = static_cast<uint8_t>(random() & 15);
  tall.colours = std::move(colours);
  auto put_by_pixel = [&](const PieceImage& image, int x, int y) {
    for (int row = 0; row < image.height; ++row)
      reference::WriteColours(want, kPage0, x, y + row, image.colours.data() + static_cast<size_t>(row) * image.width,
                              image.width);
  };
  for (int x = -9; x <= 9; ++x) {
    SCOPED_TRACE(x);
    m.PutImage(tall, x, -30 + x);
    put_by_pixel(tall, x, -30 + x);
    const PieceImage cut = m.CutImage(43 + x, 58, 76 + x, 81);  // a square at every alignment
    m.PutImage(cut, 300 - x, 100);
    put_by_pixel(cut, 300 - x, 100);
    m.FillRect(600 + x, 340, 20 * x, 10, x & 15);  // corners in either order
    reference::FillRect(want, kPage0, std::min(600 + x, 20 * x), 10, std::max(600 + x, 20 * x), 340, x & 15);
    m.OutlineRect(100 + x, 200, 180, 240 + x, 14);
    for (int px = std::min(100 + x, 180); px <= std::max(100 + x, 180); ++px) {
      want.SetColour(kPage0, px, 200, 14);
      want.SetColour(kPage0, px, 240 + x, 14);
    }
    for (int py = 200; py <= 240 + x; ++py) {
      want.SetColour(kPage0, 100 + x, py, 14);
      want.SetColour(kPage0, 180, py, 14);
    }
    ASSERT_EQ(AllOfMemory(m.Display()), AllOfMemory(want));
  }

  const std::string text = "KORVANE \x01\xDB\xB0 1991";
  for (const int x : {-32768, -200, -97, -9, -8, -7, -1, 0, 1, 5, 555, 633, 639, 640, 32767}) {
    SCOPED_TRACE(x);
    for (const int height : {8, 14, 16}) {
      m.SelectFontOfHeight(height);
      const int y = 40 * (height / 4) - 20;
      m.TextAtPixel(text + text + text + text + text + text, static_cast<int16_t>(x), static_cast<int16_t>(y), 12, -1);
      const std::string long_text = text + text + text + text + text + text;
      for (size_t k = 0; k < long_text.size(); ++k) {
        const int cell_x = x + 8 * static_cast<int>(k);
        if (cell_x >= kScreenWidth) break;
        const uint8_t* glyph = FontTable(height) + static_cast<uint8_t>(long_text[k]) * height;
        for (int row = 0; row < height; ++row)
          reference::DrawPatterns(want, kPage0, cell_x, y + row, &glyph[row], 1, 12, -1);
      }
    }
    ASSERT_EQ(AllOfMemory(m.Display()), AllOfMemory(want));
  }
}

// The machine makes each picture ready once per alignment; a picture whose pixels or size
// changed since is put as it is now.
TEST(WholeByteMachine, APictureChangedSinceItWasLastPutIsPutAsItIsNow) {
  HeadlessMachine m(".");
  m.SetGraphicsMode();
  PieceImage image;
  image.width = 34;
  image.height = 24;
  image.colours.assign(34 * 24, 4);
  m.PutImage(image, 43, 58);
  m.PutImage(image, 77, 58);
  image.colours[33] = 14;  // the top right pixel
  m.PutImage(image, 43, 58);
  EXPECT_EQ(m.ReadPixel(76, 58), 14);
  EXPECT_EQ(m.ReadPixel(75, 58), 4);
  image.width = 17;  // the same pixels read as two narrower rows each
  image.height = 48;
  m.PutImage(image, 77, 58);
  EXPECT_EQ(m.ReadPixel(77 + 16, 58 + 1), 14);  // pixel 33 ends the second row now
  EXPECT_EQ(m.ReadPixel(77 + 16, 58), 4);
  EXPECT_EQ(m.ReadPixel(77 + 17, 59), 4);  // left as the first put made it
  EXPECT_EQ(m.ReadPixel(77, 58 + 47), 4);
}

// Every way a picture's colours change before it is put again, at the same address: its
// pixels set one by one, all of them given anew, resized, another picture copied or moved in,
// and the same colours cut again (made ready once more or not, it looks the same).
TEST(WholeByteMachine, EveryWayAPictureChangesShowsAtItsNextPut) {
  HeadlessMachine m(".");
  m.SetGraphicsMode();
  auto solid = [](uint8_t colour) {
    PieceImage image;
    image.width = 34;
    image.height = 24;
    image.colours = std::vector<uint8_t>(34 * 24, colour);
    return image;
  };
  PieceImage image = solid(4);
  const struct {
    const char* how;
    std::function<void(PieceImage&)> change;
    uint8_t top_left, top_right, bottom_right;
  } cases[] = {
      {"one pixel", [](PieceImage& p) { p.colours[0] = 9; }, 9, 4, 4},
      {"pixel copied from another", [](PieceImage& p) { p.colours[33] = p.colours[0]; }, 9, 9, 4},
      {"all given anew", [](PieceImage& p) { p.colours = std::vector<uint8_t>(34 * 24, 2); }, 2, 2, 2},
      {"assigned", [](PieceImage& p) { p.colours.assign(34 * 24, 3); }, 3, 3, 3},
      {"copied in", [&](PieceImage& p) { p = solid(5); }, 5, 5, 5},
      {"moved in",
       [&](PieceImage& p) {
         PieceImage other = solid(6);
         other.colours[34 * 24 - 1] = 12;
         p = std::move(other);
       },
       6, 6, 12},
      {"resized and grown",
       [](PieceImage& p) {
         p.colours.resize(34 * 23);
         p.colours.resize(34 * 24, 13);
       },
       6, 6, 13},
      {"cut again from the screen", [&](PieceImage& p) { p = m.CutImage(43, 58, 76, 81); }, 6, 6, 13},
      {"the same colours braced in",
       [](PieceImage& p) {
         p.width = 2;
         p.height = 1;
         p.colours = {7, 8};
       },
       7, 6, 13},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    m.PutImage(image, 43, 58);  // made ready as it was
    c.change(image);
    m.PutImage(image, 43, 58);
    EXPECT_EQ(m.ReadPixel(43, 58), c.top_left);
    EXPECT_EQ(m.ReadPixel(76, 58), c.top_right);
    EXPECT_EQ(m.ReadPixel(76, 81), c.bottom_right);
  }
  PieceImage copy = image;  // a copy keeps what it was copied from when the first changes
  image.colours[1] = 1;
  m.PutImage(copy, 77, 58);
  EXPECT_EQ(m.ReadPixel(78, 58), 8);
}

}  // namespace
}  // namespace korvane
