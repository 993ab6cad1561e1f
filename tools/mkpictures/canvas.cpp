// The picture tool's drawing board: the game machine's page 0 and its PC fonts.
#include "canvas.h"

#include <cstdlib>

#include "platform/fonts.h"
#include "platform/pcx.h"

namespace korvane::art {

// Page 0 is selected for drawing because PagePixels copies that same page.
Canvas::Canvas(const std::filesystem::path& dir) : machine_(dir) {
  machine_.SetGraphicsMode();
  machine_.SetDrawPage(kPage0);
}

// Steps by integer error and draws both end points: (0,0)-(3,1) gives (0,0), (1,0), (2,1), (3,1).
void Canvas::Line(int x1, int y1, int x2, int y2, int colour) {
  const int dx = std::abs(x2 - x1), dy = -std::abs(y2 - y1);
  const int sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
  int err = dx + dy;
  for (;;) {
    Pixel(x1, y1, colour);
    if (x1 == x2 && y1 == y2) break;
    // Both tests use this one value, taken before err changes; when both pass, the step is
    // diagonal.
    const int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x1 += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y1 += sy;
    }
  }
}

void Canvas::Bevel(int x1, int y1, int x2, int y2, int light, int dark) {
  HLine(x1, x2, y1, light);
  VLine(x1, y1, y2, light);
  // The dark lines start one pixel in, so the top-right and bottom-left corners stay light.
  HLine(x1 + 1, x2, y2, dark);
  VLine(x2, y1 + 1, y2, dark);
}

void Canvas::Panel(int x1, int y1, int x2, int y2, int fill, int light, int dark, int depth) {
  Fill(x1, y1, x2, y2, fill);
  // Each ring lies one pixel inside the last; swapping light and dark makes the panel look sunk.
  for (int i = 0; i < depth; ++i) Bevel(x1 + i, y1 + i, x2 - i, y2 - i, light, dark);
}

bool Canvas::InEllipse(int x1, int y1, int x2, int y2, int x, int y) const {
  // Pixel centres against the ellipse through the box's outer edges.
  const double cx = (x1 + x2 + 1) / 2.0, cy = (y1 + y2 + 1) / 2.0;
  // The +1 counts whole pixels, so a box one pixel wide has radius 0.5 and the division below
  // never meets zero. In a 4 x 4 box the corner gives 0.75² + 0.75² = 1.125 and stays out.
  const double rx = (x2 - x1 + 1) / 2.0, ry = (y2 - y1 + 1) / 2.0;
  const double u = (x + 0.5 - cx) / rx, v = (y + 0.5 - cy) / ry;
  return u * u + v * v <= 1.0;
}

void Canvas::Ellipse(int x1, int y1, int x2, int y2, int colour) {
  for (int y = y1; y <= y2; ++y) {
    for (int x = x1; x <= x2; ++x) {
      if (InEllipse(x1, y1, x2, y2, x, y)) Pixel(x, y, colour);
    }
  }
}

void Canvas::Text(std::string_view text, int x, int y, int height, int foreground, int background) {
  // The font is the machine's state, so it is chosen before each drawing.
  machine_.SelectFontOfHeight(height);
  machine_.TextAtPixel(text, static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<int16_t>(foreground),
                       static_cast<int16_t>(background));
}

void Canvas::ShadowText(std::string_view text, int x, int y, int height, int foreground, int shadow) {
  // The shadow goes first so that the letters cover it where they overlap.
  Text(text, x + 1, y + 1, height, shadow);
  Text(text, x, y, height, foreground);
}

void Canvas::BigText(std::string_view text, int x, int y, int height, int scale_x, int scale_y, int colour,
                     int advance) {
  const uint8_t* font = FontTable(height);
  if (advance == 0) advance = 8 * scale_x;
  for (size_t k = 0; k < text.size(); ++k) {
    // A glyph is `height` bytes, one per row. The cast to uint8_t keeps codes above 127 from
    // indexing before the table; 'A' (65) at height 16 starts at byte 1040.
    const uint8_t* glyph = font + static_cast<size_t>(static_cast<uint8_t>(text[k])) * height;
    const int cell_x = x + advance * static_cast<int>(k);
    for (int row = 0; row < height; ++row) {
      for (int col = 0; col < 8; ++col) {
        // The top bit is the leftmost pixel.
        if (glyph[row] & (0x80 >> col)) {
          Fill(cell_x + col * scale_x, y + row * scale_y, cell_x + col * scale_x + scale_x - 1,
               y + row * scale_y + scale_y - 1, colour);
        }
      }
    }
  }
}

void Canvas::CentredText(std::string_view text, int centre_x, int y, int height, int foreground, int background) {
  // Half the width is 4 pixels a character.
  Text(text, centre_x - TextWidth(text) / 2, y, height, foreground, background);
}

std::vector<uint8_t> Canvas::PagePixels() const {
  std::vector<uint8_t> pixels;
  machine_.Display().CopyPage(kPage0, pixels);
  return pixels;
}

// Encodes the page as it stands now; later drawing needs a new call.
std::vector<uint8_t> Canvas::Pcx() const {
  const auto pixels = PagePixels();
  return EncodePcx(kScreenWidth, kScreenHeight, pixels);
}

}  // namespace korvane::art
