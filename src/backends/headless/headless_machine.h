// The headless machine: the same display memory and devices, a virtual clock, input given by
// a test or a script, every sound told as it is queued and kept in a log (unless a long run
// streams it elsewhere).
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/machine.h"

namespace korvane {

struct HeadlessOptions {
  double start_time_of_day_seconds = 12 * 3600.0;                        // the clock at the start of the run
  bool mouse = true;                                                     // a two-button mouse driver is there
  int64_t max_ticks = static_cast<int64_t>(4 * 3600 * kTicksPerSecond);  // a few game hours
  // When set and not 0 (a signal handler stores the signal number), the run stops at the
  // next moment the game lets time pass.
  const std::atomic<int>* stop_signal = nullptr;
};

class HeadlessMachine : public Machine {
 public:
  static constexpr int64_t kIdlePollCycles = kPitHz / 1000;           // an empty poll takes 1 ms
  static constexpr int64_t kInputWaitCycles = 100 * kIdlePollCycles;  // 100 ms of polling: a wait for input
  static constexpr int kTimeLimitExitCode = 124;                      // the run passed max_ticks

  HeadlessMachine(std::filesystem::path game_dir, HeadlessOptions options = {});
  ~HeadlessMachine() override;

  int64_t NowCycles() override { return now_cycles_; }
  double StartTimeOfDaySeconds() override { return options_.start_time_of_day_seconds; }

  // Called each time the game waits for input: it has polled for 100 ms of game time without
  // any other wait. Tests and the script driver give their input here. When nobody is there
  // to give input, a wait for input would last for ever: the run stops at max_ticks.
  std::function<void(HeadlessMachine&)> on_input_wait;

  // An alarm: when the clock reaches `cycles` (in the middle of a long wait, too), the clock
  // stops there and `on_alarm` runs; then the game's wait goes on. One alarm at a time; the
  // handler may set the next one.
  void SetAlarm(int64_t cycles) { alarm_cycles_ = cycles; }
  std::function<void(HeadlessMachine&)> on_alarm;

  // Typing and clicking, as the keyboard and the mouse would.
  bool TypeKey(Keystroke key) { return Keyboard().Push(key); }
  void MovePointer(int x, int y) { Mouse().OnMove(x, y); }
  void PressButton(int button) { Mouse().OnPress(button); }

  // Every sound, in order, as the speaker queues it (the speaker itself forgets what is over).
  // The machine keeps them all in Sounds() unless told not to (a run of many games that
  // writes them out as they come); `on_sound` is told of each one either way.
  std::function<void(const SoundSegment&)> on_sound;
  const std::vector<SoundSegment>& Sounds() const { return sounds_; }
  void KeepSounds(bool keep);  // false also forgets the ones kept so far

  // Told of each change of what the game waits for, at the clock time of the change.
  std::function<void(const InputWanted&)> on_input_wanted;

  const HeadlessOptions& Options() const { return options_; }
  // Why the machine stopped the run on its own, if it did.
  bool TimeLimitReached() const { return time_limit_reached_; }
  int StopSignal() const { return stopped_by_signal_; }

 protected:
  void SleepUntil(int64_t cycles) override;
  void IdlePoll() override;
  void OnInputWanted(const InputWanted& what) override {
    if (on_input_wanted) on_input_wanted(what);
  }
  // Moves the clock to `cycles`, stopping at the alarm and at the time limit on the way.
  void AdvanceTo(int64_t cycles);

 private:
  void CheckStopSignal() {
    if (options_.stop_signal != nullptr) StopOnSignal();
  }
  void StopOnSignal();  // throws MachineStop when a signal came

  struct SoundTap : SoundListener {
    explicit SoundTap(HeadlessMachine& m) : machine(m) {}
    void OnSound(const SoundSegment& segment) override;
    HeadlessMachine& machine;
  };

  HeadlessOptions options_;
  SoundTap sound_tap_{*this};
  std::vector<SoundSegment> sounds_;
  bool keep_sounds_ = true;
  int64_t now_cycles_ = 0;
  int64_t idle_cycles_ = 0;
  int64_t alarm_cycles_ = -1;
  bool time_limit_reached_ = false;
  int stopped_by_signal_ = 0;
};

}  // namespace korvane
