// The saved-game file KORVANE.SAV: the board number and the colours of the 176 squares in
// board order, as the game prints numbers. Pure functions over bytes.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "state/board_order.h"

namespace korvane {

inline constexpr std::string_view kSaveFileName = "KORVANE.SAV";
// The new save is written here first and renamed over the old one when it is complete.
inline constexpr std::string_view kSaveTempName = "KORVANE.SVT";
inline constexpr int kSquareCount = kBoardSquares;

struct SavedGame {
  int16_t board_number = 0;
  std::array<int16_t, kSquareCount> colours{};  // column 1..16 outer, row 1..11 inner

  bool operator==(const SavedGame&) const = default;
};

// " 3 " CR LF, then every colour as a blank, its digits and a blank, nothing after the last.
std::vector<uint8_t> FormatSavedGame(const SavedGame& game);

// Reads numbers separated by blanks, commas or line ends. Nothing when the file cannot be a
// saved game: fewer than 177 numbers, a text that is not a number, or a board number outside
// 1..7. A square number that is no square colour is kept here (the load leaves that square).
std::optional<SavedGame> ParseSavedGame(std::span<const uint8_t> bytes);

}  // namespace korvane
