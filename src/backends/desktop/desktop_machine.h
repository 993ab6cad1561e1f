// The desktop machine: the game's PC in an SDL2 window. The picture is the shown page at the
// monitor's 4:3 shape, sharp, presented at each display frame in which it changed; keys and
// the mouse come from the window; the speaker plays through the sound card; the clock is the
// real one, and every wait sleeps until its moment while the window stays alive.
//
// One class, one file per device: desktop_video.cpp (the window and its picture),
// desktop_input.cpp (events, keys, the pointer), desktop_audio.cpp (the sound card), and
// desktop_machine.cpp (start-up, the clock, the waits and the service loop that joins them).
#pragma once

#include <SDL.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "backends/desktop/desktop_options.h"
#include "backends/present/scaled_clock.h"
#include "backends/desktop/renderer_choice.h"
#include "backends/present/help_picture.h"
#include "backends/present/pad_control.h"
#include "backends/present/picture_layout.h"
#include "backends/present/sharp_scaler.h"
#include "backends/present/shown_picture.h"
#include "backends/present/speaker_audio.h"
#include "backends/replay/recording_player.h"
#include "backends/replay/replay_steering.h"
#include "platform/machine.h"
#include "platform/os.h"

namespace korvane {

// Home in a replay: it is played again from its start, run on unpaced to checkpoint `target`
// (0: none). Thrown through the game to the replay's start.
struct ReplayRestart {
  int target = 0;
};

// No window can be opened (no display, SDL refused): the message says why.
struct DesktopUnavailable : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The window systems SDL is to try for the display the game was started on, in turn: Wayland
// and then X when WAYLAND_DISPLAY names a display, X when DISPLAY alone does. Nothing when
// neither does: there is no display to open the window on. On Windows "": SDL's own choice.
std::optional<std::string> DisplayVideoDrivers(const os::EnvLookup& env);

// Looks on as the sound card is fed; the sound benchmark measures with it. The game runs
// without one.
class AudioObserver {
 public:
  virtual ~AudioObserver() = default;
  // An attempt to open the sound device took `open_ms` (on the game's thread).
  virtual void OnDeviceOpen(double open_ms) = 0;
  // A buffer of `samples` was rendered from game time `from_cycles` out of `segments`, just
  // before it goes to the sound card (on the sound thread).
  virtual void OnBufferRendered(std::span<const SoundSegment> segments, double from_cycles, double cycles_per_sample,
                                int samples) = 0;
};

// Where the window opens: the last run's size and place when they are known and no scale is
// asked for (and the place is still on a display), else the default size, centred.
SDL_Rect OpeningWindowRect(const DesktopOptions& options, int default_w, int default_h);

class DesktopMachine : public Machine {
 public:
  using Clock = std::chrono::steady_clock;

  // `observer`, when given, must outlive the machine.
  explicit DesktopMachine(const DesktopOptions& options, AudioObserver* observer = nullptr);
  ~DesktopMachine() override;

  // The clock as the game reads it: it moves only while the machine lets time pass (a wait,
  // an idle poll), so whatever the game does between two of them sees one time, and a
  // recording of those steps holds all the game read.
  int64_t NowCycles() override { return game_now_cycles_; }
  double StartTimeOfDaySeconds() override { return start_time_of_day_; }

  // Plays `recording` in the window instead of the player's game (korvane --replay): its time
  // of day and its mouse, its input at its moments, paced as it was played. Space pauses,
  // + and - change the speed, Esc leaves; the keyboard and the mouse go no further.
  void PlayRecording(const Recording& recording);
  // Runs the replay on unpaced and silent to checkpoint `target` (a replay played again).
  void RunReplayTo(int target);
  // The program of a replay ended: the last checkpoint is compared, then the last picture
  // stays until the player leaves (Esc ends with 0 when all matched, else 3).
  [[noreturn]] void FinishReplay(int exit_code);

