// What the full-screen pictures share: the light-grey surround with its raised edge.
#include "pictures.h"

namespace korvane::art {

void PaintSurround(Canvas& c) {
  c.Clear(kLightGrey);
  // Only the screen's outermost pixel lines: the board's probes of its surroundings read
  // the grey further in.
  c.Bevel(0, 0, kScreenWidth - 1, kScreenHeight - 1, kWhite, kDarkGrey);
}

void Recess(Canvas& c, int x1, int y1, int x2, int y2) { c.Bevel(x1, y1, x2, y2, kDarkGrey, kWhite); }

}  // namespace korvane::art
