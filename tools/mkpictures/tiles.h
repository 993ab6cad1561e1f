// The square pictures of the board (34 x 24 each) and the smaller pieces the other pictures
// show, drawn so that every picture looks like one set.
#pragma once

#include "canvas.h"

namespace korvane::art {

constexpr int kSquareWidth = 34;
constexpr int kSquareHeight = 24;

enum class Square {
  Empty,
  Blocked,
  BluePiece,
  RedPiece,
  GreenPiece,
  LegalMarker,
  BestMarker,
};

// Each player's sign on the dome of its pieces, so that the pieces tell apart without colour.
enum class Emblem { None, Ring, Cross, Bar };  // BLUE, RED, GREEN

// The three shades of a player's colour (highlight, body, shadow) and its emblem, drawn in
// the highlight.
struct Shades {
  int light, body, dark;
  Emblem emblem = Emblem::None;
};
Shades PlayerShades(int body_colour);  // 1 BLUE, 4 RED, 2 GREEN

// One square picture with its top-left pixel at (x, y).
void DrawSquare(Canvas& c, int x, int y, Square square);
// Capture frame 1..3 of the player whose piece colour is `body_colour`: the piece turning
// into view, edge first.
void DrawCaptureFrame(Canvas& c, int x, int y, int body_colour, int frame);

// A raised piece tile filling the box (x1,y1)-(x2,y2), with a domed stud in its middle that
// carries the player's emblem.
void DrawTile(Canvas& c, int x1, int y1, int x2, int y2, Shades shades);
// The emblem alone inside the box (x1,y1)-(x2,y2), scaled to it.
void DrawEmblem(Canvas& c, int x1, int y1, int x2, int y2, Emblem emblem, int colour);
// A small brick block for the little board pictures.
void DrawBricks(Canvas& c, int x1, int y1, int x2, int y2);

}  // namespace korvane::art