  // Reads the waiting events and presents the picture if it changed and a frame has begun.
  // Throws MachineStop when the window was closed or the program was told to stop.
  void Service() { Service(nullptr); }

  // Asks every machine to stop at its next chance (from a signal handler): a machine asleep
  // until input is woken.
  static void RequestStop();
  // The player closed the window or stopped the program: the window goes and the sound stops
  // at once, before the process ends without the library's slow goodbyes.
  void LeaveAtOnce();

  // The moment the clock reaches `cycles`.
  Clock::time_point TimeOfCycles(int64_t cycles) const;
  // Presents the picture now, changed or not (the first frame, a page switch).
  void Present();
  bool SoundDeviceOpen() const { return audio_.device != 0; }

  // The window's size, place and fullscreen state now, for the settings file.
  WindowState LastWindowState() const;

  // How fast the game clock runs against the real one, in percent (kMinSpeedPercent..kMaxSpeedPercent
  // of the options; 100 is the PC's
  // pace). Everything the game times (waits, animations, the computers' turns, the sound)
  // follows; a change takes effect at once without a jump in game time.
  void SetSpeedPercent(int percent);
  int SpeedPercent() const;

  // The speed and the mute as the player last set them with Ctrl+F11 / Ctrl+F12 and Ctrl+F8,
  // for the settings file; none while the keys were not used.
  std::optional<int> SpeedSetByPlayer() const;
  std::optional<bool> MuteSetByPlayer() const;
  // The window's own message on view over the picture now ("SOUND MUTED"); empty when none.
  std::string WindowMessage() const;
  // The help (F1) stands over the picture.
  bool HelpOnView() const { return video_.help_on; }
  // A problem the player must mend, in a message box over the window (for a player started
  // from the menu, who has no terminal); returns once the box is closed.
  void ShowMessageBox(const std::string& title, const std::string& text);
  // What shows it: SDL's message box. A test puts its own here to read the title and the text.
  static inline decltype(&SDL_ShowSimpleMessageBox) show_message_box = &SDL_ShowSimpleMessageBox;
  // What the machine did while it let time pass, counted since it started: a window that only
  // waits for the player presents nothing and hardly ever wakes.
  struct WaitStats {
    int64_t presents = 0;     // frames put on view
    int64_t wakes = 0;        // returns from a wait for the window's events
    int64_t deep_sleeps = 0;  // waits with no end, until an event came
  };
  const WaitStats& Stats() const { return stats_; }
  // KORVANE_WAIT_STATS names a file that holds the counts as they stand, written again at
  // each wake and before each sleep until input (the smoke test reads it).
  void WriteStatsFile() const;

 protected:
  void SleepUntil(int64_t cycles) override;
  void IdlePoll() override;
  void OnModeChanged() override { video_.shown.Redraw(); }
  void OnMouseWarped() override;
  void OnShownPageChanged() override;
  void OnSoundQueued(int64_t end_cycles) override;
  void OnMoment(Moment moment) override;
  void OnInputWanted(const InputWanted& what) override;

 private:
  // The real clock since the start.
  int64_t RealCycles() const;
  // Game time as the window shows it and the sound card plays it now: the real clock, or in
  // a replay the replay's paced clock.
  int64_t PaceNowCycles() const;
  bool GameInputArrived(size_t keys_before, int presses_before);
  int64_t CatchUp(int64_t cycles) const;

  void LeaveSdl();

