// Test support for everything that plays on the board (header only; the test program must
// link the board layer). TempGameDir, PaintTestSheet and SoundsSince come from test_sheet.h.
//
//   BoardScene      a headless machine (a WatchedMachine) in graphics mode in a TempGameDir, a Game with its
//                   geometry, the pictures cut from the real KORVANE.OV2 when the build made it
//                   (else from PaintTestSheet), the board cleared and BoardNumber 1:
//                     BoardScene s;                         // or BoardScene s(Sheet::Synthetic);
//                     s.Lay({"................", ... 11 rows ...});
//                     EXPECT_EQ(s.Read()[4], "..BRG...........");
//   Put             one square by its character: s.Put(9, 6, 'R').
//   Lay / Read      11 strings of 16 characters, row 1 first: '.' empty, 'B' BLUE, 'R' RED,
//                   'G' GREEN, '#' blocked ('?' from Read for any other colour).
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "backends/headless/headless_machine.h"
#include "board/board.h"
#include "state/game.h"
#include "platform/png_writer.h"
#include "support/test_sheet.h"
#include "view/pictures.h"

namespace korvane::test {

enum class Sheet { RealIfThere, Synthetic };

inline Picture PictureForChar(char c) {
  switch (c) {
    case 'B': return Picture::BluePiece;
    case 'R': return Picture::RedPiece;
    case 'G': return Picture::GreenPiece;
    case '#': return Picture::Blocked;
    default: return Picture::Empty;
  }
}

inline char CharForColour(int colour) {
  switch (colour) {
    case kEmptyColour: return '.';
    case kBlueColour: return 'B';
    case kRedColour: return 'R';
    case kGreenColour: return 'G';
    case kBlockedColour: return '#';
    default: return '?';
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
  explicit BoardScene(Sheet sheet = Sheet::RealIfThere, HeadlessOptions options = {})
      : m(dir.Path(), options), g(m) {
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

}  // namespace korvane::test
