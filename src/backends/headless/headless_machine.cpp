/*
 * Keeps a virtual clock that moves only in AdvanceTo, which both SleepUntil and IdlePoll go
 * through. On the way it runs due alarms, and it throws MachineStop on a signal or past the time
 * limit. A sleep resets the idle time that polls add up toward an input wait. Sounds pass through
 * the tap to the log and to on_sound.
 */
#include "backends/headless/headless_machine.h"

#include <algorithm>
#include <cstdint>

namespace korvane {

HeadlessMachine::HeadlessMachine(std::filesystem::path game_dir, HeadlessOptions options)
    : Machine(std::move(game_dir)), options_(options) {
  Mouse().installed = options_.mouse;
  Sound().SetListener(&sound_tap_);
}

// The listener is a member, so it must be detached before it is destroyed.
HeadlessMachine::~HeadlessMachine() { Sound().SetListener(nullptr); }

void HeadlessMachine::SoundTap::OnSound(const SoundSegment& segment) {
  if (machine.keep_sounds_) machine.sounds_.push_back(segment);
  if (machine.on_sound) machine.on_sound(segment);
}

void HeadlessMachine::KeepSounds(bool keep) {
  keep_sounds_ = keep;
  // Swapping with an empty vector also releases the memory, which clear() need not do.
  if (!keep) std::vector<SoundSegment>().swap(sounds_);
}

void HeadlessMachine::StopOnSignal() {
  const int signal = options_.stop_signal->load();
  if (signal != 0) {
    stopped_by_signal_ = signal;
    throw MachineStop{128 + signal};
  }
}

void HeadlessMachine::AdvanceTo(int64_t cycles) {
  CheckStopSignal();
  // A limit past what the clock can count is no limit at all.
  const int64_t limit =
      options_.max_ticks > INT64_MAX / kCyclesPerTick ? INT64_MAX : options_.max_ticks * kCyclesPerTick;
  while (now_cycles_ < cycles) {
    int64_t next = cycles;
    const bool alarm = alarm_cycles_ > now_cycles_ && alarm_cycles_ <= next;
    if (alarm) next = alarm_cycles_;
    if (next > limit) {
      now_cycles_ = std::max(now_cycles_, limit);
      time_limit_reached_ = true;
      throw MachineStop{kTimeLimitExitCode};
    }
    now_cycles_ = next;
    if (alarm) {
      // Cleared before the handler runs, so that an alarm set there survives and can fire within
      // this same wait.
      alarm_cycles_ = -1;
      if (on_alarm) on_alarm(*this);
      CheckStopSignal();
    }
  }
}

void HeadlessMachine::SleepUntil(int64_t cycles) {
  idle_cycles_ = 0;
  AdvanceTo(cycles);
}

void HeadlessMachine::IdlePoll() {
  AdvanceTo(now_cycles_ + kIdlePollCycles);
  // Counted after the clock has moved; the hundredth poll in a row reaches the input wait.
  idle_cycles_ += kIdlePollCycles;
  if (idle_cycles_ >= kInputWaitCycles) {
    idle_cycles_ = 0;
    if (on_input_wait) on_input_wait(*this);
  }
}

}  // namespace korvane
