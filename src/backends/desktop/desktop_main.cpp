#include "backends/desktop/desktop_main.h"

#include <algorithm>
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
    return program(machine);
  } catch (const MachineStop& stop) {
    return stop.exit_code;
  } catch (const DesktopUnavailable& e) {
    std::fprintf(stderr, "korvane: %s\n", e.what());
    return 1;
  }
}

}  // namespace korvane
