// The automation mode's driver: the script's input given at the game's waits for input, its
// snapshots, the sound log, and the line that says how the run ended.
#include "backends/headless/automation_driver.h"

#include <cstdint>
#include <cstdio>
#include <exception>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "backends/headless/animation_gif.h"
#include "backends/headless/replay_machine.h"
#include "backends/replay/recorder.h"
#include "backends/replay/recording_file.h"
#include "platform/fonts.h"
#include "platform/path_text.h"
#include "platform/png_writer.h"
#include "platform/strings.h"
#include "platform/text_screen.h"

namespace korvane {

// The start is kept in cycles and shown in ticks, so a tone of 440 Hz that starts two and a half
// ticks in and lasts 3 ticks reads "2.50 tone 440 3.00". The music string is appended outside the
// fixed buffer, because its length has no bound here.
std::string SoundLogLine(const SoundSegment& segment) {
  char buffer[96];
  std::snprintf(buffer, sizeof buffer, "%.2f %s %g %.2f", static_cast<double>(segment.start_cycles) / kCyclesPerTick,
                segment.is_note ? "note" : "tone", segment.freq_hz, segment.duration_ticks);
  std::string line = buffer;
  if (segment.is_note) line += " " + segment.music;
  return line;
}

// Builds one line from the time, the kind word, then the optional keys, squares and clicks. Each
// added part brings its own leading blank, so a part left out leaves no gap. Keys 'Y' and Enter
// come out as "Y<13>".
std::string InputWantedLogLine(const InputWantedChange& change) {
  // In the order of InputWanted::Kind.
  static constexpr const char* kKindWords[] = {" nothing", " keys", " commands", " initials", " any"};
  // The table is indexed by the enum value, so a kind added before AnyInput without a word here
  // stops the build. The check relies on AnyInput staying the last kind.
  static_assert(std::size(kKindWords) == static_cast<size_t>(InputWanted::Kind::AnyInput) + 1);
  const InputWanted& what = change.what;
  std::string line = TicksText(change.at_ticks) + kKindWords[static_cast<size_t>(what.kind)];
  if (!what.keys.empty()) {
    line += ' ';
    // A key without a printed form (Enter, a blank) is written as its character code.
    for (const char key : what.keys) {
      const auto c = static_cast<uint8_t>(key);
      // Codes 33 to 126 go out as they are. The cast to uint8_t above keeps characters past 127
      // from turning negative, so they are written as numbers such as <200>.
      if (c > ' ' && c < 127) {
        line += key;
      } else {  // appended apart: GCC 12 misreads "<" + std::string (-Wrestrict)
        line += '<';
        line += std::to_string(c);
        line += '>';
      }
    }
  }
  if (what.squares) line += " squares";
  if (what.clicks) line += " clicks";
  return line;
}

// Searches in the order the shots were taken, so of two shots with one name the earlier is found.
// The pointer leads into `shots` and goes stale when that vector grows; null means no shot has the
// name.
const Shot* AutomationResult::FindShot(std::string_view name) const {
  for (const auto& shot : shots) {
    if (shot.name == name) return &shot;
  }
  return nullptr;
}

// Draws the text screen as a picture of the same size as a graphics page, so a shown-screen shot
// has one format in both modes: 80 columns of 8 pixels make 640, 25 rows of 14 lines make 350. Old
// contents of `pixels` are replaced.
void RenderTextScreen(const TextScreen& screen, std::vector<uint8_t>& pixels) {
  pixels.assign(static_cast<size_t>(kScreenWidth) * kScreenHeight, 0);
  const uint8_t* font = FontTable(14);
  for (int row = 1; row <= TextScreen::kRows; ++row) {
    for (int column = 1; column <= TextScreen::kColumns; ++column) {
      const auto c = static_cast<uint8_t>(screen.At(row, column));
      const uint8_t attribute = screen.AttributeAt(row, column);
      // The low four bits are the foreground and the next three the background; the top bit is
      // dropped. Attribute 0x9E gives foreground 14 and background 1.
      const uint8_t fg = attribute & 15, bg = (attribute >> 4) & 7;
      for (int y = 0; y < 14; ++y) {
        const uint8_t bits = font[c * 14 + y];
        uint8_t* out = &pixels[static_cast<size_t>((row - 1) * 14 + y) * kScreenWidth + (column - 1) * 8];
        // The top bit of a font byte is the leftmost pixel, so the mask moves right as x grows.
        for (int x = 0; x < 8; ++x) out[x] = (bits & (0x80 >> x)) ? fg : bg;
      }
    }
  }
}

namespace {

// Steps through the script from inside the game's run. Continue carries out commands until one
// needs game time, then records in `waiting_` which event is to resume it; the machine's hooks
// OnInputWait and OnAlarm check that state and call Continue again. It holds references to the
// machine, commands, options and result, which have to outlive it.
class Driver {
 public:
  Driver(HeadlessMachine& machine, const std::vector<ScriptCommand>& commands, const AutomationOptions& options,
         AutomationResult& result)
      : machine_(machine), commands_(commands), options_(options), result_(result) {
    // The hooks capture `this`, so the driver has to stay at one address while they are set.
    machine_.on_input_wait = [this](HeadlessMachine&) { OnInputWait(); };
    machine_.on_alarm = [this](HeadlessMachine&) { OnAlarm(); };
  }
  ~Driver() {
    // The machine lives on in the result after the driver is gone, so hooks left in place would
    // call into a dead object.
    machine_.on_input_wait = nullptr;
    machine_.on_alarm = nullptr;
  }

