// The program's entry: the test for the picture files, the graphics mode, one game after the
// other, and the way out through the closing screen.

#include "game/program_start.h"
#include "board/board.h"
#include "game/game_flow.h"
#include "platform/machine.h"
#include "view/pictures.h"
#include "view/popup.h"

namespace korvane {

namespace {

// In the order they are tested; every one is tested even when one is already missing.
constexpr std::string_view kPictureFiles[] = {"KORVANE.OV1", "KORVANE.OV2", "KORVANE.OV0", "KORVANE.OV3"};

}  // namespace

int ProgramStart(Machine& m) {
  bool missing = false;
  for (std::string_view name : kPictureFiles) {
    if (m.FileExists(name) == 0) missing = true;
  }
  if (missing) {
    m.Text().Clear();
    m.Text().Locate(10, 3);
    m.Text().Print(kMissingFilesMessage);
    // The same line for whoever started the program from a terminal or a script.
    m.PrintToStderr(kMissingFilesMessage);
    m.WaitSeconds(7);
    m.Text().Clear();
    return 1;  // a start that failed does not report success
  }

  m.SetGraphicsMode();
  for (;;) {
    Game game(m);  // every variable at its start value
    if (GameStart(game) == GameEnd::Quit) {
      ClosingSequence(game);
      return 0;
    }
  }
}

GameEnd GameStart(Game& g) {
  Machine& m = g.m;
  g.MouseInUse = m.MouseDetect();
  if (m.FileExists("NOMOUSE") != 0) g.MouseInUse = 0;

  g.PageOffset = {kPage0, kPage1};
  TitleSequence(g);

  // The loading notice stays on view on page 1 while the board is made on page 0.
  m.SetDrawPage(g.PageOffset[0]);
  m.LoadPicture("KORVANE.OV2", 0, 0);
  BuildBoardGeometry(g);
  CutPictures(m, g.pictures);
  ClearBoard(g);
  LayBoard(g);
  m.NoteBoard(g.BoardNumber);
  return TurnCycle(g);
}

void ClosingSequence(Game& g) {
  Machine& m = g.m;
  m.SelectFont8x14();
  m.SetDrawPage(g.PageOffset[1]);
  CoverPage(m, 1);
  m.ShowPage(g.PageOffset[1]);

  m.SetDrawPage(g.PageOffset[0]);
  m.FillRect(0, 0, 639, 349, 1);
  m.PutImage(g.pictures.title_logo, 250, 80);
  m.SelectFont8x14();
  m.TextAtCell(kTagline, 20, 28, 15, 1);
  m.ShowPage(g.PageOffset[0]);
  m.WaitSeconds(1);

  CoverPage(m, 0);
  m.SetTextMode();
  m.Text().Clear();  // light grey on black, ready for the command line
}

}  // namespace korvane
