// Shared by the fuzz targets: a check that stops the run with a message, byte views, and a
// game directory with the pictures for the targets that play.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

#include "platform/game_files.h"

#define FUZZ_CHECK(condition)                                                            \
  do {                                                                                   \
    if (!(condition)) {                                                                  \
      std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition); \
      std::abort();                                                                      \
    }                                                                                    \
  } while (0)

namespace korvane::fuzz {

inline std::span<const uint8_t> Bytes(const uint8_t* data, size_t size) { return {data, size}; }
inline std::string_view Text(const uint8_t* data, size_t size) { return {reinterpret_cast<const char*>(data), size}; }

// A directory of this process's own in the temporary folder, named after `what`, holding the
// picture files from `pictures`.
inline std::filesystem::path GameDirWithPictures(std::string_view what, const std::filesystem::path& pictures) {
  namespace fs = std::filesystem;
  const fs::path path = fs::temp_directory_path() / ("korvane-fuzz-" + std::string(what) + std::to_string(::getpid()));
  fs::create_directories(path);
  for (const std::string_view name : kPictureFileNames) {
    fs::copy_file(pictures / name, path / name, fs::copy_options::overwrite_existing);
  }
  return path;
}

}  // namespace korvane::fuzz
