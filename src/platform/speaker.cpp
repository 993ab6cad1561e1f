/*
 * Turns tones and music strings into a timeline of sound segments measured in timer cycles.
 * ParseMusic reads the text into notes, and Speaker lays them end to end after whatever is already
 * queued, tells the listener of each and keeps them for later queries. The octave, tempo, length
 * and style set by one string carry over to the next through the music state. Speaker's public
 * methods take the same mutex; Forget and Queue rely on their caller holding it.
 */
#include "platform/speaker.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "platform/types.h"

namespace korvane {

double NoteFrequency(int octave, int semitone) {
  // Octave 2 begins at middle C and holds A = 440 Hz; whole hertz, a half going up.
  const double exact = 440.0 * std::pow(2.0, (octave - 2) + (semitone - 9) / 12.0);
  return std::floor(exact + 0.5);
}

namespace {

// A duration in timer cycles; nonsense (negative, not a number, days long) is cut to a sane range.
int64_t Cycles(double ticks) {
  // Written as a negated test so that a NaN, which fails every comparison, also gives 0.
  if (!(ticks > 0)) return 0;
  return std::llround(std::min(ticks, 1.0e6) * kCyclesPerTick);
}

// A cursor over the music text, which it only borrows. Spaces are skipped before each look and
// letters come back in upper case, so "c # 8" reads like "C#8".
class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}
  bool Done() {
    SkipBlanks();
    return pos_ >= text_.size();
  }
  // The end of the text gives '\0', which matches no command.
  char Peek() {
    SkipBlanks();
    return pos_ < text_.size() ? Upper(text_[pos_]) : '\0';
  }
  char Take() {
    const char c = Peek();
    if (pos_ < text_.size()) ++pos_;
    return c;
  }
  bool TakeIf(char c) {
    if (Peek() == c) {
      ++pos_;
      return true;
    }
    return false;
  }
  // A decimal number, or -1 when none follows.
  long Number() {
    SkipBlanks();
    long value = -1;
    while (pos_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[pos_]))) {
      value = (value < 0 ? 0 : value) * 10 + (text_[pos_] - '0');
      // The cap prevents overflow on long digit strings. It lies above every range ParseMusic
      // accepts, so a capped number is still refused.
      if (value > 100000) value = 100000;
      ++pos_;
    }
    return value;
  }

 private:
  static char Upper(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }
  void SkipBlanks() {
    while (pos_ < text_.size() && text_[pos_] == ' ') ++pos_;
  }
  std::string_view text_;
  size_t pos_ = 0;
};

// A quarter note (4) at tempo 120 lasts 0.5 s; one dot makes it 0.75 s, two 0.875 s. Length and
// tempo must not be 0, which ParseMusic refuses to store.
double LengthTicks(int length, int tempo, int dots) {
  double seconds = (4.0 / length) * (60.0 / tempo);
  double extra = seconds;
  for (int i = 0; i < dots; ++i) {
    extra /= 2;
    seconds += extra;
  }
  return seconds * kTicksPerSecond;
}

}  // namespace

