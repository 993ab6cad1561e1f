// Small text services: upper-casing, trimming blanks, splitting a text attribute.
#pragma once

#include <cstdint>
#include <string>

namespace korvane {

void UpperCaseInPlace(std::string& text);
int16_t TrimInPlace(std::string& text, int sides);  // sides: 1 left, 2 right, 3 both
void Strip(std::string& text);                      // the whole-variable trim of both ends
void SplitAttribute(int attribute, int16_t& foreground, int16_t& background);

// How the game writes a number: the sign position (a blank, or "-") and the digits.
std::string NumberText(long value);
inline std::string NumberText(int value) { return NumberText(static_cast<long>(value)); }
// The same for a double in the game's number writing (up to 16 significant digits, no
// zero before the point, no trailing zeros): 33.333... gives " 33.33333333333334".
std::string NumberText(double value);

}  // namespace korvane
