// The recordings a player keeps: a session's file named after when and what, renamed as more
// is known, last-game.krec only from a session that saw a game end, the folder trimmed oldest
// first but never of the file being written; and a steered replay arriving where a plain
// replay does.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "backends/headless/replay_machine.h"
#include "backends/replay/recording_file.h"
#include "backends/replay/recordings_folder.h"
#include "backends/replay/replay_steering.h"
#include "game/program_start.h"

namespace korvane::test {
namespace {

namespace fs = std::filesystem;

class TempDir {
 public:
  TempDir() {
    dir_ = fs::temp_directory_path() / ("korvane-kept-test-" + std::to_string(::getpid()) + "-" + std::to_string(++n_));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  ~TempDir() { fs::remove_all(dir_); }
  const fs::path& Path() const { return dir_; }

 private:
  fs::path dir_;
  static inline int n_ = 0;
};

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::vector<std::string> Files(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

std::tm At(int hour, int minute, int second) {
  std::tm t{};
  t.tm_year = 2026 - 1900;
  t.tm_mon = 11;
  t.tm_mday = 21;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = second;
  return t;
}

TEST(KeptRecordings, NamesSayWhenAndWhatAndReadBack) {
  const struct {
    RecordingName name;
    std::string file;
  } cases[] = {
      {{"2026-12-21_14-03-22", 1, 0, ""}, "2026-12-21_14-03-22.krec"},
      {{"2026-12-21_14-03-22", 1, 3, ""}, "2026-12-21_14-03-22_board-3.krec"},
      {{"2026-12-21_14-03-22", 1, 3, "blue-wins"}, "2026-12-21_14-03-22_board-3_blue-wins.krec"},
      {{"2026-12-21_14-03-22", 2, 7, "red-green-tie"}, "2026-12-21_14-03-22-2_board-7_red-green-tie.krec"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.name.File(), c.file);
    const auto back = ParseRecordingName(c.file);
    ASSERT_TRUE(back) << c.file;
    EXPECT_EQ(back->File(), c.file);
  }
  EXPECT_EQ(StartedText(At(14, 3, 22)), "2026-12-21_14-03-22");
  for (const char* foreign : {"last-game.krec", "notes.txt", "2026-12-21_14-03-22.krec.tmp", ".2026-12-21_14-03-22.krec.tmp",
                              "2026-12-21_14-03-22_Board-3.krec", "2026-12-21_14-03-22-1.krec", "my-game.krec"}) {
    EXPECT_FALSE(ParseRecordingName(foreign)) << foreign;
  }
}

TEST(KeptRecordings, OnlyASessionWithAGameEndReplacesLastGame) {
  TempDir home;
  const fs::path last = home.Path() / "last-game.krec";
  std::string error;
  {
    KeptSession whole(home.Path(), At(14, 3, 22));
    ASSERT_TRUE(whole.Keep("the game so far", 3, "", true, &error)) << error;
    ASSERT_TRUE(whole.Keep("the whole game", 3, "blue-wins", true, &error)) << error;
    // Named again at the end: one file, under its new name.
    EXPECT_EQ(Files(whole.Folder()), std::vector<std::string>{"2026-12-21_14-03-22_board-3_blue-wins.krec"});
  }
  EXPECT_EQ(ReadText(last), "the whole game");
  {
    // Closed on the title screens, begun in the same second.
    KeptSession title(home.Path(), At(14, 3, 22));
    ASSERT_TRUE(title.Keep("titles only", 0, "", false, &error)) << error;
    EXPECT_EQ(title.InUse(), "2026-12-21_14-03-22-2.krec");
  }
  EXPECT_EQ(ReadText(last), "the whole game");
  EXPECT_EQ(ReadText(home.Path() / "recordings" / "2026-12-21_14-03-22-2.krec"), "titles only");
  EXPECT_EQ(ListRecordings(home.Path() / "recordings").size(), 2u);
}

// A folder of `count` sessions of `bytes` each, a minute apart, and a file of the player's.
std::vector<std::string> FillFolder(const fs::path& dir, int count, size_t bytes) {
  std::vector<std::string> names;
  for (int i = 0; i < count; ++i) {
    const std::string name = RecordingName{StartedText(At(10 + i / 60, i % 60, 0)), 1, 1 + i % 7, ""}.File();
    std::ofstream(dir / name, std::ios::binary) << std::string(bytes, 'x');
    names.push_back(name);
  }
  std::ofstream(dir / "keep-me.krec") << "mine";
  return names;
}

TEST(KeptRecordings, TheFolderIsTrimmedByCountAndSizeOldestFirstButNeverOfTheFileInUse) {
  constexpr size_t kMB = 1u << 20;
  const struct {
    const char* what;
    int count;
    size_t bytes;
    int in_use;  // the index of the one being written, -1: a new one not among them
    size_t most;
    std::uintmax_t most_bytes;
    int removed;  // the oldest this many go (passing over the one in use)
  } cases[] = {
      {"within both", 5, 10, -1, 100, 20 * kMB, 0},
      {"by count", 105, 10, 104, 100, 20 * kMB, 5},
      {"by size", 25, kMB, 24, 100, 20 * kMB, 5},
      {"in use is the oldest", 8, 10, 0, 5, 20 * kMB, 3},
      {"the one in use alone is too large", 3, 4 * kMB, 1, 100, 3 * kMB, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const auto names = FillFolder(dir.Path(), c.count, c.bytes);
    const std::string in_use = c.in_use >= 0 ? names[static_cast<size_t>(c.in_use)] : "";
    const auto removed = TrimRecordings(dir.Path(), in_use, c.most, c.most_bytes);
    std::vector<std::string> expected;
    for (const std::string& n : names) {
      if (static_cast<int>(expected.size()) == c.removed) break;
      if (n != in_use) expected.push_back(n);
    }
    EXPECT_EQ(removed, expected);
    if (!in_use.empty()) {
      EXPECT_TRUE(fs::exists(dir.Path() / in_use));
    }
    EXPECT_TRUE(fs::exists(dir.Path() / "keep-me.krec"));
    EXPECT_EQ(Files(dir.Path()).size(), static_cast<size_t>(c.count - c.removed + 1));
  }
}

TEST(KeptRecordings, ReplayTakesANameOfTheFolder) {
  TempDir dir;
  const auto names = FillFolder(dir.Path(), 2, 4);
  EXPECT_EQ(FindKeptRecording(dir.Path(), names[1]), dir.Path() / names[1]);
  EXPECT_EQ(FindKeptRecording(dir.Path(), names[1].substr(0, names[1].size() - 5)), dir.Path() / names[1]);
  EXPECT_FALSE(FindKeptRecording(dir.Path(), "2026-01-01_00-00-00"));
  EXPECT_FALSE(FindKeptRecording(dir.Path(), "../" + names[0]));
}

// The headless replay of the docs' game, telling at each checkpoint where it stands.
class WatchedReplay : public ReplayMachine {
 public:
  using ReplayMachine::ReplayMachine;
  std::function<void(WatchedReplay&)> at_checkpoint;
  // Plays the game until the recording is used up (it ends where the window was closed).
  void Play() {
    on_replay_end = [](ReplayMachine&) { throw MachineStop{0}; };
    try {
      ProgramEnded(ProgramStart(*this));
    } catch (const MachineStop&) {
    }
  }

 protected:
  void OnMoment(Moment moment) override {
    ReplayMachine::OnMoment(moment);
    if (at_checkpoint) at_checkpoint(*this);
  }
};

TEST(SteeredReplay, PgDnEndAndHomeArriveWhereAPlainReplayStands) {
  const LoadedRecording loaded = LoadRecording(fs::path(KORVANE_SOURCE_DIR) / "docs" / "board3-game.krec");
  ASSERT_TRUE(loaded.recording) << loaded.error;
  const Recording& rec = *loaded.recording;
  TempDir dir;
  for (const char* name : {"KORVANE.OV0", "KORVANE.OV1", "KORVANE.OV2", "KORVANE.OV3"}) {
    const auto from = fs::path(KORVANE_BINARY_DIR) / "pictures" / name;
    if (!fs::exists(from)) GTEST_SKIP() << "the build made no pictures";
    fs::copy_file(from, dir.Path() / name);
  }
  for (const auto& f : rec.start.files) {
    if (f.bytes) std::ofstream(dir.Path() / f.name, std::ios::binary).write(reinterpret_cast<const char*>(f.bytes->data()), static_cast<std::streamsize>(f.bytes->size()));
  }
  // The plain replay: the game clock at each checkpoint.
  std::vector<int64_t> plain;
  {
    WatchedReplay m(dir.Path(), {}, rec);
    m.at_checkpoint = [&](WatchedReplay& r) { plain.push_back(r.NowCycles()); };
    m.Play();
    ASSERT_EQ(m.Player().State(), RecordingPlayer::Status::Matched) << m.Player().Reason();
  }
  ASSERT_EQ(plain.size(), 54u);  // the 55th is where the window was closed, at the program's end

  const struct {
    int from;  // checkpoints passed when the key is pressed
    ReplaySkip skip;
    int arrives;  // the checkpoint it runs on to
  } cases[] = {
      {0, ReplaySkip::NextBlueTurn, 1},  {1, ReplaySkip::NextBlueTurn, 2},   {20, ReplaySkip::NextBlueTurn, 21},
      {0, ReplaySkip::NextGameEnd, 54},  {30, ReplaySkip::NextGameEnd, 54},  {30, ReplaySkip::GameStart, 1},
      {1, ReplaySkip::GameStart, 0},     {54, ReplaySkip::GameStart, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("from " + std::to_string(c.from) + " to " + std::to_string(c.arrives));
    const auto target = SkipTarget(rec, c.from, c.skip);
    ASSERT_TRUE(target);
    EXPECT_EQ(*target, c.arrives);
    if (c.arrives == 0) continue;  // the start: nothing to run on to
    const RecordEntry* check = Checkpoint(rec, c.arrives);
    ASSERT_NE(check, nullptr);
    EXPECT_EQ(check->check, c.skip == ReplaySkip::NextGameEnd ? CheckKind::GameEnd : CheckKind::BlueTurn);
    // A replay steered from the start (Home) or from checkpoint `from` stops running on there,
    // every checkpoint on the way compared, at the clock the plain replay had.
    // Home plays it again from the start; PgDn and End are pressed once `from` are passed.
    const int pressed_at = c.skip == ReplaySkip::GameStart ? 0 : c.from;
    ReplaySteering steering;
    if (pressed_at == 0) steering.RunTo(*target);
    std::optional<int64_t> arrived_at;
    WatchedReplay m(dir.Path(), {}, rec);
    m.at_checkpoint = [&](WatchedReplay& r) {
      if (steering.Passed(r.Player().Passed())) arrived_at = r.NowCycles();
      if (pressed_at > 0 && r.Player().Passed() == pressed_at) steering.RunTo(*target);
    };
    m.Play();
    EXPECT_EQ(m.Player().State(), RecordingPlayer::Status::Matched) << m.Player().Reason();
    ASSERT_TRUE(arrived_at);
    EXPECT_EQ(*arrived_at, plain[static_cast<size_t>(c.arrives - 1)]);
    EXPECT_EQ(*arrived_at, check->cycles);
  }
  // Where each checkpoint stands, as the overlay says it.
  EXPECT_EQ(ReplayPlace(rec, 0), "START");
  EXPECT_EQ(ReplayPlace(rec, 14), "GAME 1 - BLUE TURN 14");
  EXPECT_EQ(ReplayPlace(rec, 54), "GAME 1 - GAME END");
  EXPECT_FALSE(SkipTarget(rec, 54, ReplaySkip::NextBlueTurn));  // runs on to the end
}

}  // namespace
}  // namespace korvane::test
