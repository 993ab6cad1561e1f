// The drawing board of the picture tool: one screen page of the game's own machine, with the
// shapes the pictures are made of (bevelled panels, tiles, discs, lettering in the PC fonts).
#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>
#include <vector>

#include "backends/headless/headless_machine.h"

namespace korvane::art {

// The EGA colours by name, as the pictures use them.
enum Colour : int {
  kBlack = 0,
  kBlue = 1,
  kGreen = 2,
  kCyan = 3,
  kRed = 4,
  kMagenta = 5,
  kBrown = 6,
  kLightGrey = 7,
  kDarkGrey = 8,
  kLightBlue = 9,
  kLightGreen = 10,
  kLightCyan = 11,
  kLightRed = 12,
  kLightMagenta = 13,
  kYellow = 14,
  kWhite = 15,
};

class Canvas {
 public:
  explicit Canvas(const std::filesystem::path& dir);

  Machine& M() { return machine_; }

  void Clear(int colour) { Fill(0, 0, kScreenWidth - 1, kScreenHeight - 1, colour); }
  void Pixel(int x, int y, int colour) { machine_.WritePixel(x, y, colour); }
  int At(int x, int y) const { return machine_.ReadPixel(x, y); }
  void Fill(int x1, int y1, int x2, int y2, int colour) { machine_.FillRect(x1, y1, x2, y2, colour); }
  void Outline(int x1, int y1, int x2, int y2, int colour) { machine_.OutlineRect(x1, y1, x2, y2, colour); }
  void HLine(int x1, int x2, int y, int colour) { Fill(x1, y, x2, y, colour); }
  void VLine(int x, int y1, int y2, int colour) { Fill(x, y1, x, y2, colour); }
  void Line(int x1, int y1, int x2, int y2, int colour);

  // A one-pixel bevel: light on the top and left lines, dark on the bottom and right.
  void Bevel(int x1, int y1, int x2, int y2, int light, int dark);
  // A filled panel with a bevel of `depth` pixels.
  void Panel(int x1, int y1, int x2, int y2, int fill, int light, int dark, int depth = 1);

  // Filled ellipse inside the box (x1,y1)-(x2,y2).
  void Ellipse(int x1, int y1, int x2, int y2, int colour);
  bool InEllipse(int x1, int y1, int x2, int y2, int x, int y) const;

  // Lettering in the PC fonts (height 8, 14 or 16); a colour of -1 leaves the pixel alone.
  void Text(std::string_view text, int x, int y, int height, int foreground, int background = -1);
  // Text with a one-pixel drop shadow to the lower right.
  void ShadowText(std::string_view text, int x, int y, int height, int foreground, int shadow);
  // The glyphs of a font drawn `scale_x` by `scale_y` times their size, with `advance` pixels
  // from one character to the next (8 x scale_x when 0).
  void BigText(std::string_view text, int x, int y, int height, int scale_x, int scale_y, int colour, int advance = 0);
  // Width in pixels of a text in the 8-pixel fonts.
  static int TextWidth(std::string_view text) { return 8 * static_cast<int>(text.size()); }
  // The legend's condensed capitals, kSmallAdvance pixels a character (small_font.cpp).
  static constexpr int kSmallAdvance = 6;
  void SmallText(std::string_view text, int x, int y, int colour);
  void CentredText(std::string_view text, int centre_x, int y, int height, int foreground, int background = -1);

  std::vector<uint8_t> PagePixels() const;
  std::vector<uint8_t> Pcx() const;

 private:
  HeadlessMachine machine_;
};

}  // namespace korvane::art
