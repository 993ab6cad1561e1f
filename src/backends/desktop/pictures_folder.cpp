#include "backends/desktop/pictures_folder.h"

#include <cstdlib>
#include <fstream>

namespace korvane {

namespace {

std::optional<std::string> NonEmpty(std::optional<std::string> s) {
  if (s && s->empty()) return std::nullopt;
  return s;
}

// The value of XDG_PICTURES_DIR in a user-dirs.dirs file: XDG_PICTURES_DIR="$HOME/Pictures".
std::optional<std::filesystem::path> FromUserDirs(const std::filesystem::path& file, const std::string& home) {
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) {
    const std::string key = "XDG_PICTURES_DIR=";
    const auto at = line.find_first_not_of(" \t");
    if (at == std::string::npos || line.compare(at, key.size(), key) != 0) continue;
    std::string value = line.substr(at + key.size());
    while (!value.empty() && (value.back() == '\r' || value.back() == ' ')) value.pop_back();
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
    if (value.rfind("$HOME", 0) == 0) {
      value = home + value.substr(5);
    } else if (value.empty() || value.front() != '/') {
      continue;  // only absolute paths or $HOME/... are valid there
    }
    // A pictures folder set to the home folder itself means "none": use ~/Pictures.
    if (std::filesystem::path(value).lexically_normal() == std::filesystem::path(home).lexically_normal()) {
      return std::nullopt;
    }
    return std::filesystem::path(value);
  }
  return std::nullopt;
}

}  // namespace

std::filesystem::path PicturesFolder(const EnvLookup& env) {
  if (auto dir = NonEmpty(env("XDG_PICTURES_DIR"))) return *dir;
  const std::string home = NonEmpty(env("HOME")).value_or(".");
  const std::filesystem::path config = NonEmpty(env("XDG_CONFIG_HOME")).value_or(home + "/.config");
  if (auto dir = FromUserDirs(config / "user-dirs.dirs", home)) return *dir;
  return std::filesystem::path(home) / "Pictures";
}

std::optional<std::string> ProcessEnv(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::optional<std::string>(v) : std::nullopt;
}

std::filesystem::path PicturesFolder() { return PicturesFolder(ProcessEnv); }

std::filesystem::path NewScreenshotPath(const std::filesystem::path& folder, const std::string& timestamp) {
  const std::string base = "korvane-" + timestamp;
  std::filesystem::path path = folder / (base + ".png");
  std::error_code ec;
  for (int n = 2; std::filesystem::exists(path, ec) && n < 10000; ++n) {
    path = folder / (base + "-" + std::to_string(n) + ".png");
  }
  return path;
}

}  // namespace korvane
