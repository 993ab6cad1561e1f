// KORVANE.OV2: the play screen (score panels, board frame, key legend) and, in the board's
// first row and the first four columns of rows 2 to 6, the square pictures and banners that
// the game cuts out of it.
#include <array>
#include <string_view>

#include "pictures.h"
#include "tiles.h"

namespace korvane::art {

namespace {

constexpr int kBoardX1 = 43, kBoardY1 = 58, kBoardX2 = 586, kBoardY2 = 321;

int SheetX(int column) { return kBoardX1 + kSquareWidth * (column - 1); }
int SheetY(int row) { return kBoardY1 + kSquareHeight * (row - 1); }

void PaintSheetRow(Canvas& c) {
  const int y = SheetY(1);
  DrawSquare(c, SheetX(1), y, Square::Blocked);
  DrawSquare(c, SheetX(2), y, Square::RedPiece);
  DrawSquare(c, SheetX(3), y, Square::GreenPiece);
  DrawSquare(c, SheetX(4), y, Square::LegalMarker);
  DrawSquare(c, SheetX(5), y, Square::BluePiece);
  DrawSquare(c, SheetX(6), y, Square::BestMarker);
  DrawSquare(c, SheetX(7), y, Square::Empty);
  const std::array<int, 3> colours = {kBlue, kRed, kGreen};
  for (int p = 0; p < 3; ++p) {
    for (int f = 1; f <= 3; ++f) DrawCaptureFrame(c, SheetX(8 + 3 * p + f - 1), y, colours[p], f);
  }
}

// A banner's frame: black edge, a bevel, the field.
void BannerFrame(Canvas& c, int x, int y, int w, int h, int fill, int light, int dark) {
  c.Outline(x, y, x + w - 1, y + h - 1, kBlack);
  c.Panel(x + 1, y + 1, x + w - 2, y + h - 2, fill, light, dark, 2);
}

void PaintBanners(Canvas& c) {
  const int x = SheetX(1);
  // Row 2: the game end.
  BannerFrame(c, x, SheetY(2), 136, 24, kRed, kLightRed, kBlack);
  c.ShadowText("GAME OVER", x + 68 - 36, SheetY(2) + 4, 16, kYellow, kBlack);
  // Row 3: wait for a key.
  BannerFrame(c, x, SheetY(3), 136, 24, kBlue, kLightBlue, kBlack);
  c.ShadowText("PRESS ANY KEY", x + 68 - 52, SheetY(3) + 4, 16, kWhite, kBlack);
  // Row 4: the background of questions and notices; the game writes there in white on
  // magenta, so everything inside the edge stays plain magenta.
  c.Fill(x, SheetY(4), x + 135, SheetY(4) + 23, kMagenta);
  c.Outline(x, SheetY(4), x + 135, SheetY(4) + 23, kBlack);
  // Rows 5 and 6: play again?
  BannerFrame(c, x, SheetY(5), 136, 48, kBlue, kLightBlue, kBlack);
  c.ShadowText("PLAY AGAIN?", x + 68 - 44, SheetY(5) + 7, 16, kYellow, kBlack);
  c.ShadowText("PRESS Y OR N", x + 68 - 48, SheetY(5) + 26, 16, kWhite, kBlack);
}

// The panel a player's count is written in: the game draws the frame at (x1,y1)-(x2,y2)
// in the player's colour, or yellow for the player to move.
void ScorePanel(Canvas& c, int x1, int y1, int x2, int y2, int colour) {
  c.Panel(x1 - 4, y1 - 4, x2 + 4, y2 + 4, kLightGrey, kWhite, kDarkGrey, 2);
  c.Outline(x1 - 1, y1 - 1, x2 + 1, y2 + 1, kBlack);
  c.Outline(x1, y1, x2, y2, colour);
  c.Fill(x1 + 1, y1 + 1, x2 - 1, y2 - 1, colour);
}

void PaintLegend(Canvas& c) {
  constexpr int y = 336;
  // Each command as its word, the key to press in red. LOAD stands alone in the field
  // (478,336)-(501,343), which the game blanks once loading is no longer possible.
  struct Entry {
    const char* word;
    int key;
  };  // key: the red letter's index
  const Entry left[] = {
      {"POSSIBLE MOVES", 0}, {"BEST MOVE", 0}, {"UNDO", 0},  {"SCORE BOARD", 1},
      {"NEW GAME", 0},       {"QUIT", 0},      {"SOUND", 0}, {"SAVE", 2},
  };
  constexpr int a = Canvas::kSmallAdvance;
  int chars = 0;
  for (const auto& e : left) chars += static_cast<int>(std::string_view(e.word).size()) + 2;
  int x = 478 - a * chars;
  auto word = [&](const Entry& e, int at) {
    c.SmallText(e.word, at, y, kBlack);
    c.SmallText(std::string_view(e.word).substr(static_cast<size_t>(e.key), 1), at + a * e.key, y, kRed);
  };
  for (const auto& e : left) {
    word(e, x);
    x += a * (static_cast<int>(std::string_view(e.word).size()) + 2);
  }
  word({"LOAD", 0}, 478);
  c.SmallText("\x1b\x18\x19\x1a ENTER", 514, y, kRed);
  c.SmallText("/MOUSE", 514 + 10 * a, y, kBlack);
}

}  // namespace

void PaintBoardPicture(Canvas& c) {
  PaintSurround(c);
  // The board well: a black line all round (the cursor box is erased in black there too).
  Recess(c, kBoardX1 - 2, kBoardY1 - 2, kBoardX2 + 2, kBoardY2 + 2);
  c.Outline(kBoardX1 - 1, kBoardY1 - 1, kBoardX2 + 1, kBoardY2 + 1, kBlack);
  for (int col = 1; col <= 16; ++col) {
    for (int row = 1; row <= 11; ++row) DrawSquare(c, SheetX(col), SheetY(row), Square::Empty);
  }
  PaintSheetRow(c);
  PaintBanners(c);

  // The board line "BOARD: n" is written in black on grey at (284,41): a sunk plate round it.
  Recess(c, 279, 38, 352, 51);
  ScorePanel(c, 78, 8, 211, 31, kBlue);
  ScorePanel(c, 248, 8, 382, 31, kRed);
  ScorePanel(c, 418, 8, 551, 31, kGreen);
  PaintLegend(c);
}

}  // namespace korvane::art
