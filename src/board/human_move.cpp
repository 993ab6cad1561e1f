// BLUE's move: the keyboard cursor, picking a square by Enter or by a click, the placement
// with its captures, and taking back a placement that captured nothing.
#include "board/board.h"
#include "board/moves.h"
#include "platform/machine.h"
#include "view/pictures.h"
#include "view/sounds.h"

namespace korvane {

namespace {

// The field of the background picture's bottom line that the first placement blanks.
constexpr int kFieldX1 = 478, kFieldY1 = 336, kFieldX2 = 501, kFieldY2 = 343;

MoveOutcome Placement(Game& g) {
  g.CapturedFlag = 0;
  DrawCell(g, g.MoveColumn, g.MoveRow, Picture::BluePiece);
  if (g.SoundOff == 0) Click(g.m);
  g.m.WaitSeconds(1);
  for (Direction direction : kDirections) {
    if (CaptureWalk(g, g.MoveColumn, g.MoveRow, direction, kBlueColour, kRedColour, kGreenColour, true) > 0)
      g.CapturedFlag = 1;
  }
  if (g.HumanHasMoved == 0) g.m.FillRect(kFieldX1, kFieldY1, kFieldX2, kFieldY2, kBackgroundColour);
  g.HumanHasMoved = 1;
  if (g.CapturedFlag == 1) {
    ShowCounts(g);
    return MoveOutcome::Stands;
  }
  DrawCell(g, g.MoveColumn, g.MoveRow, Picture::Empty);
  MissNote(g.m, g.MusicString, g.SoundOff);
  g.CapturedFlag = 0;
  if (g.CursorBoxInUse()) {
    DrawCursorBox(g.m, g.geometry, g.CursorColumn, g.CursorRow, 14);
  } else {
    g.m.MouseShow();
  }
  return MoveOutcome::BackToLoop;
}

}  // namespace

void MoveCursor(Game& g, int scan) {
  DrawCursorBox(g.m, g.geometry, g.CursorColumn, g.CursorRow, 0);
  if (scan == 75 && g.CursorColumn != 1) --g.CursorColumn;
  if (scan == 80 && g.CursorRow != 11) ++g.CursorRow;
  if (scan == 77 && g.CursorColumn != 16) ++g.CursorColumn;
  if (scan == 72 && g.CursorRow != 1) --g.CursorRow;
  DrawCursorBox(g.m, g.geometry, g.CursorColumn, g.CursorRow, 14);
}

void KeysTakeOver(Game& g) {
  int16_t x = 0, y = 0;
  g.m.MouseGetPosition(x, y);
  MouseWasMoved(g);  // what the mouse did before does not count
  g.m.MouseHide();
  // The square the pointer is over, its border lines included; off the board, the top-left.
  const auto& cx = g.ColumnX();
  const auto& ry = g.RowY();
  int16_t column = 0, row = 0;
  for (int16_t c = 1; c <= 16; ++c)
    if (cx[c] <= x && x < cx[c + 1]) column = c;
  for (int16_t r = 1; r <= 11; ++r)
    if (ry[r] <= y && y < ry[r + 1]) row = r;
  if (column == 0 || row == 0) column = row = 1;
  g.CursorColumn = column;
  g.CursorRow = row;
  g.keys_in_mouse_play = true;
  DrawCursorBox(g.m, g.geometry, g.CursorColumn, g.CursorRow, 14);
}

void MouseTakesOver(Game& g) {
  DrawCursorBox(g.m, g.geometry, g.CursorColumn, g.CursorRow, 0);
  g.keys_in_mouse_play = false;
  g.m.MouseShow();
}

bool MouseWasMoved(Game& g) {
  int16_t dx = 0, dy = 0;
  g.m.MouseReadMotion(dx, dy);
  return dx != 0 || dy != 0;
}

MoveOutcome HumanMoveFromKeyboard(Game& g) {
  if (ReadCell(g, g.MoveColumn, g.MoveRow) != kEmptyColour) {
    Beep(g.m, g.SoundOff);
    DrawCursorBox(g.m, g.geometry, g.CursorColumn, g.CursorRow, 14);
    return MoveOutcome::BackToLoop;
  }
  return Placement(g);
}

MoveOutcome HumanMoveFromMouse(Game& g) {
  int16_t x = 0, y = 0;
  g.m.MouseGetPosition(x, y);
  // The pixel one left of and one above the hot spot lies outside the pointer's image.
  if (g.m.ReadPixel(x - 1, y - 1) != kEmptyColour) {
    Beep(g.m, g.SoundOff);
    return MoveOutcome::BackToLoop;
  }
  int16_t column = 0, row = 0;
  SquareAtPixel(g, x, y, column, row);
  if (column == 0 || row == 0) {
    Beep(g.m, g.SoundOff);
    return MoveOutcome::BackToLoop;
  }
  g.MoveColumn = column;
  g.MoveRow = row;
  g.m.MouseHide();
  return Placement(g);
}

}  // namespace korvane
