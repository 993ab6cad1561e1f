// KORVANE.OV1: the introduction: how a move captures, the three players, the keys. It is also
// the background of the score-board page, which covers (43,6)-(586,35) and (43,58)-(586,321)
// with its own boxes; what shows around them is the tile border. Row 2 of the 8 x 16 font,
// x 72 to 615, stays plain grey for the version line and the loading notice.
#include <string_view>

#include "pictures.h"
#include "tiles.h"

namespace korvane::art {

namespace {

constexpr int kInX1 = 43, kInY1 = 58, kInX2 = 586, kInY2 = 321;  // the middle, under the table

// A column of small pieces down one side of the screen.
void TileColumn(Canvas& c, int x, int y1, int y2) {
  static constexpr int kColours[] = {kBlue, kRed, kGreen};
  int k = 0;
  for (int y = y1; y + 17 <= y2; y += 22, ++k) {
    c.Outline(x, y, x + 25, y + 17, kBlack);
    DrawTile(c, x + 1, y + 1, x + 24, y + 16, PlayerShades(kColours[k % 3]));
  }
}

void Heading(Canvas& c, std::string_view text, int x, int y) {
  c.ShadowText(text, x, y, 14, kBlue, kWhite);
  c.HLine(x, x + Canvas::TextWidth(text) - 1, y + 15, kBlue);
}

// A row of full-size squares, as on the board.
void SquareRow(Canvas& c, int x, int y, const Square* squares, int n) {
  for (int i = 0; i < n; ++i) DrawSquare(c, x + kSquareWidth * i, y, squares[i]);
}

}  // namespace

void PaintIntroPicture(Canvas& c) {
  PaintSurround(c);
  // The border the score board leaves in view: pieces down both sides.
  TileColumn(c, 9, 60, 320);
  TileColumn(c, 605, 60, 320);
  c.Panel(kInX1 - 2, kInY1 - 2, kInX2 + 2, kInY2 + 2, kLightGrey, kDarkGrey, kWhite, 1);
  c.Panel(kInX1 - 1, kInY1 - 1, kInX2 + 1, kInY2 + 1, kLightGrey, kWhite, kDarkGrey, 1);
  c.HLine(43, 586, 44, kDarkGrey);
  c.HLine(43, 586, 45, kWhite);

  // Title.
  c.BigText("KORVANE", 320 - 7 * 16 / 2 + 2, 64 + 2, 16, 2, 2, kDarkGrey, 16);
  c.BigText("KORVANE", 320 - 7 * 16 / 2, 64, 16, 2, 2, kBlue, 16);
  c.CentredText("YOU PLAY BLUE AGAINST THE COMPUTER'S RED AND GREEN", 320, 100, 8, kBlack);

  // How a move captures.
  const int lx = 56;
  Heading(c, "HOW A MOVE CAPTURES", lx, 118);
  c.Text("PUT A PIECE ON AN EMPTY SQUARE SO", lx, 140, 8, kBlack);
  c.Text("THAT IT CLOSES OFF A STRAIGHT LINE", lx, 150, 8, kBlack);
  c.Text("OF ONE RIVAL COLOUR WITH ANOTHER", lx, 160, 8, kBlack);
  c.Text("PIECE OF YOURS: THE LINE TURNS.", lx, 170, 8, kBlack);
  static constexpr Square kBefore[] = {Square::BluePiece, Square::RedPiece, Square::RedPiece, Square::LegalMarker};
  static constexpr Square kAfter[] = {Square::BluePiece, Square::BluePiece, Square::BluePiece, Square::BluePiece};
  const int dx = lx + 4;
  SquareRow(c, dx, 188, kBefore, 4);
  c.Text("\x1a", dx + 4 * kSquareWidth + 8, 192, 16, kBlack);
  SquareRow(c, dx + 4 * kSquareWidth + 24, 188, kAfter, 4);
  c.Text("ALL EIGHT DIRECTIONS COUNT. A MOVE", lx, 222, 8, kBlack);
  c.Text("MUST CAPTURE; WHO CANNOT, PASSES.", lx, 232, 8, kBlack);
  c.Text("BLOCKED SQUARES", lx, 252, 8, kBlack);
  DrawSquare(c, lx + 16 * 8 + 4, 244, Square::Blocked);
  c.Text("STOP A LINE.", lx + 16 * 8 + 44, 252, 8, kBlack);
  c.Text("THE GAME ENDS WHEN THE BOARD IS", lx, 276, 8, kBlack);
  c.Text("FULL OR NOBODY CAN MOVE. WHOEVER", lx, 286, 8, kBlack);
  c.Text("HAS THE MOST PIECES WINS.", lx, 296, 8, kBlack);

  // The keys.
  const int kx = 356;
  Heading(c, "THE KEYS", kx, 118);
  struct Key {
    const char* key;
    const char* what;
  };
  const Key keys[] = {
      {"\x18\x19\x1a\x1b", "MOVE THE CURSOR"},
      {"ENTER", "PLACE A PIECE"},
      {"MOUSE", "CLICK A SQUARE"},
      {"P", "POSSIBLE MOVES"},
      {"B", "BEST MOVE"},
      {"U", "UNDO"},
      {"V", "SAVE THE GAME"},
      {"L", "LOAD THE SAVED GAME"},
      {"S", "SOUND ON OR OFF"},
      {"C", "SCORE BOARD"},
      {"N", "NEW GAME"},
      {"Q", "QUIT"},
  };
  int y = 140;
  for (const auto& k : keys) {
    c.Text(k.key, kx, y, 8, kRed);
    c.Text(k.what, kx + 56, y, 8, kBlack);
    if (k.key[0] == 'L') {
      y += 10;
      c.Text("(ON YOUR FIRST TURN)", kx + 56, y, 8, kDarkGrey);
    }
    y += 12;
  }
}

}  // namespace korvane::art
