// Many games of a player who presses anything, on the headless machine with fixed seeds: every
// command key, clicks anywhere, Y and N, saves, loads, undos, new games, quits. After each game
// the files are in their exact formats and nothing is left at a temporary name.
//   KORVANE_SOAK_GAMES=10000 build/tests/soak_tests    a long run (the default, 100 games, is a short one)
//   KORVANE_SOAK_FIRST_SEED=5001 ...                   seeds from 5001 on (to run several at once)
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <string_view>

#include "backends/headless/automation_driver.h"
#include "game/program_start.h"
#include "platform/game_files.h"
#include "support/played_files.h"
#include "support/random_player.h"
#include "support/test_sheet.h"

namespace korvane::test {
namespace {

namespace fs = std::filesystem;

// Enough games for some to reach the score board in every run of the suite.
constexpr int kSuiteGames = 100;

int FromEnvironment(const char* name, int otherwise) {
  const char* value = std::getenv(name);
  return value != nullptr && std::atoi(value) > 0 ? std::atoi(value) : otherwise;
}

// What the directory holds before the game: the pictures, and now and then a score board, a
// saved game (good or damaged) or the NOMOUSE file.
void Furnish(const fs::path& dir, std::mt19937& rng) {
  CopyBuiltPictures(dir);
  auto put = [&dir](const char* name, const std::string& bytes) {
    std::ofstream(dir / name, std::ios::binary) << bytes;
  };
  switch (rng() % 6) {
    case 0:
      put("KORVANE.SCR", "AB ,45\r\n 1, 0, 0, 0\r\n");
      break;
    case 1:
      put("KORVANE.SCR", "\x01\x02junk,lots\r\n,,,\r\n");
      break;
    case 2:
      put("KORVANE.SAV", " 9 \r\n 1 2 3 ");
      break;
    default:
      break;
  }
  if (rng() % 4 == 0) put("NOMOUSE", "");
}

// The README tells a contributor how long the suite's soak is, beside the command for a long one.
TEST(Soak, TheReadmeSaysHowManyGamesTheSuitePlays) {
  std::ifstream in(fs::path(KORVANE_SOURCE_DIR) / "README.md");
  const std::string readme((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  constexpr std::string_view kSays = "(the suite plays ";
  const size_t at = readme.find(kSays);
  ASSERT_NE(at, std::string::npos);
  EXPECT_EQ(std::atoi(readme.c_str() + at + kSays.size()), kSuiteGames);
}

TEST(Soak, RandomPlayersLeaveTheFilesWhole) {
  const int games = FromEnvironment("KORVANE_SOAK_GAMES", kSuiteGames);
  const int first = FromEnvironment("KORVANE_SOAK_FIRST_SEED", 1);
  int quits = 0, counted = 0, saved = 0;
  for (int seed = first; seed < first + games; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(static_cast<uint32_t>(seed));
    TempGameDir dir;
    Furnish(dir.Path(), rng);
    const DirectoryFiles before = FilesIn(dir.Path());
    const std::string script = RandomPlayerScript([&rng] { return static_cast<int>(rng() % 256); }, 3000);

    AutomationOptions options;
    options.game_dir = dir.Path();
    options.machine.mouse = rng() % 2 == 0;
    options.machine.start_time_of_day_seconds = static_cast<double>(rng() % 86400);
    options.machine.max_ticks = 40000;
    const AutomationResult run = RunAutomation(options, script, [](Machine& m) { return ProgramStart(m); });
    ASSERT_TRUE(run.end == RunEnd::ScriptEnded || run.end == RunEnd::ProgramExited || run.end == RunEnd::TimeLimit)
        << run.status;
    if (run.end == RunEnd::ProgramExited) {
      EXPECT_EQ(run.exit_code, 0) << run.status;
      ++quits;
    }
    const DirectoryFiles after = FilesIn(dir.Path());
    const std::string faults = FaultsAfterGame(before, after);
    ASSERT_EQ(faults, "") << (after.count("KORVANE.SCR") ? after.at("KORVANE.SCR") : "") << "\n" << script;
    auto changed = [&](const char* name) {
      return after.count(name) && (!before.count(name) || before.at(name) != after.at(name));
    };
    counted += changed("KORVANE.SCR");
    saved += changed("KORVANE.SAV");
  }
  // The players do play games to their end now and then.
  EXPECT_GT(counted, 0);
  std::printf("%d games: %d quit, %d counted in the score board, %d saved\n", games, quits, counted, saved);
}

}  // namespace
}  // namespace korvane::test
