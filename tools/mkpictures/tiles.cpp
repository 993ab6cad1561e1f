// The square pictures: empty square, pieces, blocked square, hint markers, capture frames.
#include "tiles.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace korvane::art {

Shades PlayerShades(int body_colour) {
  switch (body_colour) {
    case kBlue:
      return {kLightBlue, kBlue, kBlack, Emblem::Ring};
    case kRed:
      return {kLightRed, kRed, kBlack, Emblem::Cross};
    case kGreen:
      return {kLightGreen, kGreen, kBlack, Emblem::Bar};
    default:
      return {kLightGrey, kDarkGrey, kBlack};
  }
}

void DrawTile(Canvas& c, int x1, int y1, int x2, int y2, Shades s) {
  c.Fill(x1, y1, x2, y2, s.body);
  c.Bevel(x1, y1, x2, y2, s.light, s.dark);
  const int w = x2 - x1 + 1, h = y2 - y1 + 1;
  if (w < 8 || h < 8) return;
  // The stud: about two thirds of the tile, a little wider than tall so that it looks round
  // on the screen, whose pixels are taller than wide.
  const int sw = std::max(4, w * 2 / 3), sh = std::max(4, h * 2 / 3);
  const int sx1 = x1 + (w - sw) / 2, sy1 = y1 + (h - sh) / 2;
  const int sx2 = sx1 + sw - 1, sy2 = sy1 + sh - 1;
  c.Ellipse(sx1 + 1, sy1 + 1, sx2 + 1, sy2 + 1, s.dark);  // the dome's shadow on the tile
  c.Ellipse(sx1, sy1, sx2, sy2, s.light);                 // its lit rim
  c.Ellipse(sx1 + 1, sy1 + 1, sx2, sy2, s.body);
  if (s.emblem != Emblem::None) {
    DrawEmblem(c, sx1 + 1, sy1 + 1, sx2, sy2, s.emblem, s.light);
  } else if (sw >= 10 && sh >= 8) {
    // A glint in the upper left of the dome.
    const int gx = sx1 + sw / 4, gy = sy1 + sh / 4;
    c.HLine(gx, gx + sw / 6, gy, s.light);
    c.HLine(gx - 1, gx + sw / 6 - 1, gy + 1, s.light);
  }
}

void DrawEmblem(Canvas& c, int x1, int y1, int x2, int y2, Emblem emblem, int colour) {
  // Each pixel centre in coordinates of the box: -1 to 1 across and down. The screen's pixels
  // are taller than wide, so a box a third wider than tall looks square and a ring drawn in
  // it looks round.
  const double cx = (x1 + x2 + 1) / 2.0, cy = (y1 + y2 + 1) / 2.0;
  const double rx = (x2 - x1 + 1) / 2.0, ry = (y2 - y1 + 1) / 2.0;
  // The strokes keep at least a pixel and a half wherever the box is small.
  const double wu = std::max(0.24, 1.5 / rx), wv = std::max(0.24, 1.5 / ry);
  for (int py = y1; py <= y2; ++py) {
    for (int px = x1; px <= x2; ++px) {
      const double u = (px + 0.5 - cx) / rx, v = (py + 0.5 - cy) / ry;
      bool on = false;
      switch (emblem) {
        case Emblem::Ring: {
          const double r = std::sqrt(u * u + v * v);
          on = r <= 0.62 && r >= 0.62 - std::max(wu, wv) * 1.25;
          break;
        }
        case Emblem::Cross:
          on = std::abs(u) <= 0.62 && std::abs(v) <= 0.62 &&
               (std::abs(u - v) <= wu * 1.1 || std::abs(u + v) <= wu * 1.1);
          break;
        case Emblem::Bar:
          on = std::abs(u) <= 0.7 && std::abs(v) <= wv * 0.9;
          break;
        case Emblem::None:
          break;
      }
      if (on) c.Pixel(px, py, colour);
    }
  }
}

