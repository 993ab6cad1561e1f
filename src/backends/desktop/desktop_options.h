// The command line of the windowed game: how the window looks, sounds and where the game lives.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/presentation_palette.h"

#include "backends/desktop/window_state.h"
#include "backends/present/picture_layout.h"

namespace korvane {

enum class SpeakerModel { Filtered, Raw };
// auto: the accelerated renderer where a GPU draws it, SDL's software renderer where OpenGL
// itself would be drawn in software.
enum class RendererChoice { Auto, Software, Accelerated };

// The range of --speed and of Ctrl+F11 / Ctrl+F12, in percent of the PC's pace.
inline constexpr int kMinSpeedPercent = 25, kMaxSpeedPercent = 400;

struct DesktopOptions {
  // Empty: the player's own game directory, ${XDG_DATA_HOME:-~/.local/share}/korvane.
  std::filesystem::path game_dir;
  Aspect aspect = Aspect::FourThree;
  int scale = 0;  // 0: the largest whole scale that fits the desktop
  bool fullscreen = false;
  bool mouse = true;
  bool gamepad = true;  // a connected gamepad plays too
  SpeakerModel speaker = SpeakerModel::Filtered;
  int volume = 50;  // 0..100
  RendererChoice renderer = RendererChoice::Auto;
  PaletteChoice palette = PaletteChoice::Classic;  // the colours on the player's screen
  bool muted = false;                              // start with the sound muted (Ctrl+F8 turns it on)
  // How the window was left last time: it opens there again unless a scale is asked for.
  WindowState last_window;
  int speed_percent = 100;  // the game clock against the real one, kMinSpeedPercent..kMaxSpeedPercent
  // Where the game in progress is recorded (empty: last-game.krec in the game directory).
  std::filesystem::path record_file;
  // A recording to play in the window instead of a game (empty: play).
  std::filesystem::path replay_file;
  // List the kept recordings and leave (--recordings).
  bool list_recordings = false;
};

// What the command line asks for.
struct ParsedCommandLine {
  enum class Action { Run, Help, Version, Error } action = Action::Run;
  DesktopOptions options;
  bool use_settings = true;  // false with --no-config: the settings file is neither read nor written
  std::string error;         // for Action::Error: what was wrong
};

// The options start as `start` (the settings file's) and the command line changes them.
// The whole of `text` as a whole number from `min` to `max`, as the options and the settings
// file take their numbers; nothing for anything else.
std::optional<int> WholeNumber(std::string_view text, int min, int max);

ParsedCommandLine ParseDesktopCommandLine(const std::vector<std::string>& args, const DesktopOptions& start = {});

// The usage text listing every option, the automation mode's too.
std::string UsageText();

// The speeds Ctrl+F11 and Ctrl+F12 step through, in percent; from a speed between two steps
// (or beyond the last) the next step in that direction.
int SpeedStep(int percent, int direction);

}  // namespace korvane
