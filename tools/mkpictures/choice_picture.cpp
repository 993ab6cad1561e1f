// KORVANE.OV0: the board choice: the seven boards as small pictures drawn from the game's own
// layout table, numbered 1 to 7, with the prompt to press a digit.
#include <cstdint>
#include <string>

#include "board/layout_table.h"
#include "pictures.h"
#include "tiles.h"

namespace korvane::art {

namespace {

constexpr int kCellW = 8, kCellH = 6;  // one square of a small board
constexpr int kMiniW = 16 * kCellW + 1, kMiniH = 11 * kCellH + 1;

// A fixed scatter of pieces, the same on every run, to show "somewhere at random".
struct Scatter {
  uint32_t state;
  int Next(int n) {
    state = state * 1103515245u + 12345u;
    return static_cast<int>((state >> 16) % static_cast<uint32_t>(n));
  }
};

void MiniCell(Canvas& c, int x, int y, int value, bool random) {
  // (x, y) is the cell's top-left inside the grid lines: 7 x 5 pixels.
  const int x2 = x + kCellW - 2, y2 = y + kCellH - 2;
  switch (value) {
    case 1: case 2: case 4: {
      const Shades s = PlayerShades(value);
      if (random) {
        // A piece placed at random: drawn hollow, as a place a piece may fall.
        c.Outline(x + 1, y + 1, x2 - 1, y2 - 1, s.body);
      } else {
        c.Fill(x, y, x2, y2, s.body);
        c.HLine(x, x2 - 1, y, s.light);
        c.VLine(x, y, y2 - 1, s.light);
      }
      break;
    }
    case 8:
      c.Fill(x, y, x2, y2, kDarkGrey);
      c.HLine(x, x2, y + 2, kBlack);
      c.Pixel(x + 3, y, kBlack);
      c.Pixel(x + 3, y + 1, kBlack);
      c.Pixel(x + 1, y + 3, kBlack);
      c.Pixel(x + 1, y + 4, kBlack);
      c.Pixel(x + 5, y + 3, kBlack);
      c.Pixel(x + 5, y + 4, kBlack);
      break;
    default: break;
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
        random[col][row] = colours[k] != 8 || number == 7;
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

}  // namespace

void PaintChoicePicture(Canvas& c) {
  PaintSurround(c);
  c.CentredText("CHOOSE A BOARD", 320, 14, 16, kBlue);
  // Four boards above, three below, each with its number and what is placed at random.
  for (int n = 1; n <= 7; ++n) {
    const int row = n <= 4 ? 0 : 1;
    const int slot = n <= 4 ? n - 1 : n - 5;
    const int slots = row == 0 ? 4 : 3;
    const int pitch = 156;
    const int left = 320 - (slots * pitch) / 2 + (pitch - kMiniW) / 2;
    const int x = left + slot * pitch;
    const int y = row == 0 ? 64 : 190;
    MiniBoard(c, x, y, n);
    c.CentredText("BOARD " + std::to_string(n), x + kMiniW / 2, y - 14, 8, kBlack);
    if (n == 5 || n == 6) c.CentredText("+ PIECES AT RANDOM", x + kMiniW / 2, y + kMiniH + 5, 8, kRed);
    if (n == 7) c.CentredText("ALL AT RANDOM", x + kMiniW / 2, y + kMiniH + 5, 8, kRed);
  }
  c.CentredText("PRESS 1 TO 7", 320, 308, 16, kBlue);
}

}  // namespace korvane::art
