// What happens to the score-board file and the saved game when a step of a write fails, when
// the files are damaged, and when two copies of the game count their games at the same time.
// What needs POSIX to be made (a program killed midway, a read-only directory, pipes, the lock
// held by another process, a stop signal) is in file_faults_posix_test.cpp.
#include <gtest/gtest.h>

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

}  // namespace
}  // namespace korvane::test
