// Plays a recording back into a machine: at each stretch of time the game lets pass it says
// where the clock goes and what input comes, and at each of the game's moments it compares
// the checksum with the recorded one. The headless replay and the window's replay share it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "backends/replay/recording.h"
#include "platform/machine.h"

namespace korvane {

class RecordingPlayer {
 public:
  enum class Status {
    Playing,   // recorded steps are left
    Matched,   // used up, every checkpoint matched
    Cut,       // the file was cut off: played as far as it went
    Diverged,  // the game did not do what the recording says
  };

  explicit RecordingPlayer(const Recording& recording) : recording_(recording) {}

  struct Step {
    int64_t clock_after = 0;
    const std::vector<InputEvent>* input = nullptr;  // to give once the clock is there
  };
  // The game lets time pass (`poll`: an empty poll, else a wait until `deadline`). Nothing
  // when the recording is used up or the game has just left it (see `Status`).
  std::optional<Step> NextStep(Machine& m, bool poll, int64_t deadline_cycles);
  void OnMoment(Machine& m, Moment moment);
  void OnProgramEnded(Machine& m, int exit_code);

  // Gives the recorded input of one step to the machine's keyboard and mouse.
  static void Deliver(Machine& m, const std::vector<InputEvent>& input);

  Status State() const { return status_; }
  bool Playing() const { return status_ == Status::Playing; }
  // The checkpoints compared and matched so far.
  int Passed() const { return matched_; }
  // "replay matched N checkpoints", "replay diverged at tick T (checkpoint K)", or where a
  // cut recording ended.
  std::string Message() const { return message_; }
  // After a divergence: what differed, and at which line of the recording.
  std::string Reason() const { return reason_; }
  // The clock of the last recorded step, in cycles, for a replay's pace and time limit.
  static int64_t RecordedEndCycles(const Recording& recording);
  // A game lets time pass between its polls, and between its waits but for a rare few (a
  // tune of no length): a longer run of steps where the clock stands still is a damaged file,
  // which would otherwise hold the replay where no time limit is ever reached.
  static constexpr int64_t kMostStillSteps = 10000;
  // The latest clock a replay goes to, some seven years of play: the clock's sums (display
  // lines, frames, the window's pace) hold up to it, and no recording gets near.
  static constexpr int64_t kLatestCycles = int64_t{1} << 48;

 private:
  void Diverge(Machine& m, const std::string& why);
  void UsedUp(Machine& m);
  // Compares the checkpoint at the cursor; false after a divergence.
  bool Check(Machine& m, CheckKind kind);

  const Recording& recording_;
  size_t next_ = 0;
  int64_t done_in_run_ = 0;  // steps of the entry at `next_` already played
  // The steps just played that let no time pass, and the entry the first of them came from.
  int64_t still_steps_ = 0;
  size_t still_from_entry_ = 0;
  Status status_ = Status::Playing;
  int matched_ = 0;
  std::string message_;
  std::string reason_;
};

}  // namespace korvane
