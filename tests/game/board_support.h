// Reading and setting the board of a running game through its pixels, as the rules do.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "scenario.h"

namespace korvane::testing {

constexpr int ColumnX(int c) { return 43 + 34 * (c - 1); }
constexpr int RowY(int r) { return 58 + 24 * (r - 1); }

using BoardRows = std::array<std::string, 11>;

inline char CellChar(int colour) {
  switch (colour) {
    case 15: return '.';
    case 1: return 'B';
    case 4: return 'R';
    case 2: return 'G';
    case 8: return '#';
    default: return '?';
  }
}

inline int MainSample(const std::vector<uint8_t>& page, int c, int r) { return At(page, ColumnX(c) + 8, RowY(r) + 2); }

inline BoardRows ReadBoard(const std::vector<uint8_t>& page) {
  BoardRows rows;
  for (int r = 1; r <= 11; ++r) {
    for (int c = 1; c <= 16; ++c) rows[r - 1] += CellChar(MainSample(page, c, r));
  }
  return rows;
}

// The square pictures of the board picture in the game directory.
inline std::vector<PieceImage> SheetSquares(const std::filesystem::path& dir) {
  HeadlessMachine scratch(dir);
  scratch.SetGraphicsMode();
  scratch.LoadPicture("KORVANE.OV2", 0, 0);
  std::vector<PieceImage> squares;
  for (int c = 1; c <= 16; ++c) squares.push_back(scratch.CutImage(ColumnX(c), 58, ColumnX(c) + 33, 81));
  return squares;
}

inline PieceImage SheetBlock(const std::filesystem::path& dir, int x1, int y1, int x2, int y2) {
  HeadlessMachine scratch(dir);
  scratch.SetGraphicsMode();
  scratch.LoadPicture("KORVANE.OV2", 0, 0);
  return scratch.CutImage(x1, y1, x2, y2);
}

inline bool PageHasBlock(const std::vector<uint8_t>& page, const PieceImage& image, int x, int y) {
  for (int r = 0; r < image.height; ++r)
    for (int c = 0; c < image.width; ++c)
      if (At(page, x + c, y + r) != image.colours[r * image.width + c]) return false;
  return true;
}

// Draws a position with the board's own square pictures. The four squares under the key-wait
// banner (row 6, columns 7 to 10) are put back by the game after the key, so they must be
// empty in `rows` and on the board laid.
inline void PaintBoard(Machine& m, const std::filesystem::path& dir, const BoardRows& rows) {
  const auto squares = SheetSquares(dir);
  for (int r = 1; r <= 11; ++r) {
    for (int c = 1; c <= 16; ++c) {
      if (r == 6 && c >= 7 && c <= 10) continue;
      int picture = 6;
      switch (rows[r - 1][c - 1]) {
        case '#': picture = 0; break;
        case 'R': picture = 1; break;
        case 'G': picture = 2; break;
        case 'B': picture = 4; break;
        default: break;
      }
      m.PutImage(squares[picture], ColumnX(c), RowY(r));
    }
  }
}

// Whose score panel frame is yellow: 1 BLUE, 2 RED, 3 GREEN, 0 none, -1 more than one.
inline int YellowFrame(const std::vector<uint8_t>& page) {
  int who = 0;
  const int xs[3] = {78, 248, 418};
  for (int p = 0; p < 3; ++p) {
    if (At(page, xs[p], 8) == 14) who = who == 0 ? p + 1 : -1;
  }
  return who;
}

inline int CountNotes(Machine& m, std::string_view music, int64_t from_cycles = 0, int64_t to_cycles = INT64_MAX) {
  int n = 0;
  for (const Sound& s : SoundsOf(m)) {
    if (s.is_note && s.music == music && s.start_cycles >= from_cycles && s.start_cycles < to_cycles) ++n;
  }
  return n;
}

}  // namespace korvane::testing
