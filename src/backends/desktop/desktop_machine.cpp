#include "backends/desktop/desktop_machine.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

#include "backends/desktop/key_map.h"
#include "backends/desktop/pictures_folder.h"
#include "backends/desktop/screen_picture.h"
#include "platform/png_writer.h"

namespace korvane {

std::atomic<bool> DesktopMachine::stop_requested_{false};

namespace {

constexpr int64_t kNanosPerSecond = 1'000'000'000;
// A sleep is cut into pieces no longer than this, so that a signal is seen at once.
constexpr auto kLongestSleep = std::chrono::milliseconds(20);
constexpr int kAudioBufferSamples = 480;  // 10 ms at 48 kHz
// How far behind the clock the sound card plays, in buffers: a tone given at any moment falls
// into a buffer not yet rendered, with half a buffer to spare for a late callback. A tone is
// heard this long plus one buffer after it is given: 15 + 10 ms.
constexpr double kAudioDelayBuffers = 1.5;
// After this long with nothing to play the sound device is closed, until the next sound.
constexpr int64_t kSilenceBeforeCloseCycles = kPitHz * 3 / 2;

double LocalTimeOfDaySeconds() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t t = std::chrono::system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&t, &local);
  const double fraction = std::chrono::duration<double>(now - std::chrono::system_clock::from_time_t(t)).count();
  return local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + std::clamp(fraction, 0.0, 0.999999);
}

std::string SdlError(const char* what) { return std::string(what) + ": " + SDL_GetError(); }

}  // namespace

DesktopMachine::DesktopMachine(const DesktopOptions& options)
    : Machine(options.game_dir), options_(options), start_(Clock::now()),
      start_time_of_day_(LocalTimeOfDaySeconds()) {
  Mouse().installed = options.mouse;
  if (const char* launch = std::getenv("KORVANE_LAUNCH_NS")) launch_ns_ = std::atoll(launch);
  // We catch SIGINT and SIGTERM ourselves; the game does not want the compositor switched off.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  SDL_SetHint(SDL_HINT_APP_NAME, "KORVANE");
  SDL_SetHint(SDL_HINT_AUDIO_DEVICE_APP_NAME, "KORVANE");
  // Only a real display will do: without one SDL would fall back to drawing nowhere.
  if (!std::getenv("SDL_VIDEODRIVER")) {
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    SDL_SetHint(SDL_HINT_VIDEODRIVER, wayland && *wayland ? "wayland,x11" : "x11");
  }
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    throw DesktopUnavailable(SdlError("cannot open a window (is the display running?)"));
  }
  try {
    OpenWindow();
  } catch (...) {
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    SDL_Quit();
    throw;
  }
  OpenAudio();
  Present();
}

DesktopMachine::~DesktopMachine() {
  CloseAudioDevice();
  if (sharp_texture_) SDL_DestroyTexture(sharp_texture_);
  if (source_texture_) SDL_DestroyTexture(source_texture_);
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
  SDL_Quit();
}

void DesktopMachine::OpenWindow() {
  int scale = options_.scale;
  if (scale <= 0) {
    SDL_Rect usable{};
    scale = SDL_GetDisplayUsableBounds(0, &usable) == 0 ? DefaultScale(usable.w, usable.h, options_.aspect) : 1;
  }
  const WindowSize size = WindowForScale(scale, options_.aspect);
  // Hidden until it can draw: making the renderer may replace the window with a new one.
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN;
  if (options_.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  fullscreen_ = options_.fullscreen;
  const SDL_Rect at = OpeningWindowRect(options_, size.w, size.h);
  window_ = SDL_CreateWindow("KORVANE", at.x, at.y, at.w, at.h, flags);
  if (!window_) throw DesktopUnavailable(SdlError("cannot open a window"));
  SDL_SetWindowMinimumSize(window_, 320, 240);
  renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
  if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  if (!renderer_) throw DesktopUnavailable(SdlError("cannot draw in the window"));
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(renderer_, &info) == 0) render_targets_ = (info.flags & SDL_RENDERER_TARGETTEXTURE) != 0;
  SDL_DisplayMode mode{};
  if (SDL_GetWindowDisplayMode(window_, &mode) == 0 && mode.refresh_rate >= 30) {
    refresh_period_ = std::chrono::nanoseconds(kNanosPerSecond / mode.refresh_rate);
  }
  SDL_ShowWindow(window_);
  SDL_ShowCursor(SDL_DISABLE);
  SDL_StartTextInput();
}

