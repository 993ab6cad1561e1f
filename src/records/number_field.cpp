/*
 * Measures sign, digits and fraction by hand before strtod converts just that prefix, so an
 * exponent, hex digits or "inf" never count as part of a number.
 */
#include "records/number_field.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

namespace korvane {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::optional<LeadingNumber> ReadLeadingNumber(std::string_view text) {
  size_t i = 0;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
  const size_t digits_start = i;
  while (i < text.size() && IsDigit(text[i])) ++i;
  bool any_digit = i > digits_start;
  if (i < text.size() && text[i] == '.') {
    ++i;
    const size_t fraction_start = i;
    while (i < text.size() && IsDigit(text[i])) ++i;
    any_digit = any_digit || i > fraction_start;
  }
  if (!any_digit) return std::nullopt;
  const double value = std::strtod(std::string(text.substr(0, i)).c_str(), nullptr);
  // Clamping first keeps the cast in range, so 99999 gives 32767. In the default rounding mode
  // halves go to even: 2.5 gives 2.
  return LeadingNumber{static_cast<int16_t>(std::nearbyint(std::clamp(value, -32768.0, 32767.0))), i};
}

}  // namespace korvane
