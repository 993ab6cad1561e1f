// Where Ctrl+F5 puts its screenshots on Linux: the folder the user's settings name, and a
// file name there not yet taken.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>

#include "backends/desktop/pictures_folder.h"

namespace korvane {
namespace {

// Runs the folder lookup against a temporary home and a fake environment held in a map, adding one
// source at a time so that each must override the last. It then checks how a screenshot name
// avoids a file already there.
TEST(PicturesFolder, FollowsTheUsersSettings) {
  const auto home = std::filesystem::temp_directory_path() / ("korvane-home-" + std::to_string(::getpid()));
  std::filesystem::create_directories(home / ".config");
  std::map<std::string, std::string> env = {{"HOME", home.string()}};
  auto lookup = [&](const char* name) -> std::optional<std::string> {
    auto it = env.find(name);
    if (it == env.end()) return std::nullopt;
    return it->second;
  };
  // With no settings file and no variable, the fallback is Pictures under HOME.
  EXPECT_EQ(PicturesFolder(lookup), home / "Pictures");
  std::ofstream(home / ".config" / "user-dirs.dirs") << "# set by xdg-user-dirs\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
                                                     << "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n";
  EXPECT_EQ(PicturesFolder(lookup), home / "Bilder");
  // The lambda holds env by reference, so this change reaches the next lookup, where the variable
  // beats the file.
  env["XDG_PICTURES_DIR"] = "/srv/shots";
  EXPECT_EQ(PicturesFolder(lookup), "/srv/shots");

  std::ofstream(home / "korvane-20240101-120000.png") << "x";
  // A taken name gets -2 before the extension; a free one stays plain.
  EXPECT_EQ(NewScreenshotPath(home, "20240101-120000"), home / "korvane-20240101-120000-2.png");
  EXPECT_EQ(NewScreenshotPath(home, "20240101-120001"), home / "korvane-20240101-120001.png");
  std::filesystem::remove_all(home);
}

}  // namespace
}  // namespace korvane
