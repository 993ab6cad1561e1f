// korvane_desktop_bench: the desktop machine measured in a real window, without the game.
//   korvane_desktop_bench --pacing SECONDS [WINDOW OPTIONS]
//   korvane_desktop_bench --sound SECONDS [WINDOW OPTIONS]
//   korvane_desktop_bench --keys PRESSES [WINDOW OPTIONS]
//   korvane_desktop_bench --find-move WINDOW_ID   (the scripted player's eyes; see move_finder.cpp)
//   korvane_desktop_bench --sdl-wait   (a bare SDL2 window waiting in SDL_WaitEvent; see sdl_wait.cpp)
//   korvane_desktop_bench --pad-wait [WINDOW OPTIONS]   (a key wait with a pad connected; see pad_wait.cpp)
// The window options are the game's own (--dir, --scale, --volume, ...).
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "backends/desktop/desktop_machine.h"
#include "backends/desktop/desktop_options.h"
#include "desktop_bench.h"

namespace {

constexpr const char* kUsage =
    "Usage: korvane_desktop_bench --pacing SECONDS|--sound SECONDS|--keys PRESSES [WINDOW OPTIONS]\n"
    "  --pacing SECONDS  how late the game's kinds of waits end against the clock\n"
    "  --sound SECONDS   how soon clicks and tones are heard, and whether whole\n"
    "  --keys PRESSES    how soon a key pressed through the X server changes the frame\n"
    "The window options are the game's (see korvane --help).\n";

int Fail(const std::string& why) {
  std::fprintf(stderr, "korvane_desktop_bench: %s\n%s", why.c_str(), kUsage);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  using korvane::ParsedCommandLine;
  if (argc == 3 && std::string(argv[1]) == "--find-move") {
    return korvane::RunMoveFinder(std::strtoul(argv[2], nullptr, 0));
  }
  if (argc == 2 && std::string(argv[1]) == "--sdl-wait") return korvane::RunSdlWait();
  if (argc >= 2 && std::string(argv[1]) == "--pad-wait") {
    const ParsedCommandLine cl = korvane::ParseDesktopCommandLine(std::vector<std::string>(argv + 2, argv + argc));
    if (cl.action != ParsedCommandLine::Action::Run) return Fail("--pad-wait takes window options only");
    try {
      return korvane::RunPadWait(cl.options);
    } catch (const korvane::DesktopUnavailable& e) {
      std::fprintf(stderr, "korvane_desktop_bench: %s\n", e.what());
      return 1;
    }
  }
  enum class Bench { None, Pacing, Sound, Keys } bench = Bench::None;
  int seconds = 0;
  std::vector<std::string> window_args;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg != "--pacing" && arg != "--sound" && arg != "--keys") {
      window_args.push_back(arg);
      continue;
    }
    if (bench != Bench::None) return Fail("one measurement at a time");
    if (i + 1 >= argc) return Fail(arg + " needs seconds");
    const std::string value = argv[++i];
    const char* end = value.data() + value.size();
    const auto [ptr, ec] = std::from_chars(value.data(), end, seconds);
    if (ec != std::errc() || ptr != end || seconds < 1 || seconds > 3600) {
      return Fail(arg + " takes 1..3600, not '" + value + "'");
    }
    bench = arg == "--pacing" ? Bench::Pacing : arg == "--sound" ? Bench::Sound : Bench::Keys;
  }
  if (bench == Bench::None) return Fail("say which: --pacing, --sound or --keys");
  const ParsedCommandLine cl = korvane::ParseDesktopCommandLine(window_args);
  if (cl.action == ParsedCommandLine::Action::Error) return Fail(cl.error);
  if (cl.action != ParsedCommandLine::Action::Run) return Fail("only window options go with a measurement");
  try {
    switch (bench) {
      case Bench::Pacing:
        return korvane::RunPacingBench(cl.options, seconds);
      case Bench::Sound:
        return korvane::RunSoundBench(cl.options, seconds);
      default:
        return korvane::RunKeyBench(cl.options, seconds);
    }
  } catch (const korvane::MachineStop& stop) {
    return stop.exit_code;
  } catch (const korvane::DesktopUnavailable& e) {
    std::fprintf(stderr, "korvane_desktop_bench: %s\n", e.what());
    return 1;
  }
}
