// The square pictures of the board (34 x 24 each) and the smaller pieces the other pictures
// show, drawn so that every picture looks like one set.
#pragma once

#include "canvas.h"

namespace korvane::art {

constexpr int kSquareWidth = 34;
constexpr int kSquareHeight = 24;

enum class Square {
  Empty, Blocked, BluePiece, RedPiece, GreenPiece, LegalMarker, BestMarker,
};

// The three shades of a player's colour: highlight, body, shadow.
struct Shades {
  int light, body, dark;
};
Shades PlayerShades(int body_colour);  // 1 BLUE, 4 RED, 2 GREEN

// One square picture with its top-left pixel at (x, y).
void DrawSquare(Canvas& c, int x, int y, Square square);
// Capture frame 1..3 of the player whose piece colour is `body_colour`: the piece turning
// into view, edge first.
void DrawCaptureFrame(Canvas& c, int x, int y, int body_colour, int frame);

// A raised piece tile filling the box (x1,y1)-(x2,y2), with a domed stud in its middle.
void DrawTile(Canvas& c, int x1, int y1, int x2, int y2, Shades shades);
// A small brick block for the little board pictures.
void DrawBricks(Canvas& c, int x1, int y1, int x2, int y2);

}  // namespace korvane::art
