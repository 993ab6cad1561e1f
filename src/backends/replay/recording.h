// A recording of a game: everything from outside that the game consumed, in order, so that a
// replay plays it again bit for bit, with checksums of the screen and the files at BLUE's turns
// and game ends to prove it. Kept as a small text file (.krec), one record a line; the format
// is written down in README.md, "Recordings".
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/types.h"

namespace korvane {

constexpr int kRecordingVersion = 1;

// The files whose contents at the start change what the game does. Nothing else of the game
// directory is kept (the pictures come with the program).
constexpr std::array<std::string_view, 3> kRecordedFiles = {"KORVANE.SCR", "KORVANE.SAV", "NOMOUSE"};

struct RecordedFile {
  std::string name;
  std::optional<std::vector<uint8_t>> bytes;  // nothing: the file was not there
};

// What the game found when the recording began.
struct RecordingStart {
  std::string program;              // the program that made it ("korvane 1.1")
  bool mouse = true;                // a mouse driver with a mouse was there
  double time_of_day_seconds = 0;   // the clock at cycle 0
  std::vector<RecordedFile> files;  // one for each of kRecordedFiles, in that order
};

// Input that reached the machine in one stretch of time.
struct InputEvent {
  enum class Kind { Key, Move, Press, Motion };
  Kind kind = Kind::Key;
  Keystroke key;     // Key: into the keyboard buffer
  int x = 0, y = 0;  // Move: the pointer went there; Motion: how far the mouse moved
  int button = 0;    // Press: 0 left, 1 right
};

enum class CheckKind { BlueTurn, GameEnd, Last };

struct RecordEntry {
  enum class Kind {
    Wait,   // `count` waits of the game in a row
    Poll,   // `count` empty polls in a row, each letting `cycles` pass
    Check,  // a checkpoint at clock `cycles`
    End,    // the recording ends here
  };
  Kind kind = Kind::Wait;
  int64_t count = 1;
  // Poll: how far each moved the clock. Wait: -1 when each ended at its deadline, as waits do,
  // else the clock at which the (single) wait ended. Check: the clock.
  int64_t cycles = -1;
  std::vector<InputEvent> input;  // Wait, Poll: given in the last of the `count`
  CheckKind check = CheckKind::Last;
  uint64_t checksum = 0;
  bool program_exited = false;  // End: the program ended (with `exit_code`), else it went on
  int exit_code = 0;
  int line = 0;  // where it stands in the file it was read from
};

struct Recording {
  RecordingStart start;
  std::vector<RecordEntry> entries;
  // The file stopped without its end line: cut off (a disk that filled up, a copy broken off).
  bool cut = false;
  int last_line = 0;  // the file's last line
};

// The text of a recording.
std::string FormatRecording(const Recording& recording);

struct ParsedRecording {
  std::optional<Recording> recording;
  int error_line = 0;  // when refused: the line and why
  std::string error;
};

// Reads a recording; anything damaged or foreign is refused with its line and the reason.
ParsedRecording ParseRecording(std::string_view text);

}  // namespace korvane
