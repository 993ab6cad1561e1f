// The headless machine: the same display memory and devices, a virtual clock, input given by
// a test or a script, every sound kept in a log.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/machine.h"

namespace korvane {

struct HeadlessOptions {
  double start_time_of_day_seconds = 12 * 3600.0;  // the clock at the start of the run
  bool mouse = true;                                // a two-button mouse driver is there
  int64_t max_ticks = static_cast<int64_t>(4 * 3600 * kTicksPerSecond);  // a few game hours
};

class HeadlessMachine : public Machine {
 public:
  static constexpr int64_t kIdlePollCycles = kPitHz / 1000;     // an empty poll takes 1 ms
  static constexpr int64_t kInputWaitCycles = kPitHz / 10;      // 100 ms of polling: a wait for input

  HeadlessMachine(std::filesystem::path game_dir, HeadlessOptions options = {});

  int64_t NowCycles() override { return now_cycles_; }
  double StartTimeOfDaySeconds() override { return options_.start_time_of_day_seconds; }

  // Called each time the game waits for input: it has polled for 100 ms of game time without
  // any other wait. Tests and the script driver give their input here. When nobody is there
  // to give input, a wait for input would last for ever: the run stops at max_ticks.
  std::function<void(HeadlessMachine&)> on_input_wait;

  // Typing and clicking, as the keyboard and the mouse would.
  bool TypeKey(Keystroke key) { return Keyboard().Push(key); }
  void MovePointer(int x, int y) { Mouse().OnMove(x, y); }
  void PressButton(int button) { Mouse().OnPress(button); }

  const HeadlessOptions& Options() const { return options_; }

 protected:
  void SleepUntil(int64_t cycles) override;
  void IdlePoll() override;

 private:
  void CheckLimit();

  HeadlessOptions options_;
  int64_t now_cycles_ = 0;
  int64_t idle_cycles_ = 0;
};

}  // namespace korvane
