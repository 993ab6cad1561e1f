// The PC speaker in a web page: each stretch of the speaker's timeline is rendered once, when
// its sounds are queued, as the sound card renders it on the desktop (square wave, the same
// gentle filter), and handed to the browser to be played at its moment. Between sounds nothing
// is rendered or played at all.
#pragma once

#include <cstdint>
#include <vector>

#include "backends/present/speaker_audio.h"
#include "platform/speaker.h"
#include "platform/types.h"

namespace korvane {

struct SoundChunk {
  double start_cycles = 0;  // game time of the first sample
  bool continues = false;   // follows the previous chunk sample for sample
  std::vector<float> samples;
};

class WebSpeakerRenderer {
 public:
  // Sounds that begin within this long after the last chunk ends are joined to it, so that
  // the filter's state carries over and the gap plays as silence.
  static constexpr double kJoinCycles = kPitHz / 10.0;

  explicit WebSpeakerRenderer(int sample_rate = kAudioRate)
      : cycles_per_sample_(static_cast<double>(kPitHz) / sample_rate), filter_(sample_rate) {}

  // Everything the speaker holds up to `end_cycles` that is not rendered yet; no samples when
  // nothing new sounds there.
  SoundChunk Render(const Speaker& speaker, int64_t end_cycles);

 private:
  double cycles_per_sample_;
  double rendered_until_ = -1;  // game time after the last rendered sample; -1: none yet
  SpeakerFilter filter_;
};

}  // namespace korvane
