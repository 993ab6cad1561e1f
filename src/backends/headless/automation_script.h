// The automation mode's script: one command a line (keys, clicks, waits, snapshots), read into
// a list of commands, or the first bad line and why. The commands, what each does and when,
// and the key names are written down in README.md, "Automation mode".
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/types.h"

namespace korvane {

enum class ShotKind { Shown, Page0, Page1, Text };

struct ScriptCommand {
  enum class Kind { Key, Click, Move, KeysNow, Idle, Wait, Shot, End };
  Kind kind = Kind::End;
  int line = 0;                 // in the script, from 1
  std::vector<Keystroke> keys;  // Key: one; KeysNow: one or more
  int button = 0;               // Click: 0 left, 1 right
  int x = 0, y = 0;             // Click, Move
  int64_t ticks = 0;            // Wait
  std::string name;             // Shot
  ShotKind shot = ShotKind::Shown;
};

struct ParsedScript {
  std::vector<ScriptCommand> commands;  // `type` is already split into one Key per character
  int error_line = 0;                   // 0 when the script is good
  std::string error;                    // the reason
  bool ok() const { return error_line == 0; }
};

ParsedScript ParseScript(std::string_view text);

// A key by its script name ("Enter", "F1", "KP7", ...) or as one character ("a", "Y", "3"),
// with the PC's character and scan code. Names are read in any case; characters keep theirs.
std::optional<Keystroke> KeyFromName(std::string_view name);

}  // namespace korvane
