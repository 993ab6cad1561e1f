// The automation mode from the command line: the options and the script read, the stop
// signals caught for the run, the exit code.
#include "backends/headless/headless_main.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "backends/headless/automation_driver.h"
#include "backends/headless/headless_options.h"
#include "backends/replay/recording_file.h"
#include "platform/game_files.h"
#include "platform/os.h"
#include "platform/path_text.h"

namespace korvane {

namespace {

// Zero means that no signal has come. The handler only stores the number here, and the run reads
// it through the pointer set in options.machine.stop_signal.
std::atomic<int> g_stop_signal{0};

void OnHeadlessStopSignal(int signal) { g_stop_signal.store(signal); }

int BadOption(const std::string& why) {
  std::fprintf(stderr, "korvane: %s\n%s", why.c_str(), HeadlessUsageText().c_str());
  return 2;
}

}  // namespace

int RunHeadless(int argc, char** argv, const Program& program) {
  // The minimum skips the program's name, yet with argc 0 leaves an empty range instead of
  // starting past the end of argv.
  const std::vector<std::string> args(argv + std::min(argc, 1), argv + argc);
  HeadlessCommandLine cl = ParseHeadlessCommandLine(args);
  switch (cl.action) {
    case HeadlessCommandLine::Action::Help:
      std::fputs(HeadlessUsageText().c_str(), stdout);
      return 0;
    case HeadlessCommandLine::Action::Error:
      return BadOption(cl.error);
    case HeadlessCommandLine::Action::Run:
      break;
  }
  AutomationOptions& options = cl.options;
  std::error_code ec;
  // With the error code passed in, a path that cannot be examined gives false rather than an
  // exception, so it ends as a bad option too.
  if (!std::filesystem::is_directory(options.game_dir, ec)) {
    return BadOption("the game directory " + PathText(options.game_dir) + " is not there");
  }
  std::string text;
  if (!cl.script_file.empty()) {
    std::string why;
    auto script = ReadOutsideText(PathFromText(cl.script_file), LargestFile::kScript, why);
    if (!script) {
      std::fprintf(stderr, "korvane: cannot read the script %s: %s\n", cl.script_file.c_str(), why.c_str());
      return 2;
    }
    text = std::move(*script);
  }
  std::optional<Recording> recording;
  if (!cl.replay_file.empty()) {
    LoadedRecording loaded = LoadRecording(PathFromText(cl.replay_file));
    if (!loaded.recording) {
      std::fprintf(stderr, "korvane: %s\n", loaded.error.c_str());
      return 2;
    }
    recording = std::move(loaded.recording);
    // The options hold only a pointer into the local optional, so `recording` must stay in place,
    // neither reset nor moved from, until RunAutomation has returned.
    options.replay = &*recording;
  }

  options.machine.stop_signal = &g_stop_signal;
  // The lambda limits `caught` to the run itself: it is destroyed before the exit code is worked
  // out.
  const AutomationResult result = [&] {
    // A second signal ends a program that no longer lets time pass.
    const os::StopRequests caught(OnHeadlessStopSignal, true);
    return RunAutomation(options, text, program);
  }();
  // Errors change only a successful exit code. A run that ended with 3 and also has errors still
  // returns 3.
  if (result.exit_code == 0 && !result.errors.empty()) return 1;
  return result.exit_code;
}

}  // namespace korvane
