// The game's variables: one set for every game, all at their start values when a game is
// made, so a new game never carries anything over from the last one.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/machine.h"
#include "view/geometry.h"
#include "view/pictures.h"

namespace korvane {

// BLUE's capturing moves, in board order; entries 1..count are used, entry 0 never.
struct LegalMoveList {
  int16_t count = 0;
  std::array<int16_t, 201> column{};
  std::array<int16_t, 201> row{};
  std::array<int16_t, 201> flips{};
};

struct PieceCounts {
  int16_t blue = 0;
  int16_t red = 0;
  int16_t green = 0;
};

enum class GameResult { None, BlueWins, GreenWins, RedWins, TieGame, ThreeWayTie, RedGreenTie };

// The colours of the 176 squares in board order, entries 1..176.
struct BoardSnapshot {
  std::array<int16_t, 201> colour{};
};

// Player numbers as CurrentPlayer holds them.
constexpr int16_t kBlue = 1, kRed = 2, kGreen = 3;
// Colour numbers of the board.
constexpr int kEmptyColour = 15, kBlueColour = 1, kRedColour = 4, kGreenColour = 2, kBlockedColour = 8,
              kBackgroundColour = 7;

struct Game {
  explicit Game(Machine& machine) : m(machine) {}

  Machine& m;

  // Set-up and geometry.
  int16_t MouseInUse = 0;
  int16_t BoardNumber = 0;
  BoardGeometry geometry;
  Pictures pictures;

  // Turn cycle.
  int16_t CurrentPlayer = 0;
  int16_t GameOver = 0;
  int16_t EmptySquareFound = 0;
  int16_t RedCantMove = 0;
  int16_t GreenCantMove = 0;
  int16_t SnapshotPhase = 0;
  InputReport last_input;

  // BLUE's move.
  int16_t CursorColumn = 1;
  int16_t CursorRow = 1;
  int16_t MoveColumn = 0;
  int16_t MoveRow = 0;
  int16_t CapturedFlag = 0;
  int16_t HumanHasMoved = 0;
  LegalMoveList legal_moves;
  // In mouse play an arrow key hands BLUE's turn to the keys (the cursor box shown, the
  // pointer hidden) until the mouse is moved or clicked.
  bool keys_in_mouse_play = false;

  // Counts, commands, sound.
  PieceCounts counts;
  int16_t NewGameAsked = 0;
  int16_t SoundOff = 0;
  std::string MusicString;

  // Records.
  GameResult result = GameResult::None;
  int16_t NewBestGame = 0;
  BoardSnapshot snapshot;

  // ---- Game flow (set-up, title, turn cycle, commands) ----
  // The start of each display page in display memory; made at every game start.
  std::array<int32_t, 2> PageOffset{};
  // The LegalMoveList entry the best-move hint chose last.
  int16_t BestMoveIndex = 0;

  // Whether the cursor box picks BLUE's square: keyboard play, or the keys in mouse play.
  bool CursorBoxInUse() const { return MouseInUse == 0 || keys_in_mouse_play; }

  const std::array<int16_t, 21>& ColumnX() const { return geometry.ColumnX; }
  const std::array<int16_t, 21>& RowY() const { return geometry.RowY; }
};

}  // namespace korvane
