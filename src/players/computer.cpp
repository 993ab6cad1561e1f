// RED's and GREEN's turn: every empty square is scored by what it would capture, adjusted
// for its place on the board; the best score is played, the later square winning a tie.
#include "players/computer.h"

#include <array>

#include "board/board.h"
#include "board/capture_runs.h"
#include "board/moves.h"
#include "platform/machine.h"
#include "state/board_order.h"
#include "view/pictures.h"
#include "view/sounds.h"

namespace korvane {

namespace {

struct Candidate {
  int16_t column = 0;
  int16_t row = 0;
  int16_t score = 0;
};

int BlockedNeighbours(const Game& g, int column, int row) {
  static constexpr int kSteps[8][2] = {{1, 0}, {-1, 0}, {0, -1}, {0, 1}, {1, -1}, {1, 1}, {-1, -1}, {-1, 1}};
  int blocked = 0;
  for (const auto& step : kSteps) {
    // Off the board this reads the picture around it through the tables' outer entries.
    const int colour = ReadCell(g, column + step[0], row + step[1]);
    if (colour == kBlockedColour || colour == kBackgroundColour) ++blocked;
  }
  return blocked;
}

}  // namespace

int AdjustedScore(const Game& g, int column, int row, int captures) {
  int16_t score = static_cast<int16_t>(captures);
  bool edge = false;
  if (column == 1 || column == 16) {
    score += 2;
    edge = true;
  }
  if (row == 1 || row == 11) {
    score += 2;
    edge = true;
  }
  if (score > 1 && (row == 2 || row == 10)) --score;
  if (score > 1 && (column == 2 || column == 15)) --score;
  if (edge) {
    const int blocked = BlockedNeighbours(g, column, row);
    if (blocked >= 4) {
      score += 3;
    } else if (blocked >= 2) {
      score += 2;
    } else if (blocked == 1) {
      score += 1;
    }
  }
  return score;
}

bool ChooseComputerMove(Game& g, int16_t& chosen_column, int16_t& chosen_row) {
  const int mover = g.CurrentPlayer == kRed ? kRedColour : kGreenColour;
  const int other = g.CurrentPlayer == kRed ? kGreenColour : kRedColour;

  // Every empty square in board order, with what it would capture.
  std::array<Candidate, 201> candidates;  // entries 1..count
  int count = 0;
  bool any = false;
  ForEachEmptySquare(g, CaptureColours(mover, kBlueColour, other), [&](int16_t column, int16_t row, int total) {
    g.MoveColumn = column;
    g.MoveRow = row;
    candidates[static_cast<std::size_t>(++count)] = {column, row, static_cast<int16_t>(total)};
    any = any || total > 0;
  });
  if (!any) return false;

  int best = 0;
  int16_t best_score = 0;
  for (int k = 1; k <= count; ++k) {
    Candidate& c = candidates[k];
    if (c.score == 0) continue;
    c.score = static_cast<int16_t>(AdjustedScore(g, c.column, c.row, c.score));
    if (c.score >= best_score) {
      best = k;
      best_score = c.score;
    }
  }
  chosen_column = candidates[best].column;
  chosen_row = candidates[best].row;
  return true;
}

void ComputerTurn(Game& g) {
  const bool red = g.CurrentPlayer == kRed;
  const int mover = red ? kRedColour : kGreenColour;
  const int other = red ? kGreenColour : kRedColour;
  const Picture piece = red ? Picture::RedPiece : Picture::GreenPiece;

  // The turn indicator: all three frames in their colours, then the mover's in yellow.
  DrawPanelFrame(g.m, kRed, kRedColour);
  DrawPanelFrame(g.m, kGreen, kGreenColour);
  DrawPanelFrame(g.m, kBlue, kBlueColour);
  DrawPanelFrame(g.m, g.CurrentPlayer, 14);

  int16_t column = 0, row = 0;
  if (ChooseComputerMove(g, column, row)) {
    g.MoveColumn = column;
    g.MoveRow = row;
    g.RedCantMove = 0;
    g.GreenCantMove = 0;
    for (int k = 0; k < 4; ++k) {
      DrawCell(g, column, row, Picture::Empty);
      g.m.WaitTicks(3);
      DrawCell(g, column, row, piece);
      g.m.WaitTicks(3);
    }
    if (g.SoundOff == 0) CaptureClick(g.m);
    g.m.WaitSeconds(1);
    for (Direction direction : kDirections) CaptureWalk(g, column, row, direction, mover, kBlueColour, other, true);
  } else {
    if (red) {
      g.RedCantMove = 1;
    } else {
      g.GreenCantMove = 1;
    }
    ComputerCannotMoveNotice(g);
  }

  ShowCounts(g);
  EndNote(g.m, g.MusicString, g.SoundOff);
}

}  // namespace korvane
