/*
 * Turns what happens around a machine's steps into the entries of a recording. BeforeStep notes
 * clock, keys and mouse; AfterStep compares them with the machine as it is then and appends one
 * entry holding the difference. Checks go in between at the game's moments, and pointer moves stay
 * replaceable until OnPointerUsed. Once the recording is finished, no further steps or checks are
 * added.
 */
#include "backends/replay/recorder.h"

#include <algorithm>

#include "backends/replay/checkpoint.h"

namespace korvane {

namespace {

// `a` is the earlier entry and must hold no input, because input belongs to the last step of a
// run. Four plain waits and then one with a key become a count of 5 with that key; the next wait
// starts a new entry. A wait with a clock of its own stays single, and checks and ends never join.
bool Alike(const RecordEntry& a, const RecordEntry& b) {
  if (a.kind != b.kind || !a.input.empty() || a.cycles != b.cycles) return false;
  return a.kind == RecordEntry::Kind::Poll || (a.kind == RecordEntry::Kind::Wait && a.cycles < 0);
}

// Joins the runs that a dropped pointer move left apart.
void Compact(std::vector<RecordEntry>& entries) {
  std::vector<RecordEntry> out;
  out.reserve(entries.size());
  for (auto& e : entries) {
    if (!out.empty() && Alike(out.back(), e)) {
      out.back().count += e.count;
      out.back().input = std::move(e.input);
    } else {
      out.push_back(std::move(e));
    }
  }
  entries = std::move(out);
}

}  // namespace

Recorder::Recorder(Machine& m, std::string program) : m_(m) {
  RecordingStart& start = recording_.start;
  start.program = std::move(program);
  start.mouse = m.Mouse().installed;
  start.time_of_day_seconds = m.StartTimeOfDaySeconds();
  for (const std::string_view name : kRecordedFiles) {
    start.files.push_back({std::string(name), m.Files().Read(name)});
  }
  // Set last, when the start of the recording has been filled in.
  m.SetWatcher(this);
}

// The machine must outlive the recorder, since it is still called here.
Recorder::~Recorder() { m_.SetWatcher(nullptr); }

void Recorder::BeforeStep(Machine& m) {
  step_start_cycles_ = m.WatchedCycles();
  keys_before_ = m.Keyboard().Size();
  presses_before_[0] = m.Mouse().Presses(0);
  presses_before_[1] = m.Mouse().Presses(1);
  x_before_ = m.Mouse().X();
  y_before_ = m.Mouse().Y();
  motion_x_before_ = m.Mouse().MotionX();
  motion_y_before_ = m.Mouse().MotionY();
}

void Recorder::AfterStep(Machine& m, bool poll, int64_t deadline_cycles) {
  if (finished_) return;
  RecordEntry e;
  const int64_t now = m.WatchedCycles();
  if (poll) {
    e.kind = RecordEntry::Kind::Poll;
    e.cycles = now - step_start_cycles_;
  } else {
    e.kind = RecordEntry::Kind::Wait;
    // -1 stands for the usual end at the deadline and lets such waits join into a run; another
    // clock has to be kept as it is.
    e.cycles = now == deadline_cycles ? -1 : now;
  }
  // Nothing reads the keyboard buffer or the press counts during a step: what is new came in it.
  const KeyboardBuffer& keys = m.Keyboard();
  // Within a step the input is listed as keys, then presses, then the move, whatever order it came
  // in.
  for (size_t i = keys_before_; i < keys.Size(); ++i) {
    InputEvent key;
    key.kind = InputEvent::Kind::Key;
    key.key = keys.At(i);
    e.input.push_back(key);
  }
  for (int button = 0; button < 2; ++button) {
    for (int n = m.Mouse().Presses(button) - presses_before_[button]; n > 0; --n) {
      InputEvent press;
      press.kind = InputEvent::Kind::Press;
      press.button = button;
      e.input.push_back(press);
    }
  }
  // How far the mouse moved, as the driver counts it: kept until the game reads it, and then
  // given in one piece at the end of the last step before.
  pending_motion_x_ += m.Mouse().MotionX() - motion_x_before_;
  pending_motion_y_ += m.Mouse().MotionY() - motion_y_before_;
  const bool moved = m.Mouse().X() != x_before_ || m.Mouse().Y() != y_before_;
  if (moved) {
    // Done before Append: if the last entry held nothing but the old move, it is now empty and the
    // new step can join it. A wait of count 3 with an unseen move, followed by another moved wait,
    // becomes count 4 with the new move.
    if (move_pending_) {
      auto& input = recording_.entries[move_entry_].input;
      input.erase(input.begin() + static_cast<std::ptrdiff_t>(move_index_));
    }
    InputEvent move;
    move.kind = InputEvent::Kind::Move;
    move.x = m.Mouse().X();
    move.y = m.Mouse().Y();
    e.input.push_back(move);
  }
  Append(std::move(e));
  // The place is taken after Append, which may have joined the step to the entry before. The move
  // was put in last, so it is the last input there.
  if (moved) {
    move_pending_ = true;
    move_entry_ = recording_.entries.size() - 1;
    move_index_ = recording_.entries.back().input.size() - 1;
  }
}

void Recorder::OnPointerUsed(const Machine&) {
  move_pending_ = false;
  if (pending_motion_x_ == 0 && pending_motion_y_ == 0) return;
  // Checks are passed over, because ParseRecording takes input only after a wait or a poll.
  for (auto it = recording_.entries.rbegin(); it != recording_.entries.rend(); ++it) {
    if (it->kind != RecordEntry::Kind::Wait && it->kind != RecordEntry::Kind::Poll) continue;
    InputEvent motion;
    motion.kind = InputEvent::Kind::Motion;
    motion.x = pending_motion_x_;
    motion.y = pending_motion_y_;
    it->input.push_back(motion);
    break;
  }
  pending_motion_x_ = pending_motion_y_ = 0;
}

void Recorder::Append(RecordEntry entry) {
  auto& entries = recording_.entries;
  if (!entries.empty()) {
    RecordEntry& last = entries.back();
    // A run of like steps is one record; the input, if any, came in the run's last step.
    if (Alike(last, entry)) {
      ++last.count;
      last.input = std::move(entry.input);
      return;
    }
  }
  entries.push_back(std::move(entry));
}

void Recorder::AppendCheck(Machine& m, CheckKind kind, int64_t cycles) {
  RecordEntry check;
  check.kind = RecordEntry::Kind::Check;
  check.check = kind;
  check.cycles = cycles;
  check.checksum = StateChecksum(m);
  recording_.entries.push_back(check);
}

void Recorder::OnMoment(Machine& m, Moment moment) {
  if (finished_) return;
  AppendCheck(m, moment == Moment::BlueTurn ? CheckKind::BlueTurn : CheckKind::GameEnd, m.WatchedCycles());
  // The check is already in the entries, so a SoFar called from here includes it.
  if (moment == Moment::GameEnd && on_game_end) on_game_end(*this);
}

void Recorder::OnResultNoted(const Machine&) {
  if (!finished_ && on_result) on_result(*this);
}

void Recorder::StoppedInStep(Machine& m) {
  if (finished_) return;
  // The step never ended: the game stands where the step began.
  AppendCheck(m, CheckKind::Last, step_start_cycles_);
  RecordEntry end;
  end.kind = RecordEntry::Kind::End;
  recording_.entries.push_back(end);
  finished_ = true;
}

void Recorder::StopHere() {
  if (finished_) return;
  RecordEntry end;
  end.kind = RecordEntry::Kind::End;
  recording_.entries.push_back(end);
  finished_ = true;
  // Joining entries shifts their places and would leave move_entry_ wrong; with finished_ set,
  // AfterStep returns before using it.
  Compact(recording_.entries);
}

Recording Recorder::SoFar() const {
  Recording copy = recording_;
  // Only the copy is joined, so move_entry_ still fits the live entries.
  Compact(copy.entries);
  if (!finished_) {
    RecordEntry end;
    end.kind = RecordEntry::Kind::End;
    copy.entries.push_back(end);
  }
  return copy;
}

// The first ending stands: after StoppedInStep or StopHere, `exit_code` is ignored and the
// recording is returned as it ended.
Recording Recorder::Finished(int exit_code) {
  if (!finished_) {
    AppendCheck(m_, CheckKind::Last, m_.WatchedCycles());
    RecordEntry end;
    end.kind = RecordEntry::Kind::End;
    end.program_exited = true;
    // ParseRecording takes exit codes from 0 to 255 only, so -1 is kept as 0 and 300 as 255.
    end.exit_code = std::clamp(exit_code, 0, 255);
    recording_.entries.push_back(end);
    finished_ = true;
    Compact(recording_.entries);
  }
  return recording_;
}

}  // namespace korvane
