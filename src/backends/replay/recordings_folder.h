// The recordings a player keeps: every window session's recording in `recordings/` of the
// game directory, named after when it began and what it was
// ("2026-12-21_14-03-22_board-3_blue-wins.krec"), the newest kept, the oldest given up.
#pragma once

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvane {

constexpr std::string_view kRecordingsFolder = "recordings";
constexpr std::string_view kLastGameName = "last-game.krec";
// What the folder keeps: the newest sessions, and no more bytes than this in all.
constexpr size_t kKeptRecordings = 100;
constexpr std::uintmax_t kKeptRecordingBytes = 20u << 20;

// What a kept recording's name says.
struct RecordingName {
  std::string started;  // "2026-12-21_14-03-22"
  int same_second = 1;  // the second session begun in that second is 2 ("..._14-03-22-2")
  int board = 0;        // 0: no game began
  std::string result;   // the last game's, "blue-wins"; empty: none was decided
  std::string File() const;
  // Oldest first.
  bool operator<(const RecordingName& o) const {
    return started != o.started ? started < o.started : same_second < o.same_second;
  }
};
// "2026-12-21_14-03-22", from the local time.
std::string StartedText(const std::tm& local);
// Nothing for a file that is not a kept recording (last-game.krec, a player's own file).
std::optional<RecordingName> ParseRecordingName(std::string_view file);

struct KeptRecording {
  std::string file;  // as it is named in the folder
  RecordingName name;
  std::uintmax_t bytes = 0;
};
// The folder's recordings, oldest first; none when it is not there.
std::vector<KeptRecording> ListRecordings(const std::filesystem::path& folder);

// A name for a session beginning now that no recording in the folder has.
RecordingName NewSessionName(const std::filesystem::path& folder, const std::tm& local);

// Removes the oldest recordings until at most `most` are left holding at most `most_bytes`,
// but never `in_use` (the one being written) and nothing that is not a kept recording.
// Gives the files removed.
std::vector<std::string> TrimRecordings(const std::filesystem::path& folder, std::string_view in_use,
                                        size_t most = kKeptRecordings, std::uintmax_t most_bytes = kKeptRecordingBytes);

// One session's recording in the game directory: its own file in the folder, named again as
// more is known, and last-game.krec once the session has seen a game end.
class KeptSession {
 public:
  KeptSession(const std::filesystem::path& game_dir, const std::tm& started);
  // Writes `text` under the name of what is known now (the first game's board, 0 for none;
  // the last result, empty for none), then trims the folder; with `game_ended` also into
  // last-game.krec. False with `error` set when a file could not be written.
  bool Keep(std::string_view text, int board, std::string_view result, bool game_ended, std::string* error);
  // The session's file in the folder; empty before the first Keep.
  const std::string& InUse() const { return written_; }
  const std::filesystem::path& Folder() const { return folder_; }

 private:
  std::filesystem::path folder_, last_game_;
  RecordingName name_;
  std::string written_;
};

// --replay NAME: a file of that name (with or without .krec) in the folder, or nothing.
std::optional<std::filesystem::path> FindKeptRecording(const std::filesystem::path& folder, std::string_view name);

}  // namespace korvane
