// Recordings on disk: read with a limit and a clear message, written safely (beside the old
// one, flushed, renamed over it), as the score board is.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "backends/replay/recording.h"

namespace korvane {

struct LoadedRecording {
  std::optional<Recording> recording;
  std::string error;  // "FILE line N: why", or why the file cannot be read
};

LoadedRecording LoadRecording(const std::filesystem::path& path);

// Replaces `path` by the recording; false with `error` set when it cannot.
bool SaveRecording(const std::filesystem::path& path, const Recording& recording, std::string* error);
// The same with the recording's text made already.
bool SaveRecordingText(const std::filesystem::path& path, std::string_view text, std::string* error);

}  // namespace korvane