  // ---- The replay in the window (desktop_replay.cpp) ----
  void ReplayStep(bool poll, int64_t deadline_cycles);
  // The replay's rate control: 1, 2, 4 or 8 times the pace played, or paused.
  void SetReplayPace(int speed, bool paused);
  // The replay is over (used up, or it diverged): its line is printed, the window says so,
  // and the last picture stays until the player leaves.
  [[noreturn]] void HoldLastPicture();
  void ReplayEnded();
  void HandleReplayKey(const SDL_KeyboardEvent& key);
  bool ReplayQuiet() const;
  // The overlay of the replay's state: for 2 s, or while paused or over.
  void ShowReplayState();
  // ---- The clock and the service loop (desktop_machine.cpp) ----
  // `deadline`: the end of the wait the machine is in, which a present must not overshoot.
  void Service(const Clock::time_point* deadline);
  // Waits until `until` or the next event, whichever comes first, handling that event.
  void WaitForEventUntil(Clock::time_point until);
  // The game only polls for the player and nothing on view changes with time (no picture
  // waiting, no window message, no sound): the poll may sleep until an event comes.
  bool MaySleepUntilInput() const;
  // Sleeps until an event is waiting, leaving it in the queue; false when the game clock
  // passed `tick_end` meanwhile (the event belongs to a later poll).
  bool SleepUntilEvent(int64_t tick_end);
  static std::string SdlError(const char* what);
  // A step of the start-up done, for the first-frame report.
  void MarkStartup(const char* step);
  void ReportFirstFrame();
  // Ctrl+F11 / Ctrl+F12: one step down or up the speed ladder, with the window's message.
  void StepSpeed(int direction);

  // ---- The window and its picture (desktop_video.cpp) ----
  // Where the window opens: inside the usable desktop, one line on stderr when --scale was cut.
  PixelRect WindowOnDesktop() const;
  void OpenWindow();
  void CloseWindow();
  // The renderer the options and the display call for (see renderer_choice.h).
  void CreateRenderer();
  void CreateSoftwareRenderer();
  DisplayFacts ProbeDisplay() const;
  // GL_RENDERER of an OpenGL renderer; empty for any other.
  std::string OpenGlRendererName() const;
  // The picture at the window's size into its texture, the rows that changed.
  void UpdatePictureTexture(const PixelRect& rect, int source_w, int source_h);
  // Something is to be shown that the last present did not show.
  bool PictureWaiting() const { return video_.shown.Waiting(*this, WindowMessageOnView()); }
  // Draw it all anew at the next chance (resized, uncovered, fullscreen switched).
  void RedrawWhole();
  // The renderer lost its textures with its device: they are made again at the next present.
  void DropTextures();
  Clock::time_point NextFrameTime(Clock::time_point now) const;
  int64_t FrameIndex(Clock::time_point t) const;
  Clock::time_point NextVblank(Clock::time_point now) const;
  bool PresentBlocks() const { return video_.present_wait_ms > 2.0; }
  PixelRect CurrentPictureRect(int* source_w = nullptr, int* source_h = nullptr);
  void ToggleFullscreen();
  // The window's size as the window system has it now (X: asked of the server); nothing where
  // only SDL's word is known.
  std::optional<std::pair<int, int>> RealWindowSize() const;
  // Measures the window again and puts SDL right where it believes another size: the picture
  // always fills the window as it really is. A fullscreen no window manager made real is made
  // by hand.
  void Remeasure();
  void SetWindowSizeNow(int w, int h);
  // Fullscreen was asked for: the window is measured while the window manager may answer.
  void AwaitWindowManager();
  bool Measuring() const { return Clock::now() < video_.measure_until; }
  // A short message of the window's own over the picture, for about 1.5 s (never in display
  // memory, never in a screenshot).
  void ShowWindowMessage(std::string text, Clock::duration how_long = std::chrono::milliseconds(1500));
  bool WindowMessageOnView() const;
  void DrawWindowMessage(const PixelRect& rect);
  void RequestScreenshot();
  void SaveScreenshot(const PixelRect& rect);

  // ---- The help over the picture (desktop_help.cpp) ----
  // F1 shows the help and any other key but the window's own takes it away: true when the help
  // took the press, which then goes no further. `window_key`: one of the window's own keys.
  bool HelpTakesKey(const SDL_KeyboardEvent& key, bool window_key);
  void ShowHelp();
  void HideHelp();
  // The window's keys the help names under the picture.
  std::span<const std::string_view> HelpKeyLines() const;
  void DrawHelp(const PixelRect& rect);

