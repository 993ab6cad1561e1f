// BLUE's legal moves: every empty square where a BLUE piece would capture, with how many it
// would capture, in board order. Reads the screen only.
#include "board/board.h"
#include "board/capture_runs.h"
#include "board/moves.h"
#include "state/board_order.h"

namespace korvane {

void ScanLegalMoves(Game& g) {
  g.legal_moves = LegalMoveList{};
  LegalMoveList& list = g.legal_moves;
  const auto colours = CaptureColours(kBlueColour, kRedColour, kGreenColour);
  ForEachSquare([&](int16_t column, int16_t row) {
    if (ReadCellPlanes(g, column, row, SamplePoint::Main) != PlaneBitsOf(kEmptyColour)) return;
    const int total = BoardCaptureCount(g, column, row, colours);  // CaptureCount of a board square
    if (total > 0) {
      ++list.count;
      list.column[list.count] = column;
      list.row[list.count] = row;
      list.flips[list.count] = static_cast<int16_t>(total);
    }
  });
}

}  // namespace korvane
