// Every setting of the window game in one table: its command line option and its line in
// korvane.conf, the words it takes, and what --help and the file's comments say of it. The
// command line, the settings file and the usage text all follow the table.
#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "backends/desktop/desktop_options.h"
#include "backends/desktop/window_state.h"

namespace korvane {

// What korvane.conf holds: the options a player sets, and the window as it was left.
struct Settings {
  DesktopOptions options = {};  // its game_dir is not a setting
  WindowState window = {};
};

// What the game writes back when it ends: the window as it was left, and the speed and the
// mute as the player last set them with their keys (none: not set in this run, so the file's
// line, or the command line's value for the run, stays as it was).
struct LeftState {
  WindowState window = {};
  std::optional<int> speed_percent = std::nullopt;  // Ctrl+F11 / Ctrl+F12
  std::optional<bool> muted = std::nullopt;         // Ctrl+F8

  bool operator==(const LeftState&) const = default;
};

enum class SettingKind {
  Words,   // one of a few words
  Number,  // a whole number from min to max, or the zero word for 0 where there is one
  Switch,  // on or off: an option without a value on the command line, yes or no in the file
  Path,    // a file or folder, any text but none (command line only)
  // What the command line does instead of setting something.
  NoConfig,
  Help,
  Version,
};

// A word a setting takes and the value it stands for. The first word of each value is the
// one the file is written with and --help shows; the others are read as well.
struct SettingWord {
  std::string_view word;
  int value = 0;
};

struct Setting {
  std::string_view option = {};  // on the command line, "--aspect"; empty: only in the file
  std::string_view key = {};     // in korvane.conf; empty: only on the command line
  SettingKind kind = SettingKind::Switch;
  std::span<const SettingWord> words = {};  // for Words
  int min = 0, max = 0;                     // for Number
  std::string_view zero_word = {};          // for Number: the word that stands for 0
  int option_sets = 1;                      // for Switch: what the option without a value sets
  std::string_view value_name = {};         // in --help after the option ("N"); Words show theirs
  std::string_view needs = {};              // for Path: what it names ("a directory")
  std::string_view help = {};               // --help's lines for the option
  std::string_view comment = {};            // the file's comment lines above the setting
  // Written again when the game ends, each only when `known` in what was left (always, without
  // it): the window's lines, and the speed and the mute the player set with their keys.
  bool kept = false;
  bool window = false;  // one of the window's lines, written together under their own comment
  bool (*known)(const LeftState&) = nullptr;
  // The value as a number (the enum's, the bool's); for Words, Number and Switch.
  int (*get)(const Settings&) = nullptr;
  void (*set)(Settings&, int) = nullptr;
  std::filesystem::path DesktopOptions::*path = nullptr;  // for Path
};

std::span<const Setting> AllSettings();
const Setting* SettingByOption(std::string_view option);  // "-h" is --help too
const Setting* SettingByKey(std::string_view key);

// The value `word` stands for in that setting (Words, Number; Switch: yes or no and the like).
std::optional<int> SettingValue(const Setting& setting, std::string_view word);
// The word the setting's value is written with.
std::string SettingWordOf(const Setting& setting, int value);
// The words shown for the setting, one for each value ("4:3", "square"); yes and no for a switch.
std::vector<std::string_view> SettingShownWords(const Setting& setting);
// What the setting takes, for a reason given to the player: "4:3 or square".
std::string SettingTakes(const Setting& setting);
// Its line in the file, "key = word\n".
std::string SettingLine(const Setting& setting, const Settings& settings);
// Its comment lines in the file, each "# ...\n".
std::string SettingComment(const Setting& setting);
// The settings as the game left them, to be written with SettingLine.
Settings LeftSettings(const LeftState& left);
// Whether the setting is written again when the game ends, as it was left.
bool KeptOnLeaving(const Setting& setting, const LeftState& left);

}  // namespace korvane
