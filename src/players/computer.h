// RED's and GREEN's turn: one greedy rule for both.
#pragma once

#include "board/game_state.h"

namespace korvane {

// Scoring of one candidate square, exposed for tests: the capture count `captures` adjusted
// for the square's position and blocked neighbours.
int AdjustedScore(const Game& g, int column, int row, int captures);

void ComputerTurn(Game& g);  // for CurrentPlayer: 2 RED, 3 GREEN

}  // namespace korvane
