// Music strings on any text: whatever is played has a sane frequency and length.
#include <cmath>

#include "fuzz_support.h"
#include "platform/speaker.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  korvane::MusicState state;
  for (const korvane::MusicNote& note : korvane::ParseMusic(korvane::fuzz::Text(data, size), state)) {
    FUZZ_CHECK(std::isfinite(note.freq_hz) && note.freq_hz >= 0);
    FUZZ_CHECK(std::isfinite(note.duration_ticks) && note.duration_ticks >= 0);
    FUZZ_CHECK(note.sound_ticks >= 0 && note.sound_ticks <= note.duration_ticks + 1e-9);
  }
  FUZZ_CHECK(state.octave >= 0 && state.octave <= 6);
  korvane::Speaker speaker;
  speaker.Play(0, korvane::fuzz::Text(data, size));
  return 0;
}
