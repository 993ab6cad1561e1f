// Placeholders until the records land: the commands do nothing yet.
#include "records/records.h"

namespace korvane {

void EndGame(Game&) {}
void RecordResult(Game&) {}
void ShowScoreBoard(Game&) {}
void EnterBestGame(Game&) {}
void SaveGame(Game&) {}
void LoadGame(Game&) {}
void TakeSnapshot(Game&) {}
void UndoMove(Game&) {}

}  // namespace korvane
