// What the window game settles before its window opens, and keeps when it closes: the
// player's settings under the command line, and the game directory with its pictures.
#pragma once

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "backends/desktop/desktop_options.h"
#include "backends/desktop/pictures_folder.h"
#include "backends/desktop/settings_table.h"
#include "backends/desktop/window_state.h"

namespace korvane {

// The game's one name on the desktop: its menu entry, icon and window class.
constexpr const char* kApplicationId = "io.github.korvane.Korvane";

struct DesktopRun {
  // The settings file's options, changed by the command line's; its game_dir is ready.
  ParsedCommandLine command_line;
  // Where the window's state goes on leaving; none with --no-config or without a home.
  std::optional<std::filesystem::path> settings_path;
  // The settings file was there but could not be read: the player was told at the start.
  bool settings_unreadable = false;
  // Why the game cannot start (it leaves with code 1); empty when it can.
  std::string cannot_run;
};

// `program_file`: this program, whose install or build tree holds the shipped pictures;
// `install_dir`: where the build meant to install them. Each problem with the settings or the
// pictures is one line on `err`; the game plays on with what could be read.
DesktopRun PrepareDesktopRun(const std::vector<std::string>& args, const EnvLookup& env,
                             const std::filesystem::path& program_file, const std::filesystem::path& install_dir,
                             std::FILE* err);

// Keeps the window's state, and the speed and the mute the player set, in the settings file;
// one line on `err` when it cannot and the player has not been told why already.
void FinishDesktopRun(const DesktopRun& run, const LeftState& left, std::FILE* err);

}  // namespace korvane
