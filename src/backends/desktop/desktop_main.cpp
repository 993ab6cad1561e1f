#include "backends/desktop/desktop_main.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "backends/desktop/desktop_machine.h"
#include "backends/desktop/desktop_options.h"
#include "backends/desktop/desktop_setup.h"

namespace korvane {

namespace {

#ifndef KORVANE_INSTALL_DATADIR
#define KORVANE_INSTALL_DATADIR ""
#endif

std::optional<std::string> ProcessEnv(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::optional<std::string>(v) : std::nullopt;
}

// Keeps the window's state in the settings file when the game ends, however it ends.
class KeepWindowOnLeaving {
 public:
  KeepWindowOnLeaving(const DesktopRun& run, const DesktopMachine& machine) : run_(run), machine_(machine) {}
  ~KeepWindowOnLeaving() {
    try {
      FinishDesktopRun(run_, machine_.LastWindowState(), stderr);
    } catch (...) {
    }
  }
  KeepWindowOnLeaving(const KeepWindowOnLeaving&) = delete;
  KeepWindowOnLeaving& operator=(const KeepWindowOnLeaving&) = delete;

 private:
  const DesktopRun& run_;
  const DesktopMachine& machine_;
};

void OnDesktopStopSignal(int) { DesktopMachine::RequestStop(); }

void CatchStopSignals() {
  struct sigaction action{};
  action.sa_handler = OnDesktopStopSignal;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

// A fixed sequence of the game's kinds of waits, measured against the clock: how late each
// wait ends after its tick boundary, and whether the lateness ever adds up.
int RunPacingTest(DesktopMachine& m, int seconds) {
  m.SetGraphicsMode();
  static constexpr int16_t kPattern[] = {1, 2, 3, 1, 5, -1, 4, 9, 1, 1, 2, 7, -1, 3};  // -1: a second
  m.WaitTicks(1);
  int64_t tick = m.NowCycles() / kCyclesPerTick;
  const int64_t first_tick = tick;
  const int64_t last_tick = first_tick + static_cast<int64_t>(seconds * kTicksPerSecond);
  double worst_ms = 0, sum_ms = 0, end_ms = 0;
  int waits = 0, slips = 0;
  for (size_t i = 0; tick < last_tick; ++i) {
    const int16_t n = kPattern[i % std::size(kPattern)];
    if (n < 0) {
      m.WaitSeconds(1);
      tick += 18;
    } else {
      m.WaitTicks(n);
      tick += n;
    }
    const auto now = DesktopMachine::Clock::now();
    const double late_ms = std::chrono::duration<double, std::milli>(now - m.TimeOfCycles(tick * kCyclesPerTick)).count();
    if (m.NowCycles() / kCyclesPerTick != tick) {
      ++slips;  // a wait ran past a whole tick: the sequence lost time
      tick = m.NowCycles() / kCyclesPerTick;
    }
    if (late_ms > 1000.0 / 60) std::printf("pacing: wait %d (%d ticks) ended %.1f ms late\n", waits, n, late_ms);
    worst_ms = std::max(worst_ms, late_ms);
    sum_ms += late_ms;
    end_ms = late_ms;
    ++waits;
    // Something to present, and a few polls, as the game does between its waits.
    const int x = static_cast<int>((tick - first_tick) % 640);
    m.FillRect(x, 340, x, 349, 14);
    for (int k = 0; k < 5; ++k) m.PollInput(0);
  }
  const double total_s = static_cast<double>(tick - first_tick) / kTicksPerSecond;
  std::printf("pacing: %d waits over %.1f s; end of the last wait %.3f ms after its tick, worst %.3f ms, mean %.3f ms; "
              "%d slipped a tick\n",
              waits, total_s, end_ms, worst_ms, sum_ms / std::max(1, waits), slips);
  return 0;
}

// Clicks and tones after silences long enough for the sound device to close, and while it is
// open: how late after its moment each one's first sample is heard, and whether it is whole.
int RunSoundTest(DesktopMachine& m, int seconds) {
  m.SetGraphicsMode();
  m.MeasureSounds();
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
  for (const auto& r : m.SoundRecords()) {
    ++total;
    // Whole: to a sample at each end, and the thousandth by which the buffers may follow the
    // clock when the sound card's clock runs slow.
    const double buffer = step * 480;
    if (std::abs(r.rendered_cycles - static_cast<double>(r.sound_cycles)) <= 2 * step + (r.sound_cycles + buffer) / 1000) {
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
  std::printf("sound: %d sounds given after a silence (the device opened again): first sample heard at most %.1f ms "
              "after the sound's moment (mean %.1f ms); %d with the device open: at most %.1f ms; %d of %d heard whole\n",
              after_silence, worst_after_silence, sum_after_silence / std::max(1, after_silence), open, worst_open, whole,
              total);
  std::printf("sound: opening the device took at most %.1f ms\n", m.LongestDeviceOpenMs());
  return whole == total && total > 0 ? 0 : 1;
}

}  // namespace

int RunDesktop(int argc, char** argv, const Program& program) {
  std::vector<std::string> args(argv + std::min(argc, 1), argv + argc);
  const ParsedCommandLine cl = ParseDesktopCommandLine(args);
  switch (cl.action) {
    case ParsedCommandLine::Action::Help:
      std::fputs(UsageText().c_str(), stdout);
      return 0;
    case ParsedCommandLine::Action::Version:
      std::printf("%s\n", kVersionText);
      return 0;
    case ParsedCommandLine::Action::Error:
      std::fprintf(stderr, "korvane: %s\n%s", cl.error.c_str(), UsageText().c_str());
      return 2;
    case ParsedCommandLine::Action::Run:
      break;
  }
  const char* display = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  if ((!display || !*display) && (!wayland || !*wayland)) {
    std::fprintf(stderr, "korvane: no display to open the window on (neither DISPLAY nor WAYLAND_DISPLAY is set); "
                         "korvane --headless runs without one\n");
    return 1;
  }
  // The settings and the game directory, once it is clear that the game will open its window.
  std::error_code self_ec;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", self_ec);
  const DesktopRun run = PrepareDesktopRun(args, ProcessEnv, self, KORVANE_INSTALL_DATADIR, stderr);
  if (!run.cannot_run.empty()) {
    std::fprintf(stderr, "korvane: %s\n", run.cannot_run.c_str());
    return 1;
  }
  const DesktopOptions& options = run.command_line.options;
  std::error_code ec;
  if (!std::filesystem::is_directory(options.game_dir, ec)) {
    std::fprintf(stderr, "korvane: the game directory %s is not there\n", options.game_dir.c_str());
    return 1;
  }
  // The window names itself after the menu entry, so the desktop shows the game's icon on it.
  setenv("SDL_VIDEO_X11_WMCLASS", kApplicationId, 0);
  setenv("SDL_VIDEO_WAYLAND_WMCLASS", kApplicationId, 0);
  CatchStopSignals();
  try {
    DesktopMachine machine(options);
    machine.SetMuted(options.muted);
    const KeepWindowOnLeaving keep_window(run, machine);
    if (options.pacing_seconds > 0) return RunPacingTest(machine, options.pacing_seconds);
    if (options.sound_test_seconds > 0) return RunSoundTest(machine, options.sound_test_seconds);
    return program(machine);
  } catch (const MachineStop& stop) {
    return stop.exit_code;
  } catch (const DesktopUnavailable& e) {
    std::fprintf(stderr, "korvane: %s\n", e.what());
    return 1;
  }
}

}  // namespace korvane
