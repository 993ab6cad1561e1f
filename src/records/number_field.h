// The number at the start of a text field, as both the score-board file and the saved game
// hold their numbers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace korvane {

struct LeadingNumber {
  int16_t value = 0;  // rounded to a whole number, to the nearest 16-bit value
  size_t length = 0;  // the characters it took
};

// An optional sign, digits, and an optional fraction ("12", "-3", "4.5", ".5"), at the very
// start of `text`; nothing when the text does not start with one.
std::optional<LeadingNumber> ReadLeadingNumber(std::string_view text);

}  // namespace korvane
