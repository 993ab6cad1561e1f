// The undo snapshot, taken at every second BLUE turn, and the U command that puts it back.
#include "board/board.h"
#include "board/moves.h"
#include "records/records.h"

namespace korvane {

void TakeSnapshot(Game& g) {
  g.snapshot = BoardSnapshot{};
  int entry = 1;
  for (int column = 1; column <= 16; ++column) {
    for (int row = 1; row <= 11; ++row) g.snapshot.colour[entry++] = static_cast<int16_t>(ReadCell(g, column, row));
  }
}

void UndoMove(Game& g) {
  Machine& m = g.m;
  if (g.MouseInUse != 0) m.MouseHide();
  for (int entry = 1; entry <= 176; ++entry) {
    Picture picture;
    if (PictureForColour(g.snapshot.colour[entry], picture)) DrawCell(g, (entry - 1) / 11 + 1, (entry - 1) % 11 + 1, picture);
  }
  ShowCounts(g);
  // BLUE's moves are those of the position put back, so the hints tell the truth.
  ScanLegalMoves(g);

  SaveNoticeArea(m, g.pictures);
  m.PutImage(g.pictures.question_banner, kNoticeX1, kNoticeY1);
  m.TextAtPixel("MOVE IS UNDONE..", 251, 184, 15, 5);
  if (g.SoundOff == 0) m.Tone(300, 0.3);
  m.WaitSeconds(2);
  RestoreNoticeArea(m, g.pictures);

  if (g.MouseInUse != 0) {
    m.MouseConfine(44, 59, 584, 320);
    m.MouseSetPosition(300, 160);
    m.MouseShow();
  }
}

}  // namespace korvane
