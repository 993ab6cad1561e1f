// Basic facts of the PC the game was written for: the EGA screen, the clock, keystrokes.
#pragma once

#include <cstdint>

namespace korvane {

constexpr int kScreenWidth = 640;
constexpr int kScreenHeight = 350;
constexpr int kBytesPerLine = 80;   // one plane byte covers 8 neighbouring pixels
constexpr int kPlaneBytes = 65536;  // each of the four EGA planes
constexpr int32_t kPage0 = 0;       // the two display pages, as byte offsets
constexpr int32_t kPage1 = 30000;

// The system clock: the timer chip's 1193182 Hz input divided by 65536, about 18.2065 ticks a second.
constexpr int64_t kPitHz = 1193182;
// The program and its version as --version prints it and a recording names its maker.
inline constexpr const char* kVersionText = "korvane 1.1";

constexpr int64_t kCyclesPerTick = 65536;
constexpr double kTicksPerSecond = static_cast<double>(kPitHz) / kCyclesPerTick;
constexpr double kFramesPerSecond = 60.0;    // one vertical retrace a display frame
constexpr double kLinesPerSecond = 21850.0;  // horizontal scan rate of the 350-line mode

// A keystroke as the BIOS keyboard buffer holds it.
struct Keystroke {
  uint8_t character = 0;  // 0 for an extended key
  uint8_t scan = 0;
};

// What one PollInput reports.
struct InputReport {
  int16_t character = 0;
  int16_t scan = 0;
  int16_t left_presses = 0;
  int16_t right_presses = 0;
  bool Any() const { return character != 0 || scan != 0 || left_presses != 0 || right_presses != 0; }
};

enum class ScreenMode { Text, Graphics };

// Thrown by a machine to end the program at once (window closed, signal, end of a script).
// It unwinds the game cleanly; main turns it into the exit code.
struct MachineStop {
  int exit_code = 0;
};

}  // namespace korvane