// Never fails: numbers out of range are ignored or replaced by the current length. Changes to the
// state remain after the call.
std::vector<MusicNote> ParseMusic(std::string_view text, MusicState& state) {
  std::vector<MusicNote> notes;
  Reader in(text);
  // Octaves begin at C, which is why A and B have the highest numbers.
  static constexpr int kSemitone[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
  while (!in.Done()) {
    const char c = in.Take();
    if (c >= 'A' && c <= 'G') {
      int semitone = kSemitone[c - 'A'];
      // A copy, because a sharp or flat may cross into the next octave for this note alone: B# in
      // octave 2 becomes C of octave 3.
      int octave = state.octave;
      if (in.TakeIf('#') || in.TakeIf('+'))
        ++semitone;
      else if (in.TakeIf('-'))
        --semitone;
      if (semitone < 0) {
        semitone += 12;
        --octave;
      }
      if (semitone > 11) {
        semitone -= 12;
        ++octave;
      }
      long length = in.Number();
      // Also covers a missing number, which arrives as -1.
      if (length < 1 || length > 64) length = state.length;
      int dots = 0;
      while (in.TakeIf('.')) ++dots;
      MusicNote note;
      note.freq_hz = NoteFrequency(octave, semitone);
      note.duration_ticks = LengthTicks(static_cast<int>(length), state.tempo, dots);
      note.sound_ticks = note.duration_ticks * state.style_eighths / 8.0;
      notes.push_back(note);
    } else if (c == 'N') {
      const long n = in.Number();
      int dots = 0;
      while (in.TakeIf('.')) ++dots;
      // Dots are read first so that a refused note takes them with it.
      if (n < 0 || n > 84) continue;
      MusicNote note;
      note.duration_ticks = LengthTicks(state.length, state.tempo, dots);
      if (n > 0) {
        // Notes count from 1, twelve to an octave: N34 gives octave 2, semitone 9, which is 440
        // Hz. N0 skips this and is a rest.
        note.freq_hz = NoteFrequency(static_cast<int>((n - 1) / 12), static_cast<int>((n - 1) % 12));
        note.sound_ticks = note.duration_ticks * state.style_eighths / 8.0;
      }
      notes.push_back(note);
    } else if (c == 'P') {
      long length = in.Number();
      if (length < 1 || length > 64) length = state.length;
      int dots = 0;
      while (in.TakeIf('.')) ++dots;
      MusicNote pause;
      pause.duration_ticks = LengthTicks(static_cast<int>(length), state.tempo, dots);
      notes.push_back(pause);
    } else if (c == 'O') {
      const long n = in.Number();
      if (n >= 0 && n <= 6) state.octave = static_cast<int>(n);
    } else if (c == '<') {
      if (state.octave > 0) --state.octave;
    } else if (c == '>') {
      if (state.octave < 6) ++state.octave;
    } else if (c == 'L') {
      const long n = in.Number();
      if (n >= 1 && n <= 64) state.length = static_cast<int>(n);
    } else if (c == 'T') {
      const long n = in.Number();
      if (n >= 32 && n <= 255) state.tempo = static_cast<int>(n);
    } else if (c == 'M') {
      // The letter after M is consumed even if unknown, so the C in "MC" is not played.
      switch (in.Take()) {
        case 'B':
          state.background = true;
          break;
        case 'F':
          state.background = false;
          break;
        case 'N':
          state.style_eighths = 7;
          break;
        case 'L':
          state.style_eighths = 8;
          break;
        case 'S':
          state.style_eighths = 6;
          break;
        default:
          break;
      }
    }
    // Anything else is not music: skipped.
  }
  return notes;
}

// Waits for a Tone or Play in progress, so the listener does not change halfway through a tune.
void Speaker::SetListener(SoundListener* listener) {
  std::lock_guard lock(mutex_);
  listener_ = listener;
}

// Drops segments that ended more than kKeepCycles ago, stopping at the first one still recent
// enough.
void Speaker::Forget(int64_t now_cycles) {
  // Sounds queue one after the other, so they end in order too.
  while (!segments_.empty() &&
         segments_.front().start_cycles + segments_.front().length_cycles + kKeepCycles < now_cycles) {
    segments_.pop_front();
  }
}

void Speaker::Queue(SoundSegment segment) {
  segments_.push_back(std::move(segment));
  // The listener runs with the mutex held, and gets the stored segment because the argument has
  // been moved from.
  if (listener_ != nullptr) listener_->OnSound(segments_.back());
}

int64_t Speaker::Tone(int64_t now_cycles, double freq_hz, double duration_ticks) {
  std::lock_guard lock(mutex_);
  Forget(now_cycles);
  SoundSegment segment;
  // With the clock at 1000 and the queue ending at 1500 the tone starts at 1500; if the queue has
  // run out it starts now.
  segment.start_cycles = std::max(now_cycles, queue_end_);
  segment.length_cycles = Cycles(duration_ticks);
  segment.sound_cycles = segment.length_cycles;
  segment.freq_hz = freq_hz;
  segment.duration_ticks = duration_ticks;
  queue_end_ = segment.start_cycles + segment.length_cycles;
  Queue(std::move(segment));
  return queue_end_;
}

int64_t Speaker::Play(int64_t now_cycles, std::string_view music) {
  std::lock_guard lock(mutex_);
  Forget(now_cycles);
  const auto notes = ParseMusic(music, state_);
  int64_t at = std::max(now_cycles, queue_end_);
  for (const auto& note : notes) {
    SoundSegment segment;
    segment.start_cycles = at;
    segment.length_cycles = Cycles(note.duration_ticks);
    segment.sound_cycles = Cycles(note.sound_ticks);
    segment.freq_hz = note.freq_hz;
    segment.duration_ticks = note.duration_ticks;
    segment.is_note = true;
    segment.music = std::string(music);
    // Advancing by the rounded length makes each note start exactly where the last one ends, so
    // rounding leaves no gaps.
    at += segment.length_cycles;
    Queue(std::move(segment));
  }
  queue_end_ = at;
  return at;
}

std::vector<SoundSegment> Speaker::Segments() const {
  std::lock_guard lock(mutex_);
  return {segments_.begin(), segments_.end()};
}

std::vector<SoundSegment> Speaker::SegmentsBetween(int64_t from_cycles, int64_t to_cycles) const {
  std::lock_guard lock(mutex_);
  std::vector<SoundSegment> out;
  for (auto it = segments_.rbegin(); it != segments_.rend(); ++it) {
    // Segments are in time order, so once one ended by from_cycles all earlier ones did too. For
    // 100 to 200, a segment over 50 to 100 ends the walk, and one starting at 200 is left out.
    if (it->start_cycles + it->length_cycles <= from_cycles) break;
    if (it->start_cycles < to_cycles) out.push_back(*it);
  }
  std::reverse(out.begin(), out.end());
  return out;
}

}  // namespace korvane
