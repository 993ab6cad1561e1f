/*
 * Brings recordings from disk into memory and back. LoadRecording reads the text and has
 * ParseRecording check it, returning either the recording or a message; the two savers end in one
 * replacement of the file through GameFiles.
 */
#include "backends/replay/recording_file.h"

#include <span>
#include <system_error>

#include "platform/game_files.h"

namespace korvane {

LoadedRecording LoadRecording(const std::filesystem::path& path) {
  LoadedRecording loaded;
  std::string why;
  const auto text = ReadOutsideText(path, LargestFile::kRecording, why);
  if (!text) {
    loaded.error = "cannot read the recording " + path.string() + ": " + why;
    return loaded;
  }
  ParsedRecording parsed = ParseRecording(*text);
  if (!parsed.recording) {
    // The message puts file and line in front of the parser's reason.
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
  // A bare file name has no parent path, so "." makes the current directory the folder to write
  // in.
  const auto dir = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
  const std::string name = path.filename().string();
  const GameFiles files(dir);
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  // Two copies of the game may finish at once: each writes through a name of its own.
  return files.ReplaceAtomically(name, std::span<const uint8_t>(bytes, text.size()), error);
}

}  // namespace korvane
