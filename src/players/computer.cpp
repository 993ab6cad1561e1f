// Placeholder until the computer players land.
#include "players/computer.h"

namespace korvane {

int AdjustedScore(const Game&, int, int, int captures) { return captures; }
void ComputerTurn(Game&) {}

}  // namespace korvane
