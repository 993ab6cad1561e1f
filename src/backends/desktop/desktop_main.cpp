#include "backends/desktop/desktop_main.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "backends/desktop/desktop_machine.h"
#include "backends/desktop/desktop_options.h"
#include "backends/desktop/desktop_setup.h"
#include "backends/replay/recorded_session.h"
#include "backends/replay/recording_file.h"
#include "backends/replay/recording_player.h"
#include "backends/replay/recordings_folder.h"
#include "backends/replay/replay_files.h"
#include "platform/game_files.h"
#include "platform/os.h"
#include "platform/path_text.h"

namespace korvane {

namespace {

#ifndef KORVANE_INSTALL_DATADIR
#define KORVANE_INSTALL_DATADIR ""
#endif

void OnDesktopStopSignal(int) { DesktopMachine::RequestStop(); }

// Caught from here to the end of the process.
void CatchStopSignals() { static const os::StopRequests caught(OnDesktopStopSignal, false); }

// Every game is recorded (RecordedSession); --record FILE keeps a copy of it there as well.
class GameRecording {
 public:
  GameRecording(DesktopMachine& m, const DesktopOptions& options)
      : record_file_(options.record_file),
        session_(m, options.game_dir, os::LocalTime(std::time(nullptr)), kVersionText) {
    session_.complain = [this](const std::filesystem::path& path, const std::string& error) { Complain(path, error); };
    session_.after_keep = [this](const std::string& text) {
      std::string error;
      if (!record_file_.empty() && !SaveRecordingText(record_file_, text, &error)) Complain(record_file_, error);
    };
  }
  // The program ended with `exit_code`, or the window closed (nothing).
  void Keep(std::optional<int> exit_code) { session_.Keep(exit_code); }

 private:
  void Complain(const std::filesystem::path& path, const std::string& error) {
    if (complained_) return;
    complained_ = true;  // once: the game plays on without its recording
    std::fprintf(stderr, "korvane: cannot keep the recording %s: %s\n", PathText(path).c_str(), error.c_str());
  }

  std::filesystem::path record_file_;
  RecordedSession session_;
  bool complained_ = false;
};

// korvane --recordings: the kept recordings, oldest first, with their length of play.
int ListKeptRecordings(const std::filesystem::path& game_dir) {
  const auto folder = game_dir / std::string(kRecordingsFolder);
  const auto kept = ListRecordings(folder);
  if (kept.empty()) {
    std::printf("no recordings kept in %s\n", PathText(folder).c_str());
    return 0;
  }
  std::printf("%-19s  %-5s  %-13s  %8s  %s\n", "STARTED", "BOARD", "RESULT", "LENGTH", "FILE");
  for (const KeptRecording& k : kept) {
    const LoadedRecording loaded = LoadRecording(folder / k.file);
    std::string length = "?";
    if (loaded.recording) {
      const auto seconds =
          static_cast<long long>(static_cast<double>(RecordingPlayer::RecordedEndCycles(*loaded.recording)) /
                                 kCyclesPerTick / kTicksPerSecond);
      char text[32];
      std::snprintf(text, sizeof text, "%lld:%02lld", seconds / 60, seconds % 60);
      length = text;
    }
    const std::string board = k.name.board > 0 ? std::to_string(k.name.board) : "-";
    const std::string result = k.name.result.empty() ? "-" : k.name.result;
    std::printf("%-19s  %-5s  %-13s  %8s  %s\n", k.name.started.c_str(), board.c_str(), result.c_str(),
                length.c_str(), k.file.c_str());
  }
  return 0;
}

// korvane --replay FILE: the recording in the window, in a game directory of its own.
int ReplayInWindow(DesktopOptions options, const Program& program) {
  // A name of the recordings folder where no such file is.
  std::error_code ec;
  if (!std::filesystem::exists(options.replay_file, ec)) {
    if (const auto kept = FindKeptRecording(options.game_dir / std::string(kRecordingsFolder),
                                            PathText(options.replay_file))) {
      options.replay_file = *kept;
    }
  }
  const LoadedRecording loaded = LoadRecording(options.replay_file);
  if (!loaded.recording) {
    std::fprintf(stderr, "korvane: %s\n", loaded.error.c_str());
    return 2;
  }
  const std::filesystem::path pictures_dir = options.game_dir;
  options.speed_percent = 100;  // the replay keeps its own pace (+ and -)
  CatchStopSignals();
  // Home plays it again from the start, in a fresh game directory and machine, run on to
  // where it goes; the window opens again where it was.
  int run_to = 0;
  // The replay played before, kept until the next one's window is open.
  std::unique_ptr<ReplayFiles> old_files;
  std::unique_ptr<DesktopMachine> old_machine;
  for (;;) {
    auto files = std::make_unique<ReplayFiles>(pictures_dir, loaded.recording->start);
    if (!files->Ready()) {
      std::fprintf(stderr, "korvane: %s\n", files->Error().c_str());
      return 1;
    }
    options.game_dir = files->Dir();
    std::unique_ptr<DesktopMachine> machine;
    try {
      machine = std::make_unique<DesktopMachine>(options);
      old_machine.reset();
      old_files.reset();
      machine->PlayRecording(*loaded.recording);
      machine->RunReplayTo(run_to);
      machine->FinishReplay(program(*machine));
    } catch (const ReplayRestart& restart) {
      run_to = restart.target;
      options.last_window = machine->LastWindowState();
      options.fullscreen = options.last_window.fullscreen;
      old_machine = std::move(machine);
      old_files = std::move(files);
    } catch (const MachineStop& stop) {
      return stop.exit_code;
    } catch (const DesktopUnavailable& e) {
      std::fprintf(stderr, "korvane: %s\n", e.what());
      return 1;
    }
  }
}

}  // namespace

namespace {

// The picture files missing from the game directory ("KORVANE.OV1, KORVANE.OV3"), and the
// folder as the player would look for it; nothing when all four are there.
struct MissingPictures {
  std::string names;
  std::string folder;
};
std::optional<MissingPictures> FindMissingPictures(const std::filesystem::path& game_dir) {
  std::string missing;
  for (const std::string_view name : kPictureFileNames) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(game_dir / name, ec))
      missing += std::string(missing.empty() ? "" : ", ") + std::string(name);
  }
  if (missing.empty()) return std::nullopt;
  std::error_code ec;
  return MissingPictures{missing, PathText(std::filesystem::absolute(game_dir, ec).lexically_normal())};
}

}  // namespace

