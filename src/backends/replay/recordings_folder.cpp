/*
 * Names, lists, trims and finds the recordings in a folder. The file name is the only record of a
 * session's start, board and result: RecordingName::File writes it and ParseRecordingName reads it
 * back, so the two must change together. ListRecordings keeps what parses, sorted oldest first,
 * and both NewSessionName and TrimRecordings work from that list. KeptSession ties them together,
 * taking its name once and then writing, renaming and trimming at each Keep.
 */
#include "backends/replay/recordings_folder.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <system_error>

#include "backends/replay/recording_file.h"

namespace korvane {

namespace {

constexpr std::string_view kExtension = ".krec";
constexpr std::string_view kBoardPart = "_board-";

// At most six digits, so that Number, which checks nothing itself, cannot overflow an int.
bool Digits(std::string_view s) {
  return !s.empty() && s.size() <= 6 &&
         std::all_of(s.begin(), s.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; });
}

int Number(std::string_view s) {
  int n = 0;
  for (const char c : s) n = n * 10 + (c - '0');
  return n;
}

// "2026-12-21_14-03-22": digits where the date and time have them.
bool StartedShape(std::string_view s) {
  constexpr std::string_view shape = "dddd-dd-dd_dd-dd-dd";
  if (s.size() != shape.size()) return false;
  for (size_t i = 0; i < s.size(); ++i) {
    const bool digit = std::isdigit(static_cast<unsigned char>(s[i])) != 0;
    // Only the shape is checked, not the ranges: a month of 99 passes.
    if (shape[i] == 'd' ? !digit : s[i] != shape[i]) return false;
  }
  return true;
}

}  // namespace

// The order of the pieces is the order ParseRecordingName takes them off. With same_second 2,
// board 3 and result "blue-wins": "2026-12-21_14-03-22-2_board-3_blue-wins.krec". A same_second of
// 1 and a board of 0 are left out.
std::string RecordingName::File() const {
  std::string file = started;
  // Each piece appended apart: GCC 12 misreads "-" + std::string (-Wrestrict).
  if (same_second > 1) {
    file += '-';
    file += std::to_string(same_second);
  }
  if (board > 0) {
    file += kBoardPart;
    file += std::to_string(board);
  }
  if (!result.empty()) {
    file += '_';
    file += result;
  }
  file += kExtension;
  return file;
}

// Every field is padded with zeros, so comparing the texts compares the times, which
// RecordingName's operator< relies on. tm counts years from 1900 and months from 0: 126 and 11
// give 2026-12.
std::string StartedText(const std::tm& t) {
  char text[40];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d_%02d-%02d-%02d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday,
                t.tm_hour, t.tm_min, t.tm_sec);
  return text;
}

std::optional<RecordingName> ParseRecordingName(std::string_view file) {
  if (file.size() < kExtension.size() || file.substr(file.size() - kExtension.size()) != kExtension) return {};
  file.remove_suffix(kExtension.size());
  constexpr size_t kStarted = 19;
  if (!StartedShape(file.substr(0, kStarted))) return {};
  RecordingName name;
  name.started = std::string(file.substr(0, kStarted));
  file.remove_prefix(kStarted);
  if (!file.empty() && file[0] == '-') {
    // The number runs from after the hyphen to the next underscore, or to the end without one: in
    // "-2_board-3" the underscore is at 2, which leaves one character, "2".
    const std::string_view n = file.substr(1, file.find('_') == std::string_view::npos ? file.npos : file.find('_') - 1);
    // File never writes a 1 here, so a name with one is not taken for a kept recording.
    if (!Digits(n) || Number(n) < 2) return {};
    name.same_second = Number(n);
    file.remove_prefix(1 + n.size());
  }
  // Tried before the result, which also begins with an underscore.
  if (file.substr(0, kBoardPart.size()) == kBoardPart) {
    file.remove_prefix(kBoardPart.size());
    const std::string_view n = file.substr(0, file.find('_'));
    if (!Digits(n) || Number(n) < 1) return {};
    name.board = Number(n);
    file.remove_prefix(n.size());
  }
  if (!file.empty()) {
    if (file[0] != '_' || file.size() < 2) return {};
    file.remove_prefix(1);
    for (const char c : file) {
      // Lower case letters and hyphens only, so a result with a digit or another underscore makes
      // the whole name no kept recording.
      if (!(std::islower(static_cast<unsigned char>(c)) || c == '-')) return {};
    }
    name.result = std::string(file);
  }
  return name;
}

