// The parts of os.h that every system shares, built on its File alone.
#include "platform/os.h"

#include <filesystem>
#include <system_error>

namespace korvane::os {

bool ReadPlainFile(const std::filesystem::path& path, std::uintmax_t largest, std::vector<uint8_t>& bytes,
                   std::string& why) {
  auto fail = [&](std::string reason) {
    why = std::move(reason);
    bytes.clear();
    return false;
  };
  const std::string too_large = "larger than " + std::to_string(largest) + " bytes";
  std::uintmax_t size = 0;
  std::error_code ec;
  File file = OpenPlainFile(path, &size, ec);
  if (!file.IsOpen()) {
    if (ec) return fail(ec.message());
    // A folder is said as the system says it; a pipe or a device is never waited on.
    if (std::filesystem::is_directory(std::filesystem::symlink_status(path, ec)))
      return fail(std::make_error_code(std::errc::is_a_directory).message());
    return fail("not a regular file");
  }
  if (size > largest) return fail(too_large);
  // Room for the size the file has now and one byte more, so a file of that size is read in
  // one go and its end seen at once; a file that grew meanwhile is read on, to the limit and
  // one byte past it, which tells it is too large.
  const std::size_t limit = static_cast<std::size_t>(largest) + 1;
  std::size_t used = 0;
  if (bytes.size() < size + 1) bytes.resize(static_cast<std::size_t>(size) + 1);
  for (;;) {
    if (used == bytes.size()) bytes.resize(std::min(bytes.size() * 2, limit));
    const auto n = file.ReadSome(std::span(bytes).subspan(used), ec);
    if (!n) return fail(ec.message());
    if (*n == 0) break;
    used += *n;
    if (used > largest) return fail(too_large);
  }
  bytes.resize(used);
  return true;
}

}  // namespace korvane::os
