// The board's drawing as the game does it, through the machine: a square picture put at each of
// its four alignments on the board, fills of a square and of the whole screen, and a score
// panel line in the 8 x 16 font by cell, and the counts' lines by pixel.
#include <benchmark/benchmark.h>

#include <string>

#include "backends/headless/headless_machine.h"

namespace korvane {
namespace {

// A square picture (34 x 24) cut from a busy screen, put back at board column `range(0)`
// (columns 1..4 fall on the four different byte alignments of the board's squares).
void BM_PutImage(benchmark::State& state) {
  HeadlessMachine m(".");
  m.SetGraphicsMode();
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 34; ++x) m.WritePixel(x, y, (x * 3 + y * 5) & 15);
  const PieceImage square = m.CutImage(0, 0, 33, 23);
  const int x = 43 + 34 * (static_cast<int>(state.range(0)) - 1);
  for (auto _ : state) {
    m.PutImage(square, x, 58);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 34 * 24);
}
BENCHMARK(BM_PutImage)->DenseRange(1, 4)->Unit(benchmark::kNanosecond);

void BM_FillRect(benchmark::State& state) {
  HeadlessMachine m(".");
  m.SetGraphicsMode();
  const bool whole = state.range(0) != 0;
  for (auto _ : state) {
    if (whole)
      m.FillRect(0, 0, 639, 349, 1);
    else
      m.FillRect(247, 178, 382, 201, 14);  // the notice area
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * (whole ? 640 * 350 : 136 * 24));
}
BENCHMARK(BM_FillRect)->Arg(0)->Arg(1)->Unit(benchmark::kNanosecond);

// A score panel's frame (134 x 24, one pixel wide) and the cursor box around a square.
void BM_OutlineRect(benchmark::State& state) {
  HeadlessMachine m(".");
  m.SetGraphicsMode();
  const bool panel = state.range(0) == 0;
  for (auto _ : state) {
    if (panel)
      m.OutlineRect(78, 8, 211, 31, 4);
    else
      m.OutlineRect(110, 105, 145, 130, 14);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_OutlineRect)->Arg(0)->Arg(1)->Unit(benchmark::kNanosecond);

// A piece count as ShowCounts writes it (by pixel, 8 x 16 font), and a line by cell.
void BM_TextAtCell(benchmark::State& state) {
  HeadlessMachine m(".");
  m.SetGraphicsMode();
  m.SelectFont8x16();
  const std::string line = "KORVANE 1.1   BOARD STRATEGY FOR EGA  VERSION 1.1   APRIL 1991";
  for (auto _ : state) {
    m.TextAtCell(line, 2, 10, 4, 7);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(line.size()));
}
BENCHMARK(BM_TextAtCell)->Unit(benchmark::kNanosecond);

void BM_TextAtPixelScorePanel(benchmark::State& state) {
  HeadlessMachine m(".");
  m.SetGraphicsMode();
  m.SelectFont8x16();
  for (auto _ : state) {
    m.TextAtPixel("GREEN:  57   ", 436, 12, 15, 2);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_TextAtPixelScorePanel)->Unit(benchmark::kNanosecond);

// RED's count off the byte grid (x % 8 = 3) as ShowCounts writes it, with its background
// (0) or over what is there (1); the board line in the 8 x 8 font (2).
void BM_TextAtPixelCount(benchmark::State& state) {
  HeadlessMachine m(".");
  m.SetGraphicsMode();
  const int kind = static_cast<int>(state.range(0));
  if (kind == 2)
    m.SelectFont8x8();
  else
    m.SelectFont8x16();
  for (auto _ : state) {
    if (kind == 0) m.TextAtPixel("RED:  12   ", 267, 12, 15, 4);
    if (kind == 1) m.TextAtPixel("RED:  12   ", 267, 12, 15, -1);
    if (kind == 2) m.TextAtPixel("BOARD: 3", 284, 41, 0, 7);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_TextAtPixelCount)->DenseRange(0, 2)->Unit(benchmark::kNanosecond);

// A cut of the notice area into memory and a page turned into colour numbers (a shot).
void BM_CutImage(benchmark::State& state) {
  HeadlessMachine m(".");
  m.SetGraphicsMode();
  for (auto _ : state) benchmark::DoNotOptimize(m.CutImage(247, 178, 382, 201));
}
BENCHMARK(BM_CutImage)->Unit(benchmark::kNanosecond);

void BM_CopyPage(benchmark::State& state) {
  HeadlessMachine m(".");
  m.SetGraphicsMode();
  std::vector<uint8_t> pixels;
  for (auto _ : state) {
    m.Display().CopyPage(kPage0, pixels);
    benchmark::DoNotOptimize(pixels.data());
  }
}
BENCHMARK(BM_CopyPage)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace korvane
