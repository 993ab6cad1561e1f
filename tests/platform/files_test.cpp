// The rewrite of a file of the game directory that never loses the old copy, the names that
// name a file there, and the reads of its files, on every system. What needs POSIX to be made
// (pipes, links, writers that die, a full disk, a file nobody may read) is in files_posix_test.cpp.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "game_dir_fixture.h"
#include "platform/game_files.h"
#include "platform/path_text.h"

namespace korvane {
namespace {

namespace fs = std::filesystem;

TEST_F(GameDir, ReplaceAtomicallyWritesTheNewFileAndLeavesNoTemporary) {
  Write("KORVANE.SCR", "old");
  GameFiles files(dir_);
  std::string error;
  ASSERT_TRUE(files.ReplaceAtomically("KORVANE.SCR", "KORVANE.TEM", Bytes("new\r\n"), &error)) << error;
  EXPECT_EQ(Contents("KORVANE.SCR"), "new\r\n");
  EXPECT_FALSE(fs::exists(dir_ / "KORVANE.TEM"));
  // A file that was not there yet is made.
  ASSERT_TRUE(files.ReplaceAtomically("KORVANE.SAV", "KORVANE.TEM", Bytes("7"), &error)) << error;
  EXPECT_EQ(Contents("KORVANE.SAV"), "7");
  EXPECT_EQ(*files.Read("KORVANE.SAV"), std::vector<uint8_t>{'7'});
}

TEST_F(GameDir, ReplaceAtomicallyKeepsTheOldFileWhenTheTemporaryCannotBeMade) {
  Write("KORVANE.SCR", "old");
  GameFiles files(dir_);
  files.before_replace_step = [](ReplaceStep step) { return step != ReplaceStep::Create; };
  std::string error;
  EXPECT_FALSE(files.ReplaceAtomically("KORVANE.SCR", "KORVANE.TEM", Bytes("new"), &error));
  // The player hears of the file the game keeps, never of the temporary one.
  EXPECT_NE(error.find("KORVANE.SCR"), std::string::npos) << error;
  EXPECT_EQ(error.find("KORVANE.TEM"), std::string::npos) << error;
  EXPECT_EQ(Contents("KORVANE.SCR"), "old");
}

TEST_F(GameDir, ReplaceAtomicallyRemovesTheTemporaryWhenTheRenameFails) {
  fs::create_directory(dir_ / "KORVANE.SCR");
  Write("KORVANE.SCR/keep", "x");  // a directory that is not empty cannot be renamed over
  GameFiles files(dir_);
  std::string error;
  EXPECT_FALSE(files.ReplaceAtomically("KORVANE.SCR", "KORVANE.TEM", Bytes("new"), &error));
  EXPECT_FALSE(fs::exists(dir_ / "KORVANE.TEM"));
  EXPECT_EQ(Contents("KORVANE.SCR/keep"), "x");
}

TEST_F(GameDir, ReplaceAtomicallyAcceptsOnlyPlainNames) {
  GameFiles files(dir_);
  std::string error;
  EXPECT_FALSE(files.ReplaceAtomically("../KORVANE.SCR", "KORVANE.TEM", Bytes("x"), &error));
  EXPECT_FALSE(files.ReplaceAtomically("KORVANE.SCR", "", Bytes("x"), &error));
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(fs::exists(dir_.parent_path() / "KORVANE.SCR"));
}

TEST_F(GameDir, OnlyAPlainNameOfTheFolderNamesAFile) {
  // The same names on every system: what would leave the folder on Windows (a folder part, a
  // drive, an alternate stream of a file) or reach a device is no game file anywhere.
  GameFiles files(dir_);
  for (const std::string name : {"../KORVANE.SCR", "SUB/KORVANE.SCR", "SUB\\KORVANE.SCR", "..\\KORVANE.SCR",
                                 "C:KORVANE.SCR", "KORVANE.SCR:x", "NUL", "nul", "NUL.SCR", "CON", "Con.txt",
                                 "PRN", "AUX", "COM1", "com9.SCR", "LPT1", "NUL .SCR", "CONOUT$"}) {
    EXPECT_FALSE(files.PathOf(name)) << name;
  }
  for (const std::string name : {"KORVANE.SCR", "KORVANE.OV0", "NULL", "CONSOLE.SAV", "COM10", "COM", "LPT",
                                 "A.NUL", "Ω.SCR"}) {
    EXPECT_EQ(files.PathOf(name), dir_ / PathFromText(name)) << name;
  }
  std::string error;
  EXPECT_FALSE(files.ReplaceAtomically("NUL", "KORVANE.TEM", Bytes("x"), &error));
  EXPECT_FALSE(files.ReplaceAtomically("KORVANE.SCR", "KORVANE.TEM:x", Bytes("x"), &error));
  EXPECT_FALSE(fs::exists(dir_ / "KORVANE.SCR"));
}

// One buffer read into again and again (as each picture load does) holds exactly the file just
// read: a long file after a short one, a short one after a long one, an empty one, none at all.
TEST_F(GameDir, ReadIntoOneBufferHoldsExactlyTheLastFileRead) {
  const std::string long_file(70000, 'x');  // more than one read's worth
  Write("LONG", long_file);
  Write("SHORT", "abc");
  Write("EMPTY", "");
  GameFiles files(dir_);
  std::vector<uint8_t> bytes;
  const struct {
    const char* name;
    bool found;
    std::string want;
  } cases[] = {{"SHORT", true, "abc"}, {"LONG", true, long_file}, {"SHORT", true, "abc"},
               {"EMPTY", true, ""},    {"MISSING", false, ""},    {"LONG", true, long_file}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string why;
    ASSERT_EQ(files.ReadInto(c.name, bytes, &why), c.found) << why;
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), c.want);
    EXPECT_EQ(why.empty(), c.found);
  }
}

}  // namespace
}  // namespace korvane
