// What happens to the score-board file and the saved game when a write fails or the program
// dies in the middle of one, when the directory is read-only, when the files are damaged, and
// when two copies of the game count their games at the same time.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <fstream>
#include <functional>
#include <thread>

#include "platform/game_files.h"
#include "records/saved_game_file.h"
#include "records/score_file.h"
#include "records/score_record.h"
#include "records_scene.h"

namespace korvane::test {
namespace {

constexpr ReplaceStep kSteps[] = {ReplaceStep::Create, ReplaceStep::Write, ReplaceStep::Flush, ReplaceStep::Close,
                                  ReplaceStep::Rename};

std::string Lines(std::string_view board1_first, std::string_view board1_second) {
  std::string text = std::string(board1_first) + "\r\n" + std::string(board1_second) + "\r\n";
  for (int i = 1; i < 7; ++i) text += "---,0\r\n0,0,0,0\r\n";
  return text;
}

const std::string kOldScores = Lines("JD,45", "3,2,1,0");
const std::string kNewScores = Lines("JD,45", " 4, 2, 1, 0");

void BlueWinsBoardOne(RecordsScene& s, int blue_count = 20) {
  s.g.BoardNumber = 1;
  s.g.counts = {static_cast<int16_t>(blue_count), 5, 5};
  s.g.result = GameResult::BlueWins;
}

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

TEST(ScoreFileFaults, AFailedStepLeavesTheOldFileAndNoTemporaryFile) {
  for (const ReplaceStep step : kSteps) {
    SCOPED_TRACE(static_cast<int>(step));
    RecordsScene s;
    s.WriteFile("KORVANE.SCR", kOldScores);
    s.m.Files().before_replace_step = [step](ReplaceStep now) { return now != step; };
    BlueWinsBoardOne(s, 50);
    RecordResult(s.g);
    EXPECT_EQ(s.FileText("KORVANE.SCR"), kOldScores);
    EXPECT_FALSE(s.Exists("KORVANE.TEM"));
    EXPECT_EQ(s.g.NewBestGame, 0);  // a best game that was not counted is not asked for
    ASSERT_FALSE(s.m.ReportedErrors().empty());
    EXPECT_NE(s.m.ReportedErrors().back().find("score board"), std::string::npos);

    s.m.Files().before_replace_step = nullptr;  // the next game end works again
    BlueWinsBoardOne(s);
    RecordResult(s.g);
    EXPECT_EQ(s.FileText("KORVANE.SCR"), kNewScores);
  }
}

TEST(ScoreFileFaults, AFailedFirstFileLeavesNoFileAtAll) {
  for (const ReplaceStep step : kSteps) {
    RecordsScene s;
    s.m.Files().before_replace_step = [step](ReplaceStep now) { return now != step; };
    BlueWinsBoardOne(s);
    RecordResult(s.g);
    EXPECT_FALSE(s.Exists("KORVANE.SCR"));
    EXPECT_FALSE(s.Exists("KORVANE.TEM"));
    ShowScoreBoard(s.g);  // nothing to show, and the game goes on
    EXPECT_EQ(s.waits, 0);
  }
}

TEST(ScoreFileFaults, AFailedBestGameRewriteKeepsTheCountedFile) {
  RecordsScene s;
  s.WriteFile("KORVANE.SCR", kOldScores);
  BlueWinsBoardOne(s, 50);
  RecordResult(s.g);
  ASSERT_EQ(s.g.NewBestGame, 1);
  const std::string counted = s.FileText("KORVANE.SCR");
  s.m.Files().before_replace_step = [](ReplaceStep now) { return now != ReplaceStep::Rename; };
  s.Give("ABC");
  s.Give(" ");
  ShowScoreBoard(s.g);
  EXPECT_EQ(s.FileText("KORVANE.SCR"), counted);
  EXPECT_FALSE(s.Exists("KORVANE.TEM"));
  EXPECT_EQ(s.g.NewBestGame, 0);
  EXPECT_EQ(s.m.ShownPage(), kPage0);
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

TEST(ScoreFileFaults, DamagedFilesAreReadAsFarAsTheyGoAndWrittenWhole) {
  struct Case {
    std::string name;
    std::string bytes;
    std::string board1;  // board 1's two lines after a BLUE win there
    std::string board2;
  };
  const Case cases[] = {
      {"empty", "", "---,0\r\n 1, 0, 0, 0", "---,0\r\n0,0,0,0"},
      {"first line only", "JD,45", "JD,45\r\n 1, 0, 0, 0", "---,0\r\n0,0,0,0"},
      {"short counters", "JD,45\r\n7\r\nAB,9", "JD,45\r\n 8, 0, 0, 0", "AB,9\r\n0,0,0,0"},
      // No line is a record: the file is no score board (it is kept aside) and a new one starts.
      {"words for numbers", "JD,lots\r\nmany,2,x,4\r\n", "---,0\r\n 1, 0, 0, 0", "---,0\r\n0,0,0,0"},
      {"full counter", "JD,45\r\n32767,0,0,0\r\n", "JD,45\r\n 32767, 0, 0, 0", "---,0\r\n0,0,0,0"},
      {"binary", std::string("\0\x01\x02\r\n\xff", 6), "---,0\r\n 1, 0, 0, 0", "---,0\r\n0,0,0,0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordsScene s;
    s.WriteFile("KORVANE.SCR", c.bytes);
    BlueWinsBoardOne(s, 1);
    RecordResult(s.g);
    const std::string after = s.FileText("KORVANE.SCR");
    const std::string& expected1 = c.board1;
    EXPECT_EQ(after.substr(0, expected1.size() + 2), expected1 + "\r\n");
    EXPECT_EQ(after.substr(expected1.size() + 2, c.board2.size() + 2), c.board2 + "\r\n");
    size_t line_ends = 0;
    for (size_t i = 0; i + 1 < after.size(); ++i) line_ends += after.compare(i, 2, "\r\n") == 0;
    EXPECT_EQ(line_ends, 14u);
    EXPECT_EQ(after.substr(after.size() - 2), "\r\n");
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

TEST(SaveFaults, AFailedSaveKeepsTheOldSaveAndSaysSo) {
  for (const ReplaceStep step : kSteps) {
    SCOPED_TRACE(static_cast<int>(step));
    RecordsScene s;
    s.WriteFile("KORVANE.SAV", "the old saved game");
    s.m.Files().before_replace_step = [step](ReplaceStep now) { return now != step; };
    bool said = false, claimed = false;
    s.m.on_timed_wait = [&] {
      said = said || TextAt(s.m, kPage0, "GAME NOT SAVED!!", 249, 182, 16, 15, 5);
      claimed = claimed || TextAt(s.m, kPage0, "  GAME SAVED... ", 249, 182, 16, 15, 5);
    };
    s.Give("Y");
    SaveGame(s.g);
    EXPECT_TRUE(said);
    EXPECT_FALSE(claimed);
    EXPECT_EQ(s.FileText("KORVANE.SAV"), "the old saved game");
    EXPECT_FALSE(s.Exists("KORVANE.SVT"));
    ASSERT_EQ(s.m.ReportedErrors().size(), 1u);
    EXPECT_NE(s.m.ReportedErrors()[0].find("not saved"), std::string::npos);
  }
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

// Another copy of the game holds the directory while it counts its own game: this copy waits
// for it and counts on top of that copy's result.
TEST(ScoreFileLock, TwoCopiesInOneDirectoryKeepBothResults) {
  RecordsScene s;
  s.WriteFile("KORVANE.SCR", kOldScores);
  std::atomic<bool> locked{false};
  std::thread other([&] {
    GameFiles files(s.dir.Path());
    const DirectoryLock lock = files.LockDirectory();
    locked = true;
    const auto bytes = files.Read("KORVANE.SCR");
    ScoreTable table = ParseScoreFile(*bytes);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    CountResult(table, 1, GameResult::RedWins, 3);
    const auto out = FormatScoreFile(table);
    files.ReplaceAtomically("KORVANE.SCR", "KORVANE.TEM", out, nullptr);
  });
  while (!locked) std::this_thread::yield();
  BlueWinsBoardOne(s);
  RecordResult(s.g);
  other.join();
  const std::string after = s.FileText("KORVANE.SCR");
  const ScoreTable table = ParseScoreFile(std::vector<uint8_t>(after.begin(), after.end()));
  EXPECT_EQ(FieldValue(table[0].blue_wins), 4);
  EXPECT_EQ(FieldValue(table[0].red_wins), 3);
  // The lock is on the directory: no lock file is left behind.
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(s.dir.Path())) files += entry.is_regular_file();
  EXPECT_EQ(files, s.Exists("KORVANE.OV2") ? 2 : 1);
}

// While another copy holds the directory (saving or counting its game), this copy's save
// waits: the two never write the shared temporary file at the same time.
TEST(SaveLock, ASaveWaitsForTheOtherCopy) {
  RecordsScene s;
  std::atomic<bool> locked{false};
  bool written_meanwhile = true;
  std::thread other([&] {
    GameFiles files(s.dir.Path());
    const DirectoryLock lock = files.LockDirectory();
    locked = true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    written_meanwhile = files.Exists("KORVANE.SAV") || files.Exists("KORVANE.SVT");
  });
  while (!locked) std::this_thread::yield();
  s.Give("Y");
  SaveGame(s.g);
  other.join();
  EXPECT_FALSE(written_meanwhile);
  EXPECT_TRUE(s.Exists("KORVANE.SAV"));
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

// With no file yet, the default records and the game's count are written in one go.
TEST(ScoreFileFaults, TheFirstGameWritesTheFileOnce) {
  RecordsScene s;
  int creates = 0;
  s.m.Files().before_replace_step = [&creates](ReplaceStep step) {
    creates += step == ReplaceStep::Create;
    return true;
  };
  BlueWinsBoardOne(s);
  RecordResult(s.g);
  EXPECT_EQ(creates, 1);
  EXPECT_EQ(s.FileText("KORVANE.SCR"), Lines("---,0", " 1, 0, 0, 0"));
  EXPECT_TRUE(s.m.ReportedErrors().empty());
}

// A damaged file: each field is read by its form, each mended line is named once, and the
// next rewrite writes a clean, whole file. A file that is no score board at all is kept.
TEST(ScoreFileFaults, DamagedFieldsAreMendedAndNamed) {
  struct Case {
    std::string name;
    std::string bytes;
    std::string board1;  // board 1's lines after a game on board 2
    std::vector<std::string> notes;
    bool kept_aside;
  };
  const auto note = [](const std::string& line, const std::string& what) {
    return "KORVANE.SCR line " + line + " mended: " + what;
  };
  const std::string missing = "KORVANE.SCR lines 3 to 14 missing; the default records take their place";
  const Case cases[] = {
      {"initials too long",
       Lines(std::string(100, 'W') + ",45", "1,2,3,4"),
       "---,45\r\n1,2,3,4",
       {note("1", "initials")},
       false},
      {"control bytes in the initials",
       Lines("A\x1b[2J,45", "1,2,3,4"),
       "---,45\r\n1,2,3,4",
       {note("1", "initials")},
       false},
      {"blank initials in quotes", Lines("\"  \",45", "1,2,3,4"), "---,45\r\n1,2,3,4", {note("1", "initials")}, false},
      {"a quote in the initials", Lines("A\"B,45", "1,2,3,4"), "---,45\r\n1,2,3,4", {note("1", "initials")}, false},
      {"a word for the best", Lines("JD,lots", "1,2,3,4"), "JD,0\r\n1,2,3,4", {note("1", "best")}, false},
      {"numbers of other forms",
       Lines("JD,45", "+4,2.6,99999,-0"),
       "JD,45\r\n4,3,32767,-0",
       {note("2", "BLUE wins, RED wins, GREEN wins")},
       false},
      {"words for counters", Lines("JD,45", "1,x,3,\x01"), "JD,45\r\n1,0,3,0", {note("2", "RED wins, ties")}, false},
      {"a short line",
       Lines("JD,45", "7"),
       "JD,45\r\n7,0,0,0",
       {note("2", "RED wins missing, GREEN wins missing, ties missing")},
       false},
      {"fields after the last",
       Lines("JD,45,9", "1,2,3,4"),
       "JD,45\r\n1,2,3,4",
       {note("1", "fields after the last dropped")},
       false},
      {"lines missing", "JD,45\r\n1,2,3,4\r\n", "JD,45\r\n1,2,3,4", {missing}, false},
      {"not a score board",
       "Dear diary,\r\ntoday I played KORVANE.\r\n",
       "---,0\r\n0,0,0,0",
       {"KORVANE.SCR is no score board; the default records take its place",
        "the old KORVANE.SCR is kept as KORVANE.SCR.damaged"},
       true},
      {"binary",
       std::string("\0\xff\x7f\r\n\x80\x81", 7),
       "---,0\r\n0,0,0,0",
       {"KORVANE.SCR is no score board; the default records take its place",
        "the old KORVANE.SCR is kept as KORVANE.SCR.damaged"},
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordsScene s;
    s.WriteFile("KORVANE.SCR", c.bytes);
    s.g.BoardNumber = 2;
    s.g.counts = {5, 20, 5};
    s.g.result = GameResult::RedWins;
    RecordResult(s.g);
    EXPECT_EQ(s.m.ReportedErrors(), c.notes);
    const std::string after = s.FileText("KORVANE.SCR");
    EXPECT_EQ(after.substr(0, c.board1.size() + 2), c.board1 + "\r\n");
    // The whole file is clean: read by its form again, nothing is mended.
    ScoreFileDamage damage;
    const ScoreTable table = ReadScoreRecords(std::vector<uint8_t>(after.begin(), after.end()), &damage);
    EXPECT_TRUE(damage.notes.empty()) << testing::PrintToString(damage.notes);
    EXPECT_EQ(FieldValue(table[1].red_wins), 1);
    EXPECT_EQ(s.Exists("KORVANE.SCR.damaged"), c.kept_aside);
    if (c.kept_aside) {
      EXPECT_EQ(s.FileText("KORVANE.SCR.damaged"), c.bytes);
    }
    // The next game end finds nothing to mend.
    RecordResult(s.g);
    EXPECT_EQ(s.m.ReportedErrors().size(), c.notes.size());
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

// A file that is no score board, where an earlier one is already kept aside: nothing is lost,
// the game is not counted and the player sees so.
TEST(ScoreFileFaults, ASecondForeignFileIsLeftAsItIs) {
  RecordsScene s;
  s.WriteFile("KORVANE.SCR", "not ours either");
  s.WriteFile("KORVANE.SCR.damaged", "the first one");
  BlueWinsBoardOne(s);
  bool seen = false;
  s.m.on_timed_wait = [&] { seen = seen || TextAt(s.m, kPage0, "SCORE NOT SAVED", 253, 182, 16, 15, 5); };
  RecordResult(s.g);
  EXPECT_TRUE(seen);
  EXPECT_EQ(s.FileText("KORVANE.SCR"), "not ours either");
  EXPECT_EQ(s.FileText("KORVANE.SCR.damaged"), "the first one");
  EXPECT_EQ(s.m.ReportedErrors(),
            std::vector<std::string>{"the score board KORVANE.SCR was not changed: it is no score board, and cannot "
                                     "keep a copy as KORVANE.SCR.damaged: File exists"});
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

// The best game that cannot be stored says so on the score board, where the initials were.
TEST(ScoreFileFaults, AFailedBestGameIsShownOnTheScoreBoard) {
  RecordsScene s;
  s.WriteFile("KORVANE.SCR", kOldScores);
  BlueWinsBoardOne(s, 50);
  RecordResult(s.g);
  ASSERT_EQ(s.g.NewBestGame, 1);
  s.m.Files().before_replace_step = [](ReplaceStep now) { return now != ReplaceStep::Write; };
  bool seen = false;
  s.m.on_timed_wait = [&] { seen = seen || TextAtCell8(s.m, "   SCORE NOT SAVED   ", 33, 9, 15, 5); };
  s.Give("ABC");
  s.Give(" ");
  ShowScoreBoard(s.g);
  EXPECT_TRUE(seen);
  EXPECT_EQ(s.m.ReportedErrors().back(),
            "the score board KORVANE.SCR was not changed: cannot write the new KORVANE.SCR: Input/output error");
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
