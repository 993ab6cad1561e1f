/*
 * Checks a file from outside with the score board's and the saved game's readers, and stores its
 * bytes unchanged when they find nothing wrong. BringIn takes the size limit from
 * LargestBroughtIn, reads the file, lets RefusalOf judge the bytes, and replaces the stored file
 * under the directory lock. A step that fails ends the call with its reason in the message.
 */
#include "records/brought_in_file.h"

#include <vector>

#include "records/saved_game_file.h"
#include "records/score_file.h"

namespace korvane {

namespace {

// "KORVANE.SCR line 3 mended: best" → "line 3: best".
std::string WhereDamaged(std::string note) {
  if (note.rfind(kScoreFileName, 0) == 0) note.erase(0, kScoreFileName.size() + 1);
  // Seven characters go, the blank and the word, so the colon stays.
  if (const size_t at = note.find(" mended:"); at != std::string::npos) note.erase(at, 7);
  if (const size_t at = note.find(';'); at != std::string::npos) note.erase(at);
  return note;
}

}  // namespace

std::optional<std::uintmax_t> LargestBroughtIn(std::string_view name) {
  if (name == kScoreFileName) return LargestFile::kScoreBoard;
  if (name == kSaveFileName) return LargestFile::kSavedGame;
  return std::nullopt;
}

std::string RefusalOf(std::string_view name, std::span<const uint8_t> bytes) {
  if (name == kScoreFileName) {
    ScoreFileDamage damage;
    ReadScoreRecords(bytes, &damage);
    if (damage.foreign) return "it is no score board";
    if (!damage.notes.empty()) return "it is a damaged score board (" + WhereDamaged(damage.notes.front()) + ")";
    return "";
  }
  if (name == kSaveFileName) {
    if (!ParseSavedGame(bytes)) return "it is no saved game (a board number from 1 to 7 and 176 squares)";
    return "";
  }
  return "only the score board and the saved game can be brought in";
}

bool BringIn(const GameFiles& files, std::string_view name, const std::filesystem::path& from, std::string& message,
             const std::function<void()>& once_taken) {
  const std::string file(name);
  const std::string kept = ", the one stored is kept";
  const auto largest = LargestBroughtIn(name);
  if (!largest) {
    // For an unlisted name RefusalOf reaches its last answer without looking at the bytes, so none
    // are passed.
    message = file + " not brought in: " + RefusalOf(name, {});
    return false;
  }
  std::vector<uint8_t> bytes;
  std::string why;
  if (!GameFiles(from.parent_path()).ReadInto(from.filename().string(), bytes, &why, *largest)) {
    message = file + " not brought in: the file cannot be read (" + why + ")" + kept;
    return false;
  }
  if (const std::string refused = RefusalOf(name, bytes); !refused.empty()) {
    message = file + " not brought in: " + refused + kept;
    return false;
  }
  // Called before the lock is asked for, so a failed lock or replacement can still follow it.
  if (once_taken) once_taken();
  const DirectoryLock lock = files.LockDirectory(&why);
  // The replacement is tried only with the lock held, and the lock object lives until the function
  // returns.
  if (!lock.Held() || !files.ReplaceAtomically(name, bytes, &why)) {
    message = file + " not brought in: " + why + kept;
    return false;
  }
  message = file + " brought in";
  return true;
}

}  // namespace korvane
