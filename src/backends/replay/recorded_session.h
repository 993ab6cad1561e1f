// A session of play recorded from the start to leaving, as the window and the page keep it:
// the file is written again at each game end and at the end, so a window closed or a game
// that ended badly still leaves one to send. The session is kept in the recordings folder
// under when it began, its first board and its last result; last-game.krec is the newest
// session that saw a game to its end.
#pragma once

#include <ctime>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "backends/replay/recorder.h"
#include "backends/replay/recordings_folder.h"
#include "platform/machine.h"

namespace korvane {

class RecordedSession {
 public:
  RecordedSession(Machine& m, const std::filesystem::path& game_dir, const std::tm& started, std::string program);
  RecordedSession(const RecordedSession&) = delete;
  RecordedSession& operator=(const RecordedSession&) = delete;

  // Told after each keeping with the recording's text (the window writes --record's file
  // there, the page its store).
  std::function<void(const std::string& text)> after_keep;
  // Told when the session's file could not be written.
  std::function<void(const std::filesystem::path& file, const std::string& error)> complain;

  // The program ended with `exit_code`, or was stopped in the middle (nothing).
  void Keep(std::optional<int> exit_code);
  // Keeps what was recorded so far, cut where the game now stands, and records nothing more
  // (the game's files were changed from outside: a recording replays from the files it began
  // with). Keep does nothing after it.
  void Stop();
  bool Stopped() const { return stopped_; }
  bool GameEnded() const { return game_ended_; }

 private:
  void Save(const Recording& recording);

  const Machine& m_;
  KeptSession session_;
  Recorder recorder_;
  bool game_ended_ = false;
  bool stopped_ = false;
};

}  // namespace korvane
