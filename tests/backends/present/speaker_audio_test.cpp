// The speaker through the sound card and Web Audio: the square wave, sample-accurate, its
// filter, and the timeline that keeps the buffers on the game clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "backends/present/speaker_audio.h"
#include "platform/speaker.h"
#include "platform/types.h"

namespace korvane {
namespace {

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

}  // namespace
}  // namespace korvane
