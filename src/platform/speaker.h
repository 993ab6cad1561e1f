// The PC speaker as a timeline of square-wave segments stamped with the game clock.
// Tones and the notes of music strings queue one after the other, so a sound never cuts the
// one before it short; the game goes on at once (music in the background, "MB") or waits for
// the end of the notes (foreground, "MF").
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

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
  int octave = 4;        // "O": 0..6
  int length = 4;        // "L": 1..64
  int tempo = 120;       // "T": quarter notes a minute, 32..255
  int style_eighths = 7; // "MN" 7/8 sounding, "ML" 8/8, "MS" 6/8
  bool background = false;
};

// One note or pause parsed from a music string.
struct MusicNote {
  double freq_hz = 0;       // 0 for a pause
  double duration_ticks = 0;
  double sound_ticks = 0;   // the sounding part
};

// Parses `text` in the music notation, updating `state`; plays what it can of a malformed
// string and never fails.
std::vector<MusicNote> ParseMusic(std::string_view text, MusicState& state);

// The frequency of note `n` (0 = C of octave 0, 12 a semitone step ...) in whole hertz.
double NoteFrequency(int octave, int semitone);

class Speaker {
 public:
  // Both return the clock time, in cycles, at which the queued sound ends.
  int64_t Tone(int64_t now_cycles, double freq_hz, double duration_ticks);
  int64_t Play(int64_t now_cycles, std::string_view music);
  bool LastPlayWasForeground() const { return !state_.background; }

  // Every sound so far, in order (the headless log and the tests read this).
  std::vector<SoundSegment> Segments() const;
  // Segments that overlap [from, to) in cycles (the audio renderer reads this).
  std::vector<SoundSegment> SegmentsBetween(int64_t from_cycles, int64_t to_cycles) const;

 private:
  mutable std::mutex mutex_;
  std::vector<SoundSegment> segments_;
  int64_t queue_end_ = 0;
  MusicState state_;
};

}  // namespace korvane
