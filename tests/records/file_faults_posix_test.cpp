// What happens to the score-board file and the saved game when the program dies in the middle
// of a write, when the directory is read-only or the file unreadable, when pipes and links lie
// at the temporary names, and when another process holds the lock or a stop signal comes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <thread>

#include "file_faults.h"
#include "platform/game_files.h"
#include "records/saved_game_file.h"
#include "records/score_file.h"
#include "records/score_record.h"
#include "records_scene.h"

namespace korvane::test {
namespace {

// Runs `body` in a child process and gives its exit code: the program may die midway.
int InChild(const std::function<int()>& body) {
  const pid_t child = ::fork();
  if (child < 0) return -1;
  if (child == 0) ::_exit(body());
  int status = 0;
  ::waitpid(child, &status, 0);
  return WEXITSTATUS(status);
}

// The superuser reads and writes anything: these faults are played as the user nobody.
int AsNobody(const std::function<int()>& body) {
  return InChild([&body] { return ::setgid(65534) != 0 || ::setuid(65534) != 0 ? 2 : body(); });
}

// The program dies (exit code 0) just before `step` of its next file replacement.
void DieBefore(RecordsScene& s, ReplaceStep step) {
  s.m.Files().before_replace_step = [step](ReplaceStep now) {
    if (now == step) ::_exit(0);
    return true;
  };
}

// The program dies just before a step: the file is the old one or the new one, whole.
TEST(ScoreFileFaults, KilledAtAnyStepTheFileIsOldOrNewAndComplete) {
  for (const ReplaceStep step : kSteps) {
    SCOPED_TRACE(static_cast<int>(step));
    RecordsScene s;
    s.WriteFile("KORVANE.SCR", kOldScores);
    BlueWinsBoardOne(s);
    EXPECT_EQ(InChild([&s, step] {
                DieBefore(s, step);
                RecordResult(s.g);
                return 1;
              }),
              0);
    const std::string after = s.FileText("KORVANE.SCR");
    EXPECT_TRUE(after == kOldScores || after == kNewScores) << after;
    // The next game end counts in whatever file is there.
    RecordResult(s.g);
    const std::string counted = s.FileText("KORVANE.SCR");
    EXPECT_EQ(FieldValue(ParseScoreFile(std::vector<uint8_t>(counted.begin(), counted.end()))[0].blue_wins),
              after == kOldScores ? 4 : 5);
  }
}

TEST(ScoreFileFaults, AReadOnlyDirectoryLosesNothing) {
  RecordsScene s;
  s.WriteFile("KORVANE.SCR", kOldScores);
  s.WriteFile("KORVANE.SAV", "old");
  BlueWinsBoardOne(s);
  s.Give("Y");
  auto play = [&s] {
    RecordResult(s.g);
    SaveGame(s.g);
    return s.m.ReportedErrors().size();
  };
  if (::geteuid() == 0) {
    // The directory belongs to root, so nobody cannot write in it.
    EXPECT_EQ(AsNobody([&play] { return play() == 2 ? 0 : 1; }), 0);
  } else {
    ::chmod(s.dir.Path().c_str(), 0555);
    EXPECT_EQ(play(), 2u);
    ::chmod(s.dir.Path().c_str(), 0755);
  }
  EXPECT_EQ(s.FileText("KORVANE.SCR"), kOldScores);
  EXPECT_EQ(s.FileText("KORVANE.SAV"), "old");
  EXPECT_FALSE(s.Exists("KORVANE.TEM"));
  EXPECT_FALSE(s.Exists("KORVANE.SVT"));
}

TEST(ScoreFileFaults, AnUnreadableScoreFileIsNeverReplacedByDefaults) {
  RecordsScene s;
  s.WriteFile("KORVANE.SCR", kOldScores);
  const std::string scores = (s.dir.Path() / "KORVANE.SCR").string();
  ::chmod(scores.c_str(), 0);
  BlueWinsBoardOne(s);
  auto play = [&s] {
    RecordResult(s.g);
    return s.m.ReportedErrors().empty() || s.g.NewBestGame != 0 ? 1 : 0;
  };
  if (::geteuid() == 0) {
    // Nobody may write in the directory but cannot read the score file.
    ::chmod(s.dir.Path().c_str(), 0777);
    EXPECT_EQ(AsNobody(play), 0);
    ::chmod(s.dir.Path().c_str(), 0755);
  } else {
    EXPECT_EQ(play(), 0);
  }
  ::chmod(scores.c_str(), 0644);
  EXPECT_EQ(s.FileText("KORVANE.SCR"), kOldScores);
  EXPECT_FALSE(s.Exists("KORVANE.TEM"));
}

TEST(SaveFaults, KilledAtAnyStepTheSaveIsOldOrNewAndComplete) {
  for (const ReplaceStep step : kSteps) {
    RecordsScene s;
    s.g.BoardNumber = 4;
    const std::string old_save = std::string(" 2 \r\n") + std::string(176 * 3, ' ');
    s.WriteFile("KORVANE.SAV", old_save);
    EXPECT_EQ(InChild([&s, step] {
                DieBefore(s, step);
                s.Give("Y");
                SaveGame(s.g);
                return 1;
              }),
              0);
    const std::string after = s.FileText("KORVANE.SAV");
    SavedGame empty_board;
    empty_board.board_number = 4;
    empty_board.colours.fill(15);
    const auto fresh = FormatSavedGame(empty_board);
    EXPECT_TRUE(after == old_save || after == std::string(fresh.begin(), fresh.end())) << after;
  }
}

// One check, one line: the game end that cannot read the file says so once, and why.
TEST(ScoreFileFaults, AnUnreadableScoreFileIsReportedInOneLine) {
  RecordsScene s;
  s.WriteFile("KORVANE.SCR", kOldScores);
  ::chmod((s.dir.Path() / "KORVANE.SCR").c_str(), 0);
  BlueWinsBoardOne(s);
  const std::vector<std::string> expected = {
      "the score board KORVANE.SCR was not changed: cannot read it: Permission denied"};
  auto play = [&s, &expected] {
    RecordResult(s.g);
    return s.m.ReportedErrors() == expected ? 0 : 1;
  };
  if (::geteuid() == 0) {
    ::chmod(s.dir.Path().c_str(), 0777);
    EXPECT_EQ(AsNobody(play), 0);
    ::chmod(s.dir.Path().c_str(), 0755);
  } else {
    EXPECT_EQ(play(), 0) << testing::PrintToString(s.m.ReportedErrors());
  }
}

// Whatever an earlier run left at either temporary name, games are counted and saved again.
TEST(ScoreFileFaults, LeftoversAtTheTemporaryNamesDoNotStopTheGame) {
  const std::vector<std::string> kinds = {"file", "empty directory", "full directory", "pipe", "link"};
  for (const std::string& kind : kinds) {
    SCOPED_TRACE(kind);
    RecordsScene s;
    for (const char* name : {"KORVANE.TEM", "KORVANE.SVT"}) {
      const auto path = s.dir.Path() / name;
      if (kind == "file") s.WriteFile(name, "half a file");
      if (kind == "empty directory" || kind == "full directory") std::filesystem::create_directory(path);
      if (kind == "full directory") s.WriteFile(std::string(name) + "/keep", "x");
      if (kind == "pipe") {
        ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0);
      }
      if (kind == "link") std::filesystem::create_symlink("/etc/passwd", path);
    }
    bool saved = false;
    s.m.on_timed_wait = [&] { saved = saved || TextAt(s.m, kPage0, "  GAME SAVED... ", 249, 182, 16, 15, 5); };
    BlueWinsBoardOne(s);
    RecordResult(s.g);
    s.Give("Y");
    SaveGame(s.g);
    EXPECT_EQ(s.FileText("KORVANE.SCR"), Lines("---,0", " 1, 0, 0, 0"));
    const std::string save = s.FileText("KORVANE.SAV");
    EXPECT_TRUE(ParseSavedGame(std::vector<uint8_t>(save.begin(), save.end())));
    EXPECT_TRUE(saved);
    EXPECT_TRUE(s.m.ReportedErrors().empty()) << testing::PrintToString(s.m.ReportedErrors());
  }
}

// What the player sees when the result cannot be written: the notice over the board at the
// game end, in the place and colours of "GAME NOT SAVED!!", and the board as it was after it.
TEST(ScoreFileFaults, AFailedResultIsShownOnTheBoard) {
  struct Case {
    std::string name;
    std::function<int(const std::function<int()>&)> run;  // runs the game end as the fault needs
    std::string reason;
  };
  const Case cases[] = {
      {"read-only directory",
       [](const std::function<int()>& body) { return ::geteuid() == 0 ? AsNobody(body) : body(); },
       "cannot create the new KORVANE.SCR: Permission denied"},
      {"full disk",
       [](const std::function<int()>& body) {
         return InChild([&body] {
           // The file size limit stands for a full disk, for root too.
           rlimit small{10, 10};
           std::signal(SIGXFSZ, SIG_IGN);
           return ::setrlimit(RLIMIT_FSIZE, &small) == 0 ? body() : 3;
         });
       },
       "cannot write the new KORVANE.SCR: File too large"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordsScene s;
    s.WriteFile("KORVANE.SCR", kOldScores);
    if (c.name == "read-only directory") ::chmod(s.dir.Path().c_str(), 0555);
    BlueWinsBoardOne(s, 50);
    const PieceImage before = s.m.CutImage(247, 178, 382, 201);
    bool seen = false;
    s.m.on_timed_wait = [&] { seen = seen || TextAt(s.m, kPage0, "SCORE NOT SAVED", 253, 182, 16, 15, 5); };
    const int result = c.run([&] {
      RecordResult(s.g);
      const bool restored = s.m.CutImage(247, 178, 382, 201).colours == before.colours;
      const std::vector<std::string> expected = {"the score board KORVANE.SCR was not changed: " + c.reason};
      return seen && restored && s.g.NewBestGame == 0 && s.m.ReportedErrors() == expected ? 0 : 1;
    });
    ::chmod(s.dir.Path().c_str(), 0755);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(s.FileText("KORVANE.SCR"), kOldScores);
    EXPECT_FALSE(s.Exists("KORVANE.TEM"));
  }
}

// Another program holds the game directory locked and never lets go: the save and the game end
// give up after the wait, say so, and change nothing.
TEST(ScoreFileLock, ALockThatNeverComesFailsCleanly) {
  RecordsScene s;
  s.WriteFile("KORVANE.SCR", kOldScores);
  s.WriteFile("KORVANE.SAV", "the old saved game");
  const int other = ::open(s.dir.Path().c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_EQ(::flock(other, LOCK_EX), 0);
  s.m.Files().lock_wait = std::chrono::milliseconds(200);
  std::vector<std::string> seen;
  s.m.on_timed_wait = [&] {
    if (TextAt(s.m, kPage0, "SCORE NOT SAVED", 253, 182, 16, 15, 5)) seen.push_back("score");
    if (TextAt(s.m, kPage0, "GAME NOT SAVED!!", 249, 182, 16, 15, 5)) seen.push_back("save");
  };
  BlueWinsBoardOne(s, 50);
  const auto start = std::chrono::steady_clock::now();
  RecordResult(s.g);
  s.Give("Y");
  SaveGame(s.g);
  // Both gave up after their wait (a wait for ever would never get here).
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  ::close(other);
  EXPECT_EQ(seen, (std::vector<std::string>{"score", "save"}));
  EXPECT_EQ(s.m.ReportedErrors(),
            (std::vector<std::string>{
                "the score board KORVANE.SCR was not changed: another program held the game directory locked",
                "the game was not saved in KORVANE.SAV: another program held the game directory locked"}));
  EXPECT_EQ(s.FileText("KORVANE.SCR"), kOldScores);
  EXPECT_EQ(s.FileText("KORVANE.SAV"), "the old saved game");
  EXPECT_EQ(s.g.NewBestGame, 0);
}

// A stop signal during that wait ends the program at once, as it does at any other wait.
TEST(ScoreFileLock, AStopSignalEndsTheWait) {
  RecordsScene s;
  const int other = ::open(s.dir.Path().c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_EQ(::flock(other, LOCK_EX), 0);
  std::atomic<int> stop{0};
  HeadlessOptions options;
  options.stop_signal = &stop;
  HeadlessMachine m(s.dir.Path(), options);
  m.Files().lock_wait = std::chrono::minutes(10);
  std::thread signal([&stop] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    stop = SIGTERM;
  });
  int code = 0;
  try {
    m.Files().LockDirectory();
  } catch (const MachineStop& stopped) {
    code = stopped.exit_code;
  }
  signal.join();
  ::close(other);
  EXPECT_EQ(code, 128 + SIGTERM);
}

// The program itself, waiting at a save for a lock another program holds: SIGTERM ends it at
// once with the code of the signal (the wait would otherwise run out and the script go on).
TEST(ScoreFileLock, TheProgramEndsAtOnceOnSigtermWhileItWaits) {
  TempGameDir dir;
  CopyBuiltPictures(dir.Path());
  const std::filesystem::path script = dir.Path() / "save.txt";
  std::ofstream(script) << "key 3\nkey Space\nidle\nkey v\nkey y\nidle\n";
  const int other = ::open(dir.Path().c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_EQ(::flock(other, LOCK_EX), 0);
  const std::string program = std::string(KORVANE_BINARY_DIR) + "/korvane";
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, 1);
    ::dup2(null, 2);
    ::execl(program.c_str(), program.c_str(), "--headless", "--script", script.c_str(), "--dir", dir.Path().c_str(),
            "--out", dir.Path().c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  // The headless game never sleeps but in that wait: once it sleeps, it waits for the lock.
  auto state = [child] {
    std::ifstream stat("/proc/" + std::to_string(child) + "/stat");
    std::string pid, name, s;
    stat >> pid >> name >> s;
    return s;
  };
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (state() != "S" && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ::kill(child, SIGTERM);
  int status = 0;
  pid_t done = 0;
  const auto ceiling = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while ((done = ::waitpid(child, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < ceiling) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  if (done == 0) {
    ::kill(child, SIGKILL);
    ::waitpid(child, &status, 0);
  }
  ::close(other);
  EXPECT_EQ(done, child) << "still running 5 s after SIGTERM";
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 128 + SIGTERM);
  EXPECT_FALSE(std::filesystem::exists(dir.Path() / "KORVANE.SAV"));
}

}  // namespace
}  // namespace korvane::test
