// The desktop machine: the game's PC in an SDL2 window. The picture is the shown page at the
// monitor's 4:3 shape, sharp, presented at each display frame in which it changed; keys and
// the mouse come from the window; the speaker plays through the sound card; the clock is the
// real one, and every wait sleeps until its moment while the window stays alive.
#pragma once

#include <SDL.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <span>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "backends/desktop/desktop_options.h"
#include "backends/desktop/picture_layout.h"
#include "backends/desktop/speaker_audio.h"
#include "platform/machine.h"

namespace korvane {

// No window can be opened (no display, SDL refused): the message says why.
struct DesktopUnavailable : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Where the window opens: the last run's size and place when they are known and no scale is
// asked for (and the place is still on a display), else the default size, centred.
SDL_Rect OpeningWindowRect(const DesktopOptions& options, int default_w, int default_h);

class DesktopMachine : public Machine {
 public:
  using Clock = std::chrono::steady_clock;

  explicit DesktopMachine(const DesktopOptions& options);
  ~DesktopMachine() override;

  int64_t NowCycles() override;
  double StartTimeOfDaySeconds() override { return start_time_of_day_; }

  // Reads the waiting events and presents the picture if it changed and a frame has begun.
  // Throws MachineStop when the window was closed or the program was told to stop.
  void Service() { Service(nullptr); }

  // Asks every machine to stop at its next chance (from a signal handler).
  static void RequestStop() { stop_requested_.store(true); }

  Clock::time_point TimeOfCycles(int64_t cycles) const;
  Clock::time_point Start() const { return start_; }
  // Presents the picture now, changed or not (the first frame, a page switch).
  void Present();

  // The window's size, place and fullscreen state now, for the settings file.
  WindowState LastWindowState() const;
  void SetMuted(bool muted) { muted_.store(muted); }

 protected:
  void SleepUntil(int64_t cycles) override;
  void IdlePoll() override;
  void OnModeChanged() override { dirty_ = true; }
  void OnMouseWarped() override;
  void OnShownPageChanged() override;
  void OnSoundQueued(int64_t end_cycles) override;

 public:
  // The sound test: how long after its moment each sound's first sample is heard, and how
  // much of it is heard.
  struct SoundRecord {
    int64_t start_cycles = 0;
    int64_t sound_cycles = 0;
    double first_sample_ms = -1;  // -1: not rendered yet
    double rendered_cycles = 0;
  };
  void MeasureSounds() { measure_sounds_.store(true); }
  std::vector<SoundRecord> SoundRecords();
  bool SoundDeviceOpen() const { return audio_device_ != 0; }
  double LongestDeviceOpenMs() const { return longest_open_ms_; }

 private:
  static void AudioCallback(void* self, Uint8* stream, int len);
  void RenderAudio(float* out, int samples);

  // `deadline`: the end of the wait the machine is in, which a present must not overshoot.
  void Service(const Clock::time_point* deadline);
  void OpenWindow();
  void OpenAudio();
  bool OpenAudioDevice();
  void CloseAudioDevice();
  void HandleEvent(const SDL_Event& event);
  void HandleKeyDown(const SDL_KeyboardEvent& key);
  void HandleText(const char* text);
  void HandlePointer(int window_x, int window_y);
  bool PictureChanged() const;
  // Waits until `until` or the next event, whichever comes first, handling that event.
  void WaitForEventUntil(Clock::time_point until);
  Clock::time_point NextFrameTime(Clock::time_point now) const;
  int64_t FrameIndex(Clock::time_point t) const;
  PixelRect CurrentPictureRect(int* source_w = nullptr, int* source_h = nullptr);
  void ToggleFullscreen();
  void SaveScreenshot(const PixelRect& rect);

  DesktopOptions options_;
  Clock::time_point start_;
  double start_time_of_day_ = 0;

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* source_texture_ = nullptr;
  SDL_Texture* sharp_texture_ = nullptr;
  int source_w_ = 0, source_h_ = 0;
  int sharp_w_ = 0, sharp_h_ = 0;
  bool render_targets_ = true;
  std::vector<uint8_t> page_colours_;
  std::vector<uint32_t> picture_;

  // What the last presented frame showed, to tell whether anything changed.
  bool dirty_ = true;
  uint64_t shown_display_version_ = ~0ull;
  uint64_t shown_text_version_ = ~0ull;
  ScreenMode shown_mode_ = ScreenMode::Text;
  int32_t shown_page_ = -1;
  bool shown_pointer_ = false;
  int shown_pointer_x_ = -1, shown_pointer_y_ = -1;
  int64_t last_frame_ = -1;
  // With vsync a present waits for the display's next frame: where those frames fall.
  Clock::duration refresh_period_ = std::chrono::microseconds(16667);
  Clock::time_point vblank_phase_{};
  double present_wait_ms_ = 0;  // running mean of how long a present blocked
  bool PresentBlocks() const { return present_wait_ms_ > 2.0; }
  Clock::time_point NextVblank(Clock::time_point now) const;
  bool screenshot_requested_ = false;
  // KORVANE_LAUNCH_NS (the launch time, ns since the epoch) asks for the time to the first
  // frame of graphics on stderr; the start-up benchmark sets it.
  int64_t launch_ns_ = 0;
  bool fullscreen_ = false;

  // Key presses: the scan code waiting for its text event, or text to be let go by.
  uint8_t text_scan_ = 0;
  bool drop_text_ = false;
  // A warp of the system pointer comes back as a motion there; that one is not the player's.
  bool warp_pending_ = false;
  int warp_x_ = 0, warp_y_ = 0;

  SDL_AudioDeviceID audio_device_ = 0;
  bool audio_available_ = false;  // the sound card opened once: it may be opened again
  SDL_AudioSpec audio_want_{};
  // While nothing sounds the device is closed, so the sound thread does not wake the machine
  // a hundred times a second; a sound opens it again. The last queued sound ends here.
  int64_t sound_end_cycles_ = 0;
  std::atomic<bool> measure_sounds_{false};
  double longest_open_ms_ = 0;
  std::mutex sound_records_mutex_;
  std::vector<SoundRecord> sound_records_;
  void RecordSounds(std::span<const SoundSegment> segments, double from, double step, int samples);
  AudioTimeline audio_timeline_{0, 1};
  SpeakerFilter filter_;
  std::vector<float> audio_scratch_;
  std::atomic<bool> muted_{false};
  float gain_ = 0;

  static std::atomic<bool> stop_requested_;
};

}  // namespace korvane
