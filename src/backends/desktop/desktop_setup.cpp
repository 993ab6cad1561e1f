/*
 * Works out the options, settings path and game directory for a run before the window opens, and
 * saves the window's state, speed and mute afterwards. The first function fills a DesktopRun step
 * by step and returns early once nothing more is to be settled; the second needs that same
 * DesktopRun for its settings path and its unreadable flag. Trouble with settings or pictures goes
 * to `err` and the run goes on, while a missing game directory is handed back in `cannot_run`.
 */
#include "backends/desktop/desktop_setup.h"

#include <system_error>

#include "backends/desktop/game_directory.h"
#include "backends/desktop/settings_file.h"
#include "platform/path_text.h"

namespace korvane {

DesktopRun PrepareDesktopRun(const std::vector<std::string>& args, const EnvLookup& env,
                             const std::filesystem::path& program_file, const std::filesystem::path& install_dir,
                             std::FILE* err) {
  DesktopRun run;
  // Parsed once without the settings file, since the arguments themselves say whether to read it;
  // with --no-config this result stands.
  run.command_line = ParseDesktopCommandLine(args);
  if (run.command_line.action != ParsedCommandLine::Action::Run) return run;

  if (run.command_line.use_settings) {
    run.settings_path = SettingsPath(env);
    if (run.settings_path) {
      const SettingsFile file = LoadSettingsFile(*run.settings_path);
      const std::string name = PathText(*run.settings_path);
      if (file.state == SettingsFile::State::Unreadable) {
        run.settings_unreadable = true;
        std::fprintf(err, "korvane: cannot read %s (%s); playing without it, and it is left as it is\n", name.c_str(),
                     file.error.c_str());
      }
      for (const SettingsFault& f : file.parsed.faults) {
        std::fprintf(err, "korvane: %s line %d: \"%s\" is left out: %s\n", name.c_str(), f.line, f.text.c_str(),
                     f.why.c_str());
      }
      // The file's options become the starting values for a second parse of the same arguments, so
      // what the command line gives wins over the file.
      DesktopOptions start = file.parsed.settings.options;
      start.last_window = file.parsed.settings.window;
      run.command_line = ParseDesktopCommandLine(args, start);
    }
  }
  DesktopOptions& options = run.command_line.options;
  // Left in fullscreen, it starts in fullscreen; `fullscreen = yes` or --fullscreen always does.
  options.fullscreen = options.fullscreen || options.last_window.fullscreen;

  // Returning here also means the directory is neither made nor given the shipped pictures.
  if (!options.game_dir.empty()) return run;  // a game directory given is used as it is
  const auto dir = DefaultGameDirectory(env);
  if (!dir) {
    run.cannot_run = "no home directory to keep the game in (HOME is not set); name one with --dir";
    return run;
  }
  // With an error_code, failure comes back as a value instead of an exception; a directory that
  // already exists is no error.
  std::error_code ec;
  std::filesystem::create_directories(*dir, ec);
  if (ec) {
    run.cannot_run = "cannot make the game directory " + PathText(*dir) + ": " + ec.message();
    return run;
  }
  options.game_dir = *dir;
  if (const auto shipped = ShippedPicturesDir(program_file, install_dir)) {
    std::string error;
    if (!RefreshPictures(*shipped, *dir, &error)) {
      std::fprintf(err, "korvane: the pictures were not brought up to date: %s\n", error.c_str());
    }
  }
  return run;
}

namespace {

// "the window's size and place, the speed and the mute": what leaving was to keep.
std::string WhatIsKept(const LeftState& left) {
  std::vector<std::string> parts = {"the window's size and place"};
  if (left.speed_percent) parts.emplace_back("the speed");
  if (left.muted) parts.emplace_back("the mute");
  std::string text;
  // The last part is joined with " and ", earlier ones with ", ". With the mute alone added, i = 1
  // is already last: "the window's size and place and the mute".
  for (size_t i = 0; i < parts.size(); ++i) text += (i == 0 ? "" : i + 1 == parts.size() ? " and " : ", ") + parts[i];
  return text;
}

}  // namespace

void FinishDesktopRun(const DesktopRun& run, const LeftState& left, std::FILE* err) {
  if (!run.settings_path) return;
  std::string error;
  const std::string kept = WhatIsKept(left);
  switch (SaveLeftState(*run.settings_path, left, &error)) {
    case LeftSave::Written:
    case LeftSave::Unchanged:
      return;
    case LeftSave::NotOurs:
      // Named at the start, or made unreadable while the game played.
      if (!run.settings_unreadable) {
        std::fprintf(err, "korvane: %s cannot be read now; %s were not kept\n", PathText(*run.settings_path).c_str(),
                     kept.c_str());
      }
      return;
    case LeftSave::Failed:
      std::fprintf(err, "korvane: %s were not kept: %s\n", kept.c_str(), error.c_str());
      return;
  }
}

}  // namespace korvane
