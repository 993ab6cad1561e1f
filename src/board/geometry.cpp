// The board grid on the screen: the column and row tables, reading a square at one of its
// sample points, drawing a square picture, and finding the square under a pixel.
#include "board/board.h"
#include "platform/machine.h"
#include "state/board_order.h"
#include "view/pictures.h"

namespace korvane {

namespace {

constexpr BoardGeometry MakeBoardGeometry() {
  BoardGeometry geometry;
  int16_t counter = 0;
  for (int x = 43; x < 631; x += 34) geometry.ColumnX[static_cast<std::size_t>(++counter)] = static_cast<int16_t>(x);
  counter = 0;
  for (int y = 58; y < 341; y += 24) geometry.RowY[static_cast<std::size_t>(++counter)] = static_cast<int16_t>(y);
  geometry.FindSamplePixels();
  return geometry;
}

// The same at every game start: worked out when the game is compiled.
constexpr BoardGeometry kBoardGeometry = MakeBoardGeometry();

}  // namespace

void BuildBoardGeometry(Game& g) { g.geometry = kBoardGeometry; }
const BoardGeometry& TheBoardGeometry() { return kBoardGeometry; }

void DrawCell(Game& g, int column, int row, Picture picture) {
  if (column < 1 || column > kBoardColumns || row < 1 || row > kBoardRows) return;
  g.m.PutImage(g.pictures.Square(picture), g.geometry.ColumnX[column], g.geometry.RowY[row]);
}

void ClearBoard(Game& g) {
  ForEachSquare([&](int column, int row) { DrawCell(g, column, row, Picture::Empty); });
}

void SquareAtPixel(const Game& g, int x, int y, int16_t& column, int16_t& row) {
  SquareAtPixel(g.geometry, x, y, column, row);
}

void SquareAtPixel(const BoardGeometry& geometry, int x, int y, int16_t& column, int16_t& row) {
  column = 0;
  row = 0;
  const auto& cx = geometry.ColumnX;
  const auto& ry = geometry.RowY;
  for (int16_t c = 1; c <= 17; ++c) {
    if (cx[c] < x && x < cx[c + 1]) {
      column = c;
      break;
    }
  }
  for (int16_t r = 1; r <= 11; ++r) {
    if (ry[r] < y && y < ry[r + 1]) {
      row = r;
      break;
    }
  }
}

bool PictureForColour(int colour, Picture& picture) {
  switch (colour) {
    case kEmptyColour:
      picture = Picture::Empty;
      return true;
    case kBlueColour:
      picture = Picture::BluePiece;
      return true;
    case kRedColour:
      picture = Picture::RedPiece;
      return true;
    case kGreenColour:
      picture = Picture::GreenPiece;
      return true;
    case kBlockedColour:
      picture = Picture::Blocked;
      return true;
    default:
      return false;
  }
}

}  // namespace korvane
