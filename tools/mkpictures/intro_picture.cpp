// KORVANE.OV1: the introduction. It is also the background of the score-board page, around
// the boxes the game draws there, and row 2 of the 8 x 16 font carries the version line.
#include "pictures.h"
#include "tiles.h"

namespace korvane::art {

void PaintIntroPicture(Canvas& c) {
  PaintSurround(c);
  c.CentredText("KORVANE", 320, 40, 16, kBlue);
  c.CentredText("PLACE A PIECE SO THAT IT CLOSES OFF A LINE OF ONE RIVAL COLOUR:", 320, 80, 8, kBlack);
  c.CentredText("THAT LINE TURNS TO YOUR COLOUR.", 320, 92, 8, kBlack);
  c.CentredText("YOU PLAY BLUE AGAINST RED AND GREEN.", 320, 120, 8, kBlack);
}

}  // namespace korvane::art