std::vector<KeptRecording> ListRecordings(const std::filesystem::path& folder) {
  std::vector<KeptRecording> kept;
  std::error_code ec;
  // With an error code nothing is thrown here: a folder that cannot be opened gives an empty list,
  // and an error on the way ends the list with what was found.
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code file_ec;
    if (!it->is_regular_file(file_ec)) continue;
    std::string file = it->path().filename().string();
    const auto name = ParseRecordingName(file);
    if (!name) continue;
    const auto bytes = it->file_size(file_ec);
    // A failed file_size gives the largest number there is, which would spoil the total in
    // TrimRecordings, so it counts as 0.
    kept.push_back({std::move(file), *name, file_ec ? 0 : bytes});
  }
  std::sort(kept.begin(), kept.end(), [](const KeptRecording& a, const KeptRecording& b) { return a.name < b.name; });
  return kept;
}

RecordingName NewSessionName(const std::filesystem::path& folder, const std::tm& local) {
  RecordingName name;
  name.started = StartedText(local);
  for (const KeptRecording& k : ListRecordings(folder)) {
    // One past the highest in use, not the first gap: beside recordings 1 and 3 of the same second
    // the new one is 4.
    if (k.name.started == name.started) name.same_second = std::max(name.same_second, k.name.same_second + 1);
  }
  return name;
}

std::vector<std::string> TrimRecordings(const std::filesystem::path& folder, std::string_view in_use, size_t most,
                                        std::uintmax_t most_bytes) {
  const std::vector<KeptRecording> kept = ListRecordings(folder);
  size_t count = kept.size();
  std::uintmax_t bytes = 0;
  for (const KeptRecording& k : kept) bytes += k.bytes;
  std::vector<std::string> removed;
  for (const KeptRecording& k : kept) {
    if (count <= most && bytes <= most_bytes) break;
    // The file in use is passed over but still counts towards both limits, so older or newer ones
    // may go in its place.
    if (k.file == in_use) continue;
    std::error_code ec;
    // A file that could not be removed stays in the count and the bytes, and the next oldest is
    // tried instead.
    if (!std::filesystem::remove(folder / k.file, ec) || ec) continue;
    removed.push_back(k.file);
    --count;
    bytes -= k.bytes;
  }
  return removed;
}

KeptSession::KeptSession(const std::filesystem::path& game_dir, const std::tm& started)
    : folder_(game_dir / std::string(kRecordingsFolder)), last_game_(game_dir / std::string(kLastGameName)) {
  std::error_code ec;
  std::filesystem::create_directories(folder_, ec);
  name_ = NewSessionName(folder_, started);
}

bool KeptSession::Keep(std::string_view text, int board, std::string_view result, bool game_ended,
                       std::string* error) {
  name_.board = board;
  name_.result = std::string(result);
  const std::string file = name_.File();
  bool ok = SaveRecordingText(folder_ / file, text, error);
  // The older file goes only after the new one is written, so a failed write leaves the session's
  // last good recording in place.
  if (ok && !written_.empty() && written_ != file) {
    // Named again with what is known now: the older name goes.
    std::error_code ec;
    std::filesystem::remove(folder_ / written_, ec);
  }
  // After a failed write the older name is kept, so that trimming spares that file and a later
  // Keep can still remove it.
  if (ok || written_.empty()) written_ = file;
  TrimRecordings(folder_, written_);
  // Tried even when the first write failed, but then without the error text, so the first reason
  // is the one told.
  if (game_ended && !SaveRecordingText(last_game_, text, ok ? error : nullptr)) ok = false;
  return ok;
}

std::optional<std::filesystem::path> FindKeptRecording(const std::filesystem::path& folder, std::string_view name) {
  // A name holding a slash of either kind is a path, not a file name, and finds nothing.
  if (name.empty() || name.find('/') != std::string_view::npos || name.find('\\') != std::string_view::npos) return {};
  for (const std::string& file : {std::string(name), std::string(name) + std::string(kExtension)}) {
    std::error_code ec;
    if (std::filesystem::is_regular_file(folder / file, ec)) return folder / file;
  }
  return {};
}

}  // namespace korvane
