// FileExists in the game directory, and the rewrite of a file that never loses the old copy
// against what POSIX lets a test make: pipes and links in the way, writers that die, a full
// disk, a file or a folder nobody may read or write.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "backends/headless/headless_machine.h"
#include "game_dir_fixture.h"
#include "platform/game_files.h"

namespace korvane {
namespace {

namespace fs = std::filesystem;

TEST_F(GameDir, FileExists) {
  const std::string long_name = std::string(75, 'L') + ".SCR";  // 79 characters
  Write("KORVANE.OV1", "x");
  Write("EMPTY", "");
  Write(long_name, "x");
  Write(std::string(80, 'M'), "x");
  fs::create_directory(dir_ / "KORVANE.OV2");
  ASSERT_EQ(::mkfifo((dir_ / "KORVANE.OV0").c_str(), 0644), 0);
  HeadlessMachine m(dir_);
  struct Case {
    std::string name;
    int16_t result;
  } cases[] = {
      {"KORVANE.OV1", -1},
      {"EMPTY", -1},
      {"", 0},
      {"KORVANE.OV3", 0},  // missing
      {"KORVANE.OV2", 0},  // a directory is no file
      {"KORVANE.OV0", 0},  // nor is a pipe
      {"korvane.ov1", 0},  // the name as written
      {long_name, -1},
      {long_name + "EXTRA", -1},                // only the first 79 characters count
      {std::string(80, 'M'), 0},                // cut to 79, which is not there
      {std::string("KORVANE.OV1\0X", 13), -1},  // the name ends at a zero character
      {std::string("\0KORVANE.OV1", 12), 0},
      {".", 0},
      {"..", 0},
      {"../" + dir_.filename().string() + "/KORVANE.OV1", 0},  // nothing outside the game directory
      {"A:KORVANE.OV1", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(m.FileExists(c.name), c.result) << c.name;
}

TEST_F(GameDir, FileExistsOnAnUnreadableFileIsZero) {
  if (::geteuid() == 0) GTEST_SKIP() << "root reads every file";
  Write("KORVANE.SCR", "x");
  fs::permissions(dir_ / "KORVANE.SCR", fs::perms::none);
  HeadlessMachine m(dir_);
  EXPECT_EQ(m.FileExists("KORVANE.SCR"), 0);
}

// Whatever an earlier run (or anyone) left at the temporary name, the rewrite goes through;
// what is not the game's own is left as it was, and nothing behind a link is touched.
TEST_F(GameDir, ALeftoverAtTheTemporaryNameDoesNotStopTheRewrite) {
  struct Case {
    std::string name;
    std::function<void()> leave;
    bool stays;  // still there afterwards
  };
  const Case cases[] = {
      {"a file", [&] { Write("KORVANE.TEM", "half a file"); }, false},
      {"an empty directory", [&] { fs::create_directory(dir_ / "KORVANE.TEM"); }, false},
      {"a directory with a file",
       [&] {
         fs::create_directory(dir_ / "KORVANE.TEM");
         Write("KORVANE.TEM/keep", "x");
       },
       true},
      {"a pipe", [&] { ASSERT_EQ(::mkfifo((dir_ / "KORVANE.TEM").c_str(), 0644), 0); }, true},
      {"a link to a file elsewhere", [&] { fs::create_symlink(dir_ / "elsewhere", dir_ / "KORVANE.TEM"); }, false},
      {"a dangling link", [&] { fs::create_symlink(dir_ / "nowhere", dir_ / "KORVANE.TEM"); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dir_);
    fs::create_directory(dir_);
    Write("elsewhere", "not the game's");
    Write("KORVANE.SCR", "old");
    c.leave();
    GameFiles files(dir_);
    for (const std::string round : {"new", "newer"}) {
      std::string error;
      EXPECT_TRUE(files.ReplaceAtomically("KORVANE.SCR", "KORVANE.TEM", Bytes(round), &error)) << error;
      EXPECT_EQ(Contents("KORVANE.SCR"), round);
    }
    EXPECT_EQ(Contents("elsewhere"), "not the game's");
    std::error_code ec;
    EXPECT_EQ(fs::symlink_status(dir_ / "KORVANE.TEM", ec).type() != fs::file_type::not_found, c.stays);
    if (c.stays && fs::is_directory(dir_ / "KORVANE.TEM")) {
      EXPECT_EQ(Contents("KORVANE.TEM/keep"), "x");
    }
    // Nothing else is left behind.
    int entries = 0;
    for (const auto& entry : fs::directory_iterator(dir_)) entries += entry.path().filename() != "KORVANE.TEM";
    EXPECT_EQ(entries, 2);
  }
}

// Two copies of the game rewriting one file without the lock (the settings file, the last
// game's recording) each write through a name of their own: neither fails for the other, the
// file is always one of the two whole, and nothing is left behind.
TEST_F(GameDir, TwoWritersAtOnceNeverTripOverEachOther) {
  const std::string versions[] = {std::string(30000, 'a'), std::string(20000, 'b')};
  Write("korvane.conf", versions[0]);
  pid_t writers[2];
  for (int w = 0; w < 2; ++w) {
    writers[w] = ::fork();
    ASSERT_GE(writers[w], 0);
    if (writers[w] == 0) {
      const GameFiles files(dir_);
      int failures = 0;
      for (int round = 0; round < 100; ++round) {
        std::string error;
        failures += !files.ReplaceAtomically("korvane.conf", Bytes(versions[w]), &error);
      }
      ::_exit(failures > 0 ? 1 : 0);
    }
  }
  // Meanwhile the file is read as a player's program would: whole, every time.
  int torn = 0;
  int reads = 0;
  int status[2] = {-1, -1};
  while (status[0] < 0 || status[1] < 0) {
    for (int w = 0; w < 2; ++w) {
      int got = 0;
      if (status[w] < 0 && ::waitpid(writers[w], &got, WNOHANG) == writers[w]) status[w] = got;
    }
    const std::string now = Contents("korvane.conf");
    torn += now != versions[0] && now != versions[1];
    ++reads;
  }
  for (int w = 0; w < 2; ++w) EXPECT_TRUE(WIFEXITED(status[w]) && WEXITSTATUS(status[w]) == 0) << "writer " << w << " failed";
  EXPECT_EQ(torn, 0) << "of " << reads;
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(dir_)) left.push_back(entry.path().filename().string());
  EXPECT_EQ(left, std::vector<std::string>{"korvane.conf"});
}

// What a writer left under its own name is removed only once that writer is gone: its process
// no longer runs, or it had this process's number before this process began.
TEST_F(GameDir, OnlyLeftoversOfWritersThatAreGoneAreRemoved) {
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) ::_exit(0);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);  // a number no process has now
  const std::int64_t self = ::getpid();
  struct Leftover {
    std::string name;
    bool old;    // made long before this process began
    bool stays;  // a writer may still be at it
  };
  const Leftover leftovers[] = {
      {GameFiles::WriterTemporaryName("korvane.conf", child, 0), false, false},
      {GameFiles::WriterTemporaryName("korvane.conf", ::getppid(), 3), false, true},
      {GameFiles::WriterTemporaryName("korvane.conf", self, 1u << 30), true, false},
      {GameFiles::WriterTemporaryName("korvane.conf", self, (1u << 30) + 1), false, true},
      {GameFiles::WriterTemporaryName("KORVANE.SCR", child, 0), false, true},  // another file's
      {".korvane.conf.notes", true, true},
  };
  for (const Leftover& l : leftovers) {
    Write(l.name, "half a file");
    if (l.old) fs::last_write_time(dir_ / l.name, fs::file_time_type::clock::now() - std::chrono::hours(24));
  }
  const GameFiles files(dir_);
  std::string error;
  ASSERT_TRUE(files.ReplaceAtomically("korvane.conf", Bytes("window 1 2 3 4\n"), &error)) << error;
  EXPECT_EQ(Contents("korvane.conf"), "window 1 2 3 4\n");
  for (const Leftover& l : leftovers) EXPECT_EQ(fs::exists(dir_ / l.name), l.stays) << l.name;
}

TEST_F(GameDir, ReplaceAtomicallyKeepsTheOldFileWhenTheWriteFails) {
  Write("KORVANE.SCR", "old");
  GameFiles files(dir_);
  // A file size limit makes the write fail half-way, for root too.
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  rlimit small = saved;
  small.rlim_cur = 1000;
  auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  std::string error;
  const bool ok = files.ReplaceAtomically("KORVANE.SCR", "KORVANE.TEM", Bytes(std::string(5000, 'n')), &error);
  ::setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, old_handler);
  EXPECT_FALSE(ok);
  EXPECT_NE(error.find("cannot write"), std::string::npos) << error;
  EXPECT_EQ(Contents("KORVANE.SCR"), "old");
  EXPECT_FALSE(fs::exists(dir_ / "KORVANE.TEM"));
}

TEST_F(GameDir, ReplaceAtomicallyInAReadOnlyDirectoryChangesNothing) {
  if (::geteuid() == 0) GTEST_SKIP() << "root writes into read-only directories";
  Write("KORVANE.SCR", "old");
  fs::permissions(dir_, fs::perms::owner_read | fs::perms::owner_exec);
  GameFiles files(dir_);
  std::string error;
  EXPECT_FALSE(files.ReplaceAtomically("KORVANE.SCR", "KORVANE.TEM", Bytes("new"), &error));
  EXPECT_EQ(Contents("KORVANE.SCR"), "old");
  EXPECT_FALSE(fs::exists(dir_ / "KORVANE.TEM"));
}

TEST_F(GameDir, ReadGivesNothingForAMissingFileADirectoryOrAPipe) {
  fs::create_directory(dir_ / "D");
  ASSERT_EQ(::mkfifo((dir_ / "P").c_str(), 0644), 0);  // no writer: reading it would never end
  Write("F", std::string("a\0b", 3));
  GameFiles files(dir_);
  EXPECT_FALSE(files.Read("MISSING").has_value());
  EXPECT_FALSE(files.Read("D").has_value());
  EXPECT_FALSE(files.Read("P").has_value());
  const auto bytes = files.Read("F");
  ASSERT_TRUE(bytes.has_value());
  EXPECT_EQ(*bytes, (std::vector<uint8_t>{'a', 0, 'b'}));
}

}  // namespace
}  // namespace korvane
