// KORVANE.OV0: the board choice: the seven boards as small pictures drawn from the game's own
// layout table, numbered 1 to 7, with the prompt to press a digit.
#include <cstdint>
#include <string>

#include "board/layout_table.h"
#include "pictures.h"
#include "view/board_choice.h"
#include "tiles.h"

namespace korvane::art {

namespace {

constexpr int kCellW = 9, kCellH = 7;  // one square of a small board
constexpr int kMiniW = kChoiceMiniW, kMiniH = kChoiceMiniH;
static_assert(kMiniW == 16 * kCellW + 1 && kMiniH == 11 * kCellH + 1);

// A fixed scatter of pieces, the same on every run, to show "somewhere at random".
struct Scatter {
  uint32_t state;
  int Next(int n) {
    state = state * 1103515245u + 12345u;
    return static_cast<int>((state >> 16) % static_cast<uint32_t>(n));
  }
};

// The player's emblem in a piece of 8 x 6 pixels, a pixel stroke: a ring, a cross, a bar.
void MiniEmblem(Canvas& c, int x, int y, const Shades& s) {
  switch (s.emblem) {
    case Emblem::Ring:
      c.Outline(x + 2, y + 1, x + 6, y + 3, s.light);
      break;
    case Emblem::Cross:
      for (int i = 0; i < 4; ++i) {
        c.Pixel(x + 3 + i, y + 1 + i, s.light);
        c.Pixel(x + 6 - i, y + 1 + i, s.light);
      }
      break;
    case Emblem::Bar:
      c.HLine(x + 2, x + 6, y + 3, s.light);
      c.HLine(x + 2, x + 6, y + 2, s.light);
      break;
    case Emblem::None:
      break;
  }
}

void MiniCell(Canvas& c, int x, int y, int value, bool random) {
  // (x, y) is the cell's top-left inside the grid lines: 8 x 6 pixels.
  const int x2 = x + kCellW - 2, y2 = y + kCellH - 2;
  switch (value) {
    case 1:
    case 2:
    case 4: {
      const Shades s = PlayerShades(value);
      if (random) {
        // A piece placed at random: drawn hollow, as a place a piece may fall.
        c.Outline(x + 1, y + 1, x2 - 1, y2 - 1, s.body);
      } else {
        c.Fill(x, y, x2, y2, s.body);
        c.HLine(x, x2 - 1, y, s.light);
        c.VLine(x, y, y2 - 1, s.light);
        MiniEmblem(c, x, y, s);
      }
      break;
    }
    case 8:
      if (random) {
        c.Outline(x + 1, y + 1, x2 - 1, y2 - 1, kDarkGrey);
        break;
      }
      // Two courses of bricks.
      c.Fill(x, y, x2, y2, kDarkGrey);
      c.HLine(x, x2, y + 2, kBlack);
      c.VLine(x + 4, y, y + 1, kBlack);
      c.VLine(x + 1, y + 3, y2, kBlack);
      c.VLine(x + 6, y + 3, y2, kBlack);
      c.HLine(x, x2, y, kLightGrey);
      break;
    default:
      break;
  }
}

// Board `number` (1..7) as a small picture with its top-left grid line at (x, y).
void MiniBoard(Canvas& c, int x, int y, int number) {
  int cells[17][12] = {};
  if (number <= kStoredBoards) {
    const BoardLayout& layout = kLayoutTable[number - 1];
    for (int col = 1; col <= 16; ++col) {
      for (int row = 1; row <= 11; ++row) cells[col][row] = layout[col - 1][row - 1];
    }
  }
  bool random[17][12] = {};
  if (number >= 5) {
    Scatter rng{static_cast<uint32_t>(number * 7919)};
    const int colours[] = {4, 1, 2, 8};
    const int kinds = number == 7 ? 4 : 3;
    for (int n = 0; n < 12; ++n) {
      for (int k = 0; k < kinds; ++k) {
        int col = 0, row = 0;
        do {
          col = rng.Next(16) + 1;
          row = rng.Next(11) + 1;
        } while (cells[col][row] != 0);
        cells[col][row] = colours[k];
        random[col][row] = true;
      }
    }
  }
  Recess(c, x - 1, y - 1, x + kMiniW, y + kMiniH);
  c.Fill(x, y, x + kMiniW - 1, y + kMiniH - 1, kBlack);
  for (int col = 1; col <= 16; ++col) {
    for (int row = 1; row <= 11; ++row) {
      const int cx = x + 1 + kCellW * (col - 1), cy = y + 1 + kCellH * (row - 1);
      c.Fill(cx, cy, cx + kCellW - 2, cy + kCellH - 2, kWhite);
      MiniCell(c, cx, cy, cells[col][row], random[col][row]);
    }
  }
}

// A raised key with a digit on it, as on the keyboard.
void KeyCap(Canvas& c, int x, int y, char digit) {
  c.Outline(x, y, x + 21, y + 19, kBlack);
  c.Panel(x + 1, y + 1, x + 20, y + 18, kLightGrey, kWhite, kDarkGrey, 2);
  c.Text(std::string(1, digit), x + 7, y + 3, 14, kBlack);
}

}  // namespace

void PaintChoicePicture(Canvas& c) {
  PaintSurround(c);
  c.ShadowText("CHOOSE A BOARD", 320 - 56, 10, 16, kBlue, kWhite);
  // Four boards above, three below, each on a plate with its key and what comes at random.
  for (int n = 1; n <= 7; ++n) {
    const ChoicePlate plate = ChoicePlateOf(n);
    const int x = plate.mini_x, y = plate.mini_y;
    c.Panel(plate.x1, plate.y1, plate.x2, plate.y2, kLightGrey, kWhite, kDarkGrey, 1);
    c.Text("BOARD", x + kMiniW / 2 - 36, y - 20, 8, kBlack);
    KeyCap(c, x + kMiniW / 2 + 10, y - 26, static_cast<char>('0' + n));
    MiniBoard(c, x, y, n);
    const char* note = n == 7 ? "ALL AT RANDOM" : (n >= 5 ? "PIECES AT RANDOM" : nullptr);
    if (note) c.CentredText(note, x + kMiniW / 2, y + kMiniH + 6, 8, kRed);
  }
  c.Panel(196, 314, 443, 339, kLightGrey, kDarkGrey, kWhite, 1);
  c.CentredText("PRESS A KEY FROM 1 TO 7", 320, 319, 16, kBlue);
}

}  // namespace korvane::art
