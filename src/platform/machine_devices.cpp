// The machine's devices: keyboard, mouse, clock and waits, speaker, files.
#include "platform/machine.h"

#include <bit>
#include <cmath>
#include <cstdio>

namespace korvane {

// ---- Keyboard and mouse --------------------------------------------------------------------

void Machine::FlushKeys() { keyboard_.Clear(); }

void Machine::MarkInputWanted(const InputWanted& what) {
  // The whole struct is compared, keys and flags included, so repeating the same wait does not
  // call the hook again.
  if (what == input_wanted_) return;
  input_wanted_ = what;
  OnInputWanted(input_wanted_);
}

std::string Machine::WaitKeyFrom(std::string_view allowed) {
  // The mark is set once before the loop; refused keys leave it standing, and it is cleared only
  // when a key is accepted.
  MarkInputWanted(allowed.empty() ? InputWanted::AnyInput(false) : InputWanted::KeyFrom(allowed));
  for (;;) {
    auto key = keyboard_.Pop();
    if (!key) {
      ++empty_polls_;
      PassIdleTime();
      continue;
    }
    empty_polls_ = 0;
    uint8_t c = key->character;
    // The enhanced keyboard's own cursor keys (224 with a scan code) are extended keys too.
    if (c == 0 || (c == 224 && key->scan != 0)) continue;
    if (c >= 'a' && c <= 'z') c = static_cast<uint8_t>(c - 32);
    if (!allowed.empty() && allowed.find(static_cast<char>(c)) == std::string_view::npos) continue;
    MarkInputWanted({});
    return std::string(1, static_cast<char>(c));
  }
}

int16_t Machine::MouseDetect() {
  // The watcher is told before the driver is used; in the calls below that set or confine the
  // pointer, it therefore sees the position from before the change.
  if (watcher_ != nullptr) watcher_->OnPointerUsed(*this);
  return mouse_.Detect();
}
void Machine::MouseShow() { mouse_.Show(); }
void Machine::MouseHide() { mouse_.Hide(); }
void Machine::MouseGetPosition(int16_t& x, int16_t& y) const {
  if (watcher_ != nullptr) watcher_->OnPointerUsed(*this);
  x = mouse_.X();
  y = mouse_.Y();
}
void Machine::MouseSetPosition(int16_t x, int16_t y) {
  if (watcher_ != nullptr) watcher_->OnPointerUsed(*this);
  mouse_.SetPosition(x, y);
  OnMouseWarped();
}
void Machine::MouseReadMotion(int16_t& dx, int16_t& dy) {
  if (watcher_ != nullptr) watcher_->OnPointerUsed(*this);
  mouse_.TakeMotion(dx, dy);
}
void Machine::MouseConfine(int16_t x_min, int16_t y_min, int16_t x_max, int16_t y_max) {
  if (watcher_ != nullptr) watcher_->OnPointerUsed(*this);
  mouse_.Confine(x_min, y_min, x_max, y_max);
}

// ---- Clock and waits -----------------------------------------------------------------------

void Machine::PassTimeUntil(int64_t cycles) {
  // A wait counts as a look at the clock, so the next idle poll is not taken for pure polling.
  ++clock_reads_;
  if (watcher_ == nullptr) return SleepUntil(cycles);
  watcher_->BeforeStep(*this);
  try {
    SleepUntil(cycles);
  } catch (const MachineStop&) {
    // A stopped stretch gets StoppedInStep in place of AfterStep, and the exception goes on to end
    // the program's wait.
    watcher_->StoppedInStep(*this);
    throw;
  }
  watcher_->AfterStep(*this, false, cycles);
}

void Machine::PassIdleTime() {
  // This must be settled before IdlePoll, which may read it through OnlyPolling. It needs a marked
  // wait and no clock read since the last idle poll: if the count was 7 then and TickCount made it
  // 8, it is false. The initial all-ones value makes the first idle poll false as well.
  only_polling_ = input_wanted_.kind != InputWanted::Kind::Nothing && clock_reads_ == clock_reads_at_poll_;
  if (watcher_ == nullptr) {
    IdlePoll();
  } else {
    watcher_->BeforeStep(*this);
    try {
      IdlePoll();
    } catch (const MachineStop&) {
      watcher_->StoppedInStep(*this);
      throw;
    }
    watcher_->AfterStep(*this, true, 0);
  }
  // Taken after the step, so counted clock reads made while time was passing are not held against
  // the next poll.
  clock_reads_at_poll_ = clock_reads_;
}

void Machine::MarkMoment(Moment moment) {
  if (watcher_ != nullptr) watcher_->OnMoment(*this, moment);
  OnMoment(moment);
}

void Machine::WaitTickChanges(int64_t n) {
  empty_polls_ = 0;
  if (n <= 0) return;
  const int64_t tick = NowCycles() / kCyclesPerTick;
  // The target is an absolute tick boundary, so time already spent within the current tick
  // shortens the wait.
  PassTimeUntil((tick + n) * kCyclesPerTick);
}

void Machine::WaitSeconds(int16_t n) { WaitTickChanges(static_cast<int64_t>(n) * 18); }
void Machine::WaitTicks(int16_t n) { WaitTickChanges(n); }

void Machine::WaitLines(int32_t n) {
  empty_polls_ = 0;
  if (n <= 0) return;
  const int64_t line_rate = static_cast<int64_t>(kLinesPerSecond);
  const int64_t line = (NowCycles() * line_rate) / kPitHz;
  // Adding line_rate - 1 rounds the division up to the first whole cycle of the target line.
  PassTimeUntil(((line + n) * kPitHz + line_rate - 1) / line_rate);
}

uint32_t Machine::TickCount() {
  // Counted because a loop that watches the clock may act on a tick without input, and so is not
  // only polling.
  ++clock_reads_;
  return static_cast<uint32_t>(NowCycles() / kCyclesPerTick);
}

double Machine::TimeOfDaySeconds() {
  ++clock_reads_;
  const double seconds = StartTimeOfDaySeconds() + static_cast<double>(NowCycles()) / kPitHz;
  const double ticks = std::floor(std::fmod(seconds, 86400.0) * kTicksPerSecond);
  return ticks / kTicksPerSecond;
}

// ---- Speaker ---------------------------------------------------------------------------------

void Machine::NoteSound(uint64_t what, int64_t end_cycles) {
  // FNV-1a over what the game asked for and when: the speaker's timeline follows from these.
  for (const uint64_t w : {what, static_cast<uint64_t>(NowCycles()), static_cast<uint64_t>(end_cycles)}) {
    sound_hash_.Add(w);
  }
}

void Machine::Tone(double freq_hz, double duration_ticks) {
  const int64_t end = speaker_.Tone(NowCycles(), freq_hz, duration_ticks);
  // The factor 31 keeps the two numbers from cancelling: by a plain exclusive or, every tone with
  // equal frequency and duration would give 0.
  NoteSound(std::bit_cast<uint64_t>(freq_hz) ^ (std::bit_cast<uint64_t>(duration_ticks) * 31), end);
  OnSoundQueued(end);
}

void Machine::PlayMusic(std::string_view music_string) {
  const int64_t end = speaker_.Play(NowCycles(), music_string);
  Fnv1a text_hash;
  text_hash.AddText(music_string);
  // Noted before any foreground wait, because NoteSound reads the clock itself and would otherwise
  // record the end of the music as its moment.
  NoteSound(text_hash.Value(), end);
  OnSoundQueued(end);
  if (speaker_.LastPlayWasForeground()) {
    empty_polls_ = 0;
    PassTimeUntil(end);
  }
}

// ---- Files -----------------------------------------------------------------------------------

int16_t Machine::FileExists(std::string_view file_name) {
  file_name = file_name.substr(0, 79);
  file_name = file_name.substr(0, file_name.find('\0'));
  // Tested after both cuts, so a name that begins with a NUL also counts as empty.
  if (file_name.empty()) return 0;
  return files_.Exists(file_name) ? -1 : 0;
}

void Machine::PrintToStderr(std::string_view line) { WriteStderr("", line); }

void Machine::ReportError(std::string_view reason) { WriteStderr("korvane: ", reason); }

void Machine::WriteStderr(std::string_view prefix, std::string_view text) {
  // The text is kept without its prefix, so ReportedErrors gives the bare reason.
  reported_errors_.emplace_back(text);
  // A string_view need not end in a NUL, so the lengths are passed to bound what is printed.
  std::fprintf(stderr, "%.*s%.*s\n", static_cast<int>(prefix.size()), prefix.data(), static_cast<int>(text.size()),
               text.data());
}

}  // namespace korvane
