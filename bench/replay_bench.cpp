// Recordings: how long a whole recorded game takes to replay headless (goal: under 50 ms on
// one core), and how big the recording of a whole game is (goal: under 20 KB). The game is
// played by a steady hand that takes BLUE's most capturing move after about a second's look.
//
// KORVANE_WRITE_DOCS=DIR also writes that game of board 3 as DIR/board3-game.krec.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "backends/headless/automation_driver.h"
#include "backends/headless/headless_machine.h"
#include "backends/replay/recorder.h"
#include "backends/replay/recording_file.h"
#include "board/board.h"
#include "board/moves.h"
#include "game/program_start.h"
#include "platform/game_files.h"

namespace korvane {
namespace {

namespace fs = std::filesystem;

fs::path PicturesDir() { return fs::path(KORVANE_BENCH_BINARY_DIR) / "pictures"; }

// One whole game of `board` from the program's start to its game end.
Recording PlayWholeGame(int board, double clock_seconds) {
  const fs::path dir = fs::temp_directory_path() / ("korvane-bench-game-" + std::to_string(board));
  fs::remove_all(dir);
  fs::create_directories(dir);
  for (const std::string_view name : kPictureFileNames) {
    fs::copy_file(PicturesDir() / name, dir / name);
  }
  HeadlessOptions options;
  options.start_time_of_day_seconds = clock_seconds;
  HeadlessMachine m(dir, options);
  Recorder recorder(m, "korvane 1.1");
  bool ended = false;
  recorder.on_game_end = [&](const Recorder&) { ended = true; };
  Game probe(m);  // reads the board on the screen, as the player looks at it
  BuildBoardGeometry(probe);
  int waits = 0;
  m.on_input_wait = [&](HeadlessMachine& machine) {
    if (ended) throw MachineStop{0};
    if (++waits == 1) {
      machine.TypeKey({static_cast<uint8_t>('0' + board), static_cast<uint8_t>(1 + board)});
      return;
    }
    if (waits % 8 != 0) return;  // a look at the board first
    ScanLegalMoves(probe);
    const LegalMoveList& list = probe.legal_moves;
    if (list.count == 0 || machine.ShownPage() != kPage0) {
      machine.TypeKey({13, 28});  // the ready banner, the game end's wait
      return;
    }
    int best = 1;
    for (int k = 2; k <= list.count; ++k) {
      if (list.flips[k] > list.flips[best]) best = k;
    }
    machine.MovePointer(probe.ColumnX()[list.column[best]] + 17, probe.RowY()[list.row[best]] + 12);
    machine.PressButton(0);
  };
  try {
    ProgramStart(m);
  } catch (const MachineStop&) {
  }
  m.on_input_wait = nullptr;
  Recording recording = recorder.SoFar();
  fs::remove_all(dir);
  return recording;
}

const Recording& BoardThreeGame() {
  static const Recording recording = [] {
    Recording r = PlayWholeGame(3, 14 * 3600 + 5 * 60 + 12.5);
    if (const char* docs = std::getenv("KORVANE_WRITE_DOCS")) {
      std::string error;
      SaveRecording(fs::path(docs) / "board3-game.krec", r, &error);
    }
    return r;
  }();
  return recording;
}

void BM_ReplayWholeGame(benchmark::State& state) {
  const std::string text = FormatRecording(BoardThreeGame());
  const fs::path dir = fs::temp_directory_path() / "korvane-bench-replay";
  fs::create_directories(dir);
  for (const std::string_view name : kPictureFileNames) {
    fs::copy_file(PicturesDir() / name, dir / name, fs::copy_options::overwrite_existing);
  }
  int checkpoints = 0;
  for (auto _ : state) {
    // Read from its text, replayed to its last checkpoint, the files in a directory of its own.
    const ParsedRecording parsed = ParseRecording(text);
    AutomationOptions options;
    options.game_dir = dir;
    options.replay = &*parsed.recording;
    const AutomationResult run = RunAutomation(options, "end\n", [](Machine& m) { return ProgramStart(m); });
    if (run.replay != RecordingPlayer::Status::Matched) state.SkipWithError(run.replay_message.c_str());
    checkpoints = std::stoi(run.replay_message.substr(15));
  }
  state.counters["checkpoints"] = checkpoints;
  state.counters["game_ticks"] =
      static_cast<double>(RecordingPlayer::RecordedEndCycles(BoardThreeGame())) / kCyclesPerTick;
  fs::remove_all(dir);
}
BENCHMARK(BM_ReplayWholeGame)->Unit(benchmark::kMillisecond);

void BM_RecordingSizeOfAWholeGame(benchmark::State& state) {
  const int board = static_cast<int>(state.range(0));
  const Recording recording = board == 3 ? BoardThreeGame() : PlayWholeGame(board, 9 * 3600 + 41 * 60);
  size_t bytes = 0;
  for (auto _ : state) bytes = FormatRecording(recording).size();
  state.counters["recording_bytes"] = static_cast<double>(bytes);
  state.counters["game_ticks"] = static_cast<double>(RecordingPlayer::RecordedEndCycles(recording)) / kCyclesPerTick;
}
BENCHMARK(BM_RecordingSizeOfAWholeGame)->Arg(3)->Arg(5)->Arg(7)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace korvane
