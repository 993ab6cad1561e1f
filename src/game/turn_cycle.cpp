// The main loop of a game: the wait for the player, the draw for the first player, then
// BLUE, RED and GREEN in turn until the board is full or nobody can move.
#include "board/board.h"
#include "board/moves.h"
#include "game/game_flow.h"
#include "platform/input_waits.h"
#include "platform/machine.h"
#include "players/computer.h"
#include "records/records.h"
#include "state/board_order.h"
#include "view/pictures.h"
#include "view/pointer.h"
#include "view/sounds.h"

namespace korvane {

namespace {

// Sets EmptySquareFound; the walk stops at the first empty square.
bool BoardHasEmptySquare(Game& g) {
  g.EmptySquareFound = 0;
  ForEachSquare([&](int column, int row) {
    if (ReadCell(g, column, row) == kEmptyColour) g.EmptySquareFound = 1;
    return g.EmptySquareFound == 0;
  });
  return g.EmptySquareFound != 0;
}

bool IsKey(const InputReport& input, char upper) { return input.character == upper || input.character == upper + 32; }

}  // namespace

void FirstPlayerDraw(Game& g) {
  Machine& m = g.m;
  m.Rng().Reseed(m.TimeOfDaySeconds());
  const int flashes = static_cast<int>(5 * m.Rng().Fraction()) + 10;
  for (int i = 0; i < flashes; ++i) {
    m.Rng().Reseed(m.TimeOfDaySeconds());
    const int p = static_cast<int>(3 * m.Rng().Fraction()) + 1;
    DrawPanelFrame(m, kRed, kRedColour);
    DrawPanelFrame(m, kGreen, kGreenColour);
    DrawPanelFrame(m, kBlue, kBlueColour);
    // CurrentPlayer holds the player before the one drawn: the head of the loop adds one.
    switch (p) {
      case 1:
        DrawPanelFrame(m, kRed, 14);
        g.CurrentPlayer = 1;
        break;
      case 2:
        DrawPanelFrame(m, kGreen, 14);
        g.CurrentPlayer = 2;
        break;
      default:
        DrawPanelFrame(m, kBlue, 14);
        g.CurrentPlayer = 0;
        break;
    }
    if (g.SoundOff == 0) Click(m);
    m.WaitTicks(3);
  }
}

GameEnd TurnCycle(Game& g) {
  Machine& m = g.m;

  ShowCounts(g);
  m.ShowPage(g.PageOffset[0]);
  m.SetDrawPage(g.PageOffset[1]);
  DrawScoreBoardBackground(m);
  m.SetDrawPage(g.PageOffset[0]);

  // Ready: the key-wait banner until any key or button.
  SaveNoticeArea(m, g.pictures);
  m.PutImage(g.pictures.key_wait_banner, g.ColumnX()[7], g.RowY()[6]);
  DiscardPolls(m, g.MouseInUse);
  g.last_input = WaitAnyInput(m, g.MouseInUse);
  RestoreNoticeArea(m, g.pictures);

  FirstPlayerDraw(g);

  for (;;) {
    // Keys pressed during the last turn do not count.
    DiscardPolls(m, g.MouseInUse);
    const bool board_full = !BoardHasEmptySquare(g);
    if (g.GameOver == 1 || board_full) {
      EndNote(m, g.MusicString, g.SoundOff);
      ShowCounts(g);
      EndGame(g);
      return AskPlayAgain(g);
    }

    ++g.CurrentPlayer;
    if (g.CurrentPlayer == 4) g.CurrentPlayer = 1;
    if (g.CurrentPlayer == kRed || g.CurrentPlayer == kGreen) {
      ComputerTurn(g);
      continue;
    }
    switch (HumanTurn(g)) {
      case TurnEnd::Next:
        break;
      case TurnEnd::NewGame:
        return GameEnd::NewGame;
      case TurnEnd::Quit:
        return GameEnd::Quit;
    }
  }
}

TurnEnd HumanTurn(Game& g) {
  Machine& m = g.m;
  m.MarkMoment(Moment::BlueTurn);
  ScanLegalMoves(g);

  DrawPanelFrame(m, kBlue, 14);
  DrawPanelFrame(m, kRed, kRedColour);
  DrawPanelFrame(m, kGreen, kGreenColour);

  // The undo snapshot is taken on BLUE's 1st, 3rd, 5th ... turn.
  ++g.SnapshotPhase;
  if (g.SnapshotPhase == 1) TakeSnapshot(g);
  if (g.SnapshotPhase == 2) g.SnapshotPhase = 0;

  if (g.legal_moves.count == 0) {
    EndNote(m, g.MusicString, g.SoundOff);
    HumanCannotMoveNotice(g);
    if (g.RedCantMove != 0 && g.GreenCantMove != 0) g.GameOver = 1;  // all three stuck in a row
    return TurnEnd::Next;
  }

  g.keys_in_mouse_play = false;
  if (g.MouseInUse == 0) {
    g.CursorRow = 1;
    g.CursorColumn = 1;
    DrawCursorBox(m, g.geometry, g.CursorColumn, g.CursorRow, 14);
  } else {
    ShowPointerInPlayArea(m);
  }
  return CommandLoop(g);
}

TurnEnd CommandLoop(Game& g) {
  Machine& m = g.m;
  const InputWanted commands = InputWanted::Commands(g.MouseInUse != 0);
  for (;;) {
    m.MarkInputWanted(commands);
    g.last_input = m.PollInput(g.MouseInUse);
    const InputReport& in = g.last_input;
    // Mouse play with the keys in charge: moving or clicking the mouse hands it back.
    if (g.keys_in_mouse_play && (MouseWasMoved(g) || in.left_presses > 0 || in.right_presses > 0)) {
      MouseTakesOver(g);
    }
    if (!in.Any()) continue;  // nothing typed or clicked: none of the commands below applies
    m.MarkInputWanted({});    // busy with what came, until the loop polls again
    if (IsKey(in, 'P')) ShowLegalMoves(g);
    if (IsKey(in, 'B')) ShowBestMove(g);
    if (IsKey(in, 'V')) SaveGame(g);
    if (IsKey(in, 'S')) ToggleSound(g);
    if (IsKey(in, 'L')) LoadGame(g);
    if (IsKey(in, 'U')) UndoMove(g);
    if (IsKey(in, 'C')) {
      if (g.MouseInUse != 0) m.MouseHide();
      ShowScoreBoard(g);
      if (g.MouseInUse != 0) m.MouseShow();
    }
    if (IsKey(in, 'N')) {
      g.NewGameAsked = 1;
      if (auto end = AskNewOrQuit(g)) return *end == GameEnd::NewGame ? TurnEnd::NewGame : TurnEnd::Quit;
      continue;
    }
    if (IsKey(in, 'Q')) {
      if (auto end = AskNewOrQuit(g)) return *end == GameEnd::NewGame ? TurnEnd::NewGame : TurnEnd::Quit;
      continue;
    }
    if (in.scan == 75 || in.scan == 72 || in.scan == 80 || in.scan == 77) {
      // In mouse play the first arrow only brings up the box where the pointer was.
      if (!g.CursorBoxInUse()) {
        KeysTakeOver(g);
      } else {
        MoveCursor(g, in.scan);
      }
      continue;
    }
    if (g.CursorBoxInUse() && in.character == 13) {
      g.MoveRow = g.CursorRow;
      g.MoveColumn = g.CursorColumn;
      DrawCursorBox(m, g.geometry, g.CursorColumn, g.CursorRow, 0);
      if (HumanMoveFromKeyboard(g) == MoveOutcome::Stands) return TurnEnd::Next;
    }
    if (in.left_presses > 0) {
      if (HumanMoveFromMouse(g) == MoveOutcome::Stands) return TurnEnd::Next;
    }
  }
}

}  // namespace korvane
