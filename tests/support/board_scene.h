// Test support for everything that plays on the board (header only).
//
//   TempGameDir     a fresh game directory under the system's temporary folder, removed after.
//   PaintTestSheet  paints a stand-in board picture on page 0: background 7, the 16 square
//                   pictures in sheet row 1 with the right colours at every sample point, the
//                   four banners, the three score panels, a field on the bottom line.
//   BoardScene      a headless machine in graphics mode in a TempGameDir, a Game with its
//                   geometry, the pictures cut from the real KORVANE.OV2 when the build made it
//                   (else from PaintTestSheet), and the board cleared:
//                     BoardScene s;                         // or BoardScene s(Sheet::Synthetic);
//                     s.Lay({"................", ... 11 rows ...});
//                     EXPECT_EQ(s.Read()[4], "..BRG...........");
//   Lay / Read      11 strings of 16 characters, row 1 first: '.' empty, 'B' BLUE, 'R' RED,
//                   'G' GREEN, '#' blocked ('?' from Read for any other colour).
//   Sounds          the sound log since a cycle, as (tick offset, frequency, note?) rows.
#pragma once

#include <unistd.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "backends/headless/headless_machine.h"
#include "board/board.h"
#include "board/game_state.h"
#include "platform/png_writer.h"
#include "view/pictures.h"

namespace korvane::test {

class TempGameDir {
 public:
  TempGameDir() {
    static std::atomic<int> counter{0};
    std::random_device rd;
    path_ = std::filesystem::temp_directory_path() /
            ("korvane-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + "-" +
             std::to_string(rd()));
    std::filesystem::create_directories(path_);
  }
  ~TempGameDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempGameDir(const TempGameDir&) = delete;
  TempGameDir& operator=(const TempGameDir&) = delete;
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Where the build puts the real board picture.
inline std::filesystem::path RealSheetPath() {
#ifdef KORVANE_BINARY_DIR
  return std::filesystem::path(KORVANE_BINARY_DIR) / "pictures" / "KORVANE.OV2";
#else
  return {};
#endif
}

// The stand-in board picture, painted straight into page 0.
inline void PaintTestSheet(Machine& m) {
  m.FillRect(0, 0, 639, 349, 7);
  // Sheet row 1: a one-pixel grid line in 0 round each picture, the inside in the picture's
  // colour, a small centre mark in a second colour (never 15 on pieces and blocked squares).
  struct Look {
    int inside, mark, mark_size;
  };
  const Look looks[kSquarePictureCount] = {
      {8, 0, 4},   {4, 12, 6},  {2, 10, 6},  {15, 14, 8}, {1, 9, 6},   {15, 5, 8},
      {15, 15, 0}, {0, 1, 4},   {0, 1, 8},   {0, 1, 12},  {0, 4, 4},   {0, 4, 8},
      {0, 4, 12},  {0, 2, 4},   {0, 2, 8},   {0, 2, 12}};
  for (int k = 0; k < kSquarePictureCount; ++k) {
    const int x = 43 + 34 * k, y = 58;
    m.FillRect(x, y, x + 33, y + 23, looks[k].inside);
    m.OutlineRect(x, y, x + 33, y + 23, 0);
    if (looks[k].mark_size > 0) {
      const int s = looks[k].mark_size;
      m.FillRect(x + 17 - s, y + 12 - s / 2, x + 16 + s, y + 11 + s / 2, looks[k].mark);
    }
  }
  // The banners: game end, key wait, question background, play again.
  const int banner_colour[4] = {5, 3, 11, 6};
  const int banner_y[5] = {82, 106, 130, 154, 202};
  for (int k = 0; k < 4; ++k) {
    m.FillRect(43, banner_y[k], 178, banner_y[k + 1] - 1, banner_colour[k]);
    m.OutlineRect(43, banner_y[k], 178, banner_y[k + 1] - 1, 0);
  }
  // The score panels inside their frames, and the field of the bottom line.
  m.FillRect(79, 9, 210, 30, 1);
  m.FillRect(249, 9, 381, 30, 4);
  m.FillRect(419, 9, 550, 30, 2);
  m.OutlineRect(78, 8, 211, 31, 1);
  m.OutlineRect(248, 8, 382, 31, 4);
  m.OutlineRect(418, 8, 551, 31, 2);
  m.FillRect(478, 336, 501, 343, 0);
  m.FillRect(481, 338, 498, 341, 14);
}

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

struct BoardScene {
  explicit BoardScene(Sheet sheet = Sheet::RealIfThere, HeadlessOptions options = {})
      : m(dir.Path(), options), g(m) {
    m.SetGraphicsMode();
    bool loaded = false;
    if (sheet == Sheet::RealIfThere && std::filesystem::exists(RealSheetPath())) {
      std::filesystem::copy_file(RealSheetPath(), dir.Path() / "KORVANE.OV2");
      loaded = m.LoadPicture("KORVANE.OV2", 0, 0) == 0;
    }
    if (!loaded) PaintTestSheet(m);
    real_sheet = loaded;
    BuildBoardGeometry(g);
    CutPictures(m, g.pictures);
    ClearBoard(g);
    g.BoardNumber = 1;
  }

  // Draws all 176 squares from the map with DrawCell, column by column.
  void Lay(const BoardMap& rows) {
    for (int column = 1; column <= 16; ++column)
      for (int row = 1; row <= 11; ++row) {
        const std::string_view line = rows[row - 1];
        const char c = column <= static_cast<int>(line.size()) ? line[column - 1] : '.';
        DrawCell(g, column, row, PictureForChar(c));
      }
  }

  // The board as read at every square's main sample point.
  std::array<std::string, 11> Read() const {
    std::array<std::string, 11> rows;
    for (int row = 1; row <= 11; ++row)
      for (int column = 1; column <= 16; ++column) rows[row - 1] += CharForColour(ReadCell(g, column, row));
    return rows;
  }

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
  HeadlessMachine m;
  Game g;
  bool real_sheet = false;
};

// One sound of the log, relative to a start time.
struct HeardSound {
  double at_ticks = 0;  // start, in ticks after the reference cycle
  double freq_hz = 0;
  double duration_ticks = 0;
  bool is_note = false;
  std::string music;
};

inline std::vector<HeardSound> SoundsSince(Machine& m, int64_t from_cycles) {
  std::vector<HeardSound> heard;
  for (const SoundSegment& s : m.Sound().Segments()) {
    if (s.start_cycles < from_cycles || s.freq_hz == 0) continue;
    heard.push_back({static_cast<double>(s.start_cycles - from_cycles) / kCyclesPerTick, s.freq_hz,
                     s.duration_ticks, s.is_note, s.music});
  }
  return heard;
}

}  // namespace korvane::test
