#include "backends/headless/headless_machine.h"

namespace korvane {

HeadlessMachine::HeadlessMachine(std::filesystem::path game_dir, HeadlessOptions options)
    : Machine(std::move(game_dir)), options_(options) {
  Mouse().installed = options_.mouse;
}

void HeadlessMachine::CheckLimit() {
  if (now_cycles_ >= options_.max_ticks * kCyclesPerTick) throw MachineStop{3};
}

void HeadlessMachine::SleepUntil(int64_t cycles) {
  idle_cycles_ = 0;
  if (cycles > now_cycles_) now_cycles_ = cycles;
  CheckLimit();
}

void HeadlessMachine::IdlePoll() {
  now_cycles_ += kIdlePollCycles;
  idle_cycles_ += kIdlePollCycles;
  if (idle_cycles_ >= kInputWaitCycles) {
    idle_cycles_ = 0;
    if (on_input_wait) on_input_wait(*this);
  }
  CheckLimit();
}

}  // namespace korvane