  // Carries out the commands that act at once, up to one that needs the game to run.
  void Continue() {
    while (next_ < commands_.size()) {
      const ScriptCommand& command = commands_[next_];
      switch (command.kind) {
        case ScriptCommand::Kind::Key:
        case ScriptCommand::Kind::Click:
        case ScriptCommand::Kind::Move:
          // OnInputWait reads the command at `next_` when the game is ready for it and moves past
          // it then.
          waiting_ = Waiting::Deliver;  // `next_` stays on it
          return;
        case ScriptCommand::Kind::Idle:
          ++next_;
          waiting_ = Waiting::InputWait;
          return;
        case ScriptCommand::Kind::Wait:
          ++next_;
          // `wait 0` leaves the switch but not the loop, so the next command runs at the same
          // moment without an alarm.
          if (command.ticks == 0) break;
          // The alarm is an absolute time in cycles, counted from the point where the previous
          // command left the game.
          machine_.SetAlarm(machine_.NowCycles() + command.ticks * kCyclesPerTick);
          waiting_ = Waiting::Alarm;
          return;
        case ScriptCommand::Kind::KeysNow:
          for (const auto& key : command.keys) machine_.TypeKey(key);
          ++next_;
          break;
        case ScriptCommand::Kind::Shot:
          TakeShot(command);
          ++next_;
          break;
        case ScriptCommand::Kind::End:
          ++next_;
          // Throws, so neither the loop nor the line after it is reached. This can happen before
          // the program has been started, when `end` comes ahead of any command that waits.
          StopScript();
      }
    }
    // The commands are used up. The game gets until its next wait for input, where OnInputWait
    // stops the run.
    waiting_ = Waiting::LastInputWait;
  }

  bool ScriptStopped() const { return script_stopped_; }

  // After the program has ended: the shots that are left, up to an `end`.
  void TakeRemainingShots() {
    // Goes on from where the run left off and skips input and waits, as no game is left to take
    // them. With "key q", "shot a", "end", "shot b" still to come, it takes `a` and stops.
    for (; next_ < commands_.size(); ++next_) {
      const ScriptCommand& command = commands_[next_];
      if (command.kind == ScriptCommand::Kind::End) return;
      if (command.kind == ScriptCommand::Kind::Shot) TakeShot(command);
    }
  }

 private:
  enum class Waiting { Deliver, InputWait, Alarm, LastInputWait };

  // Ends the run from inside the game, unwinding it like any other stop of the machine.
  [[noreturn]] void StopScript() {
    // RunAutomation goes by this flag and not by the exception, so the run counts as ended by the
    // script even if the program ends in another way while unwinding.
    script_stopped_ = true;
    throw MachineStop{0};
  }