std::string MissingPicturesText(const std::filesystem::path& game_dir) {
  const auto missing = FindMissingPictures(game_dir);
  if (!missing) return "";
  return "korvane: the picture files are not in " + missing->folder + " (missing: " + missing->names +
         "); run ./play in the source folder (it makes them and starts the game beside them), or give --dir "
         "with the folder that holds them\n";
}

std::optional<MissingPicturesBox> MissingPicturesBoxText(const std::filesystem::path& game_dir) {
  const auto missing = FindMissingPictures(game_dir);
  if (!missing) return std::nullopt;
  return MissingPicturesBox{
      "KORVANE: the pictures are missing",
      // Broken into lines here: the box shows each line whole, however wide.
      "The game needs its four picture files, KORVANE.OV0 to KORVANE.OV3.\nIt looked for them in\n\n    " +
          missing->folder + "\n\nand did not find " + missing->names +
          ".\n\nTo mend it: run ./play in the game's source folder (it makes the\n"
          "pictures and starts the game beside them), reinstall the game, or\n"
          "start korvane with --dir and the folder that holds them."};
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
  if (cl.options.list_recordings) {
    const DesktopRun run = PrepareDesktopRun(args, os::Env, os::ProgramPath(), KORVANE_INSTALL_DATADIR, stderr);
    if (!run.cannot_run.empty()) {
      std::fprintf(stderr, "korvane: %s\n", run.cannot_run.c_str());
      return 1;
    }
    return ListKeptRecordings(run.command_line.options.game_dir);
  }
  if (!DisplayVideoDrivers(os::Env)) {
    std::fprintf(stderr,
                 "korvane: no display to open the window on (neither DISPLAY nor WAYLAND_DISPLAY is set); "
                 "korvane --headless runs without one\n");
    return 1;
  }
  // The settings and the game directory, once it is clear that the game will open its window.
  const DesktopRun run = PrepareDesktopRun(args, os::Env, os::ProgramPath(), KORVANE_INSTALL_DATADIR, stderr);
  if (!run.cannot_run.empty()) {
    std::fprintf(stderr, "korvane: %s\n", run.cannot_run.c_str());
    return 1;
  }
  const DesktopOptions& options = run.command_line.options;
  std::error_code ec;
  if (!std::filesystem::is_directory(options.game_dir, ec)) {
    std::fprintf(stderr, "korvane: the game directory %s is not there\n", PathText(options.game_dir).c_str());
    return 1;
  }
  // The window names itself after the menu entry, so the desktop shows the game's icon on it.
  os::SetEnvUnlessSet("SDL_VIDEO_X11_WMCLASS", kApplicationId);
  os::SetEnvUnlessSet("SDL_VIDEO_WAYLAND_WMCLASS", kApplicationId);
  // The game says on its text screen which files it needs; the terminal also learns where it
  // looked and how to get them.
  std::fputs(MissingPicturesText(options.game_dir).c_str(), stderr);
  const auto missing_pictures = MissingPicturesBoxText(options.game_dir);
  if (!options.replay_file.empty()) return ReplayInWindow(options, program);
  CatchStopSignals();
  std::optional<DesktopMachine> machine;
  try {
    machine.emplace(options);
  } catch (const DesktopUnavailable& e) {
    std::fprintf(stderr, "korvane: %s\n", e.what());
    return 1;
  }
  // The window's state, and the speed and the mute the player set, go into the settings file
  // when the game ends, however it ends.
  const auto keep_settings = [&run](const LeftState& left) {
    try {
      FinishDesktopRun(run, left, stderr);
    } catch (...) {
    }
  };
  const auto left_state = [&machine] {
    return LeftState{machine->LastWindowState(), machine->SpeedSetByPlayer(), machine->MuteSetByPlayer()};
  };
  GameRecording recording(*machine, options);
  try {
    const int exit_code = program(*machine);
    recording.Keep(exit_code);
    keep_settings(left_state());
    // Started from the menu, the player saw only the game's own text screen.
    if (missing_pictures) machine->ShowMessageBox(missing_pictures->title, missing_pictures->text);
    return exit_code;
  } catch (const MachineStop& stop) {
    recording.Keep(std::nullopt);
    // The game has unwound and its files are closed; the settings are written, and nothing is
    // left that needs a goodbye.
    const LeftState left = left_state();
    machine->LeaveAtOnce();
    keep_settings(left);
    std::fflush(nullptr);
    std::_Exit(stop.exit_code);
  }
}

}  // namespace korvane
