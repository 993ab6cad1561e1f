// The undo snapshot, taken at every second BLUE turn, and the U command that puts it back.
#include "board/board.h"
#include "board/moves.h"
#include "platform/machine.h"
#include "records/records.h"
#include "state/board_order.h"
#include "view/pictures.h"
#include "view/pointer.h"
#include "view/question.h"

namespace korvane {

void TakeSnapshot(Game& g) {
  g.snapshot = BoardSnapshot{};
  ForEachSquare([&](int column, int row) {
    g.snapshot.colour[1 + SquareIndex(column, row)] = static_cast<int16_t>(ReadCell(g, column, row));
  });
}

void UndoMove(Game& g) {
  Machine& m = g.m;
  if (g.MouseInUse != 0) m.MouseHide();
  for (int index = 0; index < kBoardSquares; ++index) {
    Picture picture;
    const Square square = SquareAtIndex(index);
    if (PictureForColour(g.snapshot.colour[1 + index], picture)) DrawCell(g, square.column, square.row, picture);
  }
  ShowCounts(g);
  // BLUE's moves are those of the position put back, so the hints tell the truth.
  ScanLegalMoves(g);

  OpenQuestion(m, g.pictures);
  m.TextAtPixel("MOVE IS UNDONE..", kQuestionX, kQuestionY + 1, kQuestionText, kQuestionBack);
  if (g.SoundOff == 0) m.Tone(300, 0.3);
  m.WaitSeconds(2);
  RestoreNoticeArea(m, g.pictures);

  if (g.MouseInUse != 0) {
    ShowPointerInPlayArea(m);
  }
}

}  // namespace korvane
