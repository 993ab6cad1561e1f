// The desktop machine's sound card: opened while the speaker has something to play and closed
// after a silence, fed from its own thread with the speaker's timeline rendered a little
// behind the clock (the square wave and its filter are in speaker_audio).
#include "backends/desktop/desktop_machine.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>

#include "platform/os.h"

namespace korvane {

namespace {

constexpr int kAudioBufferSamples = 480;  // 10 ms at 48 kHz
// How far behind the clock the sound card plays, in buffers: a tone given at any moment falls
// into a buffer not yet rendered, with half a buffer to spare for a late callback. A tone is
// heard this long plus one buffer after it is given: 15 + 10 ms.
constexpr double kAudioDelayBuffers = 1.5;
// After this long with nothing to play the sound device is closed, until the next sound.
constexpr int64_t kSilenceBeforeCloseCycles = kPitHz * 3 / 2;

}  // namespace

// ---- Opening and closing ---------------------------------------------------------------------

void DesktopMachine::OpenAudioOnce() {
  if (audio_.tried) return;
  audio_.tried = true;
  OpenAudio();
}

void DesktopMachine::OpenAudio() {
  if (options_.volume == 0) return;  // nothing to hear: no sound card kept busy
  // The sound libraries SDL tries in turn write their own complaints to stderr when there is no
  // sound device; the player gets our one line instead.
  std::optional<os::QuietStderr> quiet(std::in_place);
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    quiet.reset();
    std::fprintf(stderr, "korvane: no sound (%s); the game plays on silently\n", SDL_GetError());
    return;
  }
  quiet.reset();
  AudioState& a = audio_;
  a.want.freq = kAudioRate;
  a.want.format = AUDIO_F32SYS;
  a.want.channels = 1;
  a.want.samples = kAudioBufferSamples;
  a.want.callback = &DesktopMachine::AudioCallback;
  a.want.userdata = this;
  a.scratch.resize(kAudioBufferSamples * 4);
  const double level = options_.volume / 100.0;
  a.gain = static_cast<float>(0.5 * level * level);  // loudness grows about as the ear hears it
  if (!OpenAudioDevice()) {
    std::fprintf(stderr, "korvane: no sound (%s); the game plays on silently\n", SDL_GetError());
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return;
  }
  a.available = true;
}

bool DesktopMachine::NoSoundDevice() const { return audio_.tried && !audio_.available && options_.volume > 0; }

void DesktopMachine::MuteKey() {
  OpenAudioOnce();  // whether there is a device is known once it was looked for
  if (NoSoundDevice()) {
    ShowWindowMessage("NO SOUND DEVICE");
    return;
  }
  audio_.muted.store(!audio_.muted.load());
  audio_.mute_set = true;
  ShowWindowMessage(audio_.muted.load() ? "SOUND MUTED" : "SOUND ON");
}

std::optional<bool> DesktopMachine::MuteSetByPlayer() const {
  return audio_.mute_set ? std::optional(audio_.muted.load()) : std::nullopt;
}

double DesktopMachine::CyclesPerSample() const {
  return static_cast<double>(kPitHz) / kAudioRate * SpeedPercent() / 100.0;
}

void DesktopMachine::OnSpeedChanged() {
  AudioState& a = audio_;
  if (a.device == 0) return;
  // The same delay and buffers in real time; the card's thread waits meanwhile.
  SDL_LockAudioDevice(a.device);
  const double cycles_per_sample = CyclesPerSample();
  const double samples = a.timeline.DelayCycles() / a.timeline.CyclesPerSample();
  a.timeline = AudioTimeline(samples * cycles_per_sample, cycles_per_sample);
  a.timeline.Restart(PaceNowCycles());
  SDL_UnlockAudioDevice(a.device);
}

