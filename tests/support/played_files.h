// After any game: what the game directory must look like. The files the game keeps are in
// their exact formats (a changed score board reads clean and writes back byte for byte, a
// changed saved game too) and nothing else was left there.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "records/saved_game_file.h"
#include "records/score_file.h"

namespace korvane::test {

using DirectoryFiles = std::map<std::string, std::string>;

inline DirectoryFiles FilesIn(const std::filesystem::path& dir) {
  DirectoryFiles files;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    std::ifstream in(entry.path(), std::ios::binary);
    files[entry.path().filename().string()] = {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  return files;
}

// What is wrong with the directory after a game that began with `before`; empty when nothing.
inline std::string FaultsAfterGame(const DirectoryFiles& before, const DirectoryFiles& after) {
  std::string faults;
  for (const auto& [name, bytes] : after) {
    const bool changed = !before.count(name) || before.at(name) != bytes;
    if (!changed) continue;
    const std::vector<uint8_t> data(bytes.begin(), bytes.end());
    if (name == kScoreFileName) {
      // 14 lines ended by CR LF, every field in its form (a counter just counted keeps the
      // blank of its sign), and written back the same but for those blanks.
      ScoreFileDamage damage;
      const ScoreTable table = ReadScoreRecords(data, &damage);
      size_t line_ends = 0, breaks = 0;
      for (size_t i = 0; i < bytes.size(); ++i) {
        breaks += bytes[i] == '\r' || bytes[i] == '\n';
        line_ends += bytes.compare(i, 2, "\r\n") == 0;
      }
      const bool whole =
          line_ends == 14 && breaks == 28 && bytes.size() >= 2 && bytes.substr(bytes.size() - 2) == "\r\n";
      if (!damage.notes.empty() || !whole || ReadScoreRecords(FormatScoreFile(table)) != table) {
        faults += "KORVANE.SCR is not clean\n";
      }
    } else if (name == kSaveFileName) {
      const auto game = ParseSavedGame(data);
      if (!game || FormatSavedGame(*game) != data) faults += "KORVANE.SAV is not a saved game\n";
    } else if (name == kScoreDamagedName) {
      if (!before.count(std::string(kScoreFileName)) || before.at(std::string(kScoreFileName)) != bytes)
        faults += "KORVANE.SCR.damaged is not the old score board\n";
    } else {
      faults += "left behind: " + name + "\n";
    }
  }
  for (const auto& [name, bytes] : before) {
    if (!after.count(name)) faults += "lost: " + name + "\n";
  }
  return faults;
}

}  // namespace korvane::test
