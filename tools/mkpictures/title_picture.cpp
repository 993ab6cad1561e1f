// KORVANE.OV3: the title picture. Only the logo in (1,1)-(113,167) is ever shown, on blue.
#include "pictures.h"
#include "tiles.h"

namespace korvane::art {

namespace {
constexpr int kLogoX1 = 1, kLogoY1 = 1, kLogoX2 = 113, kLogoY2 = 167;
}

void PaintTitlePicture(Canvas& c) {
  c.Clear(kBlue);
  // The emblem: a corner of the board with the three colours in play.
  const int gx = kLogoX1 + 6, gy = kLogoY1 + 8;
  c.Outline(gx - 2, gy - 2, gx + 3 * 34 + 1, gy + 4 * 24 + 1, kBlack);
  c.Bevel(gx - 3, gy - 3, gx + 3 * 34 + 2, gy + 4 * 24 + 2, kLightBlue, kBlack);
  static constexpr Square kEmblem[4][3] = {
      {Square::RedPiece, Square::Empty, Square::GreenPiece},
      {Square::BluePiece, Square::BluePiece, Square::BluePiece},
      {Square::Empty, Square::Blocked, Square::RedPiece},
      {Square::GreenPiece, Square::Empty, Square::BluePiece},
  };
  for (int r = 0; r < 4; ++r) {
    for (int col = 0; col < 3; ++col) DrawSquare(c, gx + 34 * col, gy + 24 * r, kEmblem[r][col]);
  }
  // The name under the emblem.
  const int ny = kLogoY2 - 50;
  // Fifteen pixels a letter keeps the name inside the logo's blue edge.
  c.BigText("KORVANE", kLogoX1 + 5, ny + 2, 16, 2, 2, kBlack, 15);
  c.BigText("KORVANE", kLogoX1 + 4, ny, 16, 2, 2, kYellow, 15);
  c.Fill(kLogoX1 + 4, kLogoY2 - 12, kLogoX2 - 4, kLogoY2 - 12, kLightBlue);
  c.Outline(kLogoX1 - 1, kLogoY1 - 1, kLogoX2 + 1, kLogoY2 + 1, kBlue);
}

}  // namespace korvane::art
