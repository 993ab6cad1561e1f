// Steering a replay: PgDn runs on at once to BLUE's next turn, End to the next game end, Home
// back to the start of the game on view (or of the recording, when it stands there already).
// Going back plays the recording again from its start, unpaced and silent, up to that point;
// every checkpoint on the way is still compared. The window and the headless tests share it.
#pragma once

#include <climits>
#include <optional>
#include <string>

#include "backends/replay/recording.h"
#include "backends/replay/recording_player.h"

namespace korvane {

enum class ReplaySkip { NextBlueTurn, NextGameEnd, GameStart };

// The checkpoint (counted from 1; 0 is the recording's start) that `skip` runs on to when
// `passed` checkpoints are behind; nothing when the recording has no such checkpoint left.
std::optional<int> SkipTarget(const Recording& recording, int passed, ReplaySkip skip);
// Checkpoint `n` (from 1) of the recording; nothing past its last.
const RecordEntry* Checkpoint(const Recording& recording, int n);

// A run on with no such checkpoint left goes on to the recording's end.
constexpr int kRunToTheEnd = INT_MAX;

// Where a steered replay stands: running unpaced to a checkpoint, or at its pace.
class ReplaySteering {
 public:
  // Runs on from here to checkpoint `target` (ahead of `passed`).
  void RunTo(int target) { target_ = target; }
  // Unpaced and silent until the target is passed.
  bool Running() const { return target_.has_value(); }
  // Told after each checkpoint with the number passed: true once the target is reached, where
  // the replay takes up its pace again.
  bool Passed(int passed) {
    if (!target_ || passed < *target_) return false;
    target_.reset();
    return true;
  }
  // The replay ended before the target was reached.
  void Stop() { target_.reset(); }

 private:
  std::optional<int> target_;
};

// "GAME 2 - BLUE TURN 14": where checkpoint `passed` stands (BLUE's turns counted within a
// game); "START" before the first.
std::string ReplayPlace(const Recording& recording, int passed);

// A replay plays at 1, 2, 4 or 8 times the pace played.
constexpr int kFastestReplay = 8;
// The speed a step up (`direction` 1) or down (-1) from `speed`, within 1x to 8x.
int ReplaySpeedStep(int speed, int direction);

// What the window and the page show over a replay: its state after each change and while
// paused ("PAUSED  GAME 1 - BLUE TURN 14", "2x  GAME 1 - BLUE TURN 14"), the way to a
// checkpoint while it runs on ("TO BLUE'S NEXT TURN"), and how it ended
// ("REPLAY ENDED: MATCHED 55 CHECKPOINTS - ESC LEAVES", or where it diverged).
std::string ReplayStateText(const Recording& recording, int passed, bool paused, int speed);
std::string ReplaySkipText(ReplaySkip skip);
std::string ReplayEndText(const RecordingPlayer& player);

}  // namespace korvane
