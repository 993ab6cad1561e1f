// Saving the position to KORVANE.SAV and loading it again at BLUE's first turn.
#include <string>

#include "board/board.h"
#include "board/moves.h"
#include "platform/machine.h"
#include "platform/strings.h"
#include "records/notices.h"
#include "records/records.h"
#include "records/saved_game_file.h"
#include "state/board_order.h"
#include "view/pictures.h"
#include "view/question.h"

namespace korvane {

namespace {

void NoGameSavedNotice(Game& g) {
  Machine& m = g.m;
  if (g.SoundOff == 0) m.Tone(300, 0.3);
  m.TextAtPixel("NO GAME SAVED...", kQuestionX, kQuestionY, kQuestionText, kQuestionBack);
  m.WaitSeconds(1);
  RestoreNoticeArea(m, g.pictures);
}

SavedGame ReadBoard(const Game& g) {
  SavedGame game;
  game.board_number = g.BoardNumber;
  ForEachSquare([&](int column, int row) {
    game.colours[static_cast<size_t>(SquareIndex(column, row))] = static_cast<int16_t>(ReadCell(g, column, row));
  });
  return game;
}

}  // namespace

void SaveGame(Game& g) {
  Machine& m = g.m;
  if (g.MouseInUse != 0) m.MouseHide();
  OpenQuestion(m, g.pictures);
  if (AskYesNo(m, "SAVE GAME? (Y/N)")) {
    // The squares under the question are read with their true colours.
    RestoreNoticeArea(m, g.pictures);
    const auto bytes = FormatSavedGame(ReadBoard(g));
    std::string error;
    bool saved = false;
    {
      // Another copy of the game in this directory may be saving too: one at a time, so the
      // shared temporary file never holds two games at once.
      const DirectoryLock lock = m.Files().LockDirectory(&error);
      saved = lock.Held() && m.Files().ReplaceAtomically(kSaveFileName, kSaveTempName, bytes, &error);
    }
    if (!saved) m.ReportError("the game was not saved in " + std::string(kSaveFileName) + ": " + error);

    // A save that failed says so in the same place; the old saved game is still there.
    ShowFileNotice(g, saved ? "  GAME SAVED... " : "GAME NOT SAVED!!", 249);
  }
  RestoreNoticeArea(m, g.pictures);
  if (g.MouseInUse != 0) m.MouseShow();
}

void LoadGame(Game& g) {
  Machine& m = g.m;
  if (g.MouseInUse != 0) m.MouseHide();
  OpenQuestion(m, g.pictures);
  if (m.FileExists(kSaveFileName) == 0) {
    NoGameSavedNotice(g);
  } else if (g.HumanHasMoved != 0) {
    m.SelectFont8x8();
    m.TextAtPixel("  ONLY CAN LOAD", 250, 182, kQuestionText, kQuestionBack);
    m.TextAtPixel("  ON FIRST TURN", 250, 191, kQuestionText, kQuestionBack);
    m.WaitSeconds(2);
    m.SelectFont8x16();
    RestoreNoticeArea(m, g.pictures);
  } else {
    if (!AskYesNo(m, "LOAD GAME? (Y/N)")) {
      RestoreNoticeArea(m, g.pictures);
    } else {
      // The whole file is checked before anything is drawn: a damaged one is refused.
      std::string why;
      const auto bytes = m.Files().Read(kSaveFileName, &why, LargestFile::kSavedGame);
      const auto saved = bytes ? ParseSavedGame(*bytes) : std::nullopt;
      if (!saved) {
        m.ReportError(std::string(kSaveFileName) + (bytes ? " is not a saved game" : " cannot be read: " + why) +
                      "; it was not loaded");
        m.PutImage(g.pictures.question_banner, kNoticeX1, kNoticeY1);
        NoGameSavedNotice(g);
      } else {
        if (g.CursorBoxInUse()) DrawCursorBox(m, g.geometry, g.CursorColumn, g.CursorRow, 0);
        RestoreNoticeArea(m, g.pictures);
        for (int column = 7; column <= 10; ++column) DrawCell(g, column, 6, Picture::Empty);
        g.BoardNumber = saved->board_number;
        ForEachSquare([&](int column, int row) {
          Picture picture;
          // A number that is no square colour leaves its square as it is.
          if (PictureForColour(saved->colours[static_cast<size_t>(SquareIndex(column, row))], picture)) {
            DrawCell(g, column, row, picture);
          }
        });
        if (g.CursorBoxInUse()) {
          g.CursorColumn = 1;
          g.CursorRow = 1;
          DrawCursorBox(m, g.geometry, g.CursorColumn, g.CursorRow, 14);
        }
      }
    }
  }
  ShowCounts(g);
  if (g.MouseInUse != 0) m.MouseShow();
  ScanLegalMoves(g);
}

}  // namespace korvane
