// Small text services: upper-casing, trimming blanks, splitting a text attribute.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace korvane {

void UpperCaseInPlace(std::string& text);
int16_t TrimInPlace(std::string& text, int sides);  // sides: 1 left, 2 right, 3 both
void Strip(std::string& text);                      // the whole-variable trim of both ends
void SplitAttribute(int attribute, int16_t& foreground, int16_t& background);

// How the game writes a number: the sign position (a blank, or "-") and the digits.
// The words of a line, split at blanks (spaces and tabs).
std::vector<std::string_view> Words(std::string_view line);
// The whole of `text` as a whole number from `lo` to `hi`; false (and `value` left alone) for
// anything else. The automation script's numbers, the command lines' and the recordings' are
// read alike.
bool ReadWholeNumber(std::string_view text, int64_t lo, int64_t hi, int64_t& value);

// A moment of game time in clock ticks as the run's reports write it: two decimals.
std::string TicksText(double ticks);

std::string NumberText(long value);
inline std::string NumberText(int value) { return NumberText(static_cast<long>(value)); }
// The same for a double in the game's number writing (up to 16 significant digits, no
// zero before the point, no trailing zeros): 33.333... gives " 33.33333333333334".
std::string NumberText(double value);

}  // namespace korvane
