// Test support for the records: a board scene whose player is given by a script of inputs,
// one batch of keys or clicks each time the game waits, and a check of drawn text.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "board/moves.h"
#include "platform/fonts.h"
#include "records/records.h"
#include "records/saved_game_file.h"
#include "support/board_scene.h"

namespace korvane::test {

// What the player does at one wait for input.
struct Answer {
  std::string keys;                     // characters typed
  int left_clicks = 0;                  // left-button presses
  std::function<void()> look;           // run first, to look at the screen while the game waits
  std::vector<Keystroke> strokes = {};  // then these (arrows and the like)
};

// A headless machine that also lets a test look at the screen at the start of every timed
// wait (a notice that stands for two seconds is seen there).
class LookingMachine : public HeadlessMachine {
 public:
  using HeadlessMachine::HeadlessMachine;
  std::function<void()> on_timed_wait;

 protected:
  void SleepUntil(int64_t cycles) override {
    if (on_timed_wait && cycles > NowCycles()) on_timed_wait();
    HeadlessMachine::SleepUntil(cycles);
  }
};

struct RecordsScene {
  explicit RecordsScene(Sheet sheet = Sheet::RealIfThere) : m(dir.Path()), g(m) {
    SetUpBoard(m, g, dir.Path(), sheet);
    g.BoardNumber = 1;
    g.MouseInUse = 0;
    m.SelectFont8x16();
    m.SetDrawPage(kPage1);
    DrawScoreBoardBackground(m);
    m.SetDrawPage(kPage0);
    m.on_input_wait = [this](HeadlessMachine& machine) {
      ++waits;
      if (answers.empty()) throw MachineStop{9};  // the game waits for more than the script gives
      Answer answer = std::move(answers.front());
      answers.pop_front();
      if (answer.look) answer.look();
      for (const char c : answer.keys) {
        const uint8_t scan = c == '\r' ? 28 : 30;
        machine.TypeKey({static_cast<uint8_t>(c), scan});
      }
      for (const Keystroke key : answer.strokes) machine.TypeKey(key);
      for (int i = 0; i < answer.left_clicks; ++i) machine.PressButton(0);
    };
  }

  void Lay(const BoardMap& rows) { LayMap(g, rows); }

  std::array<std::string, 11> Read() const { return ReadMap(g); }
  int64_t AlignToTick() {
    m.WaitTicks(1);
    return m.NowCycles();
  }

  void Give(Answer answer) { answers.push_back(std::move(answer)); }
  void Give(std::string keys) { answers.push_back({std::move(keys), 0, {}}); }

  std::string FileText(const std::string& name) const {
    std::ifstream in(dir.Path() / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  void WriteFile(const std::string& name, const std::string& bytes) const {
    std::ofstream(dir.Path() / name, std::ios::binary) << bytes;
  }
  bool Exists(const std::string& name) const { return std::filesystem::exists(dir.Path() / name); }

  bool SnapshotPage(int32_t page, const std::filesystem::path& path) const {
    std::vector<uint8_t> colours;
    m.Display().CopyPage(page, colours);
    return WriteIndexedPng(path, kScreenWidth, kScreenHeight, colours);
  }

  TempGameDir dir;
  LookingMachine m;
  Game g;
  std::deque<Answer> answers;
  int waits = 0;
};

// Board 3 near its end: one empty square left, (16, 11), where BLUE closes RED's (16, 10)
// against BLUE's (16, 9). Loaded at BLUE's first turn, its click at (570, 310) ends the game.
inline SavedGame LastMoveOfBoardThree() {
  SavedGame game;
  game.board_number = 3;
  for (int i = 0; i < kSquareCount; ++i) game.colours[i] = i < 100 ? 1 : i < 150 ? 4 : 2;
  game.colours[172] = 2;
  game.colours[173] = 1;   // (16, 9)
  game.colours[174] = 4;   // (16, 10)
  game.colours[175] = 15;  // (16, 11)
  return game;
}

// Whether `text` stands with its first cell at pixel (x, y) of `page`, in the font of
// `height`, colour `fg` on `bg`.
inline testing::AssertionResult TextAt(const Machine& m, int32_t page, std::string_view text, int x, int y, int height,
                                       int fg, int bg) {
  const uint8_t* font = FontTable(height);
  for (size_t k = 0; k < text.size(); ++k) {
    const uint8_t c = static_cast<uint8_t>(text[k]);
    for (int row = 0; row < height; ++row) {
      const uint8_t bits = font[c * height + row];
      for (int col = 0; col < 8; ++col) {
        const int want = (bits & (0x80 >> col)) ? fg : bg;
        const int px = x + 8 * static_cast<int>(k) + col, py = y + row;
        const int got = m.Display().Colour(page, px, py);
        if (got != want) {
          return testing::AssertionFailure() << "\"" << text << "\" at (" << x << "," << y << "): character " << k
                                             << " pixel (" << px << "," << py << ") is " << got << ", not " << want;
        }
      }
    }
  }
  return testing::AssertionSuccess();
}

// The same at a text cell of the 8 x 8 font (the score board's grid).
inline testing::AssertionResult TextAtCell8(const Machine& m, std::string_view text, int row, int column, int fg,
                                            int bg = 1) {
  return TextAt(m, kPage1, text, 8 * (column - 1), 8 * (row - 1), 8, fg, bg);
}

// A board map with the given numbers of BLUE, RED and GREEN pieces, the rest empty.
inline std::array<std::string, 11> MapWithCounts(int blue, int red, int green) {
  std::array<std::string, 11> rows;
  int placed = 0;
  for (auto& row : rows) row = std::string(16, '.');
  for (int column = 0; column < 16; ++column) {
    for (int row = 0; row < 11; ++row, ++placed) {
      char c = '.';
      if (placed < blue)
        c = 'B';
      else if (placed < blue + red)
        c = 'R';
      else if (placed < blue + red + green)
        c = 'G';
      rows[row][column] = c;
    }
  }
  return rows;
}

inline BoardMap AsMap(const std::array<std::string, 11>& rows) {
  BoardMap map;
  for (int i = 0; i < 11; ++i) map[i] = rows[i];
  return map;
}

}  // namespace korvane::test
