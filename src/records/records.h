// Game end, score board, best game, saved game, undo.
#pragma once

#include "board/game_state.h"

namespace korvane {

void EndGame(Game& g);         // announcement, RecordResult, ShowScoreBoard; then the caller asks to play again
void RecordResult(Game& g);
void ShowScoreBoard(Game& g);
void EnterBestGame(Game& g);
void SaveGame(Game& g);
void LoadGame(Game& g);
void TakeSnapshot(Game& g);
void UndoMove(Game& g);

}  // namespace korvane