  void OnInputWait() {
    switch (waiting_) {
      case Waiting::Deliver: {
        // `next_` moves on before Continue is called, or the same input would be delivered again.
        // One command is given per wait, so `type ab` takes two waits.
        const ScriptCommand& command = commands_[next_++];
        if (command.kind == ScriptCommand::Kind::Key) {
          machine_.TypeKey(command.keys.front());
        } else {
          // The pointer moves before the button goes down, so that the press lands on the new
          // position.
          machine_.MovePointer(command.x, command.y);
          if (command.kind == ScriptCommand::Kind::Click) machine_.PressButton(command.button);
        }
        Continue();
        break;
      }
      case Waiting::InputWait:
        Continue();
        break;
      case Waiting::LastInputWait:
        // Does not return, so control cannot run on into the next case.
        StopScript();
      case Waiting::Alarm:
        break;  // the game waits for input while the ticks pass
    }
  }

  void OnAlarm() {
    // An alarm that finds the driver waiting for something else is ignored, so it cannot push the
    // script ahead of a pending input.
    if (waiting_ == Waiting::Alarm) Continue();
  }

  void TakeShot(const ScriptCommand& command) {
    Shot shot;
    shot.name = command.name;
    shot.kind = command.shot;
    shot.at_ticks = machine_.NowTicks();
    std::string error;
    bool written = true;
    const auto& text = machine_.Text();
    if (command.shot == ShotKind::Text) {
      std::string file;
      for (int row = 1; row <= TextScreen::kRows; ++row) {
        shot.text_rows.push_back(text.Row(row));
        std::string trimmed = shot.text_rows.back();
        // For "AB" and 78 blanks the last other character is at 1, so erasing starts at 2. A blank
        // row gives npos, and npos + 1 wraps to 0, which empties the string. The row kept in the
        // shot is not trimmed.
        trimmed.erase(trimmed.find_last_not_of(' ') + 1);
        file += trimmed + "\n";
      }
      if (!options_.out_dir.empty()) {
        const auto path = options_.out_dir / (command.name + ".txt");
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << file;
        // Closing flushes what is still buffered, so the test that follows also sees an error that
        // shows up only then.
        out.close();
        if (!out) {
          written = false;
          error = "cannot write " + path.string();
        }
      }
    } else {
      // Only the shown screen follows the mode; `page0` and `page1` copy their graphics page even
      // while text is shown.
      if (command.shot == ShotKind::Shown && machine_.Mode() == ScreenMode::Text) {
        RenderTextScreen(text, shot.pixels);
      } else {
        const int32_t page = command.shot == ShotKind::Page0   ? kPage0
                             : command.shot == ShotKind::Page1 ? kPage1
                                                               : machine_.ShownPage();
        machine_.Display().CopyPage(page, shot.pixels);
      }
      if (!options_.out_dir.empty()) {
        written = WriteIndexedPng(options_.out_dir / (command.name + ".png"), kScreenWidth, kScreenHeight, shot.pixels,
                                  &error);
      }
    }
    // A failed write is noted and the run goes on; the shot itself is still kept in the result.
    if (!written) {
      result_.errors.push_back(error);
      if (options_.print_status) std::fprintf(stderr, "korvane: %s\n", error.c_str());
    }
    result_.shots.push_back(std::move(shot));
  }

