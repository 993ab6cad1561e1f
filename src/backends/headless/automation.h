// The automation mode: the real program on the headless machine, driven by a script of keys,
// clicks, waits and snapshots. `korvane --headless --script FILE ...` uses it, and so do the
// scenario tests, in process:
//
//   AutomationOptions options;                 // game directory ".", nothing written
//   options.game_dir = fixture_dir;
//   AutomationResult run = RunAutomation(options, "key 3\nidle\nshot board\n", program);
//   ASSERT_EQ(run.end, RunEnd::ScriptEnded) << run.status;
//   const Shot* board = run.FindShot("board");  // 640 x 350 colour numbers
//   run.machine->ReadPixel(...);                // the machine as the run left it
//   run.machine->Sounds();                      // every sound, stamped with the clock
//
// The script, one command a line (a line whose first non-blank character is '#' is a comment):
//   key NAME-OR-CHAR      one keystroke, given at the game's next wait for input
//   type TEXT             each character of TEXT as a `key` (blanks included)
//   click left|right X Y  pointer to game pixel (X, Y) and one press, at the next wait for input
//   move X Y              pointer to (X, Y) only, at the next wait for input
//   keys-now KEY ...      keystrokes into the keyboard buffer at once, as if typed ahead
//   idle                  the game runs until it next waits for input
//   wait N                the game runs for N clock ticks (ends in the middle of a long wait too)
//   shot NAME [shown|page0|page1|text]   a snapshot, at once (default: the shown screen)
//   end                   stop the run at once
// A wait for input is a moment when the game has polled for input for 100 ms of game time
// without any other wait. Commands other than key, type, click, move, idle and wait act at
// once, at the point where the previous command left the game: a shot right after a `key`
// shows the screen before the game has seen the key (put `idle` or `wait` between).
// A script that runs out of commands lets the game run until it next waits for input (so a
// last key takes effect), then the run ends. When the program exits first, the script's
// remaining shots are still taken of the screen it left; its other commands are dropped.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "backends/headless/headless_machine.h"
#include "platform/machine.h"
#include "platform/program.h"

namespace korvane {

// ---- The script ------------------------------------------------------------------------------

enum class ShotKind { Shown, Page0, Page1, Text };

struct ScriptCommand {
  enum class Kind { Key, Click, Move, KeysNow, Idle, Wait, Shot, End };
  Kind kind = Kind::End;
  int line = 0;                  // in the script, from 1
  std::vector<Keystroke> keys;   // Key: one; KeysNow: one or more
  int button = 0;                // Click: 0 left, 1 right
  int x = 0, y = 0;              // Click, Move
  int64_t ticks = 0;             // Wait
  std::string name;              // Shot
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

// ---- A run -------------------------------------------------------------------------------------

struct AutomationOptions {
  std::filesystem::path game_dir = ".";
  // Where NAME.png, NAME.txt and sound.log go; empty: nothing is written (the result keeps
  // the shots and the machine keeps the sounds).
  std::filesystem::path out_dir;
  HeadlessOptions machine;  // time of day at the start, mouse or none, time limit
  bool print_status = false;  // print the status line (and write errors) as the command does
};

enum class RunEnd {
  ProgramExited,  // the program returned (or stopped itself) with `exit_code`
  ScriptEnded,    // `end`, or the script ran out of commands; exit code 0
  TimeLimit,      // game time passed max_ticks
  Signal,         // SIGINT or SIGTERM
  ProgramFailed,  // the program threw an error
  BadScript,      // nothing ran: `status` gives the line and the reason; exit code 2
  BadOutput,      // the output directory cannot be made; nothing ran; exit code 2
};

struct Shot {
  std::string name;
  ShotKind kind = ShotKind::Shown;
  double at_ticks = 0;
  std::vector<uint8_t> pixels;         // 640 x 350 colour numbers, row by row (not for Text)
  std::vector<std::string> text_rows;  // Text: the 25 rows, 80 characters each
};

struct AutomationResult {
  RunEnd end = RunEnd::ScriptEnded;
  int exit_code = 0;
  std::string status;   // why the run ended: the last line the command prints
  double end_ticks = 0;
  std::vector<std::string> errors;  // files that could not be written
  std::vector<Shot> shots;
  std::unique_ptr<HeadlessMachine> machine;  // the machine as the run left it

  const Shot* FindShot(std::string_view name) const;
};

AutomationResult RunAutomation(const AutomationOptions& options, std::string_view script_text,
                               const Program& program);

// One line of sound.log for a sound of the timeline: start tick, tone or note, frequency,
// duration in ticks, and for notes the music string.
std::string SoundLogLine(const SoundSegment& segment);

// `korvane --headless --script FILE [--dir GAMEDIR] [--out OUTDIR] [--clock HH:MM:SS.cc]
// [--no-mouse] [--max-ticks N]`: parses the command line, runs, returns the exit code
// (2 for a bad option or script).
int RunHeadless(int argc, char** argv, const Program& program);

}  // namespace korvane
