#include "backends/replay/recording_file.h"

#include <cerrno>
#include <fstream>
#include <iterator>
#include <span>
#include <system_error>

#include "platform/game_files.h"

namespace korvane {

namespace {
// Far above any game's recording; a bigger file is not one of ours.
constexpr std::uintmax_t kLargestRecording = 64u << 20;
}  // namespace

LoadedRecording LoadRecording(const std::filesystem::path& path) {
  LoadedRecording loaded;
  // "cannot read the recording FILE: No such file or directory": the system's reason.
  const auto cannot_read = [&](const std::string& why) {
    loaded.error = "cannot read the recording " + path.string() + ": " + why;
    return loaded;
  };
  std::error_code ec;
  const auto status = std::filesystem::status(path, ec);
  if (ec) return cannot_read(ec.message());
  if (std::filesystem::is_directory(status)) return cannot_read(std::make_error_code(std::errc::is_a_directory).message());
  if (!std::filesystem::is_regular_file(status)) return cannot_read("not a plain file");
  if (std::filesystem::file_size(path, ec) > kLargestRecording) {
    loaded.error = path.string() + " is too large to be a KORVANE recording";
    return loaded;
  }
  errno = 0;
  std::ifstream in(path, std::ios::binary);
  if (!in.is_open()) return cannot_read(errno != 0 ? std::generic_category().message(errno) : "it cannot be opened");
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return cannot_read("a read error");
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
