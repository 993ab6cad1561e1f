// The mouse pointer in BLUE's turn: kept in the play area over the board, and put back at the
// same place whenever the turn starts or a move is taken back.
#pragma once

#include <cstdint>

#include "platform/machine.h"

namespace korvane {

// The rectangle the pointer may move in, inclusive.
inline constexpr int16_t kPlayAreaX1 = 44, kPlayAreaY1 = 59, kPlayAreaX2 = 584, kPlayAreaY2 = 320;
// Where the pointer starts: near the middle of the board, as the game has always put it.
inline constexpr int16_t kPlayAreaCentreX = 300, kPlayAreaCentreY = 160;

// Confines the pointer to the play area, puts it at the centre and shows it.
void ShowPointerInPlayArea(Machine& m);

}  // namespace korvane
