// Captures, BLUE's move and BLUE's legal moves; counts and the can't-move notices.
#pragma once

#include <cstdint>

#include "state/game.h"

namespace korvane {

// The eight directions in the order every walk tries them.
enum class Direction { Right, Left, Up, Down, UpRight, DownRight, UpLeft, DownLeft };
constexpr Direction kDirections[8] = {Direction::Right,   Direction::Left,      Direction::Up,     Direction::Down,
                                      Direction::UpRight, Direction::DownRight, Direction::UpLeft, Direction::DownLeft};

// From (column, row): the length of the closed run of one rival colour in `direction`, or 0.
// `mover` is the mover's colour; `rival_a`, `rival_b` the colours that can be captured.
// With `making` set the run is turned to the mover with the capture animation (the mover's
// frames and piece, the capture click under the sound switch, the waits).
int CaptureWalk(Game& g, int column, int row, Direction direction, int mover, int rival_a, int rival_b, bool making);

// The sum of CaptureWalk's runs over all eight directions from (column, row), not making the
// move: what the move would capture, 0 when it captures nothing.
int CaptureCount(const Game& g, int column, int row, int mover, int rival_a, int rival_b);

// How BLUE's move ends.
enum class MoveOutcome { Stands, BackToLoop };

void MoveCursor(Game& g, int scan);  // arrow scan codes 72, 75, 77, 80
// Mouse play: the keys take over (pointer hidden, the cursor box on the square under the
// pointer, or the top-left one), and the mouse takes back over (box erased, pointer shown).
void KeysTakeOver(Game& g);
void MouseTakesOver(Game& g);
// In mouse play with the keys in charge: whether the mouse moved since the last call (the
// driver's motion counters are read and cleared; the keys taking over clears them first).
bool MouseWasMoved(Game& g);
MoveOutcome HumanMoveFromKeyboard(Game& g);  // MoveColumn/MoveRow set, cursor box erased
MoveOutcome HumanMoveFromMouse(Game& g);

void ScanLegalMoves(Game& g);

void ShowCounts(Game& g);
void HumanCannotMoveNotice(Game& g);
void ComputerCannotMoveNotice(Game& g);  // for CurrentPlayer: 2 RED, 3 GREEN

}  // namespace korvane
