// What the file-fault tests share (file_faults_test.cpp, file_faults_posix_test.cpp and
// file_faults_windows_test.cpp): the steps of a replacement, an old and a new score board,
// and a game that BLUE has won on board 1.
#pragma once

#include <string>
#include <string_view>

#include "platform/game_files.h"
#include "records_scene.h"

namespace korvane::test {

inline constexpr ReplaceStep kSteps[] = {ReplaceStep::Create, ReplaceStep::Write, ReplaceStep::Flush,
                                         ReplaceStep::Close, ReplaceStep::Rename};

inline std::string Lines(std::string_view board1_first, std::string_view board1_second) {
  std::string text = std::string(board1_first) + "\r\n" + std::string(board1_second) + "\r\n";
  for (int i = 1; i < 7; ++i) text += "---,0\r\n0,0,0,0\r\n";
  return text;
}

inline const std::string kOldScores = Lines("JD,45", "3,2,1,0");
inline const std::string kNewScores = Lines("JD,45", " 4, 2, 1, 0");

inline void BlueWinsBoardOne(RecordsScene& s, int blue_count = 20) {
  s.g.BoardNumber = 1;
  s.g.counts = {static_cast<int16_t>(blue_count), 5, 5};
  s.g.result = GameResult::BlueWins;
}

}  // namespace korvane::test