  HeadlessMachine& machine_;
  const std::vector<ScriptCommand>& commands_;
  const AutomationOptions& options_;
  AutomationResult& result_;
  // The next command to carry out, or, while waiting to deliver, the input command that is still
  // pending.
  size_t next_ = 0;
  Waiting waiting_ = Waiting::LastInputWait;
  bool script_stopped_ = false;
};

// The logs in OUTDIR get each line as it comes, so a run of any length keeps none of them.
constexpr const char* kSoundLog = "sound.log";
constexpr const char* kInputWantedLog = "input-wanted.log";

// A stream keeps its error state, so this one test after closing covers a failed open, any failed
// line and the final flush.
void CloseLog(const AutomationOptions& options, const char* name, std::ofstream& out, AutomationResult& result) {
  out.close();
  if (!out) {
    const auto path = options.out_dir / name;
    result.errors.push_back("cannot write " + path.string());
    if (options.print_status) std::fprintf(stderr, "korvane: cannot write %s\n", PathText(path).c_str());
  }
}

void StartSoundLog(const AutomationOptions& options, HeadlessMachine& machine, std::ofstream& out) {
  if (options.out_dir.empty()) return;
  out.open(options.out_dir / kSoundLog, std::ios::binary | std::ios::trunc);
  // With the log on, the lines go to the file and the machine need not gather the sounds. Without
  // an output directory this is not reached, and the sounds stay with the machine for the caller.
  machine.KeepSounds(false);
  machine.on_sound = [&out](const SoundSegment& segment) { out << SoundLogLine(segment) << '\n'; };
}

void FinishSoundLog(const AutomationOptions& options, HeadlessMachine& machine, std::ofstream& out,
                    AutomationResult& result) {
  if (options.out_dir.empty()) return;
  // The hook refers to a stream that is local to RunAutomation, while the machine is handed to the
  // caller, so it is taken off before the log is closed.
  machine.on_sound = nullptr;
  CloseLog(options, kSoundLog, out, result);
}

// What the game waits for is kept in the result (a few changes a turn) and, with an output
// directory, written to input-wanted.log as it changes.
void StartInputWantedLog(const AutomationOptions& options, HeadlessMachine& machine, std::ofstream& out,
                         AutomationResult& result) {
  if (!options.out_dir.empty()) out.open(options.out_dir / kInputWantedLog, std::ios::binary | std::ios::trunc);
  machine.on_input_wanted = [&out, &machine, &result](const InputWanted& what) {
    result.inputs_wanted.push_back({machine.NowTicks(), what});
    // The line is built from the entry just stored, so log and result carry the same time. The
    // stream is not open when there is no output directory.
    if (out.is_open()) out << InputWantedLogLine(result.inputs_wanted.back()) << '\n';
  };
}

void FinishInputWantedLog(const AutomationOptions& options, HeadlessMachine& machine, std::ofstream& out,
                          AutomationResult& result) {
  // Taken off even when no log was written, because the hook also refers to the local result that
  // RunAutomation moves out.
  machine.on_input_wanted = nullptr;
  if (!options.out_dir.empty()) CloseLog(options, kInputWantedLog, out, result);
}

// The files the replayed game ended with, for comparing with the ones the game left when played.
void WriteGameFiles(const AutomationOptions& options, HeadlessMachine& machine, AutomationResult& result) {
  const auto dir = options.out_dir / "game";
  std::error_code ec;
  // An error here is not tested; if the directory is missing, opening the files below fails and is
  // reported for each.
  std::filesystem::create_directories(dir, ec);
  for (const std::string_view name : kRecordedFiles) {
    const auto bytes = machine.Files().Read(name);
    const auto path = dir / std::string(name);
    if (!bytes) {
      // The game has no such file at its end, so a copy left by an earlier run is removed and
      // cannot pass for a result of this one.
      std::filesystem::remove(path, ec);
      continue;
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes->data()), static_cast<std::streamsize>(bytes->size()));
    out.close();
    if (!out) {
      result.errors.push_back("cannot write " + path.string());
      if (options.print_status) std::fprintf(stderr, "korvane: cannot write %s\n", PathText(path).c_str());
    }
  }
}

}  // namespace

