// The desktop machine's pure parts: keys, the picture's place and scaling, the mouse mapping,
// the speaker's square wave and filter, the command line, the pictures folder.
#include <gtest/gtest.h>

#include <unistd.h>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <numbers>

#include "backends/desktop/desktop_main.h"
#include "backends/desktop/desktop_options.h"
#include "backends/desktop/game_clock.h"
#include "backends/desktop/key_map.h"
#include "backends/desktop/picture_layout.h"
#include "backends/desktop/pictures_folder.h"
#include "backends/desktop/screen_picture.h"
#include "backends/desktop/speaker_audio.h"
#include "platform/types.h"

namespace korvane {
namespace {

// ---- Keys --------------------------------------------------------------------------------

struct KeyCase {
  SDL_Scancode scancode;
  uint16_t mod;
  KeyTranslation::Route route;
  uint8_t character, scan;
};

TEST(KeyMap, PressesBecomeThePcsPairs) {
  using R = KeyTranslation::Route;
  const KeyCase cases[] = {
      {SDL_SCANCODE_RETURN, KMOD_NONE, R::Keystroke, 13, 28},
      {SDL_SCANCODE_KP_ENTER, KMOD_NUM, R::Keystroke, 13, 28},
      {SDL_SCANCODE_ESCAPE, KMOD_NONE, R::Keystroke, 27, 1},
      {SDL_SCANCODE_BACKSPACE, KMOD_NONE, R::Keystroke, 8, 14},
      {SDL_SCANCODE_TAB, KMOD_NONE, R::Keystroke, 9, 15},
      {SDL_SCANCODE_SPACE, KMOD_NONE, R::Keystroke, 32, 57},
      {SDL_SCANCODE_UP, KMOD_NONE, R::Keystroke, 0, 72},
      {SDL_SCANCODE_LEFT, KMOD_NUM, R::Keystroke, 0, 75},
      {SDL_SCANCODE_RIGHT, KMOD_SHIFT, R::Keystroke, 0, 77},
      {SDL_SCANCODE_DOWN, KMOD_NONE, R::Keystroke, 0, 80},
      {SDL_SCANCODE_HOME, KMOD_NONE, R::Keystroke, 0, 71},
      {SDL_SCANCODE_END, KMOD_NONE, R::Keystroke, 0, 79},
      {SDL_SCANCODE_PAGEUP, KMOD_NONE, R::Keystroke, 0, 73},
      {SDL_SCANCODE_PAGEDOWN, KMOD_NONE, R::Keystroke, 0, 81},
      {SDL_SCANCODE_INSERT, KMOD_NONE, R::Keystroke, 0, 82},
      {SDL_SCANCODE_DELETE, KMOD_NONE, R::Keystroke, 0, 83},
      {SDL_SCANCODE_F1, KMOD_NONE, R::Keystroke, 0, 59},
      {SDL_SCANCODE_F10, KMOD_NONE, R::Keystroke, 0, 68},
      {SDL_SCANCODE_F12, KMOD_NONE, R::Keystroke, 0, 134},
      {SDL_SCANCODE_F1, KMOD_LSHIFT, R::Keystroke, 0, 84},
      {SDL_SCANCODE_LEFT, KMOD_LCTRL, R::Keystroke, 0, 115},
      // The keypad: digits with Num Lock, cursor keys without; Shift turns it round.
      {SDL_SCANCODE_KP_4, KMOD_NUM, R::Keystroke, '4', 75},
      {SDL_SCANCODE_KP_4, KMOD_NONE, R::Keystroke, 0, 75},
      {SDL_SCANCODE_KP_4, KMOD_NUM | KMOD_LSHIFT, R::Keystroke, 0, 75},
      {SDL_SCANCODE_KP_8, KMOD_NONE, R::Keystroke, 0, 72},
      {SDL_SCANCODE_KP_0, KMOD_NUM, R::Keystroke, '0', 82},
      {SDL_SCANCODE_KP_PERIOD, KMOD_NONE, R::Keystroke, 0, 83},
      {SDL_SCANCODE_KP_5, KMOD_NONE, R::Ignore, 0, 0},
      {SDL_SCANCODE_KP_PLUS, KMOD_NONE, R::Keystroke, '+', 78},
      // Characters come from the layout's text; the press gives the scan code of its place.
      {SDL_SCANCODE_A, KMOD_NONE, R::Text, 0, 30},
      {SDL_SCANCODE_Q, KMOD_CAPS, R::Text, 0, 16},
      {SDL_SCANCODE_1, KMOD_LSHIFT, R::Text, 0, 2},
      {SDL_SCANCODE_SLASH, KMOD_NONE, R::Text, 0, 53},
      {SDL_SCANCODE_Y, KMOD_RALT, R::Text, 0, 21},  // AltGr types characters
      {SDL_SCANCODE_S, KMOD_LALT, R::Keystroke, 0, 31},
      {SDL_SCANCODE_C, KMOD_LCTRL, R::Keystroke, 3, 46},
      {SDL_SCANCODE_LSHIFT, KMOD_LSHIFT, R::Ignore, 0, 0},
  };
  for (const auto& c : cases) {
    const KeyTranslation t = TranslateKeyDown(c.scancode, c.mod);
    SCOPED_TRACE(static_cast<int>(c.scancode));
    SCOPED_TRACE(c.mod);
    EXPECT_EQ(t.route, c.route);
    if (c.route != KeyTranslation::Route::Ignore) {
      EXPECT_EQ(t.key.character, c.character);
      EXPECT_EQ(t.key.scan, c.scan);
    }
  }
}

TEST(KeyMap, TypedTextBecomesCodePage437) {
  const std::pair<const char*, std::vector<int>> cases[] = {
      {"a", {'a'}},
      {"Z", {'Z'}},
      {"7", {'7'}},
      {"\xc3\xa9", {130}},            // é
      {"\xc3\x9c", {154}},            // Ü
      {"\xc3\x9f", {225}},            // ß
      {"\xe2\x82\xac", {}},           // € is not on the PC
      {"\xc3", {}},                   // cut off
      {"a\xe2\x88\x9e", {'a', 236}},  // ∞
  };
  for (const auto& [utf8, want] : cases) {
    std::vector<int> got;
    for (char32_t c : DecodeUtf8(utf8)) {
      if (auto pc = UnicodeToCp437(c)) got.push_back(*pc);
    }
    EXPECT_EQ(got, want) << utf8;
  }
}

// ---- The picture in the window --------------------------------------------------------------

TEST(PictureLayout, KeepsTheShapeBetweenBlackBars) {
  struct Case {
    int w, h, sw, sh;
    Aspect aspect;
    PixelRect want;
  };
  const Case cases[] = {
      {640, 480, 640, 350, Aspect::FourThree, {0, 0, 640, 480}},
      {1280, 960, 640, 350, Aspect::FourThree, {0, 0, 1280, 960}},
      {1920, 1080, 640, 350, Aspect::FourThree, {240, 0, 1440, 1080}},  // bars left and right
      {800, 800, 640, 350, Aspect::FourThree, {0, 100, 800, 600}},      // bars above and below
      {640, 480, 640, 400, Aspect::FourThree, {0, 0, 640, 480}},        // text fills 4:3 too
      {640, 350, 640, 350, Aspect::Square, {0, 0, 640, 350}},
      {640, 480, 640, 350, Aspect::Square, {0, 65, 640, 350}},
      {1280, 700, 640, 400, Aspect::Square, {80, 0, 1120, 700}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PictureRect(c.w, c.h, c.sw, c.sh, c.aspect), c.want) << c.w << "x" << c.h;
  }
}

TEST(PictureLayout, SharpScalingEnlargesByWholeNumbersThenOnlyShrinks) {
  struct Case {
    PixelRect rect;
    SharpFactors want;
  };
  const Case cases[] = {
      {{0, 0, 640, 350}, {1, 1}},     {{0, 0, 640, 480}, {1, 2}}, {{0, 0, 1280, 960}, {2, 3}},
      {{240, 0, 1440, 1080}, {3, 4}}, {{0, 0, 320, 240}, {1, 1}},
  };
  for (const auto& c : cases) {
    const SharpFactors f = SharpScaleFactors(c.rect, 640, 350);
    EXPECT_EQ(f, c.want) << c.rect.w << "x" << c.rect.h;
    EXPECT_GE(640 * f.x, std::min(c.rect.w, 640 * f.x));
    EXPECT_GE(350 * f.y, c.rect.h > 350 ? c.rect.h : 0);
  }
  EXPECT_EQ(SharpScaleFactors({0, 0, 20000, 20000}, 640, 350, 4096), (SharpFactors{6, 11}));
}

TEST(PictureLayout, WindowSizes) {
  EXPECT_EQ(WindowForScale(1, Aspect::FourThree), (WindowSize{640, 480}));
  EXPECT_EQ(WindowForScale(2, Aspect::FourThree), (WindowSize{1280, 960}));
  EXPECT_EQ(WindowForScale(3, Aspect::Square), (WindowSize{1920, 1050}));
  EXPECT_EQ(DefaultScale(1920, 1040, Aspect::FourThree), 2);
  EXPECT_EQ(DefaultScale(1280, 1024, Aspect::FourThree), 1);  // no room for the frame at 2
  EXPECT_EQ(DefaultScale(3840, 2120, Aspect::FourThree), 4);
  EXPECT_EQ(DefaultScale(800, 600, Aspect::FourThree), 1);
  EXPECT_EQ(DefaultScale(300, 200, Aspect::FourThree), 1);  // never below 1
}

TEST(PictureLayout, WindowPositionsMapToGamePixelsAndClamp) {
  const PixelRect letterboxed{240, 0, 1440, 1080};  // 1920 x 1080 at 4:3
  struct Case {
    int wx, wy;
    GamePoint want;
  };
  const Case cases[] = {
      {240, 0, {0, 0}},     {1679, 1079, {639, 349}}, {0, 500, {0, 162}},  // left bar: column 0
      {1900, -5, {639, 0}}, {960, 540, {320, 175}},   {241, 2, {0, 0}},   {243, 4, {1, 1}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(WindowToGame(c.wx, c.wy, letterboxed), c.want) << c.wx << "," << c.wy;
  }
  // Setting the pointer and reading it back gives the same pixel, at every size at least as
  // big as the game's screen.
  for (const PixelRect& r :
       {PixelRect{0, 0, 640, 480}, PixelRect{0, 0, 1280, 960}, letterboxed, PixelRect{0, 65, 640, 350}}) {
    for (int x = 0; x < 640; x += 7) {
      for (int y = 0; y < 350; y += 5) {
        const GamePoint w = GameToWindow(x, y, r);
        ASSERT_EQ(WindowToGame(w.x, w.y, r), (GamePoint{x, y})) << r.w << "x" << r.h;
      }
    }
  }
}

TEST(ScreenPicture, PointerIsAWhiteArrowWithABlackOutlineAndItsTipAtTheHotSpot) {
  std::vector<uint32_t> picture(640 * 350, EgaArgb(1));
  DrawPointer(picture, 640, 350, 100, 50);
  auto at = [&](int x, int y) { return picture[static_cast<size_t>(y) * 640 + x]; };
  EXPECT_EQ(at(100, 50), EgaArgb(0));  // the tip
  EXPECT_EQ(at(99, 50), EgaArgb(1));
  EXPECT_EQ(at(100, 49), EgaArgb(1));
  EXPECT_EQ(at(102, 55), EgaArgb(15));  // inside
  EXPECT_EQ(at(111, 61), EgaArgb(0));   // the outline's right end
  // Near the corner the parts off the screen are left out.
  DrawPointer(picture, 640, 350, 635, 340);
  EXPECT_EQ(at(635, 340), EgaArgb(0));
  EXPECT_EQ(EgaArgb(6), 0xFFAA5500u);  // brown
  EXPECT_EQ(EgaArgb(8), 0xFF555555u);
}

// ---- The speaker -----------------------------------------------------------------------------

constexpr double kCyclesPerSample = static_cast<double>(kPitHz) / kAudioRate;

std::vector<float> Render(const Speaker& speaker, double from, size_t n) {
  std::vector<float> out(n);
  const auto segs = speaker.Segments();
  RenderSquareWave(segs, from, kCyclesPerSample, out);
  return out;
}

TEST(SpeakerAudio, ShortestClickKeepsItsLengthWhereverItFalls) {
  // A 0.1-tick tone lasts 6554 cycles: 263.65 samples at 48 kHz.
  for (const double offset : {0.0, 0.3, 0.5, 0.9}) {
    Speaker speaker;
    const int64_t start = 100000;
    speaker.Tone(start, 100, 0.1);
    // Sample 0 begins `offset` samples before the tone.
    const double from = start - offset * kCyclesPerSample - 10 * kCyclesPerSample;
    const auto out = Render(speaker, from, 400);
    double sounding = 0;
    size_t first = out.size(), last = 0;
    for (size_t i = 0; i < out.size(); ++i) {
      sounding += out[i];
      if (out[i] != 0) {
        first = std::min(first, i);
        last = i;
      }
    }
    // 100 Hz: a half period high (5965.9 cycles), then 588.1 cycles low.
    const double period = kPitHz / 100.0;
    EXPECT_NEAR(sounding, (period - 6554) / kCyclesPerSample, 1e-3) << offset;
    EXPECT_EQ(first, 10u);
    EXPECT_NEAR(static_cast<double>(last - first), 263.65 + offset, 1.0);
  }
}

TEST(SpeakerAudio, SquareWaveHasItsFrequencyAndQueuedNotesFollowEachOther) {
  Speaker speaker;
  speaker.Tone(0, 200, 1.0);  // one tick at 200 Hz
  speaker.Tone(0, 300, 0.5);  // queued after it
  const size_t n = static_cast<size_t>(1.5 * kCyclesPerTick / kCyclesPerSample) + 100;
  const auto out = Render(speaker, 0, n);
  auto sign_changes = [&](size_t a, size_t b) {
    int changes = 0;
    for (size_t i = a + 1; i < b; ++i) changes += (out[i] > 0) != (out[i - 1] > 0);
    return changes;
  };
  const auto tick_samples = static_cast<size_t>(kCyclesPerTick / kCyclesPerSample);  // 2636
  // 200 Hz for 54.9 ms: 22 half periods, so 21 or 22 changes inside.
  EXPECT_NEAR(sign_changes(0, tick_samples), 21.5, 1.0);
  EXPECT_NEAR(sign_changes(tick_samples + 1, tick_samples + tick_samples / 2), 16.0, 1.5);
  for (size_t i = 0; i < tick_samples + tick_samples / 2 - 1; ++i) ASSERT_NE(out[i], 0.0f) << i;
  for (size_t i = tick_samples + tick_samples / 2 + 2; i < n; ++i) ASSERT_EQ(out[i], 0.0f) << i;
}

TEST(SpeakerAudio, FilterTakesTheEdgeOffAndBlocksDc) {
  auto gain_at = [](double hz) {
    SpeakerFilter f;
    double peak = 0;
    for (int i = 0; i < kAudioRate; ++i) {
      const float y = f.Process(static_cast<float>(std::sin(2 * std::numbers::pi * hz * i / kAudioRate)));
      if (i > kAudioRate / 2) peak = std::max(peak, static_cast<double>(std::abs(y)));
    }
    return peak;
  };
  EXPECT_NEAR(gain_at(220), 1.0, 0.02);  // the game's notes pass
  EXPECT_NEAR(gain_at(1000), 1.0, 0.05);
  EXPECT_NEAR(gain_at(4500), 0.707, 0.05);
  EXPECT_LT(gain_at(15000), 0.12);  // the harsh harmonics do not
  SpeakerFilter f;
  float y = 0;
  for (int i = 0; i < kAudioRate; ++i) y = f.Process(1.0f);  // the speaker held on
  EXPECT_LT(std::abs(y), 0.01);
}

TEST(SpeakerAudio, TimelineBuffersFollowEachOtherOnTheGameClock) {
  const double buffer = 256 * kCyclesPerSample;
  AudioTimeline timeline(2.5 * buffer, kCyclesPerSample);
  int64_t now = 1'000'000;
  double expected = timeline.NextBuffer(now, 256);
  EXPECT_DOUBLE_EQ(expected, now - 2.5 * buffer);
  // Regular callbacks with some jitter: buffers join without gap or overlap beyond a hair.
  for (int i = 0; i < 1000; ++i) {
    expected += buffer;
    now += static_cast<int64_t>(buffer) + (i % 3 - 1) * 500;
    const double start = timeline.NextBuffer(now, 256);
    ASSERT_NEAR(start, expected, buffer / 1000 + 1e-6);
    expected = start;
  }
  // After a stall of a second it starts again behind the clock.
  now += kPitHz;
  EXPECT_DOUBLE_EQ(timeline.NextBuffer(now, 256), now - 2.5 * buffer);
}

TEST(SpeakerAudio, TimelineAfterReopeningStartsLateRatherThanCuttingTheFirstSound) {
  const double buffer = 480 * kCyclesPerSample;
  const double delay = 1.5 * buffer;
  const int64_t sound_at = 5'000'000;
  // The device opened quickly: the first buffer starts behind the clock as always, before the sound.
  {
    AudioTimeline timeline(delay, kCyclesPerSample);
    timeline.Restart(sound_at);
    const int64_t now = sound_at + static_cast<int64_t>(buffer / 2);
    EXPECT_DOUBLE_EQ(timeline.NextBuffer(now, 480), now - delay);
  }
  // It took 30 ms: the first buffer starts at the sound, and the buffers join on from there
  // (no jump that would cut the sound) while the lag shrinks.
  AudioTimeline timeline(delay, kCyclesPerSample);
  timeline.Restart(sound_at);
  int64_t now = sound_at + kPitHz * 30 / 1000;
  double expected = timeline.NextBuffer(now, 480);
  EXPECT_DOUBLE_EQ(expected, sound_at);
  for (int i = 0; i < 200; ++i) {
    now += static_cast<int64_t>(buffer);
    const double start = timeline.NextBuffer(now, 480);
    ASSERT_NEAR(start, expected + buffer, buffer / 1000 + 1e-6) << i;
    expected = start;
  }
  EXPECT_LT(now - delay - (expected + buffer), kPitHz * 15 / 1000);
  // In a silence it rejoins the clock at once.
  timeline.SkipSilence(now);
  EXPECT_DOUBLE_EQ(timeline.NextBuffer(now, 480), now - delay);
}

// ---- The game clock at the player's speed --------------------------------------------------------

TEST(ScaledClock, ChangesOfSpeedNeverMakeGameTimeJumpAndWaitsEndOnTheirCycle) {
  using C = ScaledClock::Clock;
  const C::time_point t0{};
  ScaledClock clock(t0);
  EXPECT_EQ(clock.CyclesAt(t0 + std::chrono::seconds(1)), kPitHz);
  // Each change at the moment the last one left off: the readings just before and at the
  // change meet, and each second then runs at the new rate.
  C::time_point t = t0 + std::chrono::milliseconds(1234);
  for (int percent : {200, 25, 800, 100, 150, 400}) {
    SCOPED_TRACE(percent);
    const int64_t before = clock.CyclesAt(t);
    clock.SetPercent(percent, t);
    EXPECT_EQ(clock.Percent(), percent);
    EXPECT_EQ(clock.CyclesAt(t), before);
    EXPECT_LE(clock.CyclesAt(t - std::chrono::nanoseconds(1)), before);
    EXPECT_NEAR(clock.CyclesAt(t + std::chrono::seconds(1)) - before, kPitHz * percent / 100, 1);
    // A wait to a tick boundary ends at the first nanosecond the clock reads it.
    for (int64_t ticks = 1; ticks <= 40; ticks += 13) {
      const int64_t target = (before / kCyclesPerTick + ticks) * kCyclesPerTick;
      const C::time_point end = clock.TimeOfCycles(target);
      EXPECT_GE(clock.CyclesAt(end), target);
      EXPECT_LT(clock.CyclesAt(end - std::chrono::nanoseconds(1)), target);
    }
    t += std::chrono::milliseconds(777);
  }
}

// The window replay's pace: Space stops and starts the clock, + and - double and halve it.
// Every step goes on from where the clock stands; a stopped clock reads the same all along,
// and a wait for a later cycle never ends until it runs again.
TEST(ScaledClock, AReplaysPausesAndSpeedStepsKeepItsTimeContinuous) {
  using C = ScaledClock::Clock;
  const C::time_point t0{};
  ScaledClock clock(t0);
  struct Step {
    int percent;
    bool stopped;
  };
  C::time_point t = t0 + std::chrono::milliseconds(500);
  for (const Step step : {Step{200, false}, Step{200, true}, Step{800, true}, Step{800, false}, Step{400, false},
                          Step{400, true}, Step{100, false}, Step{100, true}, Step{100, false}}) {
    SCOPED_TRACE(std::to_string(step.percent) + (step.stopped ? "% stopped" : "%"));
    const int64_t before = clock.CyclesAt(t);
    clock.SetPercent(step.percent, t);
    clock.SetStopped(step.stopped, t);
    EXPECT_EQ(clock.Stopped(), step.stopped);
    EXPECT_EQ(clock.CyclesAt(t), before);
    const int64_t target = before + kCyclesPerTick;
    if (step.stopped) {
      EXPECT_EQ(clock.CyclesAt(t + std::chrono::seconds(5)), before);
      EXPECT_EQ(clock.TimeOfCycles(target), C::time_point::max());
      EXPECT_LE(clock.TimeOfCycles(before), t);
    } else {
      EXPECT_NEAR(clock.CyclesAt(t + std::chrono::seconds(1)) - before, kPitHz * step.percent / 100, 1);
      const C::time_point end = clock.TimeOfCycles(target);
      EXPECT_GE(clock.CyclesAt(end), target);
      EXPECT_LT(clock.CyclesAt(end - std::chrono::nanoseconds(1)), target);
    }
    t += std::chrono::milliseconds(333);
  }
}

// ---- Command line and pictures folder ------------------------------------------------------------

TEST(DesktopOptions, ParsesEveryOptionAndRefusesBadOnes) {
  using A = ParsedCommandLine::Action;
  auto parse = [](std::vector<std::string> a) { return ParseDesktopCommandLine(a); };
  const auto all = parse({"--dir", "/tmp/g", "--aspect", "square", "--scale", "3", "--fullscreen", "--no-mouse",
                          "--speaker=raw", "--volume", "0", "--record", "/tmp/g/a.krec"});
  ASSERT_EQ(all.action, A::Run);
  EXPECT_EQ(all.options.game_dir, "/tmp/g");
  EXPECT_EQ(all.options.aspect, Aspect::Square);
  EXPECT_EQ(all.options.scale, 3);
  EXPECT_TRUE(all.options.fullscreen);
  EXPECT_FALSE(all.options.mouse);
  EXPECT_EQ(all.options.speaker, SpeakerModel::Raw);
  EXPECT_EQ(all.options.volume, 0);
  EXPECT_EQ(parse({"--renderer", "software"}).options.renderer, RendererChoice::Software);
  EXPECT_EQ(parse({"--renderer=accelerated"}).options.renderer, RendererChoice::Accelerated);
  EXPECT_EQ(parse({"--renderer", "auto"}).options.renderer, RendererChoice::Auto);
  EXPECT_EQ(all.options.record_file, "/tmp/g/a.krec");
  EXPECT_EQ(parse({"--replay=last-game.krec"}).options.replay_file, "last-game.krec");
  const auto plain = parse({});
  EXPECT_EQ(plain.options.renderer, RendererChoice::Auto);
  EXPECT_EQ(plain.action, A::Run);
  EXPECT_EQ(plain.options.volume, 50);
  EXPECT_EQ(plain.options.aspect, Aspect::FourThree);
  EXPECT_EQ(parse({"--help"}).action, A::Help);
  EXPECT_EQ(parse({"--version"}).action, A::Version);
  for (const auto& bad :
       std::vector<std::vector<std::string>>{{"--frobnicate"},
                                             {"--volume", "101"},
                                             {"--volume"},
                                             {"--scale", "0"},
                                             {"--scale", "2x"},
                                             {"--aspect", "wide"},
                                             {"--speaker", "loud"},
                                             {"--renderer", "opengl"},
                                             {"--renderer"},
                                             {"--fullscreen=yes"},
                                             {"game.sav"},
                                             // The measurements live in korvane_desktop_bench, not in the game.
                                             {"--pacing-test", "5"},
                                             {"--sound-test", "5"},
                                             {"--record"},
                                             {"--replay"},
                                             {"--replay="}}) {
    EXPECT_EQ(parse(bad).action, A::Error) << bad[0];
  }
  for (const char* option : {"--dir", "--aspect", "--scale", "--fullscreen", "--no-mouse", "--speaker", "--volume",
                             "--renderer", "--palette", "--help", "--version", "--headless", "--script", "--out",
                             "--clock", "--max-ticks", "--record", "--replay", "--animation"}) {
    EXPECT_NE(UsageText().find(option), std::string::npos) << option;
  }
}

TEST(DesktopOptions, SpeedOptionAndItsSteps) {
  using A = ParsedCommandLine::Action;
  EXPECT_EQ(ParseDesktopCommandLine({}).options.speed_percent, 100);
  EXPECT_EQ(ParseDesktopCommandLine({"--speed", "200"}).options.speed_percent, 200);
  EXPECT_EQ(ParseDesktopCommandLine({"--speed=25"}).options.speed_percent, 25);
  for (const char* bad : {"24", "401", "fast", "", "150%"}) {
    const auto cl = ParseDesktopCommandLine({"--speed", bad});
    EXPECT_EQ(cl.action, A::Error) << bad;
    EXPECT_NE(cl.error.find("--speed"), std::string::npos) << cl.error;
  }
  EXPECT_NE(UsageText().find("--speed"), std::string::npos);
  struct Step {
    int from, direction, to;
  } steps[] = {{100, 1, 150}, {150, 1, 200}, {200, 1, 300}, {300, 1, 400}, {400, 1, 400},  {800, 1, 400}, {100, -1, 75},
               {75, -1, 50},  {50, -1, 25},  {25, -1, 25},  {125, 1, 150}, {125, -1, 100}, {800, -1, 400}};
  for (const Step& st : steps) EXPECT_EQ(SpeedStep(st.from, st.direction), st.to) << st.from << " " << st.direction;
}

TEST(DesktopOptions, ABadStartNamesTheOptionInOneLineAndPointsToTheHelp) {
  const auto cl = ParseDesktopCommandLine({"--frobnicate"});
  const std::string text = BadStartText(cl.error);
  EXPECT_EQ(text, "korvane: unknown option '--frobnicate'\nTry 'korvane --help' for more information.\n");
  EXPECT_EQ(text.find("Usage"), std::string::npos);
  // --help lists the game's own keys as well as the window's.
  for (const char* key : {"arrows, Enter", "P / B", "U ", "V / L", "C ", "S ", "N / Q", "Ctrl+F11 / Ctrl+F12"}) {
    EXPECT_NE(UsageText().find(key), std::string::npos) << key;
  }
}

TEST(DesktopMain, MissingPicturesNameTheFolderAndTheWayOut) {
  const auto dir = std::filesystem::temp_directory_path() / ("korvane-missing-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  for (const char* name : {"KORVANE.OV0", "KORVANE.OV2", "KORVANE.OV3"}) std::ofstream(dir / name) << "x";
  const std::string text = MissingPicturesText(dir);
  EXPECT_NE(text.find(dir.string()), std::string::npos) << text;
  EXPECT_NE(text.find("KORVANE.OV1"), std::string::npos) << text;
  EXPECT_EQ(text.find("KORVANE.OV0"), std::string::npos) << text;
  EXPECT_NE(text.find("./play"), std::string::npos) << text;
  EXPECT_NE(text.find("--dir"), std::string::npos) << text;
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1);
  std::ofstream(dir / "KORVANE.OV1") << "x";
  EXPECT_EQ(MissingPicturesText(dir), "");
  std::filesystem::remove_all(dir);
}

TEST(PictureLayout, TheWindowFitsTheUsableDesktop) {
  struct Case {
    const char* name;
    int scale;
    PixelRect usable;
    Aspect aspect;
    int want_scale;
    bool reduced;
  } cases[] = {
      {"the default on a 1280 x 1024 screen", 0, {0, 0, 1280, 1024}, Aspect::FourThree, 1, false},
      {"scale 1 fits", 1, {0, 0, 1280, 1024}, Aspect::FourThree, 1, false},
      {"scale 9 is cut", 9, {0, 0, 1280, 1024}, Aspect::FourThree, 1, true},
      {"scale 3 on a 4K desktop below a panel", 3, {0, 40, 3840, 2120}, Aspect::FourThree, 3, false},
      {"scale 5 on a 4K desktop is cut to 4", 5, {0, 40, 3840, 2120}, Aspect::FourThree, 4, true},
      {"square pixels, second monitor", 4, {1920, 0, 1920, 1080}, Aspect::Square, 2, true},
      {"a desktop smaller than scale 1", 1, {0, 0, 600, 400}, Aspect::FourThree, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const WindowPlacement p = PlaceWindow(c.scale, c.usable, c.aspect);
    EXPECT_EQ(p.scale, c.want_scale);
    EXPECT_EQ(p.reduced, c.reduced);
    EXPECT_GE(p.rect.x, c.usable.x);
    EXPECT_GE(p.rect.y, c.usable.y);
    EXPECT_LE(p.rect.x + p.rect.w, c.usable.x + c.usable.w);
    EXPECT_LE(p.rect.y + p.rect.h, c.usable.y + c.usable.h);
    const WindowSize full = WindowForScale(p.scale, c.aspect);
    if (c.usable.w >= full.w + 32 && c.usable.h >= full.h + 48) {
      EXPECT_EQ(p.rect.w, full.w);
      EXPECT_EQ(p.rect.h, full.h);
    } else {
      EXPECT_NEAR(static_cast<double>(p.rect.w) / p.rect.h, static_cast<double>(full.w) / full.h, 0.01);
    }
  }
}

TEST(PicturesFolder, FollowsTheUsersSettings) {
  const auto home = std::filesystem::temp_directory_path() / ("korvane-home-" + std::to_string(::getpid()));
  std::filesystem::create_directories(home / ".config");
  std::map<std::string, std::string> env = {{"HOME", home.string()}};
  auto lookup = [&](const char* name) -> std::optional<std::string> {
    auto it = env.find(name);
    if (it == env.end()) return std::nullopt;
    return it->second;
  };
  EXPECT_EQ(PicturesFolder(lookup), home / "Pictures");
  std::ofstream(home / ".config" / "user-dirs.dirs") << "# set by xdg-user-dirs\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
                                                     << "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n";
  EXPECT_EQ(PicturesFolder(lookup), home / "Bilder");
  env["XDG_PICTURES_DIR"] = "/srv/shots";
  EXPECT_EQ(PicturesFolder(lookup), "/srv/shots");

  std::ofstream(home / "korvane-20240101-120000.png") << "x";
  EXPECT_EQ(NewScreenshotPath(home, "20240101-120000"), home / "korvane-20240101-120000-2.png");
  EXPECT_EQ(NewScreenshotPath(home, "20240101-120001"), home / "korvane-20240101-120001.png");
  std::filesystem::remove_all(home);
}

}  // namespace
}  // namespace korvane
