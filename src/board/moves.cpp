// Placeholder until the board lands.
#include "board/moves.h"

namespace korvane {

// Reports 0, meaning no closed run, and turns nothing even with `making` set.
int CaptureWalk(Game&, int, int, Direction, int, int, int, bool) { return 0; }
void MoveCursor(Game&, int) {}
// BackToLoop keeps CommandLoop polling; only Stands makes it return TurnEnd::Next.
MoveOutcome HumanMoveFromKeyboard(Game&) { return MoveOutcome::BackToLoop; }
MoveOutcome HumanMoveFromMouse(Game&) { return MoveOutcome::BackToLoop; }
void ScanLegalMoves(Game&) {}
void ShowCounts(Game&) {}
void HumanCannotMoveNotice(Game&) {}
void ComputerCannotMoveNotice(Game&) {}

}  // namespace korvane
