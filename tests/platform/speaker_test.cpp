// The music notation, the tone and note timeline, and background and foreground play.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>

#include "backends/headless/headless_machine.h"
#include "platform/speaker.h"

namespace korvane {
namespace {

// Each call starts from a fresh MusicState, so the octave, length and tempo one case sets can't
// leak into the next.
std::vector<MusicNote> Parse(std::string_view text) {
  MusicState state;
  return ParseMusic(text, state);
}

double Seconds(double ticks) { return ticks / kTicksPerSecond; }

// Pitches are whole hertz, and O2A is 440. N numbers count semitones from 1 at the C of octave 0,
// so N34 is 33 semitones up: two octaves and nine semitones, the same A at 440. A sharp or flat
// may cross the octave (O2C- is the B below, 247), while < at octave 0 and > at octave 6 leave the
// octave where it is.
TEST(MusicNotation, Pitches) {
  struct Case {
    const char* music;
    double hz;
  } cases[] = {
      {"O1C", 131},  {"O1A", 220},  {"O2A", 440},  {"O3A", 880},  {"O0A", 110},   {"O6A", 7040},
      {"O2C", 262},  {"O1E", 165},  {"O1A#", 233}, {"O1A+", 233}, {"O1B-", 233},  {"O1C#", 139},
      {"O2C-", 247}, {"O1B+", 262}, {"O2<A", 220}, {"O1>A", 440}, {"O0<A", 110},  {"O6>A", 7040},
      {"N34", 440},  {"N1", 65},    {"N22", 220},  {"o1a", 220},  {"O 1 A", 220},
  };
  for (const auto& c : cases) {
    const auto notes = Parse(c.music);
    ASSERT_EQ(notes.size(), 1u) << c.music;
    EXPECT_EQ(notes[0].freq_hz, c.hz) << c.music;
  }
  // Every octave step doubles the frequency before rounding.
  for (int octave = 0; octave < 6; ++octave) {
    for (int semitone = 0; semitone < 12; ++semitone) {
      // The unrounded pitch, with octave 2 and semitone 9 as 440. Doubling a rounded pitch would
      // go wrong: F in octave 1 is 174.61 and rounds to 175, which doubles to 350, but F in octave
      // 2 is 349.23 and must give 349.
      const double low = 440.0 * std::pow(2.0, octave - 2 + (semitone - 9) / 12.0);
      EXPECT_EQ(NoteFrequency(octave + 1, semitone), std::floor(2 * low + 0.5));
    }
  }
}

// A note lasts 4 / L * 60 / T seconds, with L4 and T120 until the string says otherwise: L20 gives
// 0.2 * 0.5 = 0.1. A dot adds half of what was last added, so C4.. is 0.5 + 0.25 + 0.125 = 0.875.
// A number on the note overrides L. Lengths of 0 or 65 and tempos of 10 or 300 are out of range
// and leave the setting alone.
TEST(MusicNotation, Lengths) {
  struct Case {
    const char* music;
    double seconds;
  } cases[] = {
      {"C", 0.5},       {"L1C", 2.0},       {"L20A", 0.1},   {"L8C", 0.25},  {"C8", 0.25},
      {"L8C4", 0.5},    {"C4.", 0.75},      {"C4..", 0.875}, {"L2C.", 1.5},  {"T60C", 1.0},
      {"T240L1C", 1.0}, {"L64C", 2.0 / 64}, {"P4", 0.5},     {"P8.", 0.375}, {"N0", 0.5},
      {"L0C", 0.5},     {"L65C", 0.5},      {"C0", 0.5},     {"T10C", 0.5},  {"T300C", 0.5},
  };
  for (const auto& c : cases) {
    const auto notes = Parse(c.music);
    ASSERT_EQ(notes.size(), 1u) << c.music;
    EXPECT_NEAR(Seconds(notes[0].duration_ticks), c.seconds, 1e-9) << c.music;
  }
}

// The duration is the note's full slot and sound_ticks the part of it that is heard. ML makes the
// two equal; a pause keeps its slot but has neither pitch nor sound.
TEST(MusicNotation, PausesAreSilentAndNotesSoundSevenEighths) {
  const auto notes = Parse("O1L8CP8MLC");
  ASSERT_EQ(notes.size(), 3u);
  EXPECT_NEAR(notes[0].sound_ticks, notes[0].duration_ticks * 7 / 8, 1e-9);
  EXPECT_EQ(notes[1].freq_hz, 0);
  EXPECT_EQ(notes[1].sound_ticks, 0);
  EXPECT_NEAR(notes[2].sound_ticks, notes[2].duration_ticks, 1e-9);
}

TEST(MusicNotation, SettingsLastFromOneStringToTheNext) {
  MusicState state;
  // This string holds only settings; the next call sees them because it is given the same state.
  ParseMusic("MBO1L20T90", state);
  EXPECT_TRUE(state.background);
  const auto notes = ParseMusic("A", state);
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0].freq_hz, 220);
  EXPECT_NEAR(Seconds(notes[0].duration_ticks), (4.0 / 20) * (60.0 / 90), 1e-9);
  ParseMusic("MF", state);
  EXPECT_FALSE(state.background);
}

