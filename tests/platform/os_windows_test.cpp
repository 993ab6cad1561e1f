// The Windows side of the operating-system seam where Linux tests cannot reach it: a game
// directory in a user folder whose name is not ASCII, a file held open elsewhere in the way of
// a replace, and the player's folders taken from Windows' known folders, never the environment.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "backends/headless/headless_machine.h"
#include "platform/game_files.h"
#include "platform/os.h"
#include "platform/path_text.h"
#include "support/private_folder.h"

namespace korvane {
namespace {

namespace fs = std::filesystem;

struct WindowsSeam : PrivateFolderTest {
  WindowsSeam() : PrivateFolderTest("korvane-windows-") {}
  static std::span<const uint8_t> Bytes(const std::string& s) {
    return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
  }
  static std::string Contents(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
};

// A player whose user name (so whose AppData folder) holds letters beyond ASCII: the game
// directory's files are made, replaced, kept aside, locked and read under their real names.
TEST_F(WindowsSeam, AGameDirectoryUnderANonAsciiUserFolderWorksThroughout) {
  const std::string user = "J\xC3\xBCrgen \xCE\xA9mega \xE6\x9D\xB1";  // "Jürgen Ωmega 東" in UTF-8
  const fs::path dir = dir_ / PathFromText(user) / "korvane";
  fs::create_directories(dir);
  // The system itself sees the name, not a folded or garbled one.
  EXPECT_NE(::GetFileAttributesW((dir_ / L"J\u00FCrgen \u03A9mega \u6771").c_str()), INVALID_FILE_ATTRIBUTES);

  GameFiles files(dir);
  std::string error;
  DirectoryLock lock = files.LockDirectory(&error);
  ASSERT_TRUE(lock.Held()) << error;
  ASSERT_TRUE(files.ReplaceAtomically("KORVANE.SCR", "KORVANE.TEM", Bytes("old\r\n"), &error)) << error;
  ASSERT_TRUE(files.ReplaceAtomically("KORVANE.SCR", "KORVANE.TEM",
                                      Bytes("new\r\n\x1A"
                                            "after"),
                                      &error))
      << error;
  ASSERT_TRUE(files.ReplaceAtomically("korvane.conf", Bytes("speed 3\n"), &error)) << error;
  ASSERT_TRUE(files.KeepAside("KORVANE.SCR", "KORVANE.SC1",
                              Bytes("new\r\n\x1A"
                                    "after"),
                              &error))
      << error;
  // Binary all the way: no CR added, and a 0x1A byte ends nothing.
  EXPECT_EQ(Contents(dir / "KORVANE.SCR"),
            "new\r\n\x1A"
            "after");
  EXPECT_EQ(Contents(dir / "korvane.conf"), "speed 3\n");
  const auto read = files.Read("KORVANE.SC1");
  ASSERT_TRUE(read);
  EXPECT_EQ(std::string(read->begin(), read->end()),
            "new\r\n\x1A"
            "after");
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"KORVANE.SC1", "KORVANE.SCR", "korvane.conf"}));

  HeadlessMachine m(dir);
  EXPECT_EQ(m.FileExists("KORVANE.SCR"), -1);
  EXPECT_EQ(m.FileExists("KORVANE.SAV"), 0);

  // A private folder of the program's own is made under such a name too.
  std::error_code ec;
  const auto own = os::MakePrivateDirectory(dir, "korvane-", ec);
  ASSERT_TRUE(own) << ec.message();
  EXPECT_TRUE(fs::is_directory(*own));
}

// A file open elsewhere without leave to be deleted keeps its name while the handle lives:
// the move over it is tried for a while, then refused with the reason, and both files stay.
TEST_F(WindowsSeam, AFileHeldWithoutLeaveToDeleteIsNeverReplacedHalfway) {
  std::ofstream(dir_ / "KORVANE.SAV", std::ios::binary) << "old";
  std::ofstream(dir_ / "KORVANE.SVT", std::ios::binary) << "new";
  const HANDLE held = ::CreateFileW((dir_ / "KORVANE.SAV").c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  std::error_code ec;
  EXPECT_FALSE(os::RenameOver(dir_ / "KORVANE.SVT", dir_ / "KORVANE.SAV", ec));
  EXPECT_TRUE(ec);
  ::CloseHandle(held);
  EXPECT_EQ(Contents(dir_ / "KORVANE.SAV"), "old");
  EXPECT_EQ(Contents(dir_ / "KORVANE.SVT"), "new");
  // Once it is let go, the same move goes through.
  EXPECT_TRUE(os::RenameOver(dir_ / "KORVANE.SVT", dir_ / "KORVANE.SAV", ec)) << ec.message();
  EXPECT_EQ(Contents(dir_ / "KORVANE.SAV"), "new");
  EXPECT_FALSE(fs::exists(dir_ / "KORVANE.SVT"));
}

// Windows' own folders, whatever the environment says: Wine, for one, passes no HOME, and a
// stale XDG_* from a Unix shell must not send the game elsewhere.
TEST_F(WindowsSeam, ThePlayersFoldersAreWindowsKnownFoldersNotTheEnvironments) {
  const std::string elsewhere = (dir_ / "elsewhere").string();
  const os::EnvLookup env = [&](const char*) -> std::optional<std::string> { return elsewhere; };
  const os::EnvLookup none = [](const char*) -> std::optional<std::string> { return std::nullopt; };
  const auto data = os::UserDataFolder(env);
  const auto settings = os::UserSettingsFolder(env);
  ASSERT_TRUE(data && settings);
  EXPECT_EQ(os::UserDataFolder(none), data);
  EXPECT_EQ(os::UserPicturesFolder(none), os::UserPicturesFolder(env));
  for (const fs::path& folder : {*data, *settings, os::UserPicturesFolder(env)}) {
    SCOPED_TRACE(folder.string());
    EXPECT_TRUE(folder.is_absolute());
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_EQ(folder.string().find(elsewhere), std::string::npos);
  }
}

}  // namespace
}  // namespace korvane