  // ---- Events, keys and the pointer (desktop_input.cpp) ----
  void HandleEvent(const SDL_Event& event);
  void HandleKeyDown(const SDL_KeyboardEvent& key);
  void HandleText(const char* text);
  void HandlePointer(int window_x, int window_y);
  GamePoint WindowPointToGame(int window_x, int window_y);  // the game pixel under a window point

  // The next moment something the window shows of its own changes by itself (a message or the
  // pad's legend goes, a held direction of the pad repeats); max() when none.
  Clock::time_point NextWindowTimer() const;

  // ---- The gamepads (desktop_pad.cpp) ----
  void OpenPads();
  void ClosePads();
  void HandlePadEvent(const SDL_Event& event);
  // Before the window's events are read: the pads' news into the queue, a held direction's
  // repeats due, the legend's end.
  void ServicePads();
  void PushPadKeys(const std::vector<Keystroke>& keys);
  bool LegendOnView() const;
  int64_t PadNowMs() const;
  // The pad's overlays over the picture at `rect`: the board choice's highlight, the letter
  // being turned, the menu, the legend.
  void DrawPadOverlays(const PixelRect& rect);
  void DrawPlate(std::span<const std::string> lines, int chosen, int x, int y, int scale);

  // ---- The sound card (desktop_audio.cpp) ----
  // Opens the sound card the first time it is wanted: after the first picture is on view, or
  // for the first sound, whichever comes first.
  void OpenAudioOnce();
  void OpenAudio();
  bool OpenAudioDevice();
  void CloseAudioDevice();
  // Closes the device once nothing has sounded for a while.
  void CloseAudioAfterSilence();
  // Ctrl+F8: the mute on or off, with the window's message; with no sound device to mute,
  // the message says so and the mute stays as it is.
  void MuteKey();
  // The sound device was looked for and none could be opened.
  bool NoSoundDevice() const;
  // The sound card's timeline follows the clock's new rate.
  void OnSpeedChanged();
  // Game cycles per sound sample at the clock's rate.
  double CyclesPerSample() const;
  static void AudioCallback(void* self, Uint8* stream, int len);
  void RenderAudio(float* out, int samples);

  struct VideoState {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    std::string renderer_name, renderer_why;  // in use, and why that one
    double probe_ms = 0;                      // what looking at the display cost
    // The picture at its size in the window, made by `scaler`.
    SDL_Texture* picture_texture = nullptr;
    Uint32 texture_format = SDL_PIXELFORMAT_ARGB8888;
    int texture_w = 0, texture_h = 0;
    SharpScaler scaler;
    std::vector<uint8_t> page_colours;
    std::vector<uint32_t> picture;

    // What the last presented frame showed, to tell whether anything changed.
    ShownPicture shown;
    // With vsync a present waits for the display's next frame: where those frames fall.
    Clock::duration refresh_period = std::chrono::microseconds(16667);
    Clock::time_point vblank_phase{};
    double present_wait_ms = 0;  // running mean of how long a present blocked
    bool screenshot_requested = false;
    // KORVANE_LAUNCH_NS (the launch time, ns since the epoch) asks for the time to the first
    // frame of graphics on stderr, and where it went; the start-up benchmark sets it.
    int64_t launch_ns = 0;
    std::vector<std::pair<const char*, int64_t>> startup_marks;  // step, wall clock ns
    bool fullscreen = false;
    // Made by hand, as a window without a frame over the whole screen (no window manager).
    bool fullscreen_by_hand = false;
    SDL_Rect windowed{};  // the window before fullscreen, to go back to
    Clock::time_point window_manager_until{}, measure_until{};
    // The window's message and until when it stands; its picture, made when it changes.
    std::string message;
    Clock::time_point message_until{};
    SDL_Texture* message_texture = nullptr;
    std::string message_texture_text;
    int message_w = 0, message_h = 0;
    // The help: on view or not, and its picture, made at the first F1.
    bool help_on = false;
    std::optional<HelpPicture> help;
    SDL_Texture* help_texture = nullptr;
  };