void DrawBricks(Canvas& c, int x1, int y1, int x2, int y2) {
  c.Fill(x1, y1, x2, y2, kBlack);  // mortar
  const int h = y2 - y1 + 1;
  const int course = h >= 20 ? 6 : 3;
  const int brick = h >= 20 ? 16 : 4;
  int row = 0;
  for (int y = y1; y <= y2; y += course, ++row) {
    const int by2 = std::min(y + course - 2, y2);
    const int offset = (row % 2) ? brick / 2 : 0;
    for (int x = x1 - offset; x <= x2; x += brick) {
      const int bx1 = std::max(x, x1), bx2 = std::min(x + brick - 2, x2);
      if (bx2 < bx1) continue;
      c.Fill(bx1, y, bx2, by2, kDarkGrey);
      if (h >= 20) {
        c.HLine(bx1, bx2, y, kLightGrey);
        c.VLine(bx1, y, by2, kLightGrey);
      }
    }
  }
}

void DrawSquare(Canvas& c, int x, int y, Square square) {
  const int x2 = x + kSquareWidth - 1, y2 = y + kSquareHeight - 1;
  // The outermost pixel lines are black on every square: the cursor box is erased in black,
  // so the grid looks the same wherever the cursor has been.
  c.Outline(x, y, x2, y2, kBlack);
  switch (square) {
    case Square::Empty:
      c.Fill(x + 1, y + 1, x2 - 1, y2 - 1, kWhite);
      break;
    case Square::Blocked:
      DrawBricks(c, x + 1, y + 1, x2 - 1, y2 - 1);
      break;
    case Square::BluePiece:
      DrawTile(c, x + 1, y + 1, x2 - 1, y2 - 1, PlayerShades(kBlue));
      break;
    case Square::RedPiece:
      DrawTile(c, x + 1, y + 1, x2 - 1, y2 - 1, PlayerShades(kRed));
      break;
    case Square::GreenPiece:
      DrawTile(c, x + 1, y + 1, x2 - 1, y2 - 1, PlayerShades(kGreen));
      break;
    case Square::LegalMarker: {
      c.Fill(x + 1, y + 1, x2 - 1, y2 - 1, kWhite);
      // A cyan ring: "you may play here".
      c.Ellipse(x + 9, y + 6, x + 24, y + 17, kCyan);
      c.Ellipse(x + 12, y + 8, x + 21, y + 15, kLightCyan);
      break;
    }
    case Square::BestMarker: {
      c.Fill(x + 1, y + 1, x2 - 1, y2 - 1, kYellow);
      c.Bevel(x + 1, y + 1, x2 - 1, y2 - 1, kWhite, kBrown);
      // A four-pointed star: "play here".
      const double cx = x + 17.0, cy = y + 12.0;
      for (int py = y + 2; py <= y2 - 2; ++py) {
        for (int px = x + 2; px <= x2 - 2; ++px) {
          const double u = std::abs(px + 0.5 - cx) / 13.0, v = std::abs(py + 0.5 - cy) / 10.0;
          const double star = std::pow(u, 0.6) + std::pow(v, 0.6);
          if (star <= 1.0) c.Pixel(px, py, star <= 0.45 && px < cx && py < cy ? kLightMagenta : kMagenta);
        }
      }
      break;
    }
  }
}

void DrawCaptureFrame(Canvas& c, int x, int y, int body_colour, int frame) {
  const int x2 = x + kSquareWidth - 1, y2 = y + kSquareHeight - 1;
  c.Outline(x, y, x2, y2, kBlack);
  c.Fill(x + 1, y + 1, x2 - 1, y2 - 1, kBlack);
  // The piece turns on its upright axis: seen edge-on first, then wider and wider.
  static constexpr int kWidths[] = {4, 14, 24};
  const int w = kWidths[std::clamp(frame, 1, 3) - 1];
  const int tx1 = x + 1 + (32 - w) / 2;
  const Shades s = PlayerShades(body_colour);
  if (frame == 1) {
    c.Fill(tx1, y + 1, tx1 + w - 1, y2 - 1, s.body);
    c.VLine(tx1, y + 1, y2 - 1, s.light);
    c.VLine(tx1 + 1, y + 1, y2 - 1, s.light);
  } else {
    DrawTile(c, tx1, y + 1, tx1 + w - 1, y2 - 1, s);
  }
}

}  // namespace korvane::art
