// A session recorded as the window and the page keep it: kept under its result as soon as the
// result is decided (a page left at the question of another game is never closed cleanly),
// and, stopped when the game's files change from outside, kept as it was up to there, still
// replaying to its end, with nothing recorded after.
#include "backends/replay/recorded_session.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "backends/headless/automation_driver.h"
#include "backends/replay/recording_file.h"
#include "backends/replay/recordings_folder.h"
#include "game/program_start.h"
#include "records/saved_game_file.h"
#include "support/private_folder.h"

namespace korvane {
namespace {

namespace fs = std::filesystem;

// Board 3 with one square left: BLUE fills it and wins; no other game.
constexpr std::string_view kLastMove =
    "key 3\nkey Enter\nkey L\nkey Y\nclick left 570 310\nidle\nkey Enter\ntype ab\nkey Enter\nidle\n"
    "key Enter\nidle\nkey N\n";

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

class RecordedSessionTest : public PrivateFolderTest {
 protected:
  RecordedSessionTest() : PrivateFolderTest("korvane-session-") {}
  void SetUp() override {
    PrivateFolderTest::SetUp();
    for (const std::string_view name : kPictureFileNames) {
      const auto from = fs::path(KORVANE_BINARY_DIR) / "pictures" / std::string(name);
      if (fs::exists(from)) fs::copy_file(from, dir_ / std::string(name));
    }
    SavedGame game;
    game.board_number = 3;
    for (int i = 0; i < kSquareCount; ++i) game.colours[i] = i < 100 ? 1 : i < 150 ? 4 : 2;
    game.colours[173] = 1;
    game.colours[174] = 4;
    game.colours[175] = 15;
    const auto bytes = FormatSavedGame(game);
    std::ofstream(dir_ / "KORVANE.SAV", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  bool HasPictures() const { return fs::exists(dir_ / "KORVANE.OV3"); }
  AutomationResult Run(std::string_view script, const Program& program, const Recording* replay = nullptr) const {
    AutomationOptions options;
    options.game_dir = dir_;
    options.machine.start_time_of_day_seconds = 14 * 3600 + 3 * 60 + 22.5;
    options.replay = replay;
    return RunAutomation(options, script, program);
  }
  std::vector<std::string> Kept() const {
    std::vector<std::string> names;
    for (const KeptRecording& k : ListRecordings(dir_ / std::string(kRecordingsFolder))) names.push_back(k.file);
    return names;
  }

  const std::tm started_ = [] {
    std::tm t{};  // 2026-12-21 14:03:22
    t.tm_year = 2026 - 1900;
    t.tm_mon = 11;
    t.tm_mday = 21;
    t.tm_hour = 14;
    t.tm_min = 3;
    t.tm_sec = 22;
    return t;
  }();
};

TEST_F(RecordedSessionTest, IsKeptUnderItsResultOnceTheResultIsDecided) {
  if (!HasPictures()) GTEST_SKIP() << "the build made no pictures";
  std::vector<std::vector<std::string>> while_playing;
  const AutomationResult run = Run(kLastMove, [&](Machine& m) {
    RecordedSession session(m, dir_, started_, "korvane test");
    session.after_keep = [&](const std::string&) { while_playing.push_back(Kept()); };
    const int code = ProgramStart(m);
    session.after_keep = nullptr;
    session.Keep(code);
    return code;
  });
  ASSERT_EQ(while_playing.size(), 2u) << run.status;  // the game end, then its result
  EXPECT_EQ(while_playing[0], (std::vector<std::string>{"2026-12-21_14-03-22_board-3.krec"}));
  EXPECT_EQ(while_playing[1], (std::vector<std::string>{"2026-12-21_14-03-22_board-3_blue-wins.krec"}));
  EXPECT_EQ(Kept(), while_playing[1]);
}

TEST_F(RecordedSessionTest, StoppedItKeepsWhatCameBeforeAndReplaysToThere) {
  if (!HasPictures()) GTEST_SKIP() << "the build made no pictures";
  std::string kept_at_stop;
  const AutomationResult run = Run(kLastMove, [&](Machine& m) {
    RecordedSession session(m, dir_, started_, "korvane test");
    // The files change from outside at the game end (as the page's files menu may do).
    session.after_keep = [&](const std::string&) {
      if (session.Stopped()) return;
      session.Stop();
      kept_at_stop = ReadText(dir_ / std::string(kLastGameName));
    };
    const int code = ProgramStart(m);
    session.Keep(code);
    return code;
  });
  ASSERT_FALSE(kept_at_stop.empty()) << run.status;
  EXPECT_EQ(ReadText(dir_ / std::string(kLastGameName)), kept_at_stop) << "recorded after the stop";
  EXPECT_EQ(Kept(), (std::vector<std::string>{"2026-12-21_14-03-22_board-3.krec"}));
  EXPECT_EQ(ReadText(dir_ / std::string(kRecordingsFolder) / Kept()[0]), kept_at_stop);

  const LoadedRecording loaded = LoadRecording(dir_ / std::string(kLastGameName));
  ASSERT_TRUE(loaded.recording) << loaded.error;
  EXPECT_FALSE(loaded.recording->cut);
  const AutomationResult again = Run(
      "", [](Machine& m) { return ProgramStart(m); }, &*loaded.recording);
  EXPECT_EQ(again.replay, RecordingPlayer::Status::Matched) << again.replay_message;
  EXPECT_EQ(again.replay_message, "replay matched 2 checkpoints");
}

}  // namespace
}  // namespace korvane
