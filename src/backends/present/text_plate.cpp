// The plate of the machine's own words, drawn into pixels of its own.
#include "backends/present/text_plate.h"

#include <algorithm>

#include "backends/present/screen_picture.h"

namespace korvane {

// Sizes the plate to its longest line, at 8 pixels a byte, then paints background, frame, bar and
// letters in that order, each over the last. Two lines of at most 10 characters give 92 x 44
// pixels. With no lines the padding still leaves 12 x 12, so the frame has pixels to go on.
TextPlate MakeTextPlate(std::span<const std::string> lines, int chosen) {
  constexpr int kFont = 16, kPad = 6;
  constexpr uint32_t kPlate = 0xE0101828u, kFrame = 0xFFAAAAAAu, kLetters = 0xFFFFFF55u;
  constexpr uint32_t kChosenPlate = 0xFFFFFF55u, kChosenLetters = 0xFF101828u;
  size_t longest = 0;
  for (const std::string& line : lines) longest = std::max(longest, line.size());
  TextPlate plate;
  plate.w = 8 * static_cast<int>(longest) + 2 * kPad;
  plate.h = kFont * static_cast<int>(lines.size()) + 2 * kPad;
  const int w = plate.w, h = plate.h;
  plate.pixels.assign(static_cast<size_t>(w) * h, kPlate);
  auto& pixels = plate.pixels;
  for (int x = 0; x < w; ++x) pixels[static_cast<size_t>(x)] = pixels[static_cast<size_t>(h - 1) * w + x] = kFrame;
  for (int y = 0; y < h; ++y) pixels[static_cast<size_t>(y) * w] = pixels[static_cast<size_t>(y) * w + w - 1] = kFrame;
  for (size_t n = 0; n < lines.size(); ++n) {
    const int top = kPad + kFont * static_cast<int>(n);
    // A `chosen` that matches no line, such as -1, highlights nothing.
    const bool is_chosen = static_cast<int>(n) == chosen;
    if (is_chosen) {
      // The bar stops two pixels short of each side, which leaves the frame whole.
      for (int y = top; y < top + kFont; ++y)
        std::fill_n(pixels.begin() + static_cast<std::ptrdiff_t>(y) * w + 2, w - 4, kChosenPlate);
    }
    DrawFontText(pixels, w, h, kPad, top, lines[n], is_chosen ? kChosenLetters : kLetters);
  }
  return plate;
}

}  // namespace korvane
