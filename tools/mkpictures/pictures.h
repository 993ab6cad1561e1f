// The four picture files of the game, each painted on a fresh page.
#pragma once

#include "canvas.h"

namespace korvane::art {

void PaintBoardPicture(Canvas& c);   // KORVANE.OV2: the play screen and the sheet of squares
void PaintTitlePicture(Canvas& c);   // KORVANE.OV3: the logo in its top-left corner
void PaintIntroPicture(Canvas& c);   // KORVANE.OV1: the introduction
void PaintChoicePicture(Canvas& c);  // KORVANE.OV0: the seven boards to choose from

// The light-grey surround every full-screen picture shares: a raised screen edge.
void PaintSurround(Canvas& c);
// A recessed well: dark lines above and left, white below and right, outside the box.
void Recess(Canvas& c, int x1, int y1, int x2, int y2);

}  // namespace korvane::art
