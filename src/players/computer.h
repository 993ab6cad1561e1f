// RED's and GREEN's turn: one greedy rule for both.
#pragma once

#include "state/game.h"

namespace korvane {

// Scoring of one candidate square, exposed for tests: the capture count `captures` adjusted
// for the square's position and blocked neighbours.
int AdjustedScore(const Game& g, int column, int row, int captures);

// The evaluation of a turn for CurrentPlayer: the best square by adjusted score, the later
// one on a tie; false when no square captures. Draws nothing, but it weighs every empty square
// in MoveColumn and MoveRow, which are left on the last empty square in board order.
bool ChooseComputerMove(Game& g, int16_t& column, int16_t& row);

void ComputerTurn(Game& g);  // for CurrentPlayer: 2 RED, 3 GREEN

}  // namespace korvane