namespace {

// The sound libraries SDL tries in turn write their own complaints to stderr when there is no
// sound device; the player gets our one line instead.
class QuietStderr {
 public:
  QuietStderr() {
    std::fflush(stderr);
    saved_ = dup(STDERR_FILENO);
    const int null_fd = open("/dev/null", O_WRONLY);
    if (saved_ >= 0 && null_fd >= 0) dup2(null_fd, STDERR_FILENO);
    if (null_fd >= 0) close(null_fd);
  }
  ~QuietStderr() {
    std::fflush(stderr);
    if (saved_ >= 0) {
      dup2(saved_, STDERR_FILENO);
      close(saved_);
    }
  }
  QuietStderr(const QuietStderr&) = delete;
  QuietStderr& operator=(const QuietStderr&) = delete;

 private:
  int saved_ = -1;
};

}  // namespace

void DesktopMachine::OpenAudio() {
  if (options_.volume == 0) return;  // nothing to hear: no sound card kept busy
  std::optional<QuietStderr> quiet(std::in_place);
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    quiet.reset();
    std::fprintf(stderr, "korvane: no sound (%s); the game plays on silently\n", SDL_GetError());
    return;
  }
  quiet.reset();
  audio_want_.freq = kAudioRate;
  audio_want_.format = AUDIO_F32SYS;
  audio_want_.channels = 1;
  audio_want_.samples = kAudioBufferSamples;
  audio_want_.callback = &DesktopMachine::AudioCallback;
  audio_want_.userdata = this;
  audio_scratch_.resize(kAudioBufferSamples * 4);
  const double level = options_.volume / 100.0;
  gain_ = static_cast<float>(0.5 * level * level);  // loudness grows about as the ear hears it
  if (!OpenAudioDevice()) {
    std::fprintf(stderr, "korvane: no sound (%s); the game plays on silently\n", SDL_GetError());
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return;
  }
  audio_available_ = true;
}

bool DesktopMachine::OpenAudioDevice() {
  const double cycles_per_sample = static_cast<double>(kPitHz) / kAudioRate;
  // Set up before the device starts calling back; whatever was given since the silence
  // began is still to be heard.
  audio_timeline_ = AudioTimeline(kAudioDelayBuffers * kAudioBufferSamples * cycles_per_sample, cycles_per_sample);
  audio_timeline_.Restart(NowCycles());
  filter_.Reset();
  SDL_AudioSpec have{};
  const auto before = Clock::now();
  {
    QuietStderr quiet;
    audio_device_ = SDL_OpenAudioDevice(nullptr, 0, &audio_want_, &have, 0);
  }
  longest_open_ms_ = std::max(longest_open_ms_, std::chrono::duration<double, std::milli>(Clock::now() - before).count());
  if (audio_device_ == 0) return false;
  if (have.samples > kAudioBufferSamples) {
    audio_timeline_ = AudioTimeline(kAudioDelayBuffers * have.samples * cycles_per_sample, cycles_per_sample);
    audio_timeline_.Restart(NowCycles());
  }
  SDL_PauseAudioDevice(audio_device_, 0);
  return true;
}

void DesktopMachine::CloseAudioDevice() {
  if (audio_device_ == 0) return;
  SDL_CloseAudioDevice(audio_device_);  // waits for the sound thread to finish
  audio_device_ = 0;
}

