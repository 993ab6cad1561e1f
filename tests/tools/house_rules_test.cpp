// The house rules of the game's folders (tools/house_rules/check-house-rules): the tree keeps
// them, every planted call or include is caught at its line, and the names that only look
// like one (PrintfLike, time_of_day, a member's time(), words in comments and strings) pass.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace korvane {
namespace {

namespace fs = std::filesystem;

// Runs the checker as a child process and judges it by its exit code and its text: 0 for folders
// that keep the rules, 1 for a fault found, 2 for nothing to look at. The real source folders are
// checked first, then small temporary trees with one planted snippet each, some that must be
// reported and some that must pass. Each tree lives for one turn of its loop, so it is there while
// the checker runs and gone before the next case.
const fs::path kChecker = fs::path(KORVANE_SOURCE_DIR) / "tools" / "house_rules" / "check-house-rules";

struct Checked {
  // Stays -1 when the command cannot be started, a value no test expects, so such a run fails.
  int exit_code = -1;
  std::string output;
};

Checked Check(const std::string& places) {
  Checked c;
  // The places go into the shell line as they are: a caller can pass several folders, quoting them
  // itself, or none at all. Error messages are joined to the output so that the tests see both.
  const std::string command = "'" + kChecker.native() + "' " + places + " 2>&1";
  FILE* p = popen(command.c_str(), "r");
  if (!p) return c;
  char buf[512];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) c.output.append(buf, n);
  const int status = pclose(p);
  c.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return c;
}

// A folder of the game's shape holding one planted file.
class PlantedFolder {
 public:
  explicit PlantedFolder(const std::string& line) {
    // The process id keeps test programs running side by side apart, the counter the cases within
    // one: the third folder of process 4321 ends in "-4321-3".
    dir_ = fs::temp_directory_path() / ("korvane-house-rules-" + std::to_string(::getpid()) + "-" +
                                        std::to_string(++count_));
    fs::create_directories(dir_ / "board");
    std::ofstream(dir_ / "board" / "planted.cpp") << "// A file of the game.\n" << line << "\n";
  }
  ~PlantedFolder() { fs::remove_all(dir_); }
  std::string Path() const { return dir_.string(); }

 private:
  fs::path dir_;
  static inline int count_ = 0;
};

TEST(HouseRules, TheGameFoldersKeepThem) {
  std::string folders;
  for (const char* f : {"game", "records", "players", "board", "state", "view"}) {
    // Quoted one by one, so a source path with blanks stays a single argument.
    folders += " '" + (fs::path(KORVANE_SOURCE_DIR) / "src" / f).string() + "'";
  }
  const Checked c = Check(folders);
  EXPECT_EQ(c.exit_code, 0) << c.output;
  // Keeping the rules also means silence: a mere warning fails here even with exit code 0.
  EXPECT_EQ(c.output, "");
}

TEST(HouseRules, CatchEveryPlantedCallAndIncludeAtItsLine) {
  struct Case {
    const char* line;
    const char* fault;  // what the checker names after "planted.cpp:2: "
  };
  // The rows vary the spelling as well as the name: with and without std::, a blank before the
  // parenthesis, blanks after the #.
  for (const Case& c : {
           Case{"void F() { printf(\"BLUE wins\\n\"); }", "calls printf("},
           Case{"void F() { std::printf(\"%d\", 1); }", "calls printf("},
           Case{"void F() { std::fprintf(stderr, \"no\"); }", "calls fprintf("},
           Case{"FILE* f = fopen(\"KORVANE.SCR\", \"rb\");", "calls fopen("},
           Case{"int r = rand () % 6;", "calls rand("},
           Case{"void F() { srand(7); }", "calls srand("},
           Case{"const auto t = time(nullptr);", "calls time("},
           Case{"const auto t = std::time(nullptr);", "calls time("},
           Case{"const char* home = std::getenv(\"HOME\");", "calls getenv("},
           Case{"void F() { std::cout << 1; }", "uses std::cout"},
           Case{"#include <SDL2/SDL.h>", "includes SDL2/SDL.h"},
           Case{"#include \"SDL.h\"", "includes SDL.h"},
           Case{"#include <unistd.h>", "includes unistd.h"},
           Case{"#include <fcntl.h>", "includes fcntl.h"},
           Case{"#  include <sys/stat.h>", "includes sys/stat.h"},
           Case{"#include <signal.h>", "includes signal.h"},
           Case{"#include <windows.h>", "includes windows.h"},
       }) {
    SCOPED_TRACE(c.line);
    const PlantedFolder planted(c.line);
    const Checked checked = Check(planted.Path());
    EXPECT_EQ(checked.exit_code, 1);
    // Searched for as a part of the output, since the temporary folder's path may stand before it.
    EXPECT_NE(checked.output.find("board/planted.cpp:2: " + std::string(c.fault)), std::string::npos)
        << checked.output;
  }
}

TEST(HouseRules, LetThroughWhatOnlyLooksLikeAFault) {
  // A row may span several lines, as the block comment does; the apostrophes in 1'000'000 must not
  // be taken for the start of a character literal.
  for (const char* line : {
           "void F() { PrintfLike(\"x\"); time_of_day(3); m.WaitTicks(2); }",
           "void F() { clock.time(); game->time(); operand(1); strand(2); }",
           "int time = 0; double runtime(int); Random rand_source;",
           "// printf(\"in a comment\"), fopen( and <unistd.h>",
           "/* rand(); std::cout << 1;\n   time(nullptr); */ int x = 1;",
           "const char* s = \"time (of day) getenv(\";",
           "const char c = '(';  const int n = 1'000'000;",
           "#include \"platform/types.h\"\n#include <string>\n#include \"view/sysinfo.h\"",
       }) {
    SCOPED_TRACE(line);
    const PlantedFolder planted(line);
    const Checked checked = Check(planted.Path());
    EXPECT_EQ(checked.exit_code, 0) << checked.output;
  }
}

TEST(HouseRules, SayWhenThereIsNothingToLookAt) {
  // A code of its own keeps a mistyped folder from passing as one that keeps the rules.
  EXPECT_EQ(Check("/nonexistent/korvane-folder").exit_code, 2);
  EXPECT_EQ(Check("").exit_code, 2);
}

}  // namespace
}  // namespace korvane
