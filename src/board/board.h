// The board on the screen: geometry, sample points, reading and drawing squares, layouts.
#pragma once

#include <cstdint>

#include "state/game.h"
#include "view/pictures.h"

namespace korvane {

enum class SamplePoint { Main, Side, Corner };  // (x+8,y+2), (x+2,y+8), (x+2,y+2)

void BuildBoardGeometry(Game& g);
int ReadCell(const Game& g, int column, int row, SamplePoint point = SamplePoint::Main);
void DrawCell(Game& g, int column, int row, Picture picture);
void ClearBoard(Game& g);
// Column and row of the square under pixel (x, y), each 0 when none (strict inequalities).
void SquareAtPixel(const Game& g, int x, int y, int16_t& column, int16_t& row);

// The picture that shows a square colour (15, 1, 4, 2, 8), or false for any other colour.
bool PictureForColour(int colour, Picture& picture);

void LayBoard(Game& g);
void RandomPlacement(Game& g, Picture picture);

}  // namespace korvane
