/*
 * Works out where a replay can skip to and the texts that tell its state. It reads only the
 * recording and the number of checkpoints passed, and changes neither. The functions that look for
 * a place go through EachCheckpoint, whose numbers from 1 agree with RecordingPlayer::Passed,
 * since the player counts each checkpoint entry as it matches it.
 */
#include "backends/replay/replay_steering.h"

#include <algorithm>
#include <cctype>

namespace korvane {

namespace {

// Calls `f(n, entry)` for each checkpoint from the first, until it returns false.
template <typename F>
void EachCheckpoint(const Recording& recording, F f) {
  int n = 0;
  for (const RecordEntry& e : recording.entries) {
    if (e.kind != RecordEntry::Kind::Check) continue;
    if (!f(++n, e)) return;
  }
}

std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace

const RecordEntry* Checkpoint(const Recording& recording, int n) {
  const RecordEntry* found = nullptr;
  EachCheckpoint(recording, [&](int k, const RecordEntry& e) {
    if (k == n) found = &e;
    // Stops at checkpoint n; for an n of 0 it stops at the first without taking it, which gives
    // null.
    return k < n;
  });
  return found;
}

std::optional<int> SkipTarget(const Recording& recording, int passed, ReplaySkip skip) {
  std::optional<int> target;
  if (skip == ReplaySkip::GameStart) {
    // BLUE's first turn of the game on view: the first after the last game end behind.
    int first_turn = 0;
    bool after_end = true;
    EachCheckpoint(recording, [&](int k, const RecordEntry& e) {
      if (k > passed) return false;
      // Only a turn right after a game end, or the first of all, starts a game. With turn, turn,
      // end, turn, turn as checkpoints 1 to 5, standing at 5 goes back to 4, and standing at 4 to
      // 0.
      if (e.check == CheckKind::BlueTurn && after_end) first_turn = k;
      after_end = e.check == CheckKind::GameEnd;
      return true;
    });
    // Standing there already (or before): the recording's start.
    return first_turn < passed ? first_turn : 0;
  }
  const CheckKind wanted = skip == ReplaySkip::NextBlueTurn ? CheckKind::BlueTurn : CheckKind::GameEnd;
  EachCheckpoint(recording, [&](int k, const RecordEntry& e) {
    // Strictly past the passed ones, so a skip made while standing at a turn finds the following
    // one.
    if (k > passed && e.check == wanted) target = k;
    return !target;
  });
  return target;
}

std::string ReplayPlace(const Recording& recording, int passed) {
  int game = 1, turn = 0;
  std::string place = "START";
  EachCheckpoint(recording, [&](int k, const RecordEntry& e) {
    if (k > passed) return false;
    if (e.check == CheckKind::BlueTurn) {
      ++turn;
      place = "GAME " + std::to_string(game) + " - BLUE TURN " + std::to_string(turn);
    } else if (e.check == CheckKind::GameEnd) {
      // The text is made before the count goes up, so a game's end still belongs to that game. A
      // Last checkpoint changes nothing, and the place before it stays.
      place = "GAME " + std::to_string(game) + " - GAME END";
      ++game;
      turn = 0;
    }
    return true;
  });
  return place;
}

int ReplaySpeedStep(int speed, int direction) {
  // Doubling or halving is held at the ends: 8 up stays 8, and 1 down, which halves to 0, stays 1.
  return std::clamp(direction > 0 ? speed * 2 : speed / 2, 1, kFastestReplay);
}

std::string ReplayStateText(const Recording& recording, int passed, bool paused, int speed) {
  std::string text = paused ? "PAUSED" : std::to_string(speed) + "x";
  text += "  ";
  text += ReplayPlace(recording, passed);
  return text;
}

std::string ReplaySkipText(ReplaySkip skip) {
  switch (skip) {
    case ReplaySkip::NextBlueTurn:
      return "TO BLUE'S NEXT TURN";
    case ReplaySkip::NextGameEnd:
      return "TO THE NEXT GAME END";
    case ReplaySkip::GameStart:
      break;
  }
  return "TO THE GAME'S START";
}

std::string ReplayEndText(const RecordingPlayer& player) {
  // A cut or diverged replay shows the player's own message, which is empty while it is still
  // playing, so this is for a replay that has ended.
  std::string text = player.State() == RecordingPlayer::Status::Matched
                         ? "REPLAY ENDED: MATCHED " + std::to_string(player.Passed()) + " CHECKPOINTS"
                         : Upper(player.Message());
  text += " - ESC LEAVES";
  return text;
}

}  // namespace korvane
