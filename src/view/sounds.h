// The game's sounds on the speaker.
#pragma once

#include <cstdint>
#include <string>

#include "platform/machine.h"

namespace korvane {

inline void Click(Machine& m) { m.Tone(100, 0.1); }         // callers test the switch
inline void CaptureClick(Machine& m) { m.Tone(200, 0.3); }  // also the can't-move click
inline void Beep(Machine& m, int16_t sound_off) {           // tests the switch itself
  if (sound_off == 0) m.Tone(200, 0.1);
}
// Plays the music string unless the sound is off.
inline void PlayMusic(Machine& m, const std::string& music_string, int16_t sound_off) {
  if (sound_off == 0) m.PlayMusic(music_string);
}
// One A of octave 1 at the end of a computer turn and before a pass or the game end.
inline void EndNote(Machine& m, std::string& music_string, int16_t sound_off) {
  if (sound_off == 0) {
    music_string = "MBO1L20A";
    m.PlayMusic(music_string);
  }
}
// One C of octave 1 for a placement taken back; the string is stored even with the sound off.
inline void MissNote(Machine& m, std::string& music_string, int16_t sound_off) {
  music_string = "MBO1L8C";
  PlayMusic(m, music_string, sound_off);
}

}  // namespace korvane
