// The flow of one game: set-up, title sequence, turn cycle with BLUE's commands, and leaving.
// Every game is a fresh Game; a game ends by asking for a new one or by quitting.
#pragma once

#include <optional>
#include <string_view>

#include "state/game.h"

namespace korvane {

// How a game was left.
enum class GameEnd { NewGame, Quit };

// How a turn ended: the next player's turn, or the game is left.
enum class TurnEnd { Next, NewGame, Quit };

// The tagline under the logo on the title and the closing screen.
inline constexpr std::string_view kTagline = "\"THE GAME OF CLOSED LINES\"";
// The version line typed out over the introduction picture.
inline constexpr std::string_view kVersionLine = "KORVANE 1.1   BOARD STRATEGY FOR EGA  VERSION 1.1   APRIL 1991";
static_assert(kVersionLine.size() == 62);
inline constexpr std::string_view kMissingFilesMessage =
    " KORVANE PROGRAM NEEDS FILES: KORVANE.OV1/KORVANE.OV2/KORVANE.OV3";

// From the mouse test to the end of the game.
GameEnd GameStart(Game& g);
// Title, introduction, board choice (sets BoardNumber), version line, loading notice.
void TitleSequence(Game& g);

GameEnd TurnCycle(Game& g);
void FirstPlayerDraw(Game& g);
TurnEnd HumanTurn(Game& g);
TurnEnd CommandLoop(Game& g);

// BLUE's commands.
void ShowLegalMoves(Game& g);
void ShowBestMove(Game& g);
void ToggleSound(Game& g);
// Answered N: nothing (the turn goes on); Y: a new game or quitting, as asked.
std::optional<GameEnd> AskNewOrQuit(Game& g);
GameEnd AskPlayAgain(Game& g);

// The closing screen, black, and back to the text screen.
void ClosingSequence(Game& g);

}  // namespace korvane
