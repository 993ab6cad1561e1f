// A path as the UTF-8 text the game prints and keeps, and back. On Windows a path is wide
// inside and path.c_str() or path.string() would give the system's code page; these never do.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace korvane {

inline std::string PathText(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

inline std::filesystem::path PathFromText(std::string_view utf8) {
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

}  // namespace korvane
