// The desktop machine's start-up, its clock, and the waits: every wait and idle poll sleeps
// until its moment, looking at the window in between through the service loop. The game's
// clock moves only at the end of each: a wait ends at its moment, an idle poll at the next
// tick or at the key or button that came first.
#include "backends/desktop/desktop_machine.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <thread>

#include "platform/os.h"

namespace korvane {

std::atomic<bool> DesktopMachine::stop_requested_{false};

namespace {

// Given by a stop request, taken by the machine's stop waker.
os::SignalWake stop_wake;

// A sleep is cut into pieces no longer than this, so that a signal is seen at once.
constexpr auto kLongestSleep = std::chrono::milliseconds(20);

int64_t WallClockNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

double LocalTimeOfDaySeconds() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t t = std::chrono::system_clock::to_time_t(now);
  const std::tm local = os::LocalTime(t);
  const double fraction = std::chrono::duration<double>(now - std::chrono::system_clock::from_time_t(t)).count();
  return local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + std::clamp(fraction, 0.0, 0.999999);
}

}  // namespace

std::optional<std::string> DisplayVideoDrivers(const os::EnvLookup& env) {
#ifdef _WIN32
  // Windows always has its desktop, and SDL knows its own driver for it.
  (void)env;
  return "";
#endif
  const auto named = [&](const char* name) {
    const auto value = env(name);
    return value && !value->empty();
  };
  if (named("WAYLAND_DISPLAY")) return "wayland,x11";
  if (named("DISPLAY")) return "x11";
  return std::nullopt;
}

std::string DesktopMachine::SdlError(const char* what) { return std::string(what) + ": " + SDL_GetError(); }

void DesktopMachine::MarkStartup(const char* step) {
  if (video_.launch_ns > 0) video_.startup_marks.emplace_back(step, WallClockNs());
}

void DesktopMachine::ReportFirstFrame() {
  MarkStartup("first picture");
  std::string steps;
  int64_t previous = video_.launch_ns;
  for (const auto& [step, ns] : video_.startup_marks) {
    char part[64];
    std::snprintf(part, sizeof part, "%s%s %.1f", steps.empty() ? "" : ", ", step, (ns - previous) / 1e6);
    steps += part;
    previous = ns;
  }
  const double cpu_ms = std::chrono::duration<double, std::milli>(os::ProcessCpuTime()).count();
  std::fprintf(stderr, "korvane: first frame %.1f ms after launch (%s ms; %.1f ms of CPU)\n",
               (previous - video_.launch_ns) / 1e6, steps.c_str(), cpu_ms);
  std::fprintf(stderr, "korvane: renderer %s (%s; looking at the display took %.2f ms)\n", video_.renderer_name.c_str(),
               video_.renderer_why.c_str(), video_.probe_ms);
  video_.launch_ns = 0;
  video_.startup_marks = {};
}

DesktopMachine::DesktopMachine(const DesktopOptions& options, AudioObserver* observer)
    : Machine(options.game_dir),
      options_(options),
      observer_(observer),
      start_(Clock::now()),
      rate_(start_, std::clamp(options.speed_percent, kMinSpeedPercent, kMaxSpeedPercent)),
      start_time_of_day_(LocalTimeOfDaySeconds()) {
  Mouse().installed = options.mouse;
  audio_.muted.store(options.muted);  // the game and a replay alike
  if (const auto launch = os::Env("KORVANE_LAUNCH_NS")) video_.launch_ns = std::atoll(launch->c_str());
  if (const auto stats = os::Env("KORVANE_WAIT_STATS")) stats_file_ = *stats;
  MarkStartup("to the machine");
  // We catch SIGINT and SIGTERM ourselves; the game does not want the compositor switched off.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  SDL_SetHint(SDL_HINT_APP_NAME, "KORVANE");
  SDL_SetHint(SDL_HINT_AUDIO_DEVICE_APP_NAME, "KORVANE");
#ifdef _WIN32
  // SDL on Windows drops the click that brings the window to the front (X11 keeps it): a
  // click on a square places the piece whether the window was in front or not.
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
#endif
  // Only a real display will do: without one SDL would fall back to drawing nowhere.
  if (!os::Env("SDL_VIDEODRIVER")) {
    const std::string drivers = DisplayVideoDrivers(os::Env).value_or("x11");
    if (!drivers.empty()) SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
  }
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    throw DesktopUnavailable(SdlError("cannot open a window (is the display running?)"));
  }
  ++live_machines_;
  MarkStartup("SDL video");
  try {
    OpenWindow();
    OpenPads();
  } catch (...) {
    ClosePads();
    CloseWindow();
    LeaveSdl();
    throw;
  }
  // Nothing is presented yet: the first frame is the game's first picture. The sound card
  // waits until that is on view.
  MarkStartup("ready");
  stop_waker_ = std::thread([this] {
    for (;;) {
      stop_wake.Take();
      if (closing_.load()) return;
      SDL_Event wake{};
      wake.type = SDL_USEREVENT;  // nothing to handle: the wait ends and sees the request
      SDL_PushEvent(&wake);
    }
  });
}

