#include "backends/desktop/desktop_main.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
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

std::string MissingPicturesText(const std::filesystem::path& game_dir) {
  std::string missing;
  for (const char* name : {"KORVANE.OV0", "KORVANE.OV1", "KORVANE.OV2", "KORVANE.OV3"}) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(game_dir / name, ec)) missing += std::string(missing.empty() ? "" : ", ") + name;
  }
  if (missing.empty()) return "";
  std::error_code ec;
  const auto folder = std::filesystem::absolute(game_dir, ec).lexically_normal();
  return "korvane: the picture files are not in " + folder.string() + " (missing: " + missing +
         "); run ./play in the source folder (it makes them and starts the game beside them), or give --dir "
         "with the folder that holds them\n";
}

std::string BadStartText(const std::string& error) {
  return "korvane: " + error + "\nTry 'korvane --help' for more information.\n";
}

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
      std::fputs(BadStartText(cl.error).c_str(), stderr);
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
  // The game says on its text screen which files it needs; the terminal also learns where it
  // looked and how to get them.
  std::fputs(MissingPicturesText(options.game_dir).c_str(), stderr);
  CatchStopSignals();
  std::optional<DesktopMachine> machine;
  try {
    machine.emplace(options);
  } catch (const DesktopUnavailable& e) {
    std::fprintf(stderr, "korvane: %s\n", e.what());
    return 1;
  }
  try {
    return program(*machine);
  } catch (const MachineStop& stop) {
    // The game has unwound and its files are closed; nothing is left that needs a goodbye.
    machine->LeaveAtOnce();
    std::fflush(nullptr);
    std::_Exit(stop.exit_code);
  }
}

}  // namespace korvane
