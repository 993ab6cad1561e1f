// Colour as the eye takes it: sRGB to linear light and CIE L*a*b* (D65), the colour
// difference CIEDE2000, and the colours a player with protanopia, deuteranopia or tritanopia
// sees (Machado, Oliveira and Fernandes 2009, severity 1.0, on linear sRGB). Used to measure
// how far apart the players' colours are in each presentation palette.
#pragma once

#include <cstdint>
#include <string_view>

namespace korvane::vision {

struct Linear {
  double r = 0, g = 0, b = 0;  // 0..1, linear light
};
struct Lab {
  double l = 0, a = 0, b = 0;
};

enum class Vision { Normal, Protanopia, Deuteranopia, Tritanopia };
constexpr Vision kVisions[] = {Vision::Normal, Vision::Protanopia, Vision::Deuteranopia, Vision::Tritanopia};
std::string_view VisionName(Vision v);

Linear LinearFromRgb(uint32_t rgb);  // 0xRRGGBB
uint32_t RgbFromLinear(Linear c);
// The colour as seen with the deficiency, clipped to the screen's range.
Linear Simulate(Linear c, Vision v);
Lab LabFromLinear(Linear c);
double Ciede2000(const Lab& x, const Lab& y);

// The difference between two screen colours as seen with the deficiency.
double SeenDifference(uint32_t rgb1, uint32_t rgb2, Vision v);

}  // namespace korvane::vision
