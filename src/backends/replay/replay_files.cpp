#include "backends/replay/replay_files.h"
#include "platform/game_files.h"
#include "platform/os.h"
#include "platform/path_text.h"

#include <fstream>
#include <string_view>
#include <vector>

namespace korvane {

namespace {

bool WriteFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  out.close();
  return static_cast<bool>(out);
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
  for (const std::string_view name : kPictureFileNames) {
    const auto from = pictures_dir / std::string(name);
    // A missing picture stays missing: the game says so, as it did when recorded.
    if (std::filesystem::is_regular_file(from, ec)) {
      std::filesystem::copy_file(from, dir_ / std::string(name), ec);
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
