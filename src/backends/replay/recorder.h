// The recorder: watches a machine and keeps, step by step, everything from outside that the
// game consumed (the clock where it was not the predictable one, keys, presses, the pointer
// where the game looked at it), the checksums at the game's moments, and what the game found
// at the start. Either machine can carry one.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "backends/replay/recording.h"
#include "platform/machine.h"

namespace korvane {

class Recorder : public Machine::Watcher {
 public:
  // Starts at once: the files and the time of day are taken as the machine has them now.
  Recorder(Machine& m, std::string program);
  ~Recorder() override;
  Recorder(const Recorder&) = delete;
  Recorder& operator=(const Recorder&) = delete;

  // The recording so far, as a file to keep while the game goes on: it ends where the game
  // now stands ("end cut").
  Recording SoFar() const;
  // The whole recording once the program has ended with `exit_code`, or was stopped by the
  // machine in the middle of a step (then it ends there, "end cut").
  Recording Finished(int exit_code);
  // Records nothing more from now on: the recording ends where the game now stands ("end
  // cut"), and SoFar and Finished give it so.
  void StopHere();
  // Told at each game end, once its checkpoint is kept (the desktop writes the file then).
  std::function<void(const Recorder&)> on_game_end;
  // Told when that game's result is decided, a little later.
  std::function<void(const Recorder&)> on_result;

  void BeforeStep(Machine& m) override;
  void AfterStep(Machine& m, bool poll, int64_t deadline_cycles) override;
  void StoppedInStep(Machine& m) override;
  void OnMoment(Machine& m, Moment moment) override;
  void OnPointerUsed(const Machine& m) override;
  void OnResultNoted(const Machine& m) override;

 private:
  void Append(RecordEntry entry);
  void AppendCheck(Machine& m, CheckKind kind, int64_t cycles);

  Machine& m_;
  Recording recording_;
  bool finished_ = false;
  // The machine as the step found it.
  int64_t step_start_cycles_ = 0;
  size_t keys_before_ = 0;
  int16_t presses_before_[2] = {0, 0};
  int16_t x_before_ = 0, y_before_ = 0;
  int32_t motion_x_before_ = 0, motion_y_before_ = 0;
  int32_t pending_motion_x_ = 0, pending_motion_y_ = 0;
  // The last pointer move kept, and whether the game has used the pointer since: a move the
  // game never saw is replaced by the next one.
  bool move_pending_ = false;
  size_t move_entry_ = 0;
  size_t move_index_ = 0;
};

}  // namespace korvane
