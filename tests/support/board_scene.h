// Test support for everything that plays on the board, in two forms (header only; the test
// program links the support library). TempGameDir, PaintTestSheet and SoundsSince come from
// test_sheet.h; Scenario, At and PageCopy from scenario.h.
//
// A Game under the test's hand:
//   BoardScene      a headless machine (a WatchedMachine) in graphics mode in a TempGameDir, a Game with its
//                   geometry, the pictures cut from the real KORVANE.OV2 when the build made it
//                   (else from PaintTestSheet), the board cleared and BoardNumber 1:
//                     BoardScene s;                         // or BoardScene s(Sheet::Synthetic);
//                     s.Lay({"................", ... 11 rows ...});
//                     EXPECT_EQ(s.Read()[4], "..BRG...........");
//   Put             one square by its character: s.Put(9, 6, 'R').
//   Lay / Read      11 strings of 16 characters, row 1 first: '.' empty, 'B' BLUE, 'R' RED,
//                   'G' GREEN, '#' blocked ('?' from Read for any other colour).
//
// A running program seen through copies of its pages (a Scenario):
//   ReadBoard(page) the same 11 strings read from a page copy; PaintBoard draws them with the
//                   board picture's own squares; YellowFrame, PageHasBlock, CountNotes look at
//                   the panels, a block of pixels and the music played.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "backends/headless/headless_machine.h"
#include "board/board.h"
#include "platform/png_writer.h"
#include "state/game.h"
#include "support/scenario.h"
#include "support/test_sheet.h"
#include "view/pictures.h"

namespace korvane::test {

enum class Sheet { RealIfThere, Synthetic };

inline Picture PictureForChar(char c) {
  switch (c) {
    case 'B':
      return Picture::BluePiece;
    case 'R':
      return Picture::RedPiece;
    case 'G':
      return Picture::GreenPiece;
    case '#':
      return Picture::Blocked;
    default:
      return Picture::Empty;
  }
}

inline char CharForColour(int colour) {
  switch (colour) {
    case kEmptyColour:
      return '.';
    case kBlueColour:
      return 'B';
    case kRedColour:
      return 'R';
    case kGreenColour:
      return 'G';
    case kBlockedColour:
      return '#';
    default:
      return '?';
  }
}

using BoardMap = std::array<std::string_view, 11>;

// Graphics mode, the board picture on page 0 (the real one copied into `dir` when the build
// made it, else the painted test sheet), the geometry, the pictures cut, the board cleared.
// True when the real picture was used.
inline bool SetUpBoard(Machine& m, Game& g, const std::filesystem::path& dir, Sheet sheet) {
  m.SetGraphicsMode();
  bool loaded = false;
  if (sheet == Sheet::RealIfThere && std::filesystem::exists(RealSheetPath())) {
    std::filesystem::copy_file(RealSheetPath(), dir / "KORVANE.OV2");
    loaded = m.LoadPicture("KORVANE.OV2", 0, 0) == 0;
  }
  if (!loaded) PaintTestSheet(m);
  BuildBoardGeometry(g);
  CutPictures(m, g.pictures);
  ClearBoard(g);
  return loaded;
}

// Draws all 176 squares from the map with DrawCell, column by column.
inline void LayMap(Game& g, const BoardMap& rows) {
  for (int column = 1; column <= 16; ++column)
    for (int row = 1; row <= 11; ++row) {
      const std::string_view line = rows[row - 1];
      const char c = column <= static_cast<int>(line.size()) ? line[column - 1] : '.';
      DrawCell(g, column, row, PictureForChar(c));
    }
}

// The board as read at every square's main sample point, row 1 first.
inline std::array<std::string, 11> ReadMap(const Game& g) {
  std::array<std::string, 11> rows;
  for (int row = 1; row <= 11; ++row)
    for (int column = 1; column <= 16; ++column) rows[row - 1] += CharForColour(ReadCell(g, column, row));
  return rows;
}

struct BoardScene {
  explicit BoardScene(Sheet sheet = Sheet::RealIfThere, HeadlessOptions options = {}) : m(dir.Path(), options), g(m) {
    real_sheet = SetUpBoard(m, g, dir.Path(), sheet);
    g.BoardNumber = 1;
  }

  // Draws all 176 squares from the map with DrawCell, column by column.
  void Lay(const BoardMap& rows) { LayMap(g, rows); }

  // Draws one square: s.Put(9, 6, 'R').
  void Put(int column, int row, char c) { DrawCell(g, column, row, PictureForChar(c)); }

  // The board as read at every square's main sample point.
  std::array<std::string, 11> Read() const { return ReadMap(g); }

  // Page 0 as a PNG, for looking at the board as the player sees it.
  bool Snapshot(const std::filesystem::path& path) const {
    std::vector<uint8_t> colours;
    m.Display().CopyPage(kPage0, colours);
    return WriteIndexedPng(path, kScreenWidth, kScreenHeight, colours);
  }

  // Lets the clock move to the start of a fresh tick, so timings count from a boundary.
  int64_t AlignToTick() {
    m.WaitTicks(1);
    return m.NowCycles();
  }

  TempGameDir dir;
  WatchedMachine m;
  Game g;
  bool real_sheet = false;
};

// ---- A running program, seen through copies of its pages ---------------------------------

constexpr int ColumnX(int c) { return 43 + 34 * (c - 1); }
constexpr int RowY(int r) { return 58 + 24 * (r - 1); }

using BoardRows = std::array<std::string, 11>;

inline int MainSample(const std::vector<uint8_t>& page, int c, int r) { return At(page, ColumnX(c) + 8, RowY(r) + 2); }

inline BoardRows ReadBoard(const std::vector<uint8_t>& page) {
  BoardRows rows;
  for (int r = 1; r <= 11; ++r) {
    for (int c = 1; c <= 16; ++c) rows[r - 1] += CharForColour(MainSample(page, c, r));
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
      m.PutImage(squares[static_cast<size_t>(PictureForChar(rows[r - 1][c - 1]))], ColumnX(c), RowY(r));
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

}  // namespace korvane::test