// A bad command is dropped and reading goes on behind it. O9A still gives its A, N85 is past the
// highest note number, 84, and a bare P is a pause of the current length. The twelve-digit length
// must not upset the note after it.
TEST(MusicNotation, MalformedStringsPlayWhatTheyCan) {
  struct Case {
    const char* music;
    size_t notes;
  } cases[] = {
      {"", 0},       {"O", 0},         {"L", 0},
      {"N", 0},      {"T", 0},         {"M", 0},
      {"MX", 0},     {"O9A", 1},       {"L999999999999C", 1},
      {"C#-", 1},    {"ZZZ A ! B", 2}, {"O1L20A;X;=", 1},
      {"N85N84", 1}, {"P", 1},         {"......", 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Parse(c.music).size(), c.notes) << c.music;
  }
  // Random bytes never crash and never give a nonsense note.
  std::mt19937 random(12345);
  // The fixed seed makes a failing string come up again on the next run. Odd rounds use arbitrary
  // bytes; even rounds draw from the 30 characters of the notation, which get much deeper into the
  // parser.
  for (int i = 0; i < 2000; ++i) {
    std::string text(random() % 40, '\0');
    for (char& ch : text) {
      ch = static_cast<char>(i % 2 ? random() % 256 : "ABCDEFGNOPLTM<>#+-.0123456789 "[random() % 30]);
    }
    MusicState state;
    for (const auto& note : ParseMusic(text, state)) {
      ASSERT_TRUE(std::isfinite(note.freq_hz) && note.freq_hz >= 0) << text;
      ASSERT_TRUE(std::isfinite(note.duration_ticks) && note.duration_ticks > 0) << text;
    }
    // The settings must stay in range too, since a later string would start from them.
    ASSERT_TRUE(state.octave >= 0 && state.octave <= 6 && state.length >= 1 && state.length <= 64);
  }
}

// A sound starts at the clock or at the end of the queue, whichever is later. The two tones end
// 0.4 ticks in, so after the wait the note starts at tick 2 and not right behind them; the last
// tone finds the note still sounding and lines up after it.
TEST(Speaker, SoundsQueueOneAfterTheOtherOnTheGameClock) {
  HeadlessMachine m(".");
  m.Tone(200, 0.3);
  m.Tone(100, 0.1);
  m.WaitTicks(2);
  m.PlayMusic("MBO1L20A");
  m.Tone(300, 0.5);
  const auto sounds = m.Sound().Segments();
  ASSERT_EQ(sounds.size(), 4u);
  EXPECT_EQ(sounds[0].start_cycles, 0);
  EXPECT_FALSE(sounds[0].is_note);
  EXPECT_EQ(sounds[0].freq_hz, 200);
  EXPECT_NEAR(sounds[0].length_cycles, 0.3 * kCyclesPerTick, 1);
  EXPECT_EQ(sounds[1].start_cycles, sounds[0].start_cycles + sounds[0].length_cycles);
  EXPECT_EQ(sounds[2].start_cycles, 2 * kCyclesPerTick);  // stamped with the clock
  EXPECT_TRUE(sounds[2].is_note);
  EXPECT_EQ(sounds[2].freq_hz, 220);
  EXPECT_EQ(sounds[2].music, "MBO1L20A");
  EXPECT_EQ(sounds[3].start_cycles, sounds[2].start_cycles + sounds[2].length_cycles);
}

TEST(Speaker, BackgroundMusicReturnsAtOnceAndForegroundWaits) {
  HeadlessMachine m(".");
  m.PlayMusic("MBO1L20A");
  EXPECT_EQ(m.NowCycles(), 0);
  m.PlayMusic("MFO1L8C");
  // The foreground note waits its turn behind the background one, then sounds to its end.
  const double expected = (0.1 + 0.25) * kPitHz;
  EXPECT_NEAR(static_cast<double>(m.NowCycles()), expected, 2);
  // MB without a note only switches the machine's mode. The next string doesn't name a mode, and
  // its L1 note would move the clock by two seconds if it were played in the foreground.
  m.PlayMusic("MB");
  const int64_t before = m.NowCycles();
  m.PlayMusic("O1L1C");  // background stays chosen
  EXPECT_EQ(m.NowCycles(), before);
}

// Whatever duration is asked for, a segment that is stored has a length from 0 to a million ticks,
// so one bad call can't block the queue for good.
TEST(Speaker, NonsenseDurationsMakeNoEndlessSound) {
  HeadlessMachine m(".");
  m.Tone(200, -1);
  m.Tone(200, std::nan(""));
  m.Tone(200, 1e300);
  for (const auto& s : m.Sound().Segments()) {
    EXPECT_GE(s.length_cycles, 0);
    EXPECT_LE(s.length_cycles, static_cast<int64_t>(1e6) * kCyclesPerTick);
  }
}

