// What the records say in the notice area when a file was, or was not, written.
#pragma once

#include <string_view>

#include "state/game.h"

namespace korvane {

// The question background with one line on it ("  GAME SAVED... ", "GAME NOT SAVED!!") drawn
// at (x, 182) in white on magenta, the tone, two seconds. The caller saved the area beneath.
void ShowFileNotice(Game& g, std::string_view text, int16_t x);

// The game's result could not be written to the score board: "SCORE NOT SAVED" in the notice
// area over the board, as a failed save says so, then the board as it was.
void ShowScoreNotSaved(Game& g);

// The same on the score-board page, on the line where the initials were asked for.
void ShowBestGameNotSaved(Game& g);

}  // namespace korvane
