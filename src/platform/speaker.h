// The PC speaker as a timeline of square-wave segments stamped with the game clock.
// Tones and the notes of music strings queue one after the other, so a sound never cuts the
// one before it short; the game goes on at once (music in the background, "MB") or waits for
// the end of the notes (foreground, "MF").
#pragma once

#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/types.h"

namespace korvane {

struct SoundSegment {
  int64_t start_cycles = 0;   // game clock, in timer cycles (65536 a tick)
  int64_t length_cycles = 0;  // how long the segment lasts
  int64_t sound_cycles = 0;   // how much of it sounds (notes are followed by a short rest)
  double freq_hz = 0;         // 0 for a pause
  double duration_ticks = 0;  // as asked for
  bool is_note = false;       // a note of a music string rather than a Tone
  std::string music;          // for notes: the music string that played it
};

// The persistent state of the music notation (octave, length, tempo, style, fore/background).
struct MusicState {
  int octave = 4;         // "O": 0..6
  int length = 4;         // "L": 1..64
  int tempo = 120;        // "T": quarter notes a minute, 32..255
  int style_eighths = 7;  // "MN" 7/8 sounding, "ML" 8/8, "MS" 6/8
  bool background = false;
};

// One note or pause parsed from a music string.
struct MusicNote {
  double freq_hz = 0;  // 0 for a pause
  double duration_ticks = 0;
  double sound_ticks = 0;  // the sounding part
};

// Parses `text` in the music notation, updating `state`; plays what it can of a malformed
// string and never fails.
std::vector<MusicNote> ParseMusic(std::string_view text, MusicState& state);

// The frequency of note `n` (0 = C of octave 0, 12 a semitone step ...) in whole hertz.
double NoteFrequency(int octave, int semitone);

// Told of every sound as the speaker queues it, in order (the headless machine's log and the
// automation mode's sound.log are kept this way). Called with the speaker locked: it must not
// call the speaker back.
class SoundListener {
 public:
  virtual ~SoundListener() = default;
  virtual void OnSound(const SoundSegment& segment) = 0;
};

// The speaker keeps only what is still to sound, and the sounds of the last moments for an
// audio renderer that runs a little behind the clock, so a session of any length uses the
// same memory.
class Speaker {
 public:
  // How long a sound is kept after its end: far more than any sound card lags behind.
  static constexpr int64_t kKeepCycles = 2 * kPitHz;

  // Both return the clock time, in cycles, at which the queued sound ends.
  int64_t Tone(int64_t now_cycles, double freq_hz, double duration_ticks);
  int64_t Play(int64_t now_cycles, std::string_view music);
  bool LastPlayWasForeground() const { return !state_.background; }

  void SetListener(SoundListener* listener);

  // The sounds kept, in order: every one not over at the latest queueing, and those that ended
  // at most kKeepCycles before it.
  std::vector<SoundSegment> Segments() const;
  // Kept segments that overlap [from, to) in cycles (the audio renderer reads this).
  std::vector<SoundSegment> SegmentsBetween(int64_t from_cycles, int64_t to_cycles) const;

 private:
  void Forget(int64_t now_cycles);   // what ended more than kKeepCycles before now
  void Queue(SoundSegment segment);  // kept, and told to the listener

  mutable std::mutex mutex_;
  std::deque<SoundSegment> segments_;
  SoundListener* listener_ = nullptr;
  int64_t queue_end_ = 0;
  MusicState state_;
};

}  // namespace korvane
