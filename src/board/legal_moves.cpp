// BLUE's legal moves: every empty square where a BLUE piece would capture, with how many it
// would capture, in board order. Reads the screen only.
#include <array>

#include "board/board.h"
#include "board/capture_runs.h"
#include "board/moves.h"
#include "state/board_order.h"

namespace korvane {

void ScanLegalMoves(Game& g) {
  g.legal_moves = LegalMoveList{};
  std::array<Square, 201> empty{};
  int empty_count = 0;
  ForEachSquare([&](int16_t column, int16_t row) {
    // Every square is written in the next free entry, which only an empty one keeps.
    empty[static_cast<std::size_t>(empty_count)] = {column, row};
    empty_count += ReadCellPlanes(g, column, row, SamplePoint::Main) == PlaneBitsOf(kEmptyColour);
  });

  LegalMoveList& list = g.legal_moves;
  const auto colours = CaptureColours(kBlueColour, kRedColour, kGreenColour);
  for (int k = 0; k < empty_count; ++k) {
    const int total = BoardCaptureCount(g, empty[k].column, empty[k].row, colours);  // CaptureCount of a board square
    if (total > 0) {
      ++list.count;
      list.column[list.count] = empty[k].column;
      list.row[list.count] = empty[k].row;
      list.flips[list.count] = static_cast<int16_t>(total);
    }
  }
}

}  // namespace korvane
