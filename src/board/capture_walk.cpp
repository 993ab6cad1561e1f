// The eight-direction walk from a played square, shared by BLUE's move, the legal-move scan
// and the computer players: finds a closed run of one rival colour and, when making the
// move, turns it square by square with the capture animation.
#include "board/board.h"
#include "board/moves.h"
#include "platform/machine.h"
#include "state/board_order.h"
#include "view/pictures.h"
#include "view/sounds.h"

namespace korvane {

namespace {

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
bool Tried(Direction direction, int column, int row) {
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

bool OnBoard(int column, int row) { return column >= 1 && column <= kBoardColumns && row >= 1 && row <= kBoardRows; }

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

[[gnu::always_inline]] inline int RunsFrom(const Game& g, int column, int row, const WalkColours& w) {
  return RunIn<Direction::Right>(g, column, row, w) + RunIn<Direction::Left>(g, column, row, w) +
         RunIn<Direction::Up>(g, column, row, w) + RunIn<Direction::Down>(g, column, row, w) +
         RunIn<Direction::UpRight>(g, column, row, w) + RunIn<Direction::DownRight>(g, column, row, w) +
         RunIn<Direction::UpLeft>(g, column, row, w) + RunIn<Direction::DownLeft>(g, column, row, w);
}

}  // namespace

int CaptureCount(const Game& g, int column, int row, int mover, int rival_a, int rival_b) {
  const WalkColours w = {PlaneBitsOf(mover), PlaneBitsOf(rival_a), PlaneBitsOf(rival_b)};
  if (OnBoard(column, row)) return RunsFrom(g, column, row, w);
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
