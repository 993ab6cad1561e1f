/*
 * Trims and upper-cases strings in place, cuts a line into words, and turns numbers into text and
 * back. TrimInPlace reports a length without resizing, and Strip uses that length to shorten the
 * string itself. No state is kept between calls, but the views from Words point into the caller's
 * line.
 */
#include "platform/strings.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace korvane {

namespace {
// The cast keeps bytes from 128 up from counting as blanks where char is signed.
bool IsBlank(char c) { return static_cast<unsigned char>(c) <= 32; }
}  // namespace

void UpperCaseInPlace(std::string& text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  }
}

int16_t TrimInPlace(std::string& text, int sides) {
  int length = static_cast<int>(text.size());
  if (length == 0) return 0;
  if ((sides & 3) == 0) return static_cast<int16_t>(length);
  if (sides & 2) {
    while (length > 0 && IsBlank(text[length - 1])) --length;
    if (length == 0) return 0;
  }
  if (sides & 1) {
    int first = 0;
    while (first < length && IsBlank(text[first])) ++first;
    if (first == length) return 0;
    if (first > 0) {
      // Moves the kept text to the front but leaves the size alone: "  ab" becomes "abab" and 2 is
      // returned.
      for (int i = first; i < length; ++i) text[i - first] = text[i];
      length -= first;
    }
  }
  return static_cast<int16_t>(length);
}

void Strip(std::string& text) {
  const int16_t length = TrimInPlace(text, 3);
  text.resize(static_cast<size_t>(length));
}

void SplitAttribute(int attribute, int16_t& foreground, int16_t& background) {
  // 158 gives background 9 % 8 = 1 and foreground 14 + 16 = 30, as bit 7 counts towards the
  // foreground.
  background = static_cast<int16_t>((attribute / 16) % 8);
  foreground = static_cast<int16_t>(attribute % 16 + ((attribute & 128) ? 16 : 0));
}

std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> words;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    size_t j = i;
    while (j < line.size() && line[j] != ' ' && line[j] != '\t') ++j;
    if (j > i) words.push_back(line.substr(i, j - i));
    i = j;
  }
  return words;
}

bool ReadWholeNumber(std::string_view text, int64_t lo, int64_t hi, int64_t& value) {
  int64_t v = 0;
  const auto [end, err] = std::from_chars(text.data(), text.data() + text.size(), v);
  // The parse must end at the last character, which refuses "12x"; empty text already fails in
  // from_chars.
  if (err != std::errc() || end != text.data() + text.size() || v < lo || v > hi) return false;
  value = v;
  return true;
}

std::string TicksText(double ticks) {
  char buffer[48];
  std::snprintf(buffer, sizeof buffer, "%.2f", ticks);
  return buffer;
}

std::string NumberText(long value) {
  // Negating in unsigned arithmetic also works for the lowest long, whose magnitude no long can
  // hold.
  const unsigned long magnitude =
      value < 0 ? 0UL - static_cast<unsigned long>(value) : static_cast<unsigned long>(value);
  // Appended, not "-" + std::to_string(...): GCC 12 misreads that pattern (-Wrestrict).
  std::string text(1, value < 0 ? '-' : ' ');
  return text += std::to_string(magnitude);
}

std::string NumberText(double value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.16g", std::fabs(value));
  std::string digits = buffer;
  // 0.5 becomes " .5", while a lone "0" keeps its digit.
  if (digits.size() > 1 && digits[0] == '0' && digits[1] == '.') digits.erase(0, 1);
  return (value < 0 ? "-" : " ") + digits;
}

}  // namespace korvane
