// The whole game in process on the headless machine: a score board and a saved game of any
// bytes, then a player who presses anything. No crash, no hang, and afterwards the files are in
// their exact formats with nothing left at a temporary name.
#include <fuzzer/FuzzedDataProvider.h>

#include <filesystem>
#include <fstream>

#include "backends/headless/automation_driver.h"
#include "fuzz_support.h"
#include "game/program_start.h"
#include "platform/game_files.h"
#include "support/played_files.h"
#include "support/random_player.h"

namespace fs = std::filesystem;

namespace {

// The game directory of every run: the picture files, and what the input brings.
const fs::path& GameDir() {
  static const fs::path dir = korvane::fuzz::GameDirWithPictures("", KORVANE_PICTURE_DIR);
  return dir;
}

void Put(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace korvane;
  const fs::path& dir = GameDir();
  for (const char* name : {"KORVANE.SCR", "KORVANE.SAV", "KORVANE.SCR.damaged", "NOMOUSE"}) fs::remove(dir / name);

  FuzzedDataProvider input(data, size);
  const uint8_t flags = input.ConsumeIntegral<uint8_t>();
  if (flags & 1) Put(dir / "KORVANE.SCR", input.ConsumeRandomLengthString(400));
  if (flags & 2) Put(dir / "KORVANE.SAV", input.ConsumeRandomLengthString(900));
  const uint32_t clock = input.ConsumeIntegral<uint32_t>();
  const auto before = test::FilesIn(dir);
  const std::string script = test::RandomPlayerScript(
      [&input] { return input.remaining_bytes() ? input.ConsumeIntegral<uint8_t>() : -1; }, 200);

  AutomationOptions options;
  options.game_dir = dir;
  options.machine.mouse = (flags & 4) == 0;
  options.machine.start_time_of_day_seconds = static_cast<double>(clock % 8640000) / 100.0;
  options.machine.max_ticks = 20000;
  const AutomationResult run = RunAutomation(options, script, [](Machine& m) { return ProgramStart(m); });
  FUZZ_CHECK(run.end == RunEnd::ScriptEnded || run.end == RunEnd::ProgramExited || run.end == RunEnd::TimeLimit);
  FUZZ_CHECK(run.end != RunEnd::ProgramExited || run.exit_code == 0);
  const std::string faults = test::FaultsAfterGame(before, test::FilesIn(dir));
  if (!faults.empty()) std::fprintf(stderr, "%s", faults.c_str());
  FUZZ_CHECK(faults.empty());
  return 0;
}