void DesktopMachine::OnSoundQueued(int64_t end_cycles) {
  sound_end_cycles_ = std::max(sound_end_cycles_, end_cycles);
  if (!audio_available_ || audio_device_ != 0) return;
  if (!OpenAudioDevice()) {
    std::fprintf(stderr, "korvane: the sound device cannot be opened again (%s); the game plays on silently\n",
                 SDL_GetError());
    audio_available_ = false;
  }
}

void DesktopMachine::AudioCallback(void* self, Uint8* stream, int len) {
  static_cast<DesktopMachine*>(self)->RenderAudio(reinterpret_cast<float*>(stream), len / static_cast<int>(sizeof(float)));
}

void DesktopMachine::RenderAudio(float* out, int samples) {
  if (samples <= 0) return;
  if (static_cast<size_t>(samples) > audio_scratch_.size()) audio_scratch_.resize(static_cast<size_t>(samples));
  const int64_t now = NowCycles();
  const double step = audio_timeline_.CyclesPerSample();
  {
    // Between sounds the buffers rejoin the clock at once: a lag left by a late callback or
    // by opening the device is not carried into the next sound.
    const double a = std::min(audio_timeline_.Upcoming(), audio_timeline_.Target(now));
    const double b = std::max(audio_timeline_.Upcoming(), audio_timeline_.Target(now)) + step * samples;
    const auto around = Sound().SegmentsBetween(static_cast<int64_t>(std::floor(a)), static_cast<int64_t>(std::ceil(b)) + 1);
    const bool silent = std::none_of(around.begin(), around.end(), [](const SoundSegment& s) {
      return s.freq_hz > 0 && s.sound_cycles > 0;
    });
    if (silent) audio_timeline_.SkipSilence(now);
  }
  const double from = audio_timeline_.NextBuffer(now, samples);
  const auto segments = Sound().SegmentsBetween(static_cast<int64_t>(std::floor(from)),
                                                static_cast<int64_t>(std::ceil(from + step * samples)) + 1);
  std::span<float> wave(audio_scratch_.data(), static_cast<size_t>(samples));
  RenderSquareWave(segments, from, step, wave);
  if (measure_sounds_.load()) RecordSounds(segments, from, step, samples);
  const bool filtered = options_.speaker == SpeakerModel::Filtered;
  const float gain = muted_.load() ? 0.0f : gain_;
  for (int i = 0; i < samples; ++i) {
    const float x = filtered ? filter_.Process(wave[static_cast<size_t>(i)]) : wave[static_cast<size_t>(i)];
    out[i] = x * gain;
  }
}

void DesktopMachine::RecordSounds(std::span<const SoundSegment> segments, double from, double step, int samples) {
  const auto now = Clock::now();
  const double to = from + step * samples;
  std::lock_guard lock(sound_records_mutex_);
  for (const auto& seg : segments) {
    if (seg.freq_hz <= 0 || seg.sound_cycles <= 0) continue;
    const double start = static_cast<double>(seg.start_cycles);
    const double end = start + static_cast<double>(std::min(seg.sound_cycles, seg.length_cycles));
    if (end <= from || start >= to) continue;
    auto it = std::find_if(sound_records_.begin(), sound_records_.end(),
                           [&](const SoundRecord& r) { return r.start_cycles == seg.start_cycles; });
    if (it == sound_records_.end()) {
      sound_records_.push_back({seg.start_cycles, std::min(seg.sound_cycles, seg.length_cycles)});
      it = sound_records_.end() - 1;
    }
    if (it->first_sample_ms < 0) {
      // Heard at the callback, plus its place in the buffer, plus the buffer that plays first.
      const double offset_s = std::max(0.0, start - from) / step / kAudioRate;
      const double callback_ms = std::chrono::duration<double, std::milli>(now - TimeOfCycles(seg.start_cycles)).count();
      it->first_sample_ms = callback_ms + 1000.0 * offset_s + 1000.0 * samples / kAudioRate;
    }
    it->rendered_cycles += std::min(end, to) - std::max(start, from);
  }
}

