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
  ForEachEmptySquare(g, CaptureColours(kBlueColour, kRedColour, kGreenColour),
                     [&](int16_t column, int16_t row, int total) {
                       if (total > 0) {
                         ++list.count;
                         list.column[list.count] = column;
                         list.row[list.count] = row;
                         list.flips[list.count] = static_cast<int16_t>(total);
                       }
                     });
}

}  // namespace korvane
