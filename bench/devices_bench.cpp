// How long the game's input poll takes when nothing is pending.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <limits>

#include "backends/headless/headless_machine.h"

namespace korvane {
namespace {

HeadlessOptions EndlessRun() {
  HeadlessOptions options;
  options.max_ticks = std::numeric_limits<int64_t>::max() / (2 * kCyclesPerTick);
  return options;
}

// A loop waiting for input: after ten empty polls every poll lets virtual time pass.
void BM_EmptyPollInput(benchmark::State& state) {
  HeadlessMachine m(".", EndlessRun());
  m.MouseDetect();
  for (auto _ : state) benchmark::DoNotOptimize(m.PollInput(-1));
}
BENCHMARK(BM_EmptyPollInput);

// The first polls of a loop, before it counts as waiting for input (no time passes).
void BM_EmptyPollInputBeforeIdle(benchmark::State& state) {
  HeadlessMachine m(".", EndlessRun());
  m.MouseDetect();
  for (auto _ : state) {
    m.WaitTicks(0);  // starts the count of empty polls again
    benchmark::DoNotOptimize(m.PollInput(-1));
  }
}
BENCHMARK(BM_EmptyPollInputBeforeIdle);

}  // namespace
}  // namespace korvane