std::vector<DesktopMachine::SoundRecord> DesktopMachine::SoundRecords() {
  std::lock_guard lock(sound_records_mutex_);
  return sound_records_;
}

// ---- The clock ---------------------------------------------------------------------------

int64_t DesktopMachine::NowCycles() {
  const int64_t ns = std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - start_).count();
  return (ns / kNanosPerSecond) * kPitHz + (ns % kNanosPerSecond) * kPitHz / kNanosPerSecond;
}

DesktopMachine::Clock::time_point DesktopMachine::TimeOfCycles(int64_t cycles) const {
  if (cycles <= 0) return start_;
  // Rounded up, so that the clock has surely reached `cycles` at that moment.
  const int64_t ns = (cycles / kPitHz) * kNanosPerSecond + ((cycles % kPitHz) * kNanosPerSecond + kPitHz - 1) / kPitHz;
  return start_ + std::chrono::duration_cast<Clock::duration>(std::chrono::nanoseconds(ns));
}

int64_t DesktopMachine::FrameIndex(Clock::time_point t) const {
  return (t - start_) / refresh_period_;
}

DesktopMachine::Clock::time_point DesktopMachine::NextFrameTime(Clock::time_point now) const {
  return start_ + (FrameIndex(now) + 1) * refresh_period_;
}

DesktopMachine::Clock::time_point DesktopMachine::NextVblank(Clock::time_point now) const {
  if (now <= vblank_phase_) return vblank_phase_ + refresh_period_;
  const auto periods = (now - vblank_phase_) / refresh_period_ + 1;
  return vblank_phase_ + periods * refresh_period_;
}

void DesktopMachine::WaitForEventUntil(Clock::time_point until) {
  const auto now = Clock::now();
  if (until <= now) return;
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(until - now).count();
  if (ms >= 1) {
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, static_cast<int>(ms)) == 1) {
      HandleEvent(event);
      return;
    }
  }
  std::this_thread::sleep_until(until);  // the last fraction of a millisecond
}

void DesktopMachine::SleepUntil(int64_t cycles) {
  const auto deadline = TimeOfCycles(cycles);
  for (;;) {
    Service(&deadline);
    const auto now = Clock::now();
    if (now >= deadline) return;
    auto until = std::min(deadline, now + kLongestSleep);
    if ((dirty_ || PictureChanged()) && !PresentBlocks()) until = std::min(until, NextFrameTime(now));
    WaitForEventUntil(until);
  }
}

void DesktopMachine::IdlePoll() {
  // The game polls because it waits for the player. Sleep until an event comes, or the clock
  // tick changes (the game sees time only in ticks), or, when a changed picture waits to be
  // shown, the next display frame. Between these nothing can change what the game sees or
  // draws, and a wake costs the window system a dozen reads: waking at every display frame
  // would cost four times the power for nothing to show.
  Service(nullptr);
  const auto now = Clock::now();
  auto until = TimeOfCycles((NowCycles() / kCyclesPerTick + 1) * kCyclesPerTick);
  if (dirty_ || PictureChanged()) until = std::min(until, NextFrameTime(now));
  WaitForEventUntil(until);
}

// ---- Events and presentation -----------------------------------------------------------------

void DesktopMachine::Service(const Clock::time_point* deadline) {
  if (stop_requested_.load()) throw MachineStop{0};
  // One look at the window system, then everything it brought.
  SDL_PumpEvents();
  SDL_Event event;
  while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1) HandleEvent(event);
  if (stop_requested_.load()) throw MachineStop{0};
  if (audio_device_ != 0 && NowCycles() > sound_end_cycles_ + kSilenceBeforeCloseCycles) CloseAudioDevice();
  if (!dirty_ && !PictureChanged()) return;
  const auto now = Clock::now();
  if (PresentBlocks()) {
    // The present will wait for the display's next frame: not past the end of this wait.
    if (deadline && NextVblank(now) > *deadline) return;
  } else if (FrameIndex(now) == last_frame_) {
    return;  // one present a display frame
  }
  Present();
}

