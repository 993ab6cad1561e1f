// Where Ctrl+F5 puts its screenshots: the user's pictures folder.
#pragma once

#include <filesystem>
#include <string>

#include "platform/os.h"

namespace korvane {

// The environment the desktop reads its folders from: os::Env, or a test's.
using os::EnvLookup;

// $XDG_PICTURES_DIR, else the folder named in the user's user-dirs.dirs, else ~/Pictures.
std::filesystem::path PicturesFolder(const EnvLookup& env);
std::filesystem::path PicturesFolder();  // from the process's environment

// A file name in `folder` not yet taken: korvane-YYYYMMDD-HHMMSS.png, then -2, -3, ...
std::filesystem::path NewScreenshotPath(const std::filesystem::path& folder, const std::string& timestamp);

}  // namespace korvane
