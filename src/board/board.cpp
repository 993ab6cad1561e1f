// Placeholder until the board lands.
#include "board/board.h"

namespace korvane {

void BuildBoardGeometry(Game&) {}
int ReadCell(const Game&, int, int, SamplePoint) { return 0; }
void DrawCell(Game&, int, int, Picture) {}
void ClearBoard(Game&) {}
// Zero for both means no square: HumanMoveFromMouse beeps on it and places nothing.
void SquareAtPixel(const Game&, int, int, int16_t& column, int16_t& row) { column = row = 0; }
// The picture stays untouched, so TurnRun keeps its preset blue piece.
bool PictureForColour(int, Picture&) { return false; }
void LayBoard(Game&) {}
void RandomPlacement(Game&, Picture) {}

}  // namespace korvane