bool DesktopMachine::PictureChanged() const {
  if (Mode() != shown_mode_) return true;
  if (Mode() == ScreenMode::Text) return Text().Version() != shown_text_version_;
  if (Display().Version() != shown_display_version_ || ShownPage() != shown_page_) return true;
  const bool pointer = Mouse().installed && Mouse().Visible();
  if (pointer != shown_pointer_) return true;
  return pointer && (Mouse().X() != shown_pointer_x_ || Mouse().Y() != shown_pointer_y_);
}

PixelRect DesktopMachine::CurrentPictureRect(int* source_w, int* source_h) {
  int out_w = 0, out_h = 0;
  SDL_GetRendererOutputSize(renderer_, &out_w, &out_h);
  const int sw = kScreenWidth;
  const int sh = Mode() == ScreenMode::Graphics ? kScreenHeight : kTextPictureHeight;
  if (source_w) *source_w = sw;
  if (source_h) *source_h = sh;
  return PictureRect(out_w, out_h, sw, sh, options_.aspect);
}

void DesktopMachine::Present() {
  const bool graphics = Mode() == ScreenMode::Graphics;
  const bool pointer = graphics && Mouse().installed && Mouse().Visible();
  if (graphics) {
    ComposeGraphics(Display(), ShownPage(), page_colours_, picture_);
    if (pointer) DrawPointer(picture_, kScreenWidth, kScreenHeight, Mouse().X(), Mouse().Y());
  } else {
    ComposeText(Text(), picture_);
  }
  int sw = 0, sh = 0;
  const PixelRect rect = CurrentPictureRect(&sw, &sh);

  if (!source_texture_ || sw != source_w_ || sh != source_h_) {
    if (source_texture_) SDL_DestroyTexture(source_texture_);
    source_texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, sw, sh);
    source_w_ = sw;
    source_h_ = sh;
  }
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  if (source_texture_) {
    SDL_UpdateTexture(source_texture_, nullptr, picture_.data(), sw * static_cast<int>(sizeof(uint32_t)));
    // Sharp scaling: enlarge by whole numbers with hard pixel edges, then shrink smoothly to
    // the window, so every pixel keeps its size within a fraction.
    const SharpFactors f = SharpScaleFactors(rect, sw, sh);
    SDL_Texture* picture = source_texture_;
    if (render_targets_ && (f.x > 1 || f.y > 1)) {
      const int tw = sw * f.x, th = sh * f.y;
      if (!sharp_texture_ || tw != sharp_w_ || th != sharp_h_) {
        if (sharp_texture_) SDL_DestroyTexture(sharp_texture_);
        sharp_texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, tw, th);
        sharp_w_ = tw;
        sharp_h_ = th;
        if (sharp_texture_) SDL_SetTextureScaleMode(sharp_texture_, SDL_ScaleModeLinear);
      }
      if (sharp_texture_ && SDL_SetRenderTarget(renderer_, sharp_texture_) == 0) {
        SDL_SetTextureScaleMode(source_texture_, SDL_ScaleModeNearest);
        SDL_RenderCopy(renderer_, source_texture_, nullptr, nullptr);
        SDL_SetRenderTarget(renderer_, nullptr);
        picture = sharp_texture_;
      }
    }
    if (picture == source_texture_) SDL_SetTextureScaleMode(source_texture_, SDL_ScaleModeLinear);
    const SDL_Rect dest{rect.x, rect.y, rect.w, rect.h};
    SDL_RenderCopy(renderer_, picture, nullptr, &dest);
  }
  if (screenshot_requested_) {
    screenshot_requested_ = false;
    SaveScreenshot(rect);
  }
  const auto before = Clock::now();
  SDL_RenderPresent(renderer_);
  const auto after = Clock::now();
  const double waited_ms = std::chrono::duration<double, std::milli>(after - before).count();
  present_wait_ms_ = 0.8 * present_wait_ms_ + 0.2 * waited_ms;
  if (waited_ms > 1.0) vblank_phase_ = after;  // it returned as the display began a frame

  if (launch_ns_ > 0 && graphics) {
    const int64_t now_ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
                               std::chrono::system_clock::now().time_since_epoch()).count();
    std::fprintf(stderr, "korvane: first frame %.1f ms after launch\n", (now_ns - launch_ns_) / 1e6);
    launch_ns_ = 0;
  }
  dirty_ = false;
  shown_mode_ = Mode();
  shown_display_version_ = Display().Version();
  shown_text_version_ = Text().Version();
  shown_page_ = ShownPage();
  shown_pointer_ = pointer;
  shown_pointer_x_ = Mouse().X();
  shown_pointer_y_ = Mouse().Y();
  last_frame_ = FrameIndex(after);
}

