/*
 * Plays a recording through the machine's own waits: each sleep or idle poll first asks the player
 * for a step, and moves the clock and delivers input by it. Once the recording is used up, the
 * handover happens a single time and waits go to the plain headless machine. A divergence throws
 * MachineStop instead.
 */
#include "backends/headless/replay_machine.h"

namespace korvane {

namespace {

HeadlessOptions FromRecording(HeadlessOptions options, const Recording& recording) {
  options.start_time_of_day_seconds = recording.start.time_of_day_seconds;
  options.mouse = recording.start.mouse;
  return options;
}

}  // namespace

ReplayMachine::ReplayMachine(std::filesystem::path game_dir, HeadlessOptions options, const Recording& recording)
    : HeadlessMachine(std::move(game_dir), FromRecording(options, recording)), player_(recording) {}

void ReplayMachine::AfterReplay() {
  if (player_.State() == RecordingPlayer::Status::Diverged) throw MachineStop{kDivergedExitCode};
  if (handed_over_) return;
  // Set before the callback, so a wait made from inside it would go to the plain machine and not
  // back into the player.
  handed_over_ = true;
  if (on_replay_end) on_replay_end(*this);
}

bool ReplayMachine::PlayStep(bool poll, int64_t deadline_cycles) {
  if (handed_over_) return false;
  const auto step = player_.NextStep(*this, poll, deadline_cycles);
  if (!step) {
    AfterReplay();
    return false;
  }
  // The clock moves first, so the input arrives at its recorded time.
  AdvanceTo(step->clock_after);
  if (step->input != nullptr) RecordingPlayer::Deliver(*this, *step->input);
  return true;
}

void ReplayMachine::SleepUntil(int64_t cycles) {
  if (!PlayStep(false, cycles)) HeadlessMachine::SleepUntil(cycles);
}

void ReplayMachine::IdlePoll() {
  if (!PlayStep(true, 0)) HeadlessMachine::IdlePoll();
}

void ReplayMachine::OnMoment(Moment moment) {
  if (handed_over_) return;
  player_.OnMoment(*this, moment);
  if (!player_.Playing()) AfterReplay();
}

}  // namespace korvane
