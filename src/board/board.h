// The board on the screen: geometry, sample points, reading and drawing squares, layouts.
#pragma once

#include <cstddef>
#include <cstdint>

#include "state/game.h"
#include "view/pictures.h"

namespace korvane {

enum class SamplePoint { Main, Side, Corner };  // (x+8,y+2), (x+2,y+8), (x+2,y+2)

void BuildBoardGeometry(Game& g);
// Where in its square each sample point lies.
struct SampleOffset {
  int dx, dy;
};
constexpr SampleOffset OffsetOf(SamplePoint point) {
  switch (point) {
    case SamplePoint::Main:
      return {8, 2};
    case SamplePoint::Side:
      return {2, 8};
    case SamplePoint::Corner:
      return {2, 2};
  }
  return {8, 2};
}

// The colour of one pixel of page 0, (dx, dy) into the square. The computer players also probe
// the positions around edge squares (columns 0 and 17, rows 0 and 12), which read the
// background picture through the tables' outer entries. The rules read squares more than
// anything else, so this is inline.
[[gnu::always_inline]] inline int ReadCellAt(const Game& g, int column, int row, SampleOffset at) {
  if (column < 0 || column > 20 || row < 0 || row > 20) return 0;
  return g.m.ReadPixel(g.geometry.ColumnX[static_cast<std::size_t>(column)] + at.dx,
                       g.geometry.RowY[static_cast<std::size_t>(row)] + at.dy);
}
[[gnu::always_inline]] inline int ReadCell(const Game& g, int column, int row, SamplePoint point = SamplePoint::Main) {
  return ReadCellAt(g, column, row, OffsetOf(point));
}
void DrawCell(Game& g, int column, int row, Picture picture);
void ClearBoard(Game& g);
// Column and row of the square under pixel (x, y), each 0 when none (strict inequalities).
void SquareAtPixel(const Game& g, int x, int y, int16_t& column, int16_t& row);

// The picture that shows a square colour (15, 1, 4, 2, 8), or false for any other colour.
bool PictureForColour(int colour, Picture& picture);

void LayBoard(Game& g);
void RandomPlacement(Game& g, Picture picture);

}  // namespace korvane
