// Whole-byte drawing against the same work done pixel by pixel (the reference drawing), in one
// run: a square picture's rows, a fill of the notice area, a score-panel text row and a page
// turned into colour numbers. Arg 0 is the whole-byte drawing, 1 the reference.
#include <benchmark/benchmark.h>

#include <vector>

#include "platform/display_memory.h"
#include "platform/drawing_reference.h"

namespace korvane {
namespace {

void BM_SquareRows(benchmark::State& state) {
  DisplayMemory memory;
  std::vector<uint8_t> colours(34);
  for (size_t i = 0; i < colours.size(); ++i) colours[i] = static_cast<uint8_t>(i * 5 & 15);
  const bool by_pixel = state.range(0) != 0;
  for (auto _ : state) {
    for (int y = 58; y < 82; ++y) {
      if (by_pixel)
        reference::WriteColours(memory, kPage0, 77, y, colours.data(), 34);
      else
        memory.WriteColours(kPage0, 77, y, colours.data(), 34);
    }
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_SquareRows)->Arg(0)->Arg(1);

void BM_NoticeFill(benchmark::State& state) {
  DisplayMemory memory;
  const bool by_pixel = state.range(0) != 0;
  for (auto _ : state) {
    if (by_pixel)
      reference::FillRect(memory, kPage0, 247, 178, 382, 201, 14);
    else
      memory.FillRect(kPage0, 247, 178, 382, 201, 14);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_NoticeFill)->Arg(0)->Arg(1);

void BM_PanelTextRows(benchmark::State& state) {
  DisplayMemory memory;
  const uint8_t patterns[13] = {0x7C, 0xC6, 0xC0, 0xDE, 0xC6, 0x7E, 0x00, 0x18, 0x38, 0x18, 0x18, 0x7E, 0x00};
  const bool by_pixel = state.range(0) != 0;
  for (auto _ : state) {
    for (int y = 12; y < 28; ++y) {
      if (by_pixel)
        reference::DrawPatterns(memory, kPage0, 436, y, patterns, 13, 15, 2);
      else
        memory.DrawPatterns(kPage0, 436, y, patterns, 13, 15, 2);
    }
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_PanelTextRows)->Arg(0)->Arg(1);

void BM_PageToColours(benchmark::State& state) {
  DisplayMemory memory;
  std::vector<uint8_t> pixels;
  const bool by_pixel = state.range(0) != 0;
  for (auto _ : state) {
    if (by_pixel)
      reference::CopyPage(memory, kPage1, pixels);
    else
      memory.CopyPage(kPage1, pixels);
    benchmark::DoNotOptimize(pixels.data());
  }
}
BENCHMARK(BM_PageToColours)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace korvane
