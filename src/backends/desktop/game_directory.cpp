/*
 * Finds the picture files the game was shipped with and keeps the player's copies up to date. File
 * times are the only record between runs: each copy carries its source's time, and the next run
 * compares the two.
 */
#include "backends/desktop/game_directory.h"

#include <system_error>
#include <vector>

#include "platform/game_files.h"
#include "platform/os.h"

namespace korvane {

namespace {

// One missing file rules the whole directory out, so a half-filled folder never hides a complete
// one further down the list.
bool HasPictures(const std::filesystem::path& dir) {
  std::error_code ec;
  for (const std::string_view name : kPictureFileNames) {
    if (!std::filesystem::is_regular_file(dir / name, ec)) return false;
  }
  return true;
}

}  // namespace

std::optional<std::filesystem::path> DefaultGameDirectory(const EnvLookup& env) {
  const auto data = os::UserDataFolder(env);
  return data ? std::optional(*data / "korvane") : std::nullopt;
}

std::optional<std::filesystem::path> ShippedPicturesDir(const std::filesystem::path& program_file,
                                                        const std::filesystem::path& install_dir) {
  const std::filesystem::path bin = program_file.parent_path();
  for (const auto& dir : {bin / "pictures", bin.parent_path() / "share" / "korvane", install_dir}) {
    // An empty path is passed over because joining a name to it would search the current
    // directory.
    if (!dir.empty() && HasPictures(dir)) return dir;
  }
  return std::nullopt;
}

bool RefreshPictures(const std::filesystem::path& from, const std::filesystem::path& game_dir, std::string* error) {
  const GameFiles files(game_dir);
  for (const std::string_view name : kPictureFileNames) {
    std::error_code ec;
    const auto source = from / name;
    const auto target = game_dir / name;
    const auto source_time = std::filesystem::last_write_time(source, ec);
    if (ec) continue;  // this one is not shipped: nothing to bring
    const auto target_time = std::filesystem::last_write_time(target, ec);
    // A missing target sets `ec` and so is copied.
    if (!ec && target_time >= source_time) continue;
    std::vector<uint8_t> bytes;
    std::string why;
    if (!os::ReadPlainFile(source, LargestFile::kPicture, bytes, why)) {
      if (error) *error = "cannot read " + source.string() + ": " + why;
      return false;
    }
    // Two copies of the game starting at once may both bring it: each through a name of its own.
    if (!files.ReplaceAtomically(name, bytes, error)) return false;
    // With the time of copying instead, a picture dated March and copied in June would hide a new
    // one dated May.
    std::filesystem::last_write_time(target, source_time, ec);
  }
  return true;
}

}  // namespace korvane
