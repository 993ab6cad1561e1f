/*
 * Makes speaker sound in three separate steps: AudioTimeline gives the game time at which a buffer
 * starts, RenderSquareWave fills the buffer from the segments, and SpeakerFilter smooths it sample
 * by sample. The filter and the timeline carry state from one call to the next, so each serves one
 * continuous stream, with its buffers taken in order.
 */
#include "backends/present/speaker_audio.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/types.h"

namespace korvane {

namespace {

// The integral of a square wave of period `period` (high for the first half) from 0 to x.
double SquareIntegral(double x, double period) {
  // The integral climbs for half a period and falls back to 0 by its end, so whole periods add
  // nothing. At three quarters of a period it is a quarter period.
  const double r = x - std::floor(x / period) * period;
  return r <= period / 2 ? r : period - r;
}

}  // namespace

void RenderSquareWave(std::span<const SoundSegment> segments, double from_cycles, double cycles_per_sample,
                      std::span<float> out) {
  std::fill(out.begin(), out.end(), 0.0f);
  if (out.empty() || cycles_per_sample <= 0) return;
  const double to_cycles = from_cycles + cycles_per_sample * static_cast<double>(out.size());
  for (const auto& seg : segments) {
    if (seg.freq_hz <= 0 || seg.sound_cycles <= 0) continue;
    const double start = static_cast<double>(seg.start_cycles);
    const double end = start + static_cast<double>(std::min(seg.sound_cycles, seg.length_cycles));
    if (end <= from_cycles || start >= to_cycles) continue;
    const double period = static_cast<double>(kPitHz) / seg.freq_hz;
    // A segment that began before the buffer gives a negative position, which must be raised to 0
    // before the cast to an unsigned type.
    const auto first = static_cast<size_t>(std::max(0.0, std::floor((start - from_cycles) / cycles_per_sample)));
    const auto last = std::min(out.size(), static_cast<size_t>(std::ceil((end - from_cycles) / cycles_per_sample)));
    for (size_t k = first; k < last; ++k) {
      const double a = from_cycles + cycles_per_sample * static_cast<double>(k);
      // Positions count from the segment's start, so the wave's phase does not depend on where
      // buffers are cut.
      const double u = std::max(a, start) - start;
      const double v = std::min(a + cycles_per_sample, end) - start;
      if (v <= u) continue;
      // Example: with a period of 10 and samples of 4 cycles, the sample from 4 to 8 gives (2 - 4)
      // / 4 = -0.5, being high for one cycle and low for three. A sample only partly covered by
      // the tone comes out weaker in proportion.
      out[k] += static_cast<float>((SquareIntegral(v, period) - SquareIntegral(u, period)) / cycles_per_sample);
    }
  }
}

SpeakerFilter::SpeakerFilter(int sample_rate, double low_pass_hz, double high_pass_hz) {
  const double w0 = 2 * std::numbers::pi * low_pass_hz / sample_rate;
  const double alpha = std::sin(w0) / (2 * std::numbers::sqrt2 / 2);  // Q = 1/sqrt(2): no peak
  const double cosw = std::cos(w0);
  const double a0 = 1 + alpha;
  // Everything is divided by a0 here so that Process need not divide. These coefficients pass a
  // constant level at gain 1; removing it is left to the DC blocker.
  b0_ = (1 - cosw) / 2 / a0;
  b1_ = (1 - cosw) / a0;
  b2_ = b0_;
  a1_ = -2 * cosw / a0;
  a2_ = (1 - alpha) / a0;
  dc_pole_ = std::exp(-2 * std::numbers::pi * high_pass_hz / sample_rate);
}

void SpeakerFilter::Reset() { x1_ = x2_ = y1_ = y2_ = dc_x1_ = dc_y1_ = 0; }

float SpeakerFilter::Process(float x) {
  const double y = b0_ * x + b1_ * x1_ + b2_ * x2_ - a1_ * y1_ - a2_ * y2_;
  x2_ = x1_;
  x1_ = x;
  y2_ = y1_;
  y1_ = y;
  // For a steady input y - dc_x1_ is 0, and the output dies away by the factor dc_pole_ each
  // sample.
  const double out = y - dc_x1_ + dc_pole_ * dc_y1_;
  dc_x1_ = y;
  dc_y1_ = out;
  return static_cast<float>(out);
}

void AudioTimeline::Restart(int64_t earliest_cycles) {
  started_ = false;
  earliest_cycles_ = static_cast<double>(earliest_cycles);
}

void AudioTimeline::SkipSilence(int64_t now_cycles) {
  if (!started_) return;
  next_cycles_ = Target(now_cycles);
  lag_allowed_cycles_ = 0;
}

double AudioTimeline::NextBuffer(int64_t now_cycles, int samples) {
  const double target = static_cast<double>(now_cycles) - delay_cycles_;
  const double buffer_cycles = cycles_per_sample_ * samples;
  if (!started_) {
    started_ = true;
    next_cycles_ = target;
    lag_allowed_cycles_ = 0;
    // Example: with a target of 1000 and an earliest time of 400, the buffer starts at 400 and a
    // lag of 600 is allowed; without that allowance the next call could take the lag for a stall
    // and jump over the sound.
    if (earliest_cycles_ >= 0 && earliest_cycles_ < target) {
      next_cycles_ = earliest_cycles_;
      lag_allowed_cycles_ = target - earliest_cycles_;
    }
    earliest_cycles_ = -1;
  } else if (std::abs(next_cycles_ - target) > std::max(delay_cycles_, 2 * buffer_cycles) + lag_allowed_cycles_) {
    next_cycles_ = target;
    lag_allowed_cycles_ = 0;
  } else {
    // The allowance only shrinks along with the lag, so a later stall is not excused by an old
    // restart.
    lag_allowed_cycles_ = std::max(0.0, std::min(lag_allowed_cycles_, target - next_cycles_));
    // Follow the clock by at most a thousandth of the buffer: far below what an ear notices in
    // a tone's length, far above the drift of any sound card's clock.
    const double limit = buffer_cycles / 1000;
    // A 64th of the gap is taken each time, within the limit: for a buffer of 1000 cycles and a
    // gap of 640, 10 is cut to 1.
    next_cycles_ += std::clamp((target - next_cycles_) / 64, -limit, limit);
  }
  const double start = next_cycles_;
  next_cycles_ += buffer_cycles;
  return start;
}

}  // namespace korvane
