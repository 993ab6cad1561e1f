// The game directory a replay plays in: a private directory of its own, outside the player's,
// holding the pictures and the recorded files as they were when the recording began. The
// player's score board, saved game and recordings are never touched; it is gone afterwards.
#pragma once

#include <filesystem>
#include <string>

#include "backends/replay/recording.h"

namespace korvane {

class ReplayFiles {
 public:
  // The pictures are taken from `pictures_dir` (the player's game directory, read only).
  // `Ready()` is false, with `Error()` saying why, when the directory cannot be made.
  ReplayFiles(const std::filesystem::path& pictures_dir, const RecordingStart& start);
  ~ReplayFiles();
  ReplayFiles(const ReplayFiles&) = delete;
  ReplayFiles& operator=(const ReplayFiles&) = delete;

  bool Ready() const { return !dir_.empty(); }
  const std::string& Error() const { return error_; }
  const std::filesystem::path& Dir() const { return dir_; }

 private:
  std::filesystem::path dir_;
  std::string error_;
};

}  // namespace korvane
