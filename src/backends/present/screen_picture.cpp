/*
 * Turns display memory or the text screen into rows of 0xFFRRGGBB pixels, and draws the pointer
 * and font text over pixels that are already there. ComposeGraphics and ComposeText size the
 * caller's vector themselves, while DrawPointer and DrawFontText need one that already holds width
 * x height pixels and clip to that size. Overlays must therefore come after composing, which
 * overwrites them, and before ArgbToRgba, which makes the byte copy.
 */
#include "backends/present/screen_picture.h"

#include "platform/fonts.h"
#include "platform/png_writer.h"
#include "platform/types.h"

namespace korvane {

uint32_t EgaArgb(int colour) { return PaletteArgb(kEgaPalette, colour); }

uint32_t PaletteArgb(const Palette& palette, int colour) {
  // The mask keeps the index within the palette's 16 colours, so 17 gives colour 1; the top byte
  // makes the pixel opaque.
  return 0xFF000000u | palette[static_cast<size_t>(colour & 15)];
}

void ComposeGraphics(const DisplayMemory& display, int32_t page, std::vector<uint8_t>& scratch,
                     std::vector<uint32_t>& argb, const Palette& palette) {
  display.CopyPage(page, scratch);
  argb.resize(static_cast<size_t>(kScreenWidth) * kScreenHeight);
  for (size_t i = 0; i < argb.size() && i < scratch.size(); ++i) argb[i] = PaletteArgb(palette, scratch[i]);
}

void ComposeText(const TextScreen& text, std::vector<uint32_t>& argb, const Palette& palette) {
  argb.assign(static_cast<size_t>(kTextPictureWidth) * kTextPictureHeight, PaletteArgb(palette, 0));
  for (int row = 1; row <= TextScreen::kRows; ++row) {
    for (int col = 1; col <= TextScreen::kColumns; ++col) {
      const auto c = static_cast<uint8_t>(text.At(row, col));
      const uint8_t attr = text.AttributeAt(row, col);
      const uint32_t fg = PaletteArgb(palette, attr & 15);
      // Only three bits choose the background, so attribute 0x1E gives colour 14 on colour 1, and
      // 0x9E gives the same.
      const uint32_t bg = PaletteArgb(palette, (attr >> 4) & 7);
      const uint8_t* glyph = kFont8x16 + static_cast<size_t>(c) * 16;
      for (int y = 0; y < 16; ++y) {
        // Rows and columns count from 1 here. The last cell, row 25 and column 80, starts at pixel
        // row 384 and column 632.
        uint32_t* line = &argb[static_cast<size_t>((row - 1) * 16 + y) * kTextPictureWidth + (col - 1) * 8];
        for (int x = 0; x < 8; ++x) line[x] = (glyph[y] & (0x80 >> x)) ? fg : bg;
      }
    }
  }
}

const char* const kPointerShape[kPointerHeight] = {
    "B...........", "BB..........", "BWB.........", "BWWB........", "BWWWB.......", "BWWWWB......", "BWWWWWB.....",
    "BWWWWWWB....", "BWWWWWWWB...", "BWWWWWWWWB..", "BWWWWWWWWWB.", "BWWWWWWBBBBB", "BWWWBWWB....", "BWWBBWWB....",
    "BWB..BWWB...", "BB...BWWB...", "B.....BWWB..", "......BWWB..", ".......BB...",
};

void DrawPointer(std::vector<uint32_t>& argb, int width, int height, int x, int y) {
  for (int row = 0; row < kPointerHeight; ++row) {
    const int py = y + row;
    if (py < 0 || py >= height) continue;
    for (int col = 0; col < kPointerWidth; ++col) {
      const int px = x + col;
      if (px < 0 || px >= width) continue;
      const char c = kPointerShape[row][col];
      if (c == '.') continue;
      // The pointer takes the EGA's own black and white, even over a picture composed in another
      // palette.
      argb[static_cast<size_t>(py) * width + px] = EgaArgb(c == 'W' ? 15 : 0);
    }
  }
}

void ArgbToRgba(const std::vector<uint32_t>& argb, std::vector<uint8_t>& rgba) {
  rgba.resize(argb.size() * 4);
  for (size_t i = 0; i < argb.size(); ++i) {
    const uint32_t p = argb[i];
    rgba[4 * i] = static_cast<uint8_t>(p >> 16);
    rgba[4 * i + 1] = static_cast<uint8_t>(p >> 8);
    rgba[4 * i + 2] = static_cast<uint8_t>(p);
    rgba[4 * i + 3] = 255;
  }
}

void DrawFontText(std::vector<uint32_t>& argb, int width, int height, int x, int y, std::string_view text,
                  uint32_t colour) {
  for (size_t k = 0; k < text.size(); ++k) {
    // The cast to uint8_t keeps codes above 127 from becoming negative offsets where char is
    // signed.
    const uint8_t* glyph = kFont8x16 + static_cast<size_t>(static_cast<uint8_t>(text[k])) * 16;
    for (int row = 0; row < 16; ++row) {
      const int py = y + row;
      if (py < 0 || py >= height) continue;
      for (int bit = 0; bit < 8; ++bit) {
        const int px = x + 8 * static_cast<int>(k) + bit;
        if (px >= 0 && px < width && (glyph[row] & (0x80 >> bit))) argb[static_cast<size_t>(py) * width + px] = colour;
      }
    }
  }
}

}  // namespace korvane
