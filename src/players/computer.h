// RED's and GREEN's turn: one greedy rule for both.
#pragma once

#include "board/game_state.h"

namespace korvane {

// Scoring of one candidate square, exposed for tests: the capture count `captures` adjusted
// for the square's position and blocked neighbours.
int AdjustedScore(const Game& g, int column, int row, int captures);

// The evaluation of a turn for CurrentPlayer, reading the screen only: the best square by
// adjusted score, the later one on a tie. False when no square captures.
bool ChooseComputerMove(Game& g, int16_t& column, int16_t& row);

void ComputerTurn(Game& g);  // for CurrentPlayer: 2 RED, 3 GREEN

}  // namespace korvane
