// Test support below the board (header only; needs only the view and headless layers).
//
//   TempGameDir     a fresh game directory under the system's temporary folder, removed after.
//   PaintTestSheet  paints a stand-in board picture on page 0: background 7, the 16 square
//                   pictures in sheet row 1 with the right colours at every sample point, the
//                   four banners, the three score panels, a field on the bottom line.
//   RealSheetPath   where the build puts the real KORVANE.OV2.
//   SoundsSince     the sound log from a cycle on, with start times in ticks from that cycle.
//   WatchedMachine  a headless machine that calls `on_wait` just before each wait lets time
//                   pass, so a test can look at the screen at every step of an animation.
#pragma once

#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "backends/headless/headless_machine.h"
#include "platform/game_files.h"
#include "platform/machine.h"
#include "view/pictures.h"

namespace korvane::test {

class TempGameDir {
 public:
  TempGameDir() {
    static std::atomic<int> counter{0};
    std::random_device rd;
    path_ = std::filesystem::temp_directory_path() / ("korvane-test-" + std::to_string(::getpid()) + "-" +
                                                      std::to_string(counter++) + "-" + std::to_string(rd()));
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

// Where the build puts the four pictures it draws.
inline std::filesystem::path BuiltPicturesDir() {
#ifdef KORVANE_BINARY_DIR
  return std::filesystem::path(KORVANE_BINARY_DIR) / "pictures";
#else
  return {};
#endif
}

// Where the build puts the real board picture.
inline std::filesystem::path RealSheetPath() {
  const std::filesystem::path dir = BuiltPicturesDir();
  return dir.empty() ? dir : dir / "KORVANE.OV2";
}

// Copies the four pictures the build made into the game directory `dir`.
inline void CopyBuiltPictures(const std::filesystem::path& dir) {
  for (const std::string_view name : kPictureFileNames)
    std::filesystem::copy_file(BuiltPicturesDir() / name, dir / name);
}

// The stand-in board picture, painted straight into page 0.
inline void PaintTestSheet(Machine& m) {
  m.FillRect(0, 0, 639, 349, 7);
  // Sheet row 1: a one-pixel grid line in 0 round each picture, the inside in the picture's
  // colour, a small centre mark in a second colour (never 15 on pieces and blocked squares).
  struct Look {
    int inside, mark, mark_size;
  };
  const Look looks[kSquarePictureCount] = {{8, 0, 4},   {4, 12, 6}, {2, 10, 6}, {15, 14, 8}, {1, 9, 6}, {15, 5, 8},
                                           {15, 15, 0}, {0, 1, 4},  {0, 1, 8},  {0, 1, 12},  {0, 4, 4}, {0, 4, 8},
                                           {0, 4, 12},  {0, 2, 4},  {0, 2, 8},  {0, 2, 12}};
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
  for (const SoundSegment& s : dynamic_cast<HeadlessMachine&>(m).Sounds()) {
    if (s.start_cycles < from_cycles || s.freq_hz == 0) continue;
    heard.push_back({static_cast<double>(s.start_cycles - from_cycles) / kCyclesPerTick, s.freq_hz, s.duration_ticks,
                     s.is_note, s.music});
  }
  return heard;
}

class WatchedMachine : public HeadlessMachine {
 public:
  using HeadlessMachine::HeadlessMachine;
  // Called with the clock still at the wait's start and the cycle it waits for.
  std::function<void(int64_t until_cycles)> on_wait;

 protected:
  void SleepUntil(int64_t cycles) override {
    if (on_wait) on_wait(cycles);
    HeadlessMachine::SleepUntil(cycles);
  }
};

}  // namespace korvane::test
