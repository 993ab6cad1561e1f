// KORVANE.OV3: the title picture. Only the logo in (1,1)-(113,167) is ever shown, at (250,80)
// on the blue title screen; its outermost lines are blue so that it sits there without a seam.
#include "pictures.h"
#include "tiles.h"

namespace korvane::art {

namespace {

constexpr int kLogoX1 = 1, kLogoY1 = 1, kLogoX2 = 113, kLogoY2 = 167;

// One square of the emblem's little board: 24 x 18 with its black grid line.
void EmblemSquare(Canvas& c, int x, int y, int what) {
  c.Outline(x, y, x + 23, y + 17, kBlack);
  if (what == 0) {
    c.Fill(x + 1, y + 1, x + 22, y + 16, kWhite);
  } else if (what == 8) {
    DrawBricks(c, x + 1, y + 1, x + 22, y + 16);
  } else {
    DrawTile(c, x + 1, y + 1, x + 22, y + 16, PlayerShades(what));
  }
}

}  // namespace

void PaintTitlePicture(Canvas& c) {
  c.Clear(kBlue);
  // The plaque.
  c.Outline(kLogoX1 + 1, kLogoY1 + 1, kLogoX2 - 1, kLogoY2 - 1, kBlack);
  c.Panel(kLogoX1 + 2, kLogoY1 + 2, kLogoX2 - 2, kLogoY2 - 2, kLightGrey, kWhite, kDarkGrey, 2);

  // The emblem: a corner of the board where BLUE has just closed off a line of RED.
  const int bx = kLogoX1 + 9, by = kLogoY1 + 9;
  Recess(c, bx - 2, by - 2, bx + 4 * 24 + 1, by + 4 * 18 + 1);
  c.Outline(bx - 1, by - 1, bx + 4 * 24, by + 4 * 18, kBlack);
  static constexpr int kEmblem[4][4] = {
      {kGreen, 0, kRed, 8},
      {kBlue, kBlue, kBlue, kBlue},
      {0, kRed, kGreen, 0},
      {8, kGreen, 0, kRed},
  };
  for (int r = 0; r < 4; ++r) {
    for (int col = 0; col < 4; ++col) EmblemSquare(c, bx + 24 * col, by + 18 * r, kEmblem[r][col]);
  }

  // The name, twice the 8 x 14 letters, red on the grey with a black shadow.
  const int nx = kLogoX1 + 5, ny = by + 4 * 18 + 12;
  c.BigText("KORVANE", nx + 1, ny + 2, 14, 2, 2, kBlack, 15);
  c.BigText("KORVANE", nx, ny, 14, 2, 2, kRed, 15);
  // The upper part of each letter catches the light.
  for (int y = ny; y < ny + 10; ++y) {
    for (int x = nx; x < kLogoX2 - 2; ++x) {
      if (c.At(x, y) == kRed) c.Pixel(x, y, kLightRed);
    }
  }

  // The three players under the name.
  const int ty = ny + 38;
  Recess(c, kLogoX1 + 8, ty - 3, kLogoX2 - 8, ty - 3 + 2);
  const int colours[] = {kBlue, kRed, kGreen};
  for (int i = 0; i < 3; ++i) {
    const int tx = kLogoX1 + 12 + 32 * i;
    c.Outline(tx, ty + 4, tx + 25, ty + 21, kBlack);
    DrawTile(c, tx + 1, ty + 5, tx + 24, ty + 20, PlayerShades(colours[i]));
  }
}

}  // namespace korvane::art
