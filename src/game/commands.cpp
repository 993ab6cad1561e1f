// BLUE's commands at the board: the two hints, the sound switch, the new-game and quit
// question, and the play-again question after a finished game.
#include <string>

#include "board/board.h"
#include "game/game_flow.h"
#include "platform/machine.h"
#include "view/pictures.h"
#include "view/question.h"
#include "view/sounds.h"

namespace korvane {

void ShowLegalMoves(Game& g) {
  Machine& m = g.m;
  if (g.MouseInUse != 0) m.MouseHide();
  if (g.CursorBoxInUse()) DrawCursorBox(m, g.geometry, g.CursorColumn, g.CursorRow, 0);
  const LegalMoveList& list = g.legal_moves;
  for (int i = 1; i <= list.count; ++i) DrawCell(g, list.column[i], list.row[i], Picture::LegalMarker);
  m.WaitSeconds(3);
  for (int i = 1; i <= list.count; ++i) DrawCell(g, list.column[i], list.row[i], Picture::Empty);
  if (g.MouseInUse != 0) m.MouseShow();
  if (g.CursorBoxInUse()) DrawCursorBox(m, g.geometry, g.CursorColumn, g.CursorRow, 14);
}

void ShowBestMove(Game& g) {
  Machine& m = g.m;
  if (g.MouseInUse != 0) m.MouseHide();
  const LegalMoveList& list = g.legal_moves;
  int16_t best_score = 0;
  for (int16_t i = 1; i <= list.count; ++i) {
    // Only a higher score replaces the best: among equals the first in board order stays.
    if (list.flips[i] > best_score) {
      best_score = list.flips[i];
      g.BestMoveIndex = i;
    }
  }
  // With no legal move at all (a loaded board) there is nothing to show.
  if (list.count > 0 && g.BestMoveIndex >= 1 && g.BestMoveIndex <= list.count) {
    const int column = list.column[g.BestMoveIndex], row = list.row[g.BestMoveIndex];
    for (int blink = 0; blink < 3; ++blink) {
      DrawCell(g, column, row, Picture::BestMarker);
      m.WaitTicks(12);
      if (g.SoundOff == 0) m.Tone(100, 0.2);
      DrawCell(g, column, row, Picture::Empty);
      m.WaitTicks(4);
    }
  }
  if (g.MouseInUse != 0) m.MouseShow();
}

void ToggleSound(Game& g) {
  Machine& m = g.m;
  if (g.MouseInUse != 0) m.MouseHide();
  if (g.SoundOff == 0) {
    g.SoundOff = 1;
  } else {
    g.SoundOff = 0;
    Click(m);  // the sound has just been switched on
  }
  SaveNoticeArea(m, g.pictures);
  m.FillRect(kNoticeX1, kNoticeY1, kNoticeX2, kNoticeY2, 14);
  m.TextAtPixel(g.SoundOff == 1 ? "SOUND IS OFF.." : "SOUND IS ON..", static_cast<int16_t>(g.ColumnX()[7] + 7),
                static_cast<int16_t>(g.RowY()[6] + 5), 0, 14);
  m.WaitSeconds(1);
  RestoreNoticeArea(m, g.pictures);
  if (g.MouseInUse != 0) m.MouseShow();
}

std::optional<GameEnd> AskNewOrQuit(Game& g) {
  Machine& m = g.m;
  if (g.MouseInUse != 0) m.MouseHide();
  OpenQuestion(m, g.pictures);
  if (AskYesNo(m, g.NewGameAsked == 0 ? "QUIT GAME? (Y/N)" : "NEW GAME? (Y/N)")) {
    return g.NewGameAsked == 1 ? GameEnd::NewGame : GameEnd::Quit;
  }

  RestoreNoticeArea(m, g.pictures);
  if (g.MouseInUse != 0) m.MouseShow();
  g.NewGameAsked = 0;
  return std::nullopt;
}

GameEnd AskPlayAgain(Game& g) {
  Machine& m = g.m;
  m.PutImage(g.pictures.play_again_banner, g.ColumnX()[7], g.RowY()[6]);
  return WaitYesNo(m) ? GameEnd::NewGame : GameEnd::Quit;
}

}  // namespace korvane
