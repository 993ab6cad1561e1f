// KORVANE.OV0: the board choice: the seven boards as small pictures, numbered 1 to 7.
#include "pictures.h"
#include "tiles.h"

namespace korvane::art {

void PaintChoicePicture(Canvas& c) {
  PaintSurround(c);
  c.CentredText("CHOOSE A BOARD: PRESS 1 TO 7", 320, 320, 16, kBlue);
}

}  // namespace korvane::art