void DesktopMachine::SaveScreenshot(const PixelRect& rect) {
  if (rect.w <= 0 || rect.h <= 0) return;
  std::vector<uint32_t> pixels(static_cast<size_t>(rect.w) * rect.h);
  const SDL_Rect area{rect.x, rect.y, rect.w, rect.h};
  if (SDL_RenderReadPixels(renderer_, &area, SDL_PIXELFORMAT_ARGB8888, pixels.data(), rect.w * 4) != 0) {
    std::fprintf(stderr, "korvane: cannot take a screenshot: %s\n", SDL_GetError());
    return;
  }
  for (auto& p : pixels) p &= 0xFFFFFFu;
  const auto folder = PicturesFolder();
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  char stamp[32] = "";
  const std::time_t t = std::time(nullptr);
  std::tm local{};
  localtime_r(&t, &local);
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  const auto path = NewScreenshotPath(folder, stamp);
  std::string error;
  if (WriteRgbPng(path, rect.w, rect.h, pixels, &error)) {
    std::fprintf(stderr, "korvane: screenshot saved as %s\n", path.c_str());
  } else {
    std::fprintf(stderr, "korvane: cannot save the screenshot as %s: %s\n", path.c_str(), error.c_str());
  }
}

void DesktopMachine::OnShownPageChanged() {
  // The base machine switched the page at a frame boundary: show it in this frame.
  dirty_ = true;
  Present();
}

void DesktopMachine::ToggleFullscreen() {
  const bool want = !fullscreen_;
  if (SDL_SetWindowFullscreen(window_, want ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0) fullscreen_ = want;
  dirty_ = true;
  last_frame_ = -1;
}

void DesktopMachine::HandleEvent(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT:
      throw MachineStop{0};
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_CLOSE) throw MachineStop{0};
      dirty_ = true;  // resized, uncovered, shown again: draw it anew
      last_frame_ = -1;
      break;
    case SDL_KEYDOWN:
      HandleKeyDown(event.key);
      break;
    case SDL_TEXTINPUT:
      HandleText(event.text.text);
      break;
    case SDL_MOUSEMOTION:
      HandlePointer(event.motion.x, event.motion.y);
      break;
    case SDL_MOUSEBUTTONDOWN:
      HandlePointer(event.button.x, event.button.y);
      if (Mouse().installed) {
        if (event.button.button == SDL_BUTTON_LEFT) Mouse().OnPress(0);
        if (event.button.button == SDL_BUTTON_RIGHT) Mouse().OnPress(1);
      }
      break;
    case SDL_RENDER_DEVICE_RESET:
      // The textures are gone with the device: make them again.
      if (sharp_texture_) SDL_DestroyTexture(sharp_texture_);
      if (source_texture_) SDL_DestroyTexture(source_texture_);
      sharp_texture_ = source_texture_ = nullptr;
      dirty_ = true;
      last_frame_ = -1;
      break;
    case SDL_RENDER_TARGETS_RESET:
      dirty_ = true;
      last_frame_ = -1;
      break;
    default:
      break;
  }
}

