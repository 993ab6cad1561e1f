// The eight walks from a square of the board counted, not making the move: the rules of every
// walk (where each reads its squares, when it is tried), and the count itself inline for the
// scans that ask it of every empty square.
#pragma once

#include <cstdint>

#include "board/board.h"
#include "board/moves.h"
#include "state/board_order.h"

namespace korvane {

namespace capture {

struct DirectionRule {
  int step_column, step_row;
  SamplePoint first_read;  // where the first neighbour is read to find the run colour
  SamplePoint walk_read;   // where every square of the walk is read
};

constexpr SamplePoint kMain = SamplePoint::Main, kSide = SamplePoint::Side;

constexpr DirectionRule kRules[8] = {
    {+1, 0, kSide, kSide},  {-1, 0, kSide, kSide},  {0, -1, kSide, kMain},  {0, +1, kSide, kMain},
    {+1, -1, kMain, kMain}, {+1, +1, kMain, kMain}, {-1, -1, kMain, kMain}, {-1, +1, kMain, kMain},
};

// Whether the walk is tried at all from (column, row).
constexpr bool Tried(Direction direction, int column, int row) {
  switch (direction) {
    case Direction::Right:
      return column != 16;
    case Direction::Left:
      return column != 1;
    case Direction::Up:
      return row != 1;
    case Direction::Down:
      return row != 11;
    case Direction::UpRight:
      return row != 1 && column <= 14;
    case Direction::DownRight:
      return row != 11 && column <= 14;
    case Direction::UpLeft:
      return row != 1 && column >= 3;
    case Direction::DownLeft:
      return row != 11 && column >= 3;
  }
  return false;
}

constexpr bool OnBoard(int column, int row) {
  return column >= 1 && column <= kBoardColumns && row >= 1 && row <= kBoardRows;
}

// The colours a walk compares, in the form the planes hold them.
struct WalkColours {
  uint32_t mover, rival_a, rival_b;
};

// CaptureWalk's run in one direction known when compiled, so the tables fold away; for a
// square of the board, whose neighbours are all in the tables.
template <Direction kDirection>
[[gnu::always_inline]] inline int RunIn(const Game& g, int column, int row, const WalkColours& w) {
  if (!Tried(kDirection, column, row)) return 0;
  constexpr DirectionRule rule = kRules[static_cast<int>(kDirection)];
  constexpr int step = rule.step_column * 21 + rule.step_row;  // to the next square's sample point
  const PixelSpot* first = g.geometry.SamplePixels(rule.first_read) + (column * 21 + row + step);
  const uint32_t run_colour = g.m.ReadPixelPlanesAt(*first);
  if (run_colour != w.rival_a && run_colour != w.rival_b) return 0;
  int run_length = 0;
  const PixelSpot* walk = g.geometry.SamplePixels(rule.walk_read) + (column * 21 + row + step);
  for (int c = column + rule.step_column, r = row + rule.step_row; OnBoard(c, r);
       c += rule.step_column, r += rule.step_row, walk += step) {
    const uint32_t colour = g.m.ReadPixelPlanesAt(*walk);
    if (colour != run_colour) return colour == w.mover ? run_length : 0;
    ++run_length;
  }
  return 0;
}

}  // namespace capture

// The colours of one scan's walks: the mover's and the two it captures.
inline capture::WalkColours CaptureColours(int mover, int rival_a, int rival_b) {
  return {PlaneBitsOf(mover), PlaneBitsOf(rival_a), PlaneBitsOf(rival_b)};
}

// CaptureCount for a square of the board (column 1..16, row 1..11).
[[gnu::always_inline]] inline int BoardCaptureCount(const Game& g, int column, int row, const capture::WalkColours& w) {
  using capture::RunIn;
  return RunIn<Direction::Right>(g, column, row, w) + RunIn<Direction::Left>(g, column, row, w) +
         RunIn<Direction::Up>(g, column, row, w) + RunIn<Direction::Down>(g, column, row, w) +
         RunIn<Direction::UpRight>(g, column, row, w) + RunIn<Direction::DownRight>(g, column, row, w) +
         RunIn<Direction::UpLeft>(g, column, row, w) + RunIn<Direction::DownLeft>(g, column, row, w);
}

// The scans of the players' moves: visit(column, row, captures) for every empty square of the
// board in board order, with what a piece of the walks' mover there would capture.
template <typename Visit>
[[gnu::always_inline]] inline void ForEachEmptySquare(const Game& g, const capture::WalkColours& w, Visit&& visit) {
  ForEachSquare([&](int16_t column, int16_t row) {
    if (ReadCellPlanes(g, column, row, SamplePoint::Main) != PlaneBitsOf(kEmptyColour)) return;
    visit(column, row, BoardCaptureCount(g, column, row, w));
  });
}

}  // namespace korvane
