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
  run.command_line = ParseDesktopCommandLine(args);
  if (run.command_line.action != ParsedCommandLine::Action::Run) return run;

  if (run.command_line.use_settings) {
    run.settings_path = SettingsPath(env);
    if (run.settings_path) {
      const SettingsFile file = LoadSettingsFile(*run.settings_path);
      const std::string name = run.settings_path->string();
      if (file.state == SettingsFile::State::Unreadable) {
        run.settings_unreadable = true;
        std::fprintf(err, "korvane: cannot read %s (%s); playing without it, and it is left as it is\n", name.c_str(),
                     file.error.c_str());
      }
      for (const SettingsFault& f : file.parsed.faults) {
        std::fprintf(err, "korvane: %s line %d: \"%s\" is left out: %s\n", name.c_str(), f.line, f.text.c_str(),
                     f.why.c_str());
      }
      DesktopOptions start = file.parsed.settings.options;
      start.last_window = file.parsed.settings.window;
      run.command_line = ParseDesktopCommandLine(args, start);
    }
  }
  DesktopOptions& options = run.command_line.options;
  // Left in fullscreen, it starts in fullscreen; `fullscreen = yes` or --fullscreen always does.
  options.fullscreen = options.fullscreen || options.last_window.fullscreen;

  if (!options.game_dir.empty()) return run;  // a game directory given is used as it is
  const auto dir = DefaultGameDirectory(env);
  if (!dir) {
    run.cannot_run = "no home directory to keep the game in (HOME is not set); name one with --dir";
    return run;
  }
  std::error_code ec;
  std::filesystem::create_directories(*dir, ec);
  if (ec) {
    run.cannot_run = "cannot make the game directory " + dir->string() + ": " + ec.message();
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

void FinishDesktopRun(const DesktopRun& run, const WindowState& window, std::FILE* err) {
  if (!run.settings_path) return;
  std::string error;
  switch (SaveWindowState(*run.settings_path, window, &error)) {
    case WindowSave::Written:
    case WindowSave::Unchanged:
      return;
    case WindowSave::NotOurs:
      // Named at the start, or made unreadable while the game played.
      if (!run.settings_unreadable) {
        std::fprintf(err, "korvane: %s cannot be read now; the window's size and place were not kept\n",
                     PathText(*run.settings_path).c_str());
      }
      return;
    case WindowSave::Failed:
      std::fprintf(err, "korvane: the window's size and place were not kept: %s\n", error.c_str());
      return;
  }
}

}  // namespace korvane