bool DesktopMachine::OpenAudioDevice() {
  AudioState& a = audio_;
  const double cycles_per_sample = CyclesPerSample();
  // Set up before the device starts calling back; whatever was given since the silence
  // began is still to be heard.
  a.timeline = AudioTimeline(kAudioDelayBuffers * kAudioBufferSamples * cycles_per_sample, cycles_per_sample);
  a.timeline.Restart(PaceNowCycles());
  a.filter.Reset();
  SDL_AudioSpec have{};
  const auto before = Clock::now();
  {
    const os::QuietStderr quiet;
    a.device = SDL_OpenAudioDevice(nullptr, 0, &a.want, &have, 0);
  }
  if (observer_) observer_->OnDeviceOpen(std::chrono::duration<double, std::milli>(Clock::now() - before).count());
  if (a.device == 0) return false;
  if (have.samples > kAudioBufferSamples) {
    a.timeline = AudioTimeline(kAudioDelayBuffers * have.samples * cycles_per_sample, cycles_per_sample);
    a.timeline.Restart(PaceNowCycles());
  }
  SDL_PauseAudioDevice(a.device, 0);
  return true;
}

void DesktopMachine::CloseAudioDevice() {
  if (audio_.device == 0) return;
  SDL_CloseAudioDevice(audio_.device);  // waits for the sound thread to finish
  audio_.device = 0;
}

void DesktopMachine::CloseAudioAfterSilence() {
  if (audio_.device != 0 && PaceNowCycles() > audio_.sound_end_cycles + kSilenceBeforeCloseCycles) CloseAudioDevice();
}

void DesktopMachine::OnSoundQueued(int64_t end_cycles) {
  audio_.sound_end_cycles = std::max(audio_.sound_end_cycles, end_cycles);
  if (!audio_.tried) {
    OpenAudioOnce();
    return;
  }
  if (!audio_.available || audio_.device != 0) return;
  if (!OpenAudioDevice()) {
    std::fprintf(stderr, "korvane: the sound device cannot be opened again (%s); the game plays on silently\n",
                 SDL_GetError());
    audio_.available = false;
  }
}

// ---- Rendering, on the sound thread ------------------------------------------------------------

void DesktopMachine::AudioCallback(void* self, Uint8* stream, int len) {
  static_cast<DesktopMachine*>(self)->RenderAudio(reinterpret_cast<float*>(stream),
                                                  len / static_cast<int>(sizeof(float)));
}

void DesktopMachine::RenderAudio(float* out, int samples) {
  if (samples <= 0) return;
  AudioState& a = audio_;
  if (static_cast<size_t>(samples) > a.scratch.size()) a.scratch.resize(static_cast<size_t>(samples));
  const int64_t now = PaceNowCycles();
  const double step = a.timeline.CyclesPerSample();
  {
    // Between sounds the buffers rejoin the clock at once: a lag left by a late callback or
    // by opening the device is not carried into the next sound.
    const double lo = std::min(a.timeline.Upcoming(), a.timeline.Target(now));
    const double hi = std::max(a.timeline.Upcoming(), a.timeline.Target(now)) + step * samples;
    const auto around =
        Sound().SegmentsBetween(static_cast<int64_t>(std::floor(lo)), static_cast<int64_t>(std::ceil(hi)) + 1);
    const bool silent = std::none_of(around.begin(), around.end(),
                                     [](const SoundSegment& s) { return s.freq_hz > 0 && s.sound_cycles > 0; });
    if (silent) a.timeline.SkipSilence(now);
  }
  const double from = a.timeline.NextBuffer(now, samples);
  auto segments = Sound().SegmentsBetween(static_cast<int64_t>(std::floor(from)),
                                          static_cast<int64_t>(std::ceil(from + step * samples)) + 1);
  // At another speed the tones keep their pitch: a period is that many more cycles of the clock.
  if (const int percent = SpeedPercent(); percent != 100) {
    for (SoundSegment& seg : segments) seg.freq_hz = seg.freq_hz * 100.0 / percent;
  }
  std::span<float> wave(a.scratch.data(), static_cast<size_t>(samples));
  RenderSquareWave(segments, from, step, wave);
  if (observer_) observer_->OnBufferRendered(segments, from, step, samples);
  const bool filtered = options_.speaker == SpeakerModel::Filtered;
  // A replay sped up or paused is not heard: its sounds would come in pieces.
  const float gain = a.muted.load() || ReplayQuiet() ? 0.0f : a.gain;
  for (int i = 0; i < samples; ++i) {
    const float x = filtered ? a.filter.Process(wave[static_cast<size_t>(i)]) : wave[static_cast<size_t>(i)];
    out[i] = x * gain;
  }
}

}  // namespace korvane
