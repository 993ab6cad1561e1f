#include "backends/desktop/desktop_main.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "backends/desktop/desktop_machine.h"
#include "backends/desktop/desktop_options.h"

namespace korvane {

namespace {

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
  const DesktopOptions& options = cl.options;
  std::error_code ec;
  if (!std::filesystem::is_directory(options.game_dir, ec)) {
    std::fprintf(stderr, "korvane: the game directory %s is not there\n", options.game_dir.c_str());
    return 1;
  }
  const char* display = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  if ((!display || !*display) && (!wayland || !*wayland)) {
    std::fprintf(stderr, "korvane: no display to open the window on (neither DISPLAY nor WAYLAND_DISPLAY is set); "
                         "korvane --headless runs without one\n");
    return 1;
  }
  CatchStopSignals();
  try {
    DesktopMachine machine(options);
    return program(machine);
  } catch (const MachineStop& stop) {
    return stop.exit_code;
  } catch (const DesktopUnavailable& e) {
    std::fprintf(stderr, "korvane: %s\n", e.what());
    return 1;
  }
}

}  // namespace korvane
