#include "backends/replay/replay_files.h"
#include "platform/game_files.h"
#include "platform/os.h"
#include "platform/path_text.h"

#include <cstdio>
#include <string_view>
#include <vector>

namespace korvane {

namespace {

// Written and read through the system's files and C streams, not the C++ library's streams
// and file copies, which would make the page's build a quarter larger.
bool WriteFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  std::error_code ec;
  std::FILE* out = os::OpenStreamForWriting(path, ec);
  if (out == nullptr) return false;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
  return std::fclose(out) == 0 && written;
}

}  // namespace

ReplayFiles::ReplayFiles(const std::filesystem::path& pictures_dir, const RecordingStart& start) {
  std::error_code ec;
  const std::filesystem::path base = os::TemporaryFolder();
  const auto made = os::MakePrivateDirectory(base, "korvane-replay-", ec);
  if (!made) {
    error_ = "cannot make a directory for the replay in " + PathText(base);
    return;
  }
  dir_ = *made;
  std::vector<uint8_t> picture;
  std::string why;
  for (const std::string_view name : kPictureFileNames) {
    // A missing picture stays missing: the game says so, as it did when recorded (one it
    // would not read, not a regular file or too large, it takes for missing too).
    if (os::ReadPlainFile(pictures_dir / std::string(name), LargestFile::kPicture, picture, why)) {
      WriteFile(dir_ / std::string(name), picture);
    }
  }
  for (const auto& file : start.files) {
    if (file.bytes && !WriteFile(dir_ / file.name, *file.bytes)) {
      error_ = "cannot write " + PathText(dir_ / file.name);
      std::filesystem::remove_all(dir_, ec);
      dir_.clear();
      return;
    }
  }
}

ReplayFiles::~ReplayFiles() {
  if (dir_.empty()) return;
  std::error_code ec;
  std::filesystem::remove_all(dir_, ec);
}

}  // namespace korvane
