// Laying the chosen board: the stored layouts, and the pieces and blocked squares scattered
// at random on boards 5, 6 and 7.
#include "board/board.h"
#include "board/layout_table.h"
#include "platform/machine.h"
#include "state/board_order.h"
#include "view/pictures.h"

namespace korvane {

namespace {

void SeedFromClock(Game& g) { g.m.Rng().Reseed(g.m.TimeOfDaySeconds()); }

}  // namespace

void RandomPlacement(Game& g, Picture picture) {
  // Every attempt seeds from the clock first; the generator mixes each seed into its
  // running state, so attempts within one tick still move on and the search always ends.
  for (;;) {
    SeedFromClock(g);
    const int column = static_cast<int>(g.m.Rng().Fraction() * kBoardColumns) + 1;
    const int row = static_cast<int>(g.m.Rng().Fraction() * kBoardRows) + 1;
    if (ReadCell(g, column, row, SamplePoint::Corner) == kEmptyColour) {
      DrawCell(g, column, row, picture);
      return;
    }
  }
}

void LayBoard(Game& g) {
  if (g.BoardNumber == 7) {
    for (int k = 0; k < 12; ++k) {
      SeedFromClock(g);
      RandomPlacement(g, Picture::RedPiece);
      RandomPlacement(g, Picture::BluePiece);
      RandomPlacement(g, Picture::GreenPiece);
      RandomPlacement(g, Picture::Blocked);
    }
    return;
  }
  if (g.BoardNumber < 1 || g.BoardNumber > kStoredBoards) return;
  const BoardLayout& layout = kLayoutTable[g.BoardNumber - 1];
  ForEachSquare([&](int column, int row) {
    Picture picture;
    const int value = layout[column - 1][row - 1];
    if (value != 0 && PictureForColour(value, picture)) DrawCell(g, column, row, picture);
  });
  if (g.BoardNumber == 5 || g.BoardNumber == 6) {
    for (int k = 0; k < 12; ++k) {
      SeedFromClock(g);
      RandomPlacement(g, Picture::RedPiece);
      RandomPlacement(g, Picture::BluePiece);
      RandomPlacement(g, Picture::GreenPiece);
    }
  }
}

}  // namespace korvane