  struct InputState {
    // Key presses: the scan code waiting for its text event, or text to be let go by.
    uint8_t text_scan = 0;
    bool drop_text = false;
    // A warp of the system pointer comes back as a motion there; that one is not the player's.
    bool warp_pending = false;
    int warp_x = 0, warp_y = 0;
  };

  struct AudioState {
    SDL_AudioDeviceID device = 0;
    bool available = false;  // the sound card opened once: it may be opened again
    bool tried = false;      // the sound card is looked for after the first picture
    SDL_AudioSpec want{};
    // While nothing sounds the device is closed, so the sound thread does not wake the machine
    // a hundred times a second; a sound opens it again. The last queued sound ends here.
    int64_t sound_end_cycles = 0;
    AudioTimeline timeline{0, 1};
    SpeakerFilter filter;
    std::vector<float> scratch;
    std::atomic<bool> muted{false};
    bool mute_set = false;  // by the player's Ctrl+F8
    float gain = 0;
  };

  struct PadState {
    bool on = false;  // the game controller support is up
    std::vector<SDL_GameController*> open;
    PadControl control;
    bool used = false;  // a pad was used in this run: the window draws what the pad needs
    Clock::time_point legend_until{};
    bool legend_drawn = false;
    // The plate drawn last and what it shows.
    SDL_Texture* plate_texture = nullptr;
    std::string plate_key;
    int plate_w = 0, plate_h = 0;
    // Wakes the machine asleep until input when a pad's device file has news (the pads' own
    // input is read by SDL only when asked: a connected pad never makes the machine poll).
    std::unique_ptr<os::DeviceWaker> waker;
    Uint32 wake_event = 0;
    std::atomic<bool> wake_pending{false};
    // After the waker woke it (a pad's input, a device come or gone) the window looks again
    // for a while before it sleeps deep: the system tells SDL of a new pad a little after its
    // device file appears, and a pad in use is read as it is used.
    Clock::time_point settle_until{};
  };

  DesktopOptions options_;
  AudioObserver* const observer_;
  Clock::time_point start_;
  ScaledClock rate_;        // the game clock, at the player's speed
  bool speed_set_ = false;  // by the player's Ctrl+F11 / Ctrl+F12
  double start_time_of_day_ = 0;
  VideoState video_;
  InputState input_;
  AudioState audio_;
  PadState pad_;

  int64_t game_now_cycles_ = 0;
  // After a sleep until input: the real clock when the event came. The polls whose ticks ended
  // before it pass at once, a tick each, as they would have passed awake; the event waits in
  // the queue for the poll in whose tick it came.
  int64_t slept_until_cycles_ = -1;
  WaitStats stats_;
  std::string stats_file_;
  void NoteWake();
  // Hands a stop request from the signal to the window's event queue, which it wakes.
  std::thread stop_waker_;
  std::atomic<bool> closing_{false};

  struct ReplayState {
    ReplayState(const Recording& r, Clock::time_point start) : recording(r), player(recording), pace(start) {}
    Recording recording;
    RecordingPlayer player;
    bool over = false;
    int exit_code = 0;
    // The recording's time at 1, 2, 4 or 8 times the pace played, or stopped (read by the
    // sound thread too). The game's own speed (rate_) stays as it was.
    ScaledClock pace;
    int Speed() const { return pace.Percent() / 100; }
    ReplaySteering steering;  // PgDn, End, Home
    bool home_pressed = false;
  };
  std::unique_ptr<ReplayState> replay_;

  static std::atomic<bool> stop_requested_;
  // Machines alive: SDL is left only with the last (a replay played again opens its new
  // window before the old one closes, so the video stays up between them).
  static inline int live_machines_ = 0;
};

}  // namespace korvane
