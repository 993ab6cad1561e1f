// How fast the screen work is: a full-screen picture decoded or loaded, a line of 80
// characters drawn.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "backends/headless/headless_machine.h"
#include "platform/pcx.h"

namespace korvane {
namespace {

// A picture like the board picture: a grey background, a frame, 176 squares with pieces and
// shading, labels. Encoded once.
const std::vector<uint8_t>& BoardLikePicture() {
  // A static local runs this lambda on the first call and keeps the result, so a benchmark that
  // fetches the picture before its timed loop never times the drawing or the encoding.
  static const std::vector<uint8_t> file = [] {
    HeadlessMachine m(".");
    m.SetGraphicsMode();
    m.FillRect(0, 0, 639, 349, 7);
    m.FillRect(30, 45, 609, 336, 8);
    m.SelectFont8x14();
    m.TextAtPixel("  BLUE:  12      RED:  12      GREEN:  12", 70, 12, 15, 1);
    m.TextAtPixel("BOARD 7", 290, 32, 14, -1);
    // Squares sit 34 pixels apart across and 24 down. The last one starts at 43 + 34 * 15 = 553
    // and 58 + 24 * 10 = 298 and ends at 586, 321, still inside the frame filled above.
    for (int c = 0; c < 16; ++c) {
      for (int r = 0; r < 11; ++r) {
        const int x = 43 + 34 * c, y = 58 + 24 * r;
        m.FillRect(x, y, x + 33, y + 23, 15);
        m.OutlineRect(x, y, x + 33, y + 23, 0);
        // Spreads empty squares and four piece colours in a fixed pattern, so the encoded file is
        // the same on each run: c = 1, r = 0 gives 11 % 5 = 1, and c = 0, r = 0 gives 0, an empty
        // square.
        const int colour = (c * 11 + r * 7) % 5;
        if (colour == 0) continue;
        const int piece = colour == 1 ? 1 : colour == 2 ? 4 : colour == 3 ? 2 : 8;
        for (int dy = -9; dy <= 9; ++dy) {
          for (int dx = -14; dx <= 14; ++dx) {
            // An ellipse 14 wide and 9 high from its centre, multiplied out to stay in integers:
            // dx = 14, dy = 0 gives 15876 <= 15876 and is drawn, while dx = 14, dy = 1 is not.
            if (dx * dx * 81 + dy * dy * 196 <= 81 * 196)
              m.WritePixel(x + 17 + dx, y + 12 + dy, piece + (dx + dy > 8 ? 8 : 0));
          }
        }
      }
    }
    std::vector<uint8_t> colours;
    m.Display().CopyPage(kPage0, colours);
    return EncodePcx(kScreenWidth, kScreenHeight, colours);
  }();
  return file;
}

void BM_DecodeFullScreenPicture(benchmark::State& state) {
  const auto& file = BoardLikePicture();
  DisplayMemory memory;
  for (auto _ : state) {
    benchmark::DoNotOptimize(DecodePcx(file, memory, kPage0, 0, 0));
    benchmark::ClobberMemory();
  }
  // Counts the encoded bytes read, not the pixels written, so the rate depends on how well the
  // picture packs.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(file.size()));
  state.counters["file_bytes"] = static_cast<double>(file.size());
}
BENCHMARK(BM_DecodeFullScreenPicture)->Unit(benchmark::kMicrosecond);

void BM_DecodeFullScreenPictureOffTheByteGrid(benchmark::State& state) {
  const auto& file = BoardLikePicture();
  DisplayMemory memory;
  for (auto _ : state) {
    // Starting at x = 3, which is no multiple of 8, makes each group of eight pixels straddle two
    // bytes of a plane.
    benchmark::DoNotOptimize(DecodePcx(file, memory, kPage1, 3, 0));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_DecodeFullScreenPictureOffTheByteGrid)->Unit(benchmark::kMicrosecond);

void BM_LoadPicture(benchmark::State& state) {
  const auto dir = std::filesystem::temp_directory_path() / "korvane-graphics-bench";
  std::filesystem::create_directories(dir);
  const auto& file = BoardLikePicture();
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before the machine loads it.
  std::ofstream(dir / "KORVANE.OV2", std::ios::binary)
      .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
  HeadlessMachine m(dir);
  m.SetGraphicsMode();
  for (auto _ : state) benchmark::DoNotOptimize(m.LoadPicture("KORVANE.OV2", 0, 0));
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_LoadPicture)->Unit(benchmark::kMicrosecond);

// A line of 80 characters with the 8 x 14 font: on the cell grid, off it, and with a
// transparent background.
void BM_TextLine80(benchmark::State& state) {
  HeadlessMachine m(".");
  m.SetGraphicsMode();
  std::string line;
  // Gives codes 32 to 126. As 7 and 95 share no factor, the 80 characters all differ.
  for (int i = 0; i < 80; ++i) line += static_cast<char>(32 + (i * 7) % 95);
  const auto x = static_cast<int16_t>(state.range(0));
  const auto background = static_cast<int16_t>(state.range(1));
  for (auto _ : state) {
    m.TextAtPixel(line, x, 100, 15, background);
    benchmark::ClobberMemory();
  }
  // Each item is one character, so the reported rate is characters per second.
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 80);
}
BENCHMARK(BM_TextLine80)->Args({0, 1})->Args({3, 1})->Args({0, -1})->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace korvane
