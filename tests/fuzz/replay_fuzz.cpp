// A recording of any text played on the headless machine, the game following it: it matches,
// diverges, is cut or ends as damaged, always within the time limit, and the game directory
// it was played from is exactly as it was.
#include <filesystem>
#include <fstream>

#include "backends/headless/automation_driver.h"
#include "backends/replay/recording.h"
#include "fuzz_support.h"
#include "game/program_start.h"
#include "support/played_files.h"

namespace fs = std::filesystem;

namespace {

// The player's game directory: the pictures, a score board and a saved game of their own.
const fs::path& GameDir() {
  static const fs::path dir = [] {
    const fs::path path = korvane::fuzz::GameDirWithPictures("replay-", KORVANE_PICTURE_DIR);
    std::ofstream(path / "KORVANE.SCR", std::ios::binary) << "the player's own\r\n";
    std::ofstream(path / "KORVANE.SAV", std::ios::binary) << " 3 \r\n";
    return path;
  }();
  return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace korvane;
  const ParsedRecording parsed = ParseRecording(fuzz::Text(data, size));
  if (!parsed.recording) return 0;
  const fs::path& dir = GameDir();
  static const test::DirectoryFiles before = test::FilesIn(dir);

  AutomationOptions options;
  options.game_dir = dir;
  options.replay = &*parsed.recording;
  options.machine.max_ticks = 2000;  // after the recording's end
  const AutomationResult run = RunAutomation(options, "", [](Machine& m) { return ProgramStart(m); });
  if (run.end == RunEnd::ProgramFailed || run.end == RunEnd::BadScript)
    std::fprintf(stderr, "%s\n", run.status.c_str());
  FUZZ_CHECK(run.end != RunEnd::ProgramFailed && run.end != RunEnd::BadScript && run.end != RunEnd::Signal);
  FUZZ_CHECK(run.replay != RecordingPlayer::Status::Playing || run.end == RunEnd::TimeLimit);
  FUZZ_CHECK(test::FilesIn(dir) == before);
  return 0;
}
