// Board order: column 1 to 16 outer, row 1 to 11 inner. Every whole-board pass follows it, and
// so do the lists, the undo snapshot, the saved game and the tie-breaks built from such a pass.
#pragma once

#include <cstdint>
#include <type_traits>

namespace korvane {

inline constexpr int kBoardColumns = 16, kBoardRows = 11, kBoardSquares = kBoardColumns * kBoardRows;

struct Square {
  int16_t column = 0;
  int16_t row = 0;

  bool operator==(const Square&) const = default;
};

// A square's place in board order, 0 for (1,1) to 175 for (16,11).
constexpr int SquareIndex(int column, int row) { return (column - 1) * kBoardRows + (row - 1); }
// The square at a place 0..175 in board order.
Square SquareAtIndex(int index);

// Calls visit(column, row) for every square in board order. A visit that returns a bool ends
// the walk when it returns false; the result says whether the walk went over the whole board.
template <typename Visit>
bool ForEachSquare(Visit&& visit) {
  for (int16_t column = 1; column <= kBoardColumns; ++column) {
    for (int16_t row = 1; row <= kBoardRows; ++row) {
      if constexpr (std::is_same_v<std::invoke_result_t<Visit&, int16_t, int16_t>, bool>) {
        if (!visit(column, row)) return false;
      } else {
        visit(column, row);
      }
    }
  }
  return true;
}

}  // namespace korvane
