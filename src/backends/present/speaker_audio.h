// The PC speaker through the sound card or Web Audio: the speaker's timeline rendered as a
// square wave, sample by sample, softened by a filter like the speaker cone and the PC's case did.
#pragma once

#include <cstdint>
#include <span>

#include "platform/speaker.h"

namespace korvane {

constexpr int kAudioRate = 48000;

// Renders out.size() samples starting at game time `from_cycles`, each sample the mean level of
// the speaker over its interval: +1 or -1 while a tone sounds, 0 while it is silent. Tones and
// notes start and stop inside a sample exactly where the clock says, so the shortest click
// keeps its length.
void RenderSquareWave(std::span<const SoundSegment> segments, double from_cycles, double cycles_per_sample,
                      std::span<float> out);

// A gentle low-pass (two poles at 4.5 kHz) and a DC-blocking high-pass (20 Hz).
class SpeakerFilter {
 public:
  explicit SpeakerFilter(int sample_rate = kAudioRate, double low_pass_hz = 4500.0, double high_pass_hz = 20.0);
  float Process(float x);
  void Reset();

 private:
  double b0_ = 0, b1_ = 0, b2_ = 0, a1_ = 0, a2_ = 0;  // the low-pass biquad
  double x1_ = 0, x2_ = 0, y1_ = 0, y2_ = 0;
  double dc_pole_ = 0;  // the DC blocker
  double dc_x1_ = 0, dc_y1_ = 0;
};

// Keeps the sound card's samples on the game clock: each buffer starts where the last one
// ended, `delay_cycles` behind the clock, so a tone is heard whole that long after it is given.
// Small differences between the card's clock and ours are taken out slowly; after a stall
// (the card stopped, the machine slept) it starts afresh at the right place.
class AudioTimeline {
 public:
  AudioTimeline(double delay_cycles, double cycles_per_sample)
      : delay_cycles_(delay_cycles), cycles_per_sample_(cycles_per_sample) {}
  // The game time of the first sample of a buffer of `samples`, asked for at clock `now_cycles`.
  double NextBuffer(int64_t now_cycles, int samples);
  double CyclesPerSample() const { return cycles_per_sample_; }
  double DelayCycles() const { return delay_cycles_; }
  // The sound card is opened afresh after a silence: its first buffer starts no later than
  // `earliest_cycles`, so a sound given while it opened starts late rather than losing its
  // beginning; the lag is taken out slowly like any other.
  void Restart(int64_t earliest_cycles);
  // Where the next buffer would start if it follows on, and where it should start by the
  // clock: when nothing sounds between the two, the renderer says so and the buffers jump to
  // the clock at once instead of slowly, with nothing to cut.
  double Upcoming() const { return next_cycles_; }
  double Target(int64_t now_cycles) const { return static_cast<double>(now_cycles) - delay_cycles_; }
  void SkipSilence(int64_t now_cycles);

 private:
  double delay_cycles_;
  double cycles_per_sample_;
  double next_cycles_ = 0;
  bool started_ = false;
  double earliest_cycles_ = -1;    // for the first buffer after Restart; -1: none
  double lag_allowed_cycles_ = 0;  // how far behind a restart may leave the buffers
};

}  // namespace korvane