// Segments and the span asked for are both half-open. The span from 2 to 5 touches the end of one
// sound and the start of another and so finds neither.
TEST(Speaker, SegmentsBetweenFindsWhatOverlaps) {
  Speaker speaker;
  speaker.Tone(0, 100, 1);                   // [0, 1) ticks
  speaker.Tone(0, 200, 1);                   // [1, 2)
  speaker.Tone(5 * kCyclesPerTick, 300, 1);  // [5, 6)
  const auto middle = speaker.SegmentsBetween(kCyclesPerTick / 2, 3 * kCyclesPerTick);
  ASSERT_EQ(middle.size(), 2u);
  EXPECT_EQ(middle[0].freq_hz, 100);
  EXPECT_EQ(middle[1].freq_hz, 200);
  EXPECT_TRUE(speaker.SegmentsBetween(2 * kCyclesPerTick, 5 * kCyclesPerTick).empty());
}

// A session of any length: the speaker keeps only what is still to sound and the moments just
// behind the clock that a sound card may still be playing.
TEST(Speaker, ForgetsWhatIsOverButNotWhatIsStillToSound) {
  Speaker speaker;
  int64_t now = 0;
  size_t most_kept = 0;
  for (int i = 0; i < 20000; ++i, now += kPitHz / 4) {  // a click every quarter second for 83 minutes
    speaker.Tone(now, 100, 0.1);
    most_kept = std::max(most_kept, speaker.Segments().size());
  }
  // Nine clicks at four a second reach back two seconds: the one just added and the eight before
  // it.
  EXPECT_LE(most_kept, 9u);
  // What ended a second ago can still be rendered; what ended long ago is gone.
  now += kPitHz;
  speaker.Tone(now, 300, 0.5);
  // The last click of the loop started a second and a quarter before the new now, exactly where
  // this span opens.
  EXPECT_EQ(speaker.SegmentsBetween(now - kPitHz - kPitHz / 4, now - kPitHz + 1).size(), 1u);
  EXPECT_TRUE(speaker.SegmentsBetween(0, now - 3 * kPitHz).empty());
  // A long queue: nothing still to sound is forgotten, however far ahead it lies.
  const int64_t end = speaker.Play(now, "MBT32L1O1CCCCCCCCCCCCCCCCCCCCCCCCCCCCCC");  // 30 notes of 7.5 s
  // Counts notes alone, because the tones that move the speaker's clock on are in the same list.
  auto notes = [&] {
    const auto kept = speaker.Segments();
    return std::count_if(kept.begin(), kept.end(), [](const SoundSegment& s) { return s.is_note; });
  };
  // Play and Tone return the cycle at which the queue ends. This tone is stamped one second in but
  // has to wait behind all 30 notes.
  EXPECT_EQ(speaker.Tone(now + kPitHz, 200, 0.2), end + static_cast<int64_t>(std::llround(0.2 * kCyclesPerTick)));
  EXPECT_EQ(notes(), 30);
  // The 27th note runs until about 202.5 s, so it and the three after it must survive, while the
  // 26th ended some five seconds ago and may go.
  speaker.Tone(now + 200 * kPitHz, 200, 0.2);  // 26 notes have ended, 195 s in
  EXPECT_EQ(notes(), 4);
}

TEST(HeadlessSounds, EverySoundIsToldInOrderAndKeptUnlessALongRunSaysNot) {
  for (const bool keep : {true, false}) {
    SCOPED_TRACE(keep);
    HeadlessOptions options;
    options.max_ticks = int64_t{1} << 30;
    HeadlessMachine m(".", options);
    std::vector<double> told;
    m.on_sound = [&](const SoundSegment& s) { told.push_back(s.freq_hz); };
    // The switch governs only the list behind Sounds(); on_sound is called either way.
    m.KeepSounds(keep);
    for (int i = 0; i < 3000; ++i) {
      m.Tone(100 + i % 7, 0.1);
      if (i % 100 == 0) m.PlayMusic("MBO1L20A");
      m.WaitSeconds(1);
    }
    // 3000 tones and a note at each hundredth step make 3030. Step 0 plays both, so the note is
    // told second and the tone of step 1 third.
    ASSERT_EQ(told.size(), 3030u);
    EXPECT_EQ(told[0], 100);
    EXPECT_EQ(told[1], 220);
    EXPECT_EQ(told[2], 101);
    EXPECT_EQ(m.Sounds().size(), keep ? 3030u : 0u);
    if (keep) {
      // WaitSeconds(1) moves the clock by 18 whole ticks, and the sounds of step 0 are over well
      // before that.
      EXPECT_EQ(m.Sounds()[2].start_cycles, 18 * kCyclesPerTick);
    }
    // The speaker's own queue stays short even when the machine keeps the full list.
    EXPECT_LE(m.Sound().Segments().size(), 3u);
  }
}

}  // namespace
}  // namespace korvane
