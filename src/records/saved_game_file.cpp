#include "records/saved_game_file.h"

#include <string>

#include "platform/strings.h"
#include "records/number_field.h"

namespace korvane {

namespace {

bool IsSeparator(char c) { return c == ' ' || c == '\t' || c == ',' || c == '\r' || c == '\n'; }

// A whole number with an optional sign (a fraction is rounded, as an integer variable would
// take it), to the nearest 16-bit value; nothing for any other text.
std::optional<int16_t> NumberOf(std::string_view token) {
  const auto number = ReadLeadingNumber(token);
  if (!number || number->length != token.size()) return std::nullopt;
  return number->value;
}

}  // namespace

std::vector<uint8_t> FormatSavedGame(const SavedGame& game) {
  std::string text = NumberText(static_cast<long>(game.board_number)) + " \r\n";
  for (const int16_t colour : game.colours) text += NumberText(static_cast<long>(colour)) + " ";
  return std::vector<uint8_t>(text.begin(), text.end());
}

std::optional<SavedGame> ParseSavedGame(std::span<const uint8_t> bytes) {
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  SavedGame game;
  int count = 0;
  size_t i = 0;
  while (count < 1 + kSquareCount) {
    while (i < text.size() && IsSeparator(text[i])) ++i;
    if (i >= text.size()) return std::nullopt;  // fewer than 177 numbers
    const size_t start = i;
    while (i < text.size() && !IsSeparator(text[i])) ++i;
    const auto number = NumberOf(text.substr(start, i - start));
    if (!number) return std::nullopt;
    if (count == 0) {
      if (*number < 1 || *number > 7) return std::nullopt;
      game.board_number = *number;
    } else {
      game.colours[count - 1] = *number;
    }
    ++count;
  }
  return game;
}

}  // namespace korvane
