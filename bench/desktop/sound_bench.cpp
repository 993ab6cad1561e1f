// How late after its moment each sound's first sample is heard, after a silence (the sound
// device opens again) and while the device is open, and whether each is heard whole.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <mutex>
#include <span>
#include <vector>

#include "backends/desktop/desktop_machine.h"
#include "desktop_bench.h"

namespace korvane {

namespace {

struct SoundRecord {
  int64_t start_cycles = 0;
  int64_t sound_cycles = 0;
  double first_sample_ms = -1;  // -1: not rendered yet
  double rendered_cycles = 0;
};

// Follows every sound through the buffers the sound card is given.
class SoundRecorder : public AudioObserver {
 public:
  // Records from here on; before, there is no machine to time the sounds by.
  void Start(const DesktopMachine& machine) { machine_.store(&machine); }

  void OnDeviceOpen(double open_ms) override {
    std::lock_guard lock(mutex_);
    longest_open_ms_ = std::max(longest_open_ms_, open_ms);
  }

  void OnBufferRendered(std::span<const SoundSegment> segments, double from, double step, int samples) override {
    const auto now = DesktopMachine::Clock::now();
    const DesktopMachine* machine = machine_.load();
    if (!machine) return;
    const double to = from + step * samples;
    std::lock_guard lock(mutex_);
    for (const auto& seg : segments) {
      if (seg.freq_hz <= 0 || seg.sound_cycles <= 0) continue;
      const double start = static_cast<double>(seg.start_cycles);
      const double end = start + static_cast<double>(std::min(seg.sound_cycles, seg.length_cycles));
      if (end <= from || start >= to) continue;
      auto it = std::find_if(records_.begin(), records_.end(),
                             [&](const SoundRecord& r) { return r.start_cycles == seg.start_cycles; });
      if (it == records_.end()) {
        records_.push_back({seg.start_cycles, std::min(seg.sound_cycles, seg.length_cycles)});
        it = records_.end() - 1;
      }
      if (it->first_sample_ms < 0) {
        // Heard at the callback, plus its place in the buffer, plus the buffer that plays first.
        const double offset_s = std::max(0.0, start - from) / step / kAudioRate;
        const double callback_ms =
            std::chrono::duration<double, std::milli>(now - machine->TimeOfCycles(seg.start_cycles)).count();
        it->first_sample_ms = callback_ms + 1000.0 * offset_s + 1000.0 * samples / kAudioRate;
      }
      it->rendered_cycles += std::min(end, to) - std::max(start, from);
    }
  }

  std::vector<SoundRecord> Records() {
    std::lock_guard lock(mutex_);
    return records_;
  }
  double LongestOpenMs() {
    std::lock_guard lock(mutex_);
    return longest_open_ms_;
  }

 private:
  std::atomic<const DesktopMachine*> machine_{nullptr};
  std::mutex mutex_;
  std::vector<SoundRecord> records_;
  double longest_open_ms_ = 0;
};

}  // namespace

int RunSoundBench(const DesktopOptions& options, int seconds) {
  SoundRecorder recorder;
  DesktopMachine m(options, &recorder);
  m.SetGraphicsMode();
  recorder.Start(m);
  std::map<int64_t, bool> given_after_silence;  // by start: the device was closed
  auto tone = [&](double hz, double ticks) {
    const bool closed = !m.SoundDeviceOpen();
    m.Tone(hz, ticks);
    given_after_silence[m.Sound().Segments().back().start_cycles] = closed;
  };
  const int64_t end_cycles = m.NowCycles() + static_cast<int64_t>(seconds) * kPitHz;
  int rounds = 0;
  while (m.NowCycles() < end_cycles) {
    for (int i = 0; i < 5 * 18 && m.SoundDeviceOpen(); ++i) m.WaitTicks(1);  // until it closes
    // Not always at a tick boundary: a few display lines in.
    m.WaitLines(rounds % 7 * 50);
    tone(1000, 0.1);  // the shortest click the game makes
    m.WaitTicks(3);
    tone(500, 1);
    m.WaitTicks(2);
    tone(1000, 0.1);
    m.PlayMusic("MBT200L16CDE");
    m.WaitTicks(10);
    ++rounds;
  }
  m.WaitTicks(5);  // the last ones heard
  const double step = static_cast<double>(kPitHz) / kAudioRate;
  double worst_after_silence = 0, worst_open = 0, sum_after_silence = 0;
  int after_silence = 0, open = 0, whole = 0, total = 0;
  for (const auto& r : recorder.Records()) {
    ++total;
    // Whole: to a sample at each end, and the thousandth by which the buffers may follow the
    // clock when the sound card's clock runs slow.
    const double buffer = step * 480;
    if (std::abs(r.rendered_cycles - static_cast<double>(r.sound_cycles)) <=
        2 * step + (r.sound_cycles + buffer) / 1000) {
      ++whole;
    } else {
      std::printf("sound: the sound at cycle %lld was heard for %.0f of its %lld cycles\n",
                  static_cast<long long>(r.start_cycles), r.rendered_cycles, static_cast<long long>(r.sound_cycles));
    }
    const auto it = given_after_silence.find(r.start_cycles);
    if (it != given_after_silence.end() && it->second) {
      ++after_silence;
      sum_after_silence += r.first_sample_ms;
      worst_after_silence = std::max(worst_after_silence, r.first_sample_ms);
    } else {
      ++open;
      worst_open = std::max(worst_open, r.first_sample_ms);
    }
  }
  std::printf(
      "sound: %d sounds given after a silence (the device opened again): first sample heard at most %.1f ms "
      "after the sound's moment (mean %.1f ms); %d with the device open: at most %.1f ms; %d of %d heard whole\n",
      after_silence, worst_after_silence, sum_after_silence / std::max(1, after_silence), open, worst_open, whole,
      total);
  std::printf("sound: opening the device took at most %.1f ms\n", recorder.LongestOpenMs());
  return whole == total && total > 0 ? 0 : 1;
}

}  // namespace korvane
