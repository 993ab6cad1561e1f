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
  // The window's lines: written again when the game ends, each only when `known`.
  bool window = false;
  bool (*known)(const WindowState&) = nullptr;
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

}  // namespace korvane
