// The score board and the saved game on Windows, where another program may hold the old file
// open without letting it be renamed over (an editor, a backup tool): a short look is waited
// out and the write goes through; a hold that lasts costs the new result and the save, never
// the old files, and the game says so once for each.
#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <string>
#include <thread>

#include "file_faults.h"
#include "records/records.h"
#include "records_scene.h"

namespace korvane::test {
namespace {

namespace fs = std::filesystem;

// The old file open in another program, which shares it for reading and writing but not for
// deletion: Windows keeps such a file's name in place until the handle closes.
class HeldOpen {
 public:
  explicit HeldOpen(const fs::path& file)
      : handle_(::CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr)) {}
  ~HeldOpen() { Let(); }
  HeldOpen(const HeldOpen&) = delete;
  HeldOpen& operator=(const HeldOpen&) = delete;
  bool Holds() const { return handle_ != INVALID_HANDLE_VALUE; }
  void Let() {
    if (Holds()) ::CloseHandle(handle_);
    handle_ = INVALID_HANDLE_VALUE;
  }

 private:
  HANDLE handle_;
};

// BLUE has won on board 1: RecordResult counts it and SaveGame (after "Y") saves.
void ResultAndSave(RecordsScene& s) {
  BlueWinsBoardOne(s);
  s.Give("Y");
  RecordResult(s.g);
  SaveGame(s.g);
}

TEST(WindowsFileFaults, AnOldFileHeldElsewhereIsWaitedForThenLeftAsItWas) {
  const struct Case {
    const char* what;
    int held_ms;  // how long the other program holds both files; 0: all along
    bool written;
  } cases[] = {{"a short look", 200, true}, {"a hold that lasts", 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RecordsScene s;
    s.WriteFile("KORVANE.SCR", kOldScores);
    s.WriteFile("KORVANE.SAV", "the old saved game");
    HeldOpen scores(s.dir.Path() / "KORVANE.SCR"), save(s.dir.Path() / "KORVANE.SAV");
    ASSERT_TRUE(scores.Holds() && save.Holds());
    std::thread looker([&] {
      if (c.held_ms == 0) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(c.held_ms));
      scores.Let();
      save.Let();
    });
    ResultAndSave(s);
    looker.join();
    scores.Let();
    save.Let();
    EXPECT_EQ(s.FileText("KORVANE.SCR") != kOldScores, c.written);
    EXPECT_EQ(s.FileText("KORVANE.SAV") != "the old saved game", c.written);
    EXPECT_FALSE(s.Exists("KORVANE.TEM"));
    EXPECT_FALSE(s.Exists("KORVANE.SVT"));
    if (c.written) {
      EXPECT_TRUE(s.m.ReportedErrors().empty()) << s.m.ReportedErrors()[0];
    } else {
      ASSERT_EQ(s.m.ReportedErrors().size(), 2u);
      EXPECT_NE(s.m.ReportedErrors()[0].find("KORVANE.SCR was not changed"), std::string::npos);
      EXPECT_NE(s.m.ReportedErrors()[1].find("not saved"), std::string::npos);
    }
  }
}

}  // namespace
}  // namespace korvane::test