void DesktopMachine::HandleKeyDown(const SDL_KeyboardEvent& key) {
  const SDL_Scancode sc = key.keysym.scancode;
  const uint16_t mod = key.keysym.mod;
  const bool alt = (mod & KMOD_ALT) != 0;
  const bool ctrl = (mod & KMOD_CTRL) != 0;
  // Whatever text this press makes belongs to it; a new press starts afresh.
  drop_text_ = true;
  text_scan_ = 0;
  // The window's own keys never reach the game.
  if ((sc == SDL_SCANCODE_RETURN || sc == SDL_SCANCODE_KP_ENTER) && alt && !ctrl) {
    if (!key.repeat) ToggleFullscreen();
    return;
  }
  if (sc == SDL_SCANCODE_F11 && !alt && !ctrl) {
    if (!key.repeat) ToggleFullscreen();
    return;
  }
  if (sc == SDL_SCANCODE_F5 && ctrl && !alt) {
    if (!key.repeat) {
      screenshot_requested_ = true;
      dirty_ = true;
      last_frame_ = -1;
    }
    return;
  }
  if (sc == SDL_SCANCODE_F8 && ctrl && !alt) {
    if (!key.repeat) muted_.store(!muted_.load());
    return;
  }
  const KeyTranslation t = TranslateKeyDown(sc, mod);
  switch (t.route) {
    case KeyTranslation::Route::Ignore:
      break;
    case KeyTranslation::Route::Keystroke:
      Keyboard().Push(t.key);
      break;
    case KeyTranslation::Route::Text:
      drop_text_ = false;
      text_scan_ = t.key.scan;
      break;
  }
}

void DesktopMachine::HandleText(const char* text) {
  if (drop_text_) return;
  for (const char32_t c : DecodeUtf8(text)) {
    if (const auto pc = UnicodeToCp437(c)) {
      Keyboard().Push({*pc, text_scan_});
      text_scan_ = 0;  // a press makes one keystroke; more characters come with no scan code
    }
  }
}

void DesktopMachine::HandlePointer(int window_x, int window_y) {
  if (!Mouse().installed) return;
  if (warp_pending_) {
    warp_pending_ = false;
    if (window_x == warp_x_ && window_y == warp_y_) return;
  }
  // Window coordinates to pixels of the drawing (they differ on high-density screens).
  int win_w = 0, win_h = 0, out_w = 0, out_h = 0;
  SDL_GetWindowSize(window_, &win_w, &win_h);
  SDL_GetRendererOutputSize(renderer_, &out_w, &out_h);
  const int px = win_w > 0 ? static_cast<int>(static_cast<int64_t>(window_x) * out_w / win_w) : window_x;
  const int py = win_h > 0 ? static_cast<int>(static_cast<int64_t>(window_y) * out_h / win_h) : window_y;
  const GamePoint g = WindowToGame(px, py, CurrentPictureRect());
  Mouse().OnMove(g.x, g.y);
}

void DesktopMachine::OnMouseWarped() {
  if (!Mouse().installed || !window_) return;
  dirty_ = true;
  if ((SDL_GetWindowFlags(window_) & SDL_WINDOW_INPUT_FOCUS) == 0) return;
  const GamePoint p = GameToWindow(Mouse().X(), Mouse().Y(), CurrentPictureRect());
  int win_w = 0, win_h = 0, out_w = 0, out_h = 0;
  SDL_GetWindowSize(window_, &win_w, &win_h);
  SDL_GetRendererOutputSize(renderer_, &out_w, &out_h);
  const int wx = out_w > 0 ? static_cast<int>(static_cast<int64_t>(p.x) * win_w / out_w) : p.x;
  const int wy = out_h > 0 ? static_cast<int>(static_cast<int64_t>(p.y) * win_h / out_h) : p.y;
  SDL_WarpMouseInWindow(window_, wx, wy);
  warp_pending_ = true;
  warp_x_ = wx;
  warp_y_ = wy;
}

}  // namespace korvane
