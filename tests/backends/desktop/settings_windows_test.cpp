// The settings file on Windows: the player's read-only mark (the file's attribute, all Windows
// has of permissions) keeps the file as it is when the game leaves, and the message names it
// in UTF-8 under a user folder whose name is not ASCII; without the mark it is written.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "backends/desktop/settings_file.h"
#include "platform/path_text.h"
#include "support/private_folder.h"

namespace korvane {
namespace {

namespace fs = std::filesystem;

std::string Contents(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct WindowsSettings : PrivateFolderTest {
  WindowsSettings() : PrivateFolderTest("korvane-settings-") {}
};

TEST_F(WindowsSettings, AReadOnlyMarkKeepsTheFileAndTheMessageNamesItInUtf8) {
  const fs::path folder = dir_ / PathFromText("Bj\xC3\xB6rn \xCE\xA9") / "korvane";  // "Björn Ω"
  fs::create_directories(folder);
  const fs::path file = folder / "korvane.conf";
  const std::string mine = "volume = 20\n";
  std::ofstream(file, std::ios::binary) << mine;
  ASSERT_TRUE(::SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_READONLY));
  const LeftState left{.window = {.sized = true, .width = 800, .height = 600, .placed = true, .x = 1, .y = 2}};

  std::string error;
  EXPECT_EQ(SaveLeftState(file, left, &error), LeftSave::Failed);
  EXPECT_EQ(error, PathText(file) + " is read-only");
  EXPECT_EQ(Contents(file), mine);
  EXPECT_EQ(::GetFileAttributesW(file.c_str()) & FILE_ATTRIBUTE_READONLY, DWORD{FILE_ATTRIBUTE_READONLY});

  ASSERT_TRUE(::SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_NORMAL));
  error.clear();
  EXPECT_EQ(SaveLeftState(file, left, &error), LeftSave::Written) << error;
  const std::string now = Contents(file);
  EXPECT_EQ(now.rfind(mine, 0), 0u) << now;  // the player's own line stays first
  EXPECT_NE(now.find("800"), std::string::npos) << now;
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
}

}  // namespace
}  // namespace korvane
