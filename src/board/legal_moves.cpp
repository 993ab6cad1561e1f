// BLUE's legal moves: every empty square where a BLUE piece would capture, with how many it
// would capture, in board order. Reads the screen only.
#include <array>

#include "board/board.h"
#include "board/moves.h"
#include "state/board_order.h"

namespace korvane {

void ScanLegalMoves(Game& g) {
  g.legal_moves = LegalMoveList{};
  std::array<Square, 201> empty{};
  int empty_count = 0;
  ForEachSquare([&](int16_t column, int16_t row) {
    if (ReadCell(g, column, row) == kEmptyColour) empty[empty_count++] = {column, row};
  });

  LegalMoveList& list = g.legal_moves;
  for (int k = 0; k < empty_count; ++k) {
    int total = 0;
    bool legal = false;
    for (Direction direction : kDirections) {
      const int n =
          CaptureWalk(g, empty[k].column, empty[k].row, direction, kBlueColour, kRedColour, kGreenColour, false);
      if (n > 0) {
        legal = true;
        total += n;
      }
    }
    if (legal) {
      ++list.count;
      list.column[list.count] = empty[k].column;
      list.row[list.count] = empty[k].row;
      list.flips[list.count] = static_cast<int16_t>(total);
    }
  }
}

}  // namespace korvane
