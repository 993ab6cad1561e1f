// The machine's own words over the picture (a window message, the pad's menu and legend): white
// letters of the PC's 8 x 16 font on a dark see-through plate with a thin light frame, one
// line under another; a chosen line stands in dark letters on yellow. Never display memory.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace korvane {

struct TextPlate {
  int w = 0, h = 0;
  std::vector<uint32_t> pixels;  // 0xAARRGGBB, row by row
};

// `chosen`: the line drawn as chosen, -1 none.
TextPlate MakeTextPlate(std::span<const std::string> lines, int chosen = -1);

}  // namespace korvane
