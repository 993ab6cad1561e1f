/*
 * Walks a cursor, next_, through the recording's entries as the game runs. NextStep uses up waits
 * and polls and says where the clock goes; OnMoment and OnProgramEnded set checkpoints and the
 * program's end against the entry at the cursor. Whatever does not fit goes to Diverge, and
 * running out goes to UsedUp. Both leave Status::Playing, after which these three calls do
 * nothing, so the first outcome and its message stay.
 */
#include "backends/replay/recording_player.h"

#include "backends/replay/checkpoint.h"
#include "platform/strings.h"

namespace korvane {

namespace {

const char* CheckWords(CheckKind kind) {
  switch (kind) {
    case CheckKind::BlueTurn:
      return "the start of a BLUE turn";
    case CheckKind::GameEnd:
      return "a game end";
    case CheckKind::Last:
      return "the end of the recording";
  }
  return "";
}

std::string LineText(const RecordEntry& e) { return e.line > 0 ? " (line " + std::to_string(e.line) + ")" : ""; }

}  // namespace

// Searches from the back for an entry with an absolute clock. A poll's cycles count from the
// moment it is played, and a wait's negative cycles stand for the game's own deadline, so neither
// tells the clock by itself and both are passed over. 0 when no entry has one.
int64_t RecordingPlayer::RecordedEndCycles(const Recording& recording) {
  for (auto it = recording.entries.rbegin(); it != recording.entries.rend(); ++it) {
    if (it->kind == RecordEntry::Kind::Check) return it->cycles;
    if (it->kind == RecordEntry::Kind::Wait && it->cycles >= 0) return it->cycles;
  }
  return 0;
}

// The checkpoint named is the one not yet reached: with 4 matched, the message says checkpoint 5.
void RecordingPlayer::Diverge(Machine& m, const std::string& why) {
  status_ = Status::Diverged;
  message_ = "replay diverged at tick " + TicksText(static_cast<double>(m.NowCycles()) / kCyclesPerTick) +
             " (checkpoint " + std::to_string(matched_ + 1) + ")";
  reason_ = why;
}

void RecordingPlayer::UsedUp(Machine& m) {
  if (recording_.cut) {
    status_ = Status::Cut;
    message_ = "replay ended early: the recording was cut off after line " + std::to_string(recording_.last_line) +
               ", at tick " + TicksText(static_cast<double>(m.NowCycles()) / kCyclesPerTick) + "; " +
               std::to_string(matched_) + " checkpoints matched";
  } else {
    status_ = Status::Matched;
    message_ = "replay matched " + std::to_string(matched_) + " checkpoints";
  }
}

// Needs an entry at next_, so callers test for the end of the entries first. The cursor moves only
// on a match; after a divergence it stays at the entry that did not fit.
bool RecordingPlayer::Check(Machine& m, CheckKind kind) {
  const RecordEntry& e = recording_.entries[next_];
  if (e.kind != RecordEntry::Kind::Check || e.check != kind || done_in_run_ != 0) {
    Diverge(m, std::string("the game reached ") + CheckWords(kind) + " where the recording goes on" + LineText(e));
    return false;
  }
  // The clock is compared first, so the state's checksum is worked out only when the clocks agree.
  if (e.cycles != m.NowCycles() || e.checksum != StateChecksum(m)) {
    Diverge(m, std::string("the screen, the sounds or the files differ at ") + CheckWords(kind) + LineText(e));
    return false;
  }
  ++matched_;
  ++next_;
  return true;
}

std::optional<RecordingPlayer::Step> RecordingPlayer::NextStep(Machine& m, bool poll, int64_t deadline_cycles) {
  if (status_ != Status::Playing) return std::nullopt;
  const auto& entries = recording_.entries;
  if (next_ == entries.size()) {
    UsedUp(m);
    return std::nullopt;
  }
  // The Last checkpoint belongs to no moment of the game, so OnMoment never asks for it. It is
  // compared here, when the game next lets time pass, or in OnProgramEnded.
  if (entries[next_].kind == RecordEntry::Kind::Check && entries[next_].check == CheckKind::Last) {
    if (!Check(m, CheckKind::Last)) return std::nullopt;
  }
  // Asked again because the check above may have moved the cursor past the last entry.
  if (next_ == entries.size()) {
    UsedUp(m);
    return std::nullopt;
  }
  const RecordEntry& e = entries[next_];
  switch (e.kind) {
    case RecordEntry::Kind::End:
      // A recorded exit is met only by OnProgramEnded; a game still asking for time here has
      // outlived it. An end without an exit just uses up the recording.
      if (e.program_exited) {
        Diverge(m, "the game goes on where the recorded program ended" + LineText(e));
      } else {
        ++next_;
        UsedUp(m);
      }
      return std::nullopt;
    case RecordEntry::Kind::Check:
      Diverge(m, std::string("the game went on where the recording has ") + CheckWords(e.check) + LineText(e));
      return std::nullopt;
    case RecordEntry::Kind::Wait:
    case RecordEntry::Kind::Poll:
      break;
  }
  const bool recorded_poll = e.kind == RecordEntry::Kind::Poll;
  if (recorded_poll != poll) {
    Diverge(m, std::string(poll ? "the game polled where the recording waits"
                                : "the game waited where the recording polls") +
                   LineText(e));
    return std::nullopt;
  }
  Step step;
  const int64_t now = m.NowCycles();
  // Subtracting from the limit, rather than adding to now, keeps a huge cycle count in a damaged
  // file from overflowing the sum.
  if ((poll && e.cycles > kLatestCycles - now) || (!poll && e.cycles > kLatestCycles)) {
    Diverge(m, "the recording is damaged: its clock goes past the latest a game can reach" + LineText(e));
    return std::nullopt;
  }
  // A poll's cycles are added to the clock, a wait's are the clock itself: at 1000, a poll of 500
  // leads to 1500, while a wait of 500 would go back and diverges below.
  step.clock_after = poll ? now + e.cycles : e.cycles < 0 ? deadline_cycles : e.cycles;
  if (step.clock_after < now) {
    Diverge(m, "the recorded clock goes back" + LineText(e));
    return std::nullopt;
  }
  if (step.clock_after > now) {
    still_steps_ = 0;
  } else if (still_steps_++ == 0) {
    still_from_entry_ = next_;
  } else if (still_steps_ > kMostStillSteps) {
    Diverge(m, "the recording is damaged: more than " + std::to_string(kMostStillSteps) +
                   " steps in a row let no time pass" + LineText(entries[still_from_entry_]));
    return std::nullopt;
  }
  // One entry stands for count equal steps, and its input comes with the last: with a count of 3,
  // two steps carry no input and the third does. The input points into the recording, which must
  // outlive the step.
  if (++done_in_run_ == e.count) {
    step.input = &e.input;
    done_in_run_ = 0;
    ++next_;
  }
  return step;
}

void RecordingPlayer::OnMoment(Machine& m, Moment moment) {
  if (status_ != Status::Playing) return;
  if (next_ == recording_.entries.size()) {
    UsedUp(m);
    return;
  }
  Check(m, moment == Moment::BlueTurn ? CheckKind::BlueTurn : CheckKind::GameEnd);
}

void RecordingPlayer::OnProgramEnded(Machine& m, int exit_code) {
  if (status_ != Status::Playing) return;
  const auto& entries = recording_.entries;
  if (next_ < entries.size() && entries[next_].kind == RecordEntry::Kind::Check &&
      entries[next_].check == CheckKind::Last) {
    // The Last checkpoint comes before the end entry, so it has to be matched and passed before
    // the exit code can be compared.
    if (!Check(m, CheckKind::Last)) return;
  }
  // A cut recording has no end entry to compare with, so the program's end is no divergence there.
  if (next_ == entries.size() && recording_.cut) {
    UsedUp(m);
    return;
  }
  if (next_ < entries.size() && entries[next_].kind == RecordEntry::Kind::End && entries[next_].program_exited &&
      entries[next_].exit_code == exit_code) {
    ++next_;
    UsedUp(m);
    return;
  }
  Diverge(m, "the program ended where the recording goes on" +
                 (next_ < entries.size() ? LineText(entries[next_]) : std::string()));
}

void RecordingPlayer::Deliver(Machine& m, const std::vector<InputEvent>& input) {
  for (const auto& e : input) {
    switch (e.kind) {
      case InputEvent::Kind::Key:
        m.Keyboard().Push(e.key);
        break;
      case InputEvent::Kind::Move:
        m.Mouse().SetPosition(e.x, e.y);  // its motion comes as recorded
        break;
      case InputEvent::Kind::Motion:
        m.Mouse().AddMotion(e.x, e.y);
        break;
      case InputEvent::Kind::Press:
        m.Mouse().OnPress(e.button);
        break;
    }
  }
}

}  // namespace korvane
