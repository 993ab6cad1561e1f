// The browser machine's pieces that need no browser: the key map from the page's key events
// to the PC's keystrokes, and the speaker rendered into the chunks the page plays.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <system_error>

#include "backends/web/web_keys.h"
#include "backends/web/web_sound.h"
#include "platform/game_files.h"
#include "platform/os.h"

namespace korvane {
namespace {

TEST(WebKeys, KeyEventsBecomeThePcsKeystrokes) {
  struct Case {
    const char* code;
    char32_t character;
    WebKeyModifiers mods;
    int want_character, want_scan;  // -1: no keystroke
  } cases[] = {
      {"KeyA", U'a', {}, 'a', 30},
      {"KeyA", U'A', {.shift = true}, 'A', 30},
      {"KeyQ", U'a', {}, 'a', 16},  // the layout's character, the key's place
      {"Digit3", U'3', {}, '3', 4},
      {"Digit3", U'#', {.shift = true}, '#', 4},
      {"Enter", 0, {}, 13, 28},
      {"NumpadEnter", 0, {}, 13, 28},
      {"Escape", 0, {}, 27, 1},
      {"Backspace", 0, {}, 8, 14},
      {"Tab", 0, {}, 9, 15},
      {"Tab", 0, {.shift = true}, 0, 15},
      {"Space", U' ', {}, 32, 57},
      {"ArrowUp", 0, {}, 0, 72},
      {"ArrowLeft", 0, {}, 0, 75},
      {"ArrowRight", 0, {}, 0, 77},
      {"ArrowDown", 0, {}, 0, 80},
      {"ArrowUp", 0, {.ctrl = true}, 0, 141},
      {"F1", 0, {}, 0, 59},
      {"F10", 0, {.alt = true}, 0, 113},
      {"F12", 0, {}, 0, 134},
      // The keypad: digits with Num Lock, cursor keys without; Shift turns it the other way.
      {"Numpad8", U'8', {.num_lock = true}, '8', 72},
      {"Numpad8", 0, {}, 0, 72},
      {"Numpad8", 0, {.shift = true}, '8', 72},
      {"Numpad8", 0, {.shift = true, .num_lock = true}, 0, 72},
      {"Numpad5", 0, {}, -1, -1},
      {"Numpad5", U'5', {.num_lock = true}, '5', 76},
      {"NumpadDecimal", 0, {}, 0, 83},
      {"NumpadAdd", U'+', {}, '+', 78},
      // Alt with a letter: the scan code alone; Ctrl with a letter: its control code.
      {"KeyS", U's', {.alt = true}, 0, 31},
      {"KeyC", U'c', {.ctrl = true}, 3, 46},
      // AltGr types the layout's characters, with Ctrl held too (AltGr is Ctrl+Alt on some systems).
      {"KeyQ", U'@', {.ctrl = true, .alt_gr = true}, '@', 16},
      {"IntlHash", U'#', {}, '#', 43},  // the key beside Enter
      {"Backslash", U'#', {}, '#', 43},
      // Keys the PC did not have, and presses that make no character.
      {"ShiftLeft", 0, {.shift = true}, -1, -1},
      {"MetaLeft", 0, {}, -1, -1},
      {"KeyE", U'\u00e9', {}, -1, -1},
      {"Quote", 0, {}, -1, -1},  // a dead key
      {"", U'x', {}, -1, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.code) + " " + std::to_string(static_cast<int>(c.character)));
    const auto key = TranslateWebKey(c.code, c.character, c.mods);
    if (c.want_scan < 0) {
      EXPECT_FALSE(key.has_value());
      continue;
    }
    ASSERT_TRUE(key.has_value());
    EXPECT_EQ(key->character, c.want_character);
    EXPECT_EQ(key->scan, c.want_scan);
  }
}

constexpr double kCyclesPerSample = static_cast<double>(kPitHz) / kAudioRate;

int SoundingSamples(const SoundChunk& chunk) {
  int n = 0;
  for (const float s : chunk.samples) n += std::abs(s) > 1e-4f;
  return n;
}

TEST(WebSpeaker, ATickOfATenthIsRenderedWholeAndAlone) {
  Speaker speaker;
  WebSpeakerRenderer renderer;
  const int64_t start = 10 * kCyclesPerTick;
  const int64_t end = speaker.Tone(start, 100, 0.1);
  const SoundChunk chunk = renderer.Render(speaker, end);
  EXPECT_FALSE(chunk.continues);
  EXPECT_DOUBLE_EQ(chunk.start_cycles, static_cast<double>(start));
  // 0.1 tick at 48 kHz is 263.6 samples: the click keeps its length to a sample.
  EXPECT_NEAR(static_cast<double>(chunk.samples.size()), 0.1 * kCyclesPerTick / kCyclesPerSample, 1.0);
  EXPECT_GT(SoundingSamples(chunk), 250);
  // Nothing new: nothing to play.
  EXPECT_TRUE(renderer.Render(speaker, end).samples.empty());
}

TEST(WebSpeaker, SoundsCloseTogetherFollowSampleForSampleAndLateOnesStartAfresh) {
  Speaker speaker;
  WebSpeakerRenderer renderer;
  const int64_t first_end = speaker.Tone(0, 200, 0.3);
  const SoundChunk first = renderer.Render(speaker, first_end);
  // Queued behind the first: it follows on, with no sample lost or doubled between them.
  const int64_t second_end = speaker.Tone(first_end / 2, 300, 0.5);
  const SoundChunk second = renderer.Render(speaker, second_end);
  EXPECT_TRUE(second.continues);
  EXPECT_NEAR(second.start_cycles, first.start_cycles + kCyclesPerSample * static_cast<double>(first.samples.size()),
              1e-6);
  // A second later: a chunk of its own, starting at its sound.
  const int64_t late = second_end + kPitHz;
  const int64_t third_end = speaker.Tone(late, 100, 0.2);
  const SoundChunk third = renderer.Render(speaker, third_end);
  EXPECT_FALSE(third.continues);
  EXPECT_DOUBLE_EQ(third.start_cycles, static_cast<double>(late));
}

TEST(WebSpeaker, APauseAloneIsNotPlayed) {
  Speaker speaker;
  WebSpeakerRenderer renderer;
  const int64_t end = speaker.Play(0, "MBP4");
  EXPECT_TRUE(renderer.Render(speaker, end).samples.empty());
}

// The browser's store is written at the end of every replacement; when it cannot be, the
// replacement fails with the store's reason, so the game takes its failure path.
TEST(WebStore, EveryReplacementEndsWithTheStoreWritten) {
  std::error_code made;
  const auto folder = os::MakePrivateDirectory(os::TemporaryFolder(), "korvane-web-", made);
  ASSERT_TRUE(folder) << made.message();
  const std::filesystem::path dir = *folder;
  GameFiles files(dir);
  int flushes = 0;
  bool store_works = true;
  files.flush_store = [&](std::string* error) {
    ++flushes;
    // The new file stands in the directory when the store is written.
    EXPECT_TRUE(files.Exists("KORVANE.SAV"));
    if (!store_works && error) *error = "the browser's store cannot be written (QuotaExceededError)";
    return store_works;
  };
  const uint8_t bytes[] = {'7'};
  std::string error;
  EXPECT_TRUE(files.ReplaceAtomically("KORVANE.SAV", "KORVANE.TEM", bytes, &error)) << error;
  EXPECT_EQ(flushes, 1);
  store_works = false;
  EXPECT_FALSE(files.ReplaceAtomically("KORVANE.SAV", "KORVANE.TEM", bytes, &error));
  EXPECT_EQ(flushes, 2);
  EXPECT_NE(error.find("QuotaExceededError"), std::string::npos) << error;
  EXPECT_FALSE(files.Present("KORVANE.TEM"));
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace korvane
