// The player's settings: korvane.conf, a small "key = value" file of how the window looks and
// sounds and how it was left. Read at the start, where the command line may change any of it;
// on leaving only the window's lines, and the speed and the mute the player set with their
// keys, are written again, every other line kept as it was.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "backends/desktop/desktop_options.h"
#include "backends/desktop/pictures_folder.h"
#include "backends/desktop/settings_table.h"
#include "backends/desktop/window_state.h"

namespace korvane {

// A line the game could not read: it is named to the player and left alone.
struct SettingsFault {
  int line = 0;  // from 1
  std::string text;
  std::string why;
};

struct ParsedSettings {
  Settings settings;
  std::vector<SettingsFault> faults;
};

ParsedSettings ParseSettings(std::string_view text);
// The whole file, every key with a comment, for a player who has none yet.
std::string SettingsText(const Settings& settings);
// `text` with the lines kept on leaving saying `left` (added at the end when missing); every
// other line, comments and lines that could not be read included, stays as it was.
std::string WithLeftState(std::string_view text, const LeftState& left);

// ${XDG_CONFIG_HOME:-~/.config}/korvane/korvane.conf; none without a home.
std::optional<std::filesystem::path> SettingsPath(const EnvLookup& env);

struct SettingsFile {
  enum class State { Missing, Read, Unreadable };
  std::filesystem::path path;
  State state = State::Missing;
  std::string error;  // for Unreadable: why
  ParsedSettings parsed;
};

SettingsFile LoadSettingsFile(const std::filesystem::path& path);
// What became of the state the game left.
enum class LeftSave {
  Written,    // the file now says it
  Unchanged,  // the file said it already: nothing was written
  NotOurs,    // the file is there but cannot be read: it is left as it is, never replaced
  Failed,     // it could not be written: `error` says why
};

// Writes the state the game left into the file as it is now on disk (the player may have
// changed it meanwhile), replacing it in one step.
LeftSave SaveLeftState(const std::filesystem::path& path, const LeftState& left, std::string* error);

}  // namespace korvane
