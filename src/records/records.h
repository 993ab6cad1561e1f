// Game end, score board, best game, saved game, undo.
#pragma once

#include <string>
#include <string_view>

#include "state/game.h"

namespace korvane {

void EndGame(Game& g);  // announcement, RecordResult, ShowScoreBoard; then the caller asks to play again
void RecordResult(Game& g);
void ShowScoreBoard(Game& g);
void EnterBestGame(Game& g);
void SaveGame(Game& g);
void LoadGame(Game& g);
void TakeSnapshot(Game& g);
void UndoMove(Game& g);

// The outcome of the three counts, by the game's tests in their order.
GameResult DecideResult(const PieceCounts& counts);
// The announcement of a result and its text colour.
struct ResultMessage {
  std::string_view text;
  int16_t colour = 0;
};
ResultMessage MessageFor(GameResult result);
// The result in a recording's name: "blue-wins", "tie" ...; empty for None.
std::string_view ResultWord(GameResult result);

// The score board's texts of one colour: its share of the board's wins, and its count.
std::string PercentageText(int wins, int total);
std::string CountText(const std::string& field);

}  // namespace korvane