void DesktopMachine::RequestStop() {
  stop_requested_.store(true);
  stop_wake.Give();
}

DesktopMachine::~DesktopMachine() {
  closing_.store(true);
  stop_wake.Give();
  if (stop_waker_.joinable()) stop_waker_.join();
  ClosePads();
  CloseWindow();  // gone from the screen first
  CloseAudioDevice();
  LeaveSdl();
}

void DesktopMachine::LeaveSdl() {
  if (--live_machines_ == 0) {
    SDL_Quit();
  } else {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
}

void DesktopMachine::LeaveAtOnce() {
  // The window goes and the sound stops now; what SDL_Quit would still wait for (the sound
  // server, the graphics driver's threads) ends with the process.
  if (video_.window) SDL_HideWindow(video_.window);
  if (audio_.device != 0) SDL_PauseAudioDevice(audio_.device, 1);
}

// ---- The clock ---------------------------------------------------------------------------

// The clock at the player's speed, as it runs now.
int64_t DesktopMachine::RealCycles() const { return rate_.CyclesAt(Clock::now()); }

int64_t DesktopMachine::PaceNowCycles() const { return replay_ ? replay_->pace.CyclesAt(Clock::now()) : RealCycles(); }

DesktopMachine::Clock::time_point DesktopMachine::TimeOfCycles(int64_t cycles) const {
  return rate_.TimeOfCycles(cycles);
}

void DesktopMachine::SetSpeedPercent(int percent) {
  rate_.SetPercent(std::clamp(percent, kMinSpeedPercent, kMaxSpeedPercent), Clock::now());
  OnSpeedChanged();
}

int DesktopMachine::SpeedPercent() const { return rate_.Percent(); }

std::optional<int> DesktopMachine::SpeedSetByPlayer() const {
  return speed_set_ ? std::optional(SpeedPercent()) : std::nullopt;
}

std::string DesktopMachine::WindowMessage() const { return WindowMessageOnView() ? video_.message : std::string(); }

void DesktopMachine::ShowMessageBox(const std::string& title, const std::string& text) {
  // The terminal has had its line already: a box that cannot be shown adds nothing.
  show_message_box(SDL_MESSAGEBOX_ERROR, title.c_str(), text.c_str(), video_.window);
}

void DesktopMachine::StepSpeed(int direction) {
  SetSpeedPercent(SpeedStep(SpeedPercent(), direction));
  speed_set_ = true;
  ShowWindowMessage("SPEED " + std::to_string(SpeedPercent()) + "%");
}

// ---- Waits ---------------------------------------------------------------------------------

void DesktopMachine::WaitForEventUntil(Clock::time_point until) {
  const auto now = Clock::now();
  if (until <= now) return;
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(until - now).count();
  if (ms >= 1) {
    SDL_Event event;
    const bool got = SDL_WaitEventTimeout(&event, static_cast<int>(ms)) == 1;
    NoteWake();
    if (got) {
      HandleEvent(event);
      return;
    }
  }
  std::this_thread::sleep_until(until);  // the last fraction of a millisecond
}

void DesktopMachine::SleepUntil(int64_t cycles) {
  if (replay_) return ReplayStep(false, cycles);
  for (;;) {
    // Found again each time round: the speed may change during the wait.
    auto deadline = TimeOfCycles(cycles);
    Service(&deadline);
    deadline = TimeOfCycles(cycles);
    const auto now = Clock::now();
    if (now >= deadline) break;
    auto until = std::min(deadline, now + kLongestSleep);
    if (PictureWaiting() && !PresentBlocks()) until = std::min(until, NextFrameTime(now));
    until = std::min(until, NextWindowTimer());
    WaitForEventUntil(until);
  }
  game_now_cycles_ = CatchUp(std::max(game_now_cycles_, cycles));
}

int64_t DesktopMachine::CatchUp(int64_t cycles) const {
  // A step ends at its moment exactly, however late the machine woke; only after a stall of
  // more than a tick (the system suspended, the window held) does the clock jump to the real
  // time, so that the waits after it do not race to make up for it.
  const int64_t real = RealCycles();
  return real > cycles + kCyclesPerTick ? real : cycles;
}

bool DesktopMachine::GameInputArrived(size_t keys_before, int presses_before) {
  return Keyboard().Size() != keys_before || Mouse().Presses(0) + Mouse().Presses(1) != presses_before;
}

void DesktopMachine::IdlePoll() {
  if (replay_) return ReplayStep(true, 0);
  // The game polls because it waits for the player. Sleep until a key or a button comes, or
  // the clock tick changes (the game sees time only in ticks); meanwhile the window is kept
  // alive and a changed picture (the pointer, say) is shown at the next display frame. Waking
  // the game for anything less would cost power for nothing to show, and would stamp the
  // clock with times a recording must keep one by one. When nothing the game does changes
  // with the ticks, the machine sleeps until an event and lets the ticks pass on waking.
  const size_t keys_before = Keyboard().Size();
  const int presses_before = Mouse().Presses(0) + Mouse().Presses(1);
  const int64_t tick_end = (game_now_cycles_ / kCyclesPerTick + 1) * kCyclesPerTick;
  if (slept_until_cycles_ >= tick_end) {
    // A tick slept through before the event that woke the machine: it passes at once, as it
    // would have passed awake (the event is handled in the poll of its own tick).
    game_now_cycles_ = tick_end;
    return;
  }
  slept_until_cycles_ = -1;
  const auto until_tick = TimeOfCycles(tick_end);
  for (;;) {
    Service(&until_tick);
    if (GameInputArrived(keys_before, presses_before)) {
      game_now_cycles_ = std::clamp(RealCycles(), game_now_cycles_, tick_end);
      return;
    }
    const auto now = Clock::now();
    if (now >= until_tick) break;
    if (MaySleepUntilInput()) {
      if (SleepUntilEvent(tick_end)) continue;
      game_now_cycles_ = tick_end;
      return;
    }
    auto until = std::min(until_tick, now + kLongestSleep);
    if (PictureWaiting() && !PresentBlocks()) until = std::min(until, NextFrameTime(now));
    until = std::min(until, NextWindowTimer());  // to take a message away, to repeat a held direction
    WaitForEventUntil(until);
  }
  game_now_cycles_ = CatchUp(tick_end);
}

bool DesktopMachine::MaySleepUntilInput() const {
  // A sound still playing, or the sound card still open after it, wakes the machine anyway.
  // A connected pad is read only when the machine looks: it sleeps deep only where the
  // system wakes it for the pads' input, and not just after a device came or went.
  const bool pads_wake_it = !pad_.on || pad_.open.empty() || pad_.waker != nullptr;
  return OnlyPolling() && audio_.device == 0 && !PictureWaiting() && !WindowMessageOnView() && !Measuring() &&
         NextWindowTimer() == Clock::time_point::max() && pads_wake_it && Clock::now() >= pad_.settle_until && !stop_requested_.load();
}

DesktopMachine::Clock::time_point DesktopMachine::NextWindowTimer() const {
  auto next = Clock::time_point::max();
  if (WindowMessageOnView()) next = std::min(next, video_.message_until);
  if (LegendOnView()) next = std::min(next, pad_.legend_until);
  if (!replay_) {
    if (const auto repeat_ms = pad_.control.NextRepeatMs()) {
      next = std::min(next, start_ + std::chrono::milliseconds(*repeat_ms));
    }
  }
  return next;
}

bool DesktopMachine::SleepUntilEvent(int64_t tick_end) {
  ++stats_.deep_sleeps;
  if (!stats_file_.empty()) WriteStatsFile();
  SDL_WaitEvent(nullptr);  // the event stays in the queue
  NoteWake();
  const int64_t woke = RealCycles();
  if (woke < tick_end) return true;
  slept_until_cycles_ = woke;
  return false;
}

void DesktopMachine::NoteWake() {
  ++stats_.wakes;
  if (!stats_file_.empty()) WriteStatsFile();
}

void DesktopMachine::WriteStatsFile() const {
  // Written aside and put in place in one step: a reader never finds it half written.
  const std::filesystem::path aside = stats_file_ + ".new";
  std::error_code error;
  std::FILE* f = os::OpenStreamForWriting(aside, error);
  if (!f) return;
  std::fprintf(f, "presents %lld wakes %lld deep_sleeps %lld\n", static_cast<long long>(stats_.presents),
               static_cast<long long>(stats_.wakes), static_cast<long long>(stats_.deep_sleeps));
  std::fclose(f);
  std::filesystem::rename(aside, stats_file_, error);
}

// ---- The service loop ----------------------------------------------------------------------

void DesktopMachine::Service(const Clock::time_point* deadline) {
  if (stop_requested_.load()) throw MachineStop{0};
  // One look at the window system and the pads, then everything they brought.
  ServicePads();
  SDL_PumpEvents();
  SDL_Event event;
  while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1) HandleEvent(event);
  if (stop_requested_.load()) throw MachineStop{0};
  if (Measuring()) Remeasure();
  CloseAudioAfterSilence();
  if (!PictureWaiting()) return;
  const auto now = Clock::now();
  if (PresentBlocks()) {
    // The present will wait for the display's next frame: not past the end of this wait.
    if (deadline && NextVblank(now) > *deadline) return;
  } else if (video_.shown.PresentedIn(FrameIndex(now))) {
    return;  // one present a display frame
  }
  Present();
}

}  // namespace korvane
