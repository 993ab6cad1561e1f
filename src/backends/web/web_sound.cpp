/*
 * Turns the part of the speaker's timeline not yet rendered into filtered samples, keeping the end
 * time and the filter's state between calls so that close sounds join without a break.
 */
#include "backends/web/web_sound.h"

#include <algorithm>
#include <cmath>

namespace korvane {

SoundChunk WebSpeakerRenderer::Render(const Speaker& speaker, int64_t end_cycles) {
  SoundChunk chunk;
  const double after = std::max(0.0, rendered_until_);
  if (end_cycles <= after) return chunk;
  const auto segments = speaker.SegmentsBetween(static_cast<int64_t>(std::floor(after)), end_cycles);
  double first_sound = -1;
  for (const auto& seg : segments) {
    if (seg.freq_hz <= 0 || seg.sound_cycles <= 0) continue;
    const double start = std::max(after, static_cast<double>(seg.start_cycles));
    const double end = static_cast<double>(seg.start_cycles + std::min(seg.sound_cycles, seg.length_cycles));
    if (end <= start) continue;
    if (first_sound < 0 || start < first_sound) first_sound = start;
  }
  // Silence leaves rendered_until_ alone, so the next call still measures its gap from the last
  // real sample.
  if (first_sound < 0) return chunk;
  chunk.continues = rendered_until_ >= 0 && first_sound - rendered_until_ < kJoinCycles;
  if (chunk.continues) {
    chunk.start_cycles = rendered_until_;
  } else {
    chunk.start_cycles = first_sound;
    filter_.Reset();
  }
  // Rounded up, so 10.5 samples become 11 and the chunk may pass end_cycles; rendered_until_ takes
  // that later end, and the next call repeats nothing.
  const auto count =
      static_cast<size_t>(std::ceil((static_cast<double>(end_cycles) - chunk.start_cycles) / cycles_per_sample_));
  chunk.samples.resize(count);
  RenderSquareWave(segments, chunk.start_cycles, cycles_per_sample_, chunk.samples);
  for (float& s : chunk.samples) s = filter_.Process(s);
  rendered_until_ = chunk.start_cycles + cycles_per_sample_ * static_cast<double>(count);
  return chunk;
}

}  // namespace korvane
