/*
 * Names the folder for screenshots and a file in it for each new one.
 */
#include "backends/desktop/pictures_folder.h"

namespace korvane {

std::filesystem::path PicturesFolder(const EnvLookup& env) { return os::UserPicturesFolder(env); }

std::filesystem::path PicturesFolder() { return PicturesFolder(os::Env); }

std::filesystem::path NewScreenshotPath(const std::filesystem::path& folder, const std::string& timestamp) {
  const std::string base = "korvane-" + timestamp;
  std::filesystem::path path = folder / (base + ".png");
  std::error_code ec;
  // The bare name counts as the first, so numbering starts at 2. An error while looking reads as
  // "not there" and ends the search.
  for (int n = 2; std::filesystem::exists(path, ec) && n < 10000; ++n) {
    path = folder / (base + "-" + std::to_string(n) + ".png");
  }
  return path;
}

}  // namespace korvane
