// The eight-direction walk from a played square, shared by BLUE's move, the legal-move scan
// and the computer players: finds a closed run of one rival colour and, when making the
// move, turns it square by square with the capture animation.
#include "board/board.h"
#include "board/capture_runs.h"
#include "board/moves.h"
#include "platform/machine.h"
#include "state/board_order.h"
#include "view/pictures.h"
#include "view/sounds.h"

namespace korvane {

namespace {

using capture::DirectionRule;
using capture::kRules;
using capture::OnBoard;
using capture::Tried;

Picture FirstFrame(int mover) {
  switch (mover) {
    case kRedColour:
      return Picture::RedFrame1;
    case kGreenColour:
      return Picture::GreenFrame1;
    default:
      return Picture::BlueFrame1;
  }
}

// The run's squares turn one by one with the capture animation; kept apart from the walk,
// which the players' move scans run thousands of times a turn without making the move.
[[gnu::noinline]] void TurnRun(Game& g, int column, int row, int step_column, int step_row, int run_length, int mover) {
  Picture piece = Picture::BluePiece;
  PictureForColour(mover, piece);
  const int first_frame = static_cast<int>(FirstFrame(mover));
  for (int k = 1; k <= run_length; ++k) {
    const int c = column + k * step_column, r = row + k * step_row;
    for (int frame = 0; frame < 3; ++frame) {
      DrawCell(g, c, r, static_cast<Picture>(first_frame + frame));
      g.m.WaitTicks(1);
    }
    DrawCell(g, c, r, piece);
    if (g.SoundOff == 0) CaptureClick(g.m);
    g.m.WaitTicks(7);
  }
}

// The run of one rival colour from (column, row) in one direction, closed by the mover's
// colour: its length, or 0 when there is none.
int ClosedRun(const Game& g, int column, int row, Direction direction, int mover, int rival_a, int rival_b) {
  if (!Tried(direction, column, row)) return 0;
  const DirectionRule& rule = kRules[static_cast<int>(direction)];
  const int run_colour = ReadCell(g, column + rule.step_column, row + rule.step_row, rule.first_read);
  if (run_colour != rival_a && run_colour != rival_b) return 0;
  int run_length = 0;
  for (int c = column + rule.step_column, r = row + rule.step_row; OnBoard(c, r);
       c += rule.step_column, r += rule.step_row) {
    const int colour = ReadCell(g, c, r, rule.walk_read);
    if (colour != run_colour) return colour == mover ? run_length : 0;
    ++run_length;
  }
  return 0;
}

}  // namespace

int CaptureCount(const Game& g, int column, int row, int mover, int rival_a, int rival_b) {
  if (OnBoard(column, row)) return BoardCaptureCount(g, column, row, CaptureColours(mover, rival_a, rival_b));
  // Off the board a move captures by the same walks, each read by the range-checked way.
  int total = 0;
  for (Direction direction : kDirections) total += ClosedRun(g, column, row, direction, mover, rival_a, rival_b);
  return total;
}

int CaptureWalk(Game& g, int column, int row, Direction direction, int mover, int rival_a, int rival_b, bool making) {
  const int run_length = ClosedRun(g, column, row, direction, mover, rival_a, rival_b);
  if (run_length > 0 && making) {
    const DirectionRule& rule = kRules[static_cast<int>(direction)];
    TurnRun(g, column, row, rule.step_column, rule.step_row, run_length, mover);
  }
  return run_length;
}

}  // namespace korvane