// Checks the script and the output directory before it makes a machine, then sets the hooks, runs
// the program under the driver, settles why it ended, takes the hooks off, and writes what is left
// to write. Files that fail are added to `errors` and do not change how the run ended.
AutomationResult RunAutomation(const AutomationOptions& options, std::string_view script_text, const Program& program) {
  AutomationResult result;
  // Moves `result` out, so each path calls it once and returns at once. Refusals go to stderr,
  // since no run took place, and the other endings to stdout.
  auto finish = [&](RunEnd end, int exit_code, std::string status) {
    result.end = end;
    result.exit_code = exit_code;
    result.status = std::move(status);
    if (options.print_status) {
      std::FILE* stream = end == RunEnd::BadScript || end == RunEnd::BadOutput ? stderr : stdout;
      std::fprintf(stream, "%s\n", result.status.c_str());
      std::fflush(stream);
    }
    return std::move(result);
  };

  const ParsedScript script = ParseScript(script_text);
  if (!script.ok()) {
    return finish(RunEnd::BadScript, 2, "script line " + std::to_string(script.error_line) + ": " + script.error);
  }
  if (!options.out_dir.empty()) {
    std::error_code ec;
    std::filesystem::create_directories(options.out_dir, ec);
    // The directory itself is tested and not the error code: one that already exists is fine,
    // while a plain file of that name is refused.
    if (!std::filesystem::is_directory(options.out_dir, ec)) {
      return finish(RunEnd::BadOutput, 2, "cannot make the output directory " + options.out_dir.string());
    }
  }

  // Does not own the machine; `result.machine` does. Null means an ordinary run, and the tests
  // below use it to tell the two apart.
  ReplayMachine* replay = nullptr;
  if (options.replay != nullptr) {
    result.replay_files = std::make_unique<ReplayFiles>(options.game_dir, options.replay->start);
    if (!result.replay_files->Ready()) return finish(RunEnd::BadOutput, 2, result.replay_files->Error());
    HeadlessOptions machine_options = options.machine;
    // The time limit counts from where the recording ends.
    const int64_t recorded_ticks = RecordingPlayer::RecordedEndCycles(*options.replay) / kCyclesPerTick + 1;
    machine_options.max_ticks =
        machine_options.max_ticks > INT64_MAX - recorded_ticks ? INT64_MAX : machine_options.max_ticks + recorded_ticks;
    auto machine = std::make_unique<ReplayMachine>(result.replay_files->Dir(), machine_options, *options.replay);
    replay = machine.get();
    result.machine = std::move(machine);
  } else {
    result.machine = std::make_unique<HeadlessMachine>(options.game_dir, options.machine);
  }
  HeadlessMachine& machine = *result.machine;
  std::unique_ptr<AnimationWriter> animation;
  if (!options.animation.empty()) {
    animation = std::make_unique<AnimationWriter>(machine, options.animation);
    if (!animation->Ready()) return finish(RunEnd::BadOutput, 2, animation->Error());
  }
  std::unique_ptr<Recorder> recorder;
  if (options.record || !options.record_to.empty()) recorder = std::make_unique<Recorder>(machine, kVersionText);
  std::ofstream sound_log, input_wanted_log;
  StartSoundLog(options, machine, sound_log);
  StartInputWantedLog(options, machine, input_wanted_log, result);
  RunEnd end = RunEnd::ScriptEnded;
  int exit_code = 0;
  std::string status;
  {
    // The inner block ends the driver's life, and with it its hooks, before the logs are closed
    // and the recording is taken.
    Driver driver(machine, script.commands, options, result);
    // Stays false when a stop comes out of the script's first commands, before the program was
    // called.
    bool started = false;
    auto replay_ended = [&] {
      result.replay = replay->Player().State();
      result.replay_message = replay->Player().Message();
      // A divergence is reported further down on stderr with its reason.
      if (options.print_status && result.replay != RecordingPlayer::Status::Diverged) {
        std::printf("%s\n", result.replay_message.c_str());
        std::fflush(stdout);
      }
    };
    try {
      if (replay != nullptr) {
        // In a replay the script's first command waits until the recording has ended. In an
        // ordinary run the commands that act at once are carried out before the program starts.
        replay->on_replay_end = [&](ReplayMachine&) {
          replay_ended();
          driver.Continue();
        };
      } else {
        driver.Continue();
      }
      started = true;
      exit_code = program(machine);
      // The program returned while the recording was still playing. The player is told the exit
      // code, and the outcome is noted here if that ends the replay.
      if (replay != nullptr && replay->Player().Playing()) {
        replay->ProgramEnded(exit_code);
        if (!replay->Player().Playing()) replay_ended();
      }
    } catch (const MachineStop& stop) {
      exit_code = stop.exit_code;
    } catch (const std::exception& error) {
      end = RunEnd::ProgramFailed;
      exit_code = 1;
      status = std::string("program failed: ") + error.what();
    }
    // Whatever the program did on its way out, the reason is the first stop that came.
    if (end != RunEnd::ProgramFailed) {
      // The tests go from the most telling reason down. A divergence comes first, since what
      // follows it no longer matches the recording; a plain exit is what remains when nothing else
      // stopped the machine.
      if (replay != nullptr && replay->Player().State() == RecordingPlayer::Status::Diverged) {
        result.replay = RecordingPlayer::Status::Diverged;
        result.replay_message = replay->Player().Message();
        end = RunEnd::ReplayDiverged;
        exit_code = ReplayMachine::kDivergedExitCode;
        if (options.print_status) std::fprintf(stderr, "korvane: %s\n", replay->Player().Reason().c_str());
      } else if (driver.ScriptStopped()) {
        end = RunEnd::ScriptEnded;
        exit_code = 0;
      } else if (machine.TimeLimitReached()) {
        end = RunEnd::TimeLimit;
        exit_code = HeadlessMachine::kTimeLimitExitCode;
      } else if (machine.StopSignal() != 0) {
        end = RunEnd::Signal;
        // The shell's convention for a process ended by a signal: SIGINT (2) gives 130, SIGTERM
        // (15) gives 143.
        exit_code = 128 + machine.StopSignal();
      } else {
        end = started ? RunEnd::ProgramExited : RunEnd::ScriptEnded;
      }
    }
    // Has to come before the driver goes. After the other endings the shots that are left are not
    // taken.
    if (end == RunEnd::ProgramExited) driver.TakeRemainingShots();
  }
  result.end_ticks = machine.NowTicks();
  // This hook refers to the driver, which is already gone, and to locals of this function.
  if (replay != nullptr) replay->on_replay_end = nullptr;
  FinishSoundLog(options, machine, sound_log, result);
  FinishInputWantedLog(options, machine, input_wanted_log, result);
  if (replay != nullptr && options.keep_replay_files && !options.out_dir.empty()) {
    WriteGameFiles(options, machine, result);
  }
  if (recorder) {
    // An exit code belongs in the recording only when the program came to its own end; otherwise
    // the recording is taken as far as it got.
    result.recording = end == RunEnd::ProgramExited ? recorder->Finished(exit_code) : recorder->SoFar();
    recorder.reset();
    std::string error;
    if (!options.record_to.empty() && !SaveRecording(options.record_to, *result.recording, &error)) {
      result.errors.push_back(error);
      if (options.print_status) std::fprintf(stderr, "korvane: %s\n", error.c_str());
    }
  }
  if (animation) {
    std::string error;
    if (!animation->Finish(&error)) {
      result.errors.push_back(error);
      if (options.print_status) std::fprintf(stderr, "korvane: %s\n", error.c_str());
    }
  }

  const std::string at = " at tick " + TicksText(result.end_ticks);
  switch (end) {
    case RunEnd::ProgramExited:
      status = "program exited with code " + std::to_string(exit_code);
      break;
    case RunEnd::ScriptEnded:
      status = "script ended" + at;
      break;
    case RunEnd::TimeLimit:
      status = "game time passed " + std::to_string(options.machine.max_ticks) + " ticks (--max-ticks)" + at;
      break;
    case RunEnd::Signal:
      status = "stopped by signal " + std::to_string(machine.StopSignal()) + at;
      break;
    case RunEnd::ProgramFailed:
      // `status` already holds the error's text, so the time is added to it, where the other cases
      // set it afresh.
      status += at;
      break;
    case RunEnd::ReplayDiverged:
      status = result.replay_message;
      break;
    // Both have returned through `finish` before the run, so they are listed just to complete the
    // switch.
    case RunEnd::BadScript:
    case RunEnd::BadOutput:
      break;
  }
  // A recording cut off was not checked to its end.
  if (result.replay == RecordingPlayer::Status::Cut && exit_code == 0) exit_code = ReplayMachine::kDivergedExitCode;
  return finish(end, exit_code, std::move(status));
}

}  // namespace korvane
