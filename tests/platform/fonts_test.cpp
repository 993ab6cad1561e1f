// The three PC fonts: every character drawn, the frames of the windows joining up, single and
// double lines told apart. Also writes the sheet of all 256 characters (docs/glyphs.png).
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "backends/headless/headless_machine.h"
#include "platform/fonts.h"
#include "platform/png_writer.h"

namespace korvane {
namespace {

constexpr int kHeights[] = {8, 14, 16};

uint8_t GlyphRow(int height, int code, int row) { return FontTable(height)[code * height + row]; }

class FontTest : public ::testing::TestWithParam<int> {
 protected:
  FontTest() : machine_(".") {
    machine_.SetGraphicsMode();
    machine_.SelectFontOfHeight(GetParam());
  }
  int H() const { return GetParam(); }
  bool Lit(int x, int y) { return machine_.Display().Colour(kPage0, x, y) == 15; }
  void Draw(std::string text, int x, int y) { machine_.TextAtPixel(text, x, y, 15, 0); }

  HeadlessMachine machine_;
};

INSTANTIATE_TEST_SUITE_P(AllHeights, FontTest, ::testing::ValuesIn(kHeights),
                         [](const auto& height) { return "Height" + std::to_string(height.param); });

TEST_P(FontTest, EveryCharacterButTheBlanksShowsSomething) {
  for (int code = 0; code < 256; ++code) {
    int bits = 0;
    for (int row = 0; row < H(); ++row) bits += GlyphRow(H(), code, row) != 0;
    const bool blank = code == 0 || code == 32 || code == 255;
    EXPECT_EQ(bits == 0, blank) << "character " << code;
  }
}

TEST_P(FontTest, FontHeightIsTheSelectedOne) { EXPECT_EQ(machine_.FontHeight(), H()); }

// Two characters side by side: the rows lit at the left one's last column must be exactly the
// rows lit at the right one's first column, so a frame runs on without a gap or a step.
TEST_P(FontTest, HorizontalLinesJoinAcrossCells) {
  const std::vector<std::pair<int, int>> pairs = {
      {196, 196}, {218, 196}, {196, 191}, {192, 196}, {196, 217}, {196, 194}, {196, 193}, {195, 196},
      {196, 180}, {196, 197}, {205, 205}, {201, 205}, {205, 187}, {200, 205}, {205, 188}, {205, 203},
      {205, 202}, {204, 205}, {205, 185}, {205, 206}, {213, 205}, {205, 184}, {214, 196}, {196, 183}};
  for (const auto& [left, right] : pairs) {
    machine_.Display().Clear();
    Draw(std::string{static_cast<char>(left), static_cast<char>(right)}, 0, 0);
    int lit_rows = 0;
    for (int y = 0; y < H(); ++y) {
      EXPECT_EQ(Lit(7, y), Lit(8, y)) << left << " then " << right << ", row " << y;
      lit_rows += Lit(7, y);
    }
    EXPECT_GT(lit_rows, 0) << left << " then " << right;
  }
}

// One character above another: the columns lit at the upper one's last row must be the columns
// lit at the lower one's first row.
TEST_P(FontTest, VerticalLinesJoinAcrossCells) {
  const std::vector<std::pair<int, int>> pairs = {
      {179, 179}, {218, 179}, {179, 192}, {191, 179}, {179, 217}, {194, 179}, {179, 193}, {179, 195},
      {180, 179}, {197, 179}, {186, 186}, {201, 186}, {186, 200}, {187, 186}, {186, 188}, {203, 186},
      {186, 202}, {186, 204}, {185, 186}, {206, 186}, {214, 186}, {186, 211}, {213, 179}, {179, 212}};
  for (const auto& [top, bottom] : pairs) {
    machine_.Display().Clear();
    Draw(std::string(1, static_cast<char>(top)), 0, 0);
    Draw(std::string(1, static_cast<char>(bottom)), 0, H());
    int lit_columns = 0;
    for (int x = 0; x < 8; ++x) {
      EXPECT_EQ(Lit(x, H() - 1), Lit(x, H())) << top << " over " << bottom << ", column " << x;
      lit_columns += Lit(x, H() - 1);
    }
    EXPECT_GT(lit_columns, 0) << top << " over " << bottom;
  }
}

// Counts the separate runs of lit pixels along a line through a glyph.
int Strokes(const std::vector<bool>& line) {
  int strokes = 0;
  for (size_t i = 0; i < line.size(); ++i) strokes += line[i] && (i == 0 || !line[i - 1]);
  return strokes;
}

TEST_P(FontTest, SingleAndDoubleLinesDiffer) {
  auto column = [&](int code, int x) {
    std::vector<bool> lit;
    for (int row = 0; row < H(); ++row) lit.push_back(GlyphRow(H(), code, row) & (0x80 >> x));
    return lit;
  };
  auto row = [&](int code, int y) {
    std::vector<bool> lit;
    for (int x = 0; x < 8; ++x) lit.push_back(GlyphRow(H(), code, y) & (0x80 >> x));
    return lit;
  };
  EXPECT_EQ(Strokes(column(196, 0)), 1);  // ─
  EXPECT_EQ(Strokes(column(205, 0)), 2);  // ═
  EXPECT_EQ(Strokes(row(179, 0)), 1);     // │
  EXPECT_EQ(Strokes(row(186, 0)), 2);     // ║
  EXPECT_EQ(Strokes(column(201, 7)), 2);  // ╔ has two lines going right
  EXPECT_EQ(Strokes(row(201, H() - 1)), 2);
}

// A 16 x 16 table of the characters of each font, a frame or two beneath, on one screen.
TEST(GlyphSheet, ShowsEveryCharacterInEveryFont) {
  HeadlessMachine machine(".");
  machine.SetGraphicsMode();
  auto select = [&](int height) {
    if (height == 8) machine.SelectFont8x8();
    if (height == 14) machine.SelectFont8x14();
    if (height == 16) machine.SelectFont8x16();
  };
  const char* hex = "0123456789ABCDEF";
  const int left[] = {4, 218, 432};
  const int heights[] = {16, 14, 8};
  for (int f = 0; f < 3; ++f) {
    const int h = heights[f];
    const int x0 = left[f], pitch_y = h + 2, grid_top = 22;
    machine.SelectFont8x8();
    machine.TextAtPixel("8 x " + std::to_string(h), static_cast<int16_t>(x0 + 10), 0, 14, -1);
    for (int i = 0; i < 16; ++i) {
      machine.TextAtPixel(std::string(1, hex[i]), static_cast<int16_t>(x0 + 12 + 12 * i), 11, 11, -1);
      machine.TextAtPixel(std::string(1, hex[i]), static_cast<int16_t>(x0),
                          static_cast<int16_t>(grid_top + pitch_y * i + (h - 8) / 2), 11, -1);
    }
    select(h);
    for (int code = 0; code < 256; ++code) {
      machine.TextAtPixel(std::string(1, static_cast<char>(code)), static_cast<int16_t>(x0 + 12 + 12 * (code % 16)),
                          static_cast<int16_t>(grid_top + pitch_y * (code / 16)), 15, 1);
    }
    // Window frames in both line styles, drawn cell against cell as the pop-up windows draw them.
    const std::vector<std::string> frames = {
        "\xDA\xC4\xC4\xC2\xC4\xBF \xC9\xCD\xCD\xCB\xCD\xBB \xD5\xCD\xB8 \xD6\xC4\xB7",
        "\xB3"
        "AB"
        "\xB3 \xB3 \xBA\xB0\xB1\xBA\xB2\xBA \xB3 \xB3 \xBA \xBA",
        "\xC3\xC4\xC4\xC5\xC4\xB4 \xCC\xCD\xCD\xCE\xCD\xB9 \xC6\xCD\xB5 \xC7\xC4\xB6",
        "\xC0\xC4\xC4\xC1\xC4\xD9 \xC8\xCD\xCD\xCA\xCD\xBC \xD4\xCD\xBE \xD3\xC4\xBD",
    };
    const int frames_top = grid_top + pitch_y * 16 + 2;
    const std::vector<int> shown =
        (kScreenHeight - frames_top) / h >= 4 ? std::vector<int>{0, 1, 2, 3} : std::vector<int>{0, 3};
    for (size_t r = 0; r < shown.size(); ++r) {
      machine.TextAtPixel(frames[shown[r]], static_cast<int16_t>(x0 + 12),
                          static_cast<int16_t>(frames_top + h * static_cast<int>(r)), 14, 1);
    }
  }
  std::vector<uint8_t> pixels;
  machine.Display().CopyPage(kPage0, pixels);
  const std::string path = std::string(KORVANE_BINARY_DIR) + "/glyphs.png";
  std::string error;
  ASSERT_TRUE(WriteIndexedPng(path, kScreenWidth, kScreenHeight, pixels, &error)) << error;
}

}  // namespace
}  // namespace korvane
