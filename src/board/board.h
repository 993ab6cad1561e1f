// The board on the screen: geometry, sample points, reading and drawing squares, layouts.
#pragma once

#include <cstddef>
#include <cstdint>

#include "state/game.h"
#include "view/pictures.h"

namespace korvane {

void BuildBoardGeometry(Game& g);

// The colour of one pixel of page 0, (dx, dy) into the square. The computer players also probe
// the positions around edge squares (columns 0 and 17, rows 0 and 12), which read the
// background picture through the tables' outer entries. The rules read squares more than
// anything else, so this is inline.
[[gnu::always_inline]] inline int ReadCell(const Game& g, int column, int row, SamplePoint point = SamplePoint::Main) {
  if (column < 0 || column > 20 || row < 0 || row > 20) return 0;
  return g.m.ReadPixelAt(g.geometry.SamplePixel(point, column, row));
}
// The same pixel's colour as PlaneBitsOf gives it: the walks only compare colours.
[[gnu::always_inline]] inline uint32_t ReadCellPlanes(const Game& g, int column, int row, SamplePoint point) {
  if (column < 0 || column > 20 || row < 0 || row > 20) return PlaneBitsOf(0);
  return g.m.ReadPixelPlanesAt(g.geometry.SamplePixel(point, column, row));
}
void DrawCell(Game& g, int column, int row, Picture picture);
void ClearBoard(Game& g);
// Column and row of the square under pixel (x, y), each 0 when none (strict inequalities).
void SquareAtPixel(const Game& g, int x, int y, int16_t& column, int16_t& row);
// The same on the board's grid as every game lays it out (for a machine that has no game at
// hand: the page's taps).
void SquareAtPixel(const BoardGeometry& geometry, int x, int y, int16_t& column, int16_t& row);
const BoardGeometry& TheBoardGeometry();

// The picture that shows a square colour (15, 1, 4, 2, 8), or false for any other colour.
bool PictureForColour(int colour, Picture& picture);

void LayBoard(Game& g);
void RandomPlacement(Game& g, Picture picture);

}  // namespace korvane
