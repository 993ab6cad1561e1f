// The headless machine playing a recording: its clock follows the recorded steps and the
// recorded input comes at the end of each, checked at every checkpoint; once the recording is
// used up it goes on as a plain headless machine (a script's commands take over there).
#pragma once

#include <functional>

#include "backends/headless/headless_machine.h"
#include "backends/replay/recording_player.h"

namespace korvane {

class ReplayMachine : public HeadlessMachine {
 public:
  static constexpr int kDivergedExitCode = 3;

  // The time of day and the mouse come from the recording; `options` gives the rest.
  ReplayMachine(std::filesystem::path game_dir, HeadlessOptions options, const Recording& recording);

  RecordingPlayer& Player() { return player_; }
  // The program ended: the recording's last checkpoint is compared.
  void ProgramEnded(int exit_code) { player_.OnProgramEnded(*this, exit_code); }
  // Once, when the recording is used up and the game goes on without it.
  std::function<void(ReplayMachine&)> on_replay_end;

 protected:
  void SleepUntil(int64_t cycles) override;
  void IdlePoll() override;
  void OnMoment(Moment moment) override;

 private:
  // True while the recording leads; else the plain machine does.
  bool PlayStep(bool poll, int64_t deadline_cycles);
  void AfterReplay();

  RecordingPlayer player_;
  bool handed_over_ = false;
};

}  // namespace korvane
