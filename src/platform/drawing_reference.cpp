/*
 * Sets and reads pixels through DisplayMemory, clipping columns so that only x values on the
 * screen reach it. FillRect clips rows too; the single-row functions pass y on as given. Nothing
 * is kept between calls.
 */
#include "platform/drawing_reference.h"

#include <algorithm>
#include <cstddef>

#include "platform/types.h"

namespace korvane::reference {

void FillRect(DisplayMemory& memory, int32_t page, int x1, int y1, int x2, int y2, int colour) {
  // Corners are inclusive; a rectangle wholly off screen leaves an empty loop.
  x1 = std::max(x1, 0);
  y1 = std::max(y1, 0);
  x2 = std::min(x2, kScreenWidth - 1);
  y2 = std::min(y2, kScreenHeight - 1);
  for (int y = y1; y <= y2; ++y) {
    for (int x = x1; x <= x2; ++x) memory.SetColour(page, x, y, colour);
  }
}

void WriteColours(DisplayMemory& memory, int32_t page, int x, int y, const uint8_t* colours, int count) {
  for (int i = 0; i < count; ++i) {
    // 64 bits keep x + i from overflowing near the int limit.
    const int64_t px = static_cast<int64_t>(x) + i;
    if (px >= 0 && px < kScreenWidth) memory.SetColour(page, static_cast<int>(px), y, colours[i]);
  }
}

void ReadColours(const DisplayMemory& memory, int32_t page, int x, int y, uint8_t* out, int count) {
  for (int i = 0; i < count; ++i) {
    const int64_t px = static_cast<int64_t>(x) + i;
    // Off-screen columns still fill their slot, so out[i] stays column x + i.
    out[i] = px >= 0 && px < kScreenWidth ? memory.Colour(page, static_cast<int>(px), y) : 0;
  }
}

void DrawPatterns(DisplayMemory& memory, int32_t page, int x, int y, const uint8_t* patterns, int count, int on_colour,
                  int off_colour) {
  for (int k = 0; k < count; ++k) {
    for (int i = 0; i < 8; ++i) {
      const int64_t px = static_cast<int64_t>(x) + 8 * k + i;
      if (px < 0 || px >= kScreenWidth) continue;
      const int colour = (patterns[k] & (0x80 >> i)) ? on_colour : off_colour;
      // Negative means transparent: with off_colour -1, pattern 0x81 touches only i = 0 and i = 7.
      if (colour >= 0) memory.SetColour(page, static_cast<int>(px), y, colour);
    }
  }
}

void CopyPage(const DisplayMemory& memory, int32_t page, std::vector<uint8_t>& out) {
  out.assign(static_cast<std::size_t>(kScreenWidth) * kScreenHeight, 0);
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x)
      out[static_cast<std::size_t>(y) * kScreenWidth + x] = memory.Colour(page, x, y);
  }
}

}  // namespace korvane::reference
