// What a player (or anyone) may leave where the game expects one of its files: a pipe, a
// device behind a link, a directory, a file far too large. Each is refused at once, with the
// reason; a reader that waited on one would hang the test.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace korvane {

struct SpecialFile {
  std::string what;
  std::string reason;  // what the refusal says
};

// The special files one at a time at `path`, each removed before the next is made: `make(i)`
// puts the i-th of SpecialFiles(largest) there.
inline std::vector<SpecialFile> SpecialFiles(std::uintmax_t largest) {
  return {{"a FIFO", "not a regular file"},
          {"a link to /dev/zero", "not a regular file"},
          {"a directory", std::make_error_code(std::errc::is_a_directory).message()},
          {"a file one byte too large", "larger than " + std::to_string(largest) + " bytes"}};
}

inline bool MakeSpecialFile(const std::filesystem::path& path, std::size_t which, std::uintmax_t largest) {
  std::error_code ec;
  std::filesystem::remove_all(path, ec);
  switch (which) {
    case 0:
      return ::mkfifo(path.c_str(), 0644) == 0;
    case 1:
      std::filesystem::create_symlink("/dev/zero", path, ec);
      return !ec;
    case 2:
      return std::filesystem::create_directory(path, ec);
    default: {
      // Sparse: as large as that, with no room taken on the disk.
      const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      const bool made = fd >= 0 && ::ftruncate(fd, static_cast<off_t>(largest + 1)) == 0;
      if (fd >= 0) ::close(fd);
      return made;
    }
  }
}

}  // namespace korvane
