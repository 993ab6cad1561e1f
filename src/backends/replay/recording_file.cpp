#include "backends/replay/recording_file.h"

#include <fstream>
#include <iterator>
#include <span>

#include "platform/game_files.h"

namespace korvane {

namespace {
// Far above any game's recording; a bigger file is not one of ours.
constexpr std::uintmax_t kLargestRecording = 64u << 20;
}  // namespace

LoadedRecording LoadRecording(const std::filesystem::path& path) {
  LoadedRecording loaded;
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) {
    loaded.error = "cannot read the recording " + path.string();
    return loaded;
  }
  if (std::filesystem::file_size(path, ec) > kLargestRecording) {
    loaded.error = path.string() + " is too large to be a KORVANE recording";
    return loaded;
  }
  std::ifstream in(path, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad() || !in.is_open()) {
    loaded.error = "cannot read the recording " + path.string();
    return loaded;
  }
  ParsedRecording parsed = ParseRecording(text);
  if (!parsed.recording) {
    loaded.error = path.string() + " line " + std::to_string(parsed.error_line) + ": " + parsed.error;
    return loaded;
  }
  loaded.recording = std::move(parsed.recording);
  return loaded;
}

bool SaveRecording(const std::filesystem::path& path, const Recording& recording, std::string* error) {
  return SaveRecordingText(path, FormatRecording(recording), error);
}

bool SaveRecordingText(const std::filesystem::path& path, std::string_view text, std::string* error) {
  const auto dir = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
  const std::string name = path.filename().string();
  const GameFiles files(dir);
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  return files.ReplaceAtomically(name, "." + name + ".tmp", std::span<const uint8_t>(bytes, text.size()), error);
}

}  // namespace korvane
