// The six stored board layouts, each kept column by column: 16 records (columns 1..16) of
// 11 values (rows 1..11). A value is the colour of what is drawn there: 0 nothing, 1 BLUE,
// 2 GREEN, 4 RED, 8 blocked (15 would draw the empty square). Boards 5 and 6 get their
// pieces at random afterwards; board 7 has no stored layout.
#pragma once

#include <array>
#include <cstdint>

namespace korvane {

constexpr int kStoredBoards = 6;
using ColumnRecord = std::array<int8_t, 11>;
using BoardLayout = std::array<ColumnRecord, 16>;

// Indexed [board - 1][column - 1][row - 1].
extern const std::array<BoardLayout, kStoredBoards> kLayoutTable;

}  // namespace korvane
