// The automation mode's driver: the real program on the headless machine, fed a script's keys,
// clicks and waits at the game's waits for input, its snapshots taken and written on the way.
// `korvane --headless` runs it, and so do the scenario tests, in process:
//
//   AutomationOptions options;                 // game directory ".", nothing written
//   options.game_dir = fixture_dir;
//   AutomationResult run = RunAutomation(options, "key 3\nidle\nshot board\n", program);
//   ASSERT_EQ(run.end, RunEnd::ScriptEnded) << run.status;
//   const Shot* board = run.FindShot("board");  // 640 x 350 colour numbers
//   run.machine->ReadPixel(...);                // the machine as the run left it
//   run.machine->Sounds();                      // every sound, stamped with the clock
//   run.inputs_wanted;                          // what the game waited for, and when
//
// The script's commands, when each acts and how a run ends: README.md, "Automation mode".
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "backends/headless/automation_script.h"
#include "backends/headless/headless_machine.h"
#include "backends/replay/recording.h"
#include "backends/replay/recording_player.h"
#include "backends/replay/replay_files.h"
#include "platform/input_wanted.h"
#include "platform/machine_program.h"
#include "platform/speaker.h"

namespace korvane {

struct AutomationOptions {
  std::filesystem::path game_dir = ".";
  // Where NAME.png, NAME.txt, sound.log and input-wanted.log go; empty: nothing is written
  // (the result keeps the shots and what the game waited for, the machine keeps the sounds).
  std::filesystem::path out_dir;
  HeadlessOptions machine;    // time of day at the start, mouse or none, time limit
  bool print_status = false;  // print the status line (and write errors) as the command does
  // A recording to play first, in a directory of its own that holds the recorded files and
  // the pictures of `game_dir`; the script's commands follow once it is used up.
  const Recording* replay = nullptr;
  // Write the files the replayed game ended with to OUTDIR/game (the command does with --out).
  bool keep_replay_files = false;
  // Where to write a recording of the run (empty: none); `record` keeps it in the result too.
  std::filesystem::path record_to;
  bool record = false;
  // Where to write the run as an animated GIF (empty: none).
  std::filesystem::path animation;
};

enum class RunEnd {
  ProgramExited,   // the program returned (or stopped itself) with `exit_code`
  ScriptEnded,     // `end`, or the script ran out of commands; exit code 0
  TimeLimit,       // game time passed max_ticks
  Signal,          // SIGINT or SIGTERM
  ProgramFailed,   // the program threw an error
  BadScript,       // nothing ran: `status` gives the line and the reason; exit code 2
  BadOutput,       // the output directory cannot be made; nothing ran; exit code 2
  ReplayDiverged,  // the game did not play as recorded; exit code 3
};

struct Shot {
  std::string name;
  ShotKind kind = ShotKind::Shown;
  double at_ticks = 0;
  std::vector<uint8_t> pixels;         // 640 x 350 colour numbers, row by row (not for Text)
  std::vector<std::string> text_rows;  // Text: the 25 rows, 80 characters each
};

// What the game began to wait for (or Nothing: it stopped waiting), and when.
struct InputWantedChange {
  double at_ticks = 0;
  InputWanted what;
};

struct AutomationResult {
  RunEnd end = RunEnd::ScriptEnded;
  int exit_code = 0;
  std::string status;  // why the run ended: the last line the command prints
  double end_ticks = 0;
  std::vector<std::string> errors;  // files that could not be written
  std::vector<Shot> shots;
  std::vector<InputWantedChange> inputs_wanted;  // every change, in order (input-wanted.log)
  // With a replay: how it went, and its message ("replay matched 12 checkpoints").
  RecordingPlayer::Status replay = RecordingPlayer::Status::Playing;
  std::string replay_message;
  std::optional<Recording> recording;         // with `record` or `record_to`: the run as recorded
  std::unique_ptr<ReplayFiles> replay_files;  // the replay's game directory, while the result lives
  std::unique_ptr<HeadlessMachine> machine;   // the machine as the run left it

  const Shot* FindShot(std::string_view name) const;
};

AutomationResult RunAutomation(const AutomationOptions& options, std::string_view script_text, const Program& program);

// One line of sound.log for a sound of the timeline: start tick, tone or note, frequency,
// duration in ticks, and for notes the music string.
std::string SoundLogLine(const SoundSegment& segment);

// One line of input-wanted.log: the tick, what the game waits for (nothing, keys, commands,
// initials or any), the keys that answer, and `squares` and `clicks` when they hold.
std::string InputWantedLogLine(const InputWantedChange& change);

// The text screen as the EGA shows it: 80 x 25 cells of the 8 x 14 font, 640 x 350 colours.
void RenderTextScreen(const TextScreen& screen, std::vector<uint8_t>& pixels);

}  // namespace korvane
