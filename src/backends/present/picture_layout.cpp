/*
 * Works out window and picture rectangles in whole pixels and converts points between the window
 * and the game. PlaceWindow builds on DefaultScale, which in turn measures against WindowForScale
 * at scale 1. The functions keep no state, so a caller must pass the same rectangle and game size
 * to both point conversions for them to agree.
 */
#include "backends/present/picture_layout.h"

#include <algorithm>
#include <cmath>

namespace korvane {

PixelRect PictureRect(int window_w, int window_h, int source_w, int source_h, Aspect aspect) {
  PixelRect r;
  if (window_w <= 0 || window_h <= 0 || source_w <= 0 || source_h <= 0) return r;
  const double shape = aspect == Aspect::FourThree ? 4.0 / 3.0 : static_cast<double>(source_w) / source_h;
  const int w_for_full_height = static_cast<int>(std::lround(window_h * shape));
  // Full height is tried first. In a 1920 x 1080 window at 4:3 the width is 1440, with bars of 240
  // at each side; in 1000 x 1000 it would be 1333, so the width stays 1000 and the height becomes
  // 750.
  if (w_for_full_height <= window_w) {
    r.w = std::max(1, w_for_full_height);
    r.h = window_h;
  } else {
    r.w = window_w;
    r.h = std::clamp(static_cast<int>(std::lround(window_w / shape)), 1, window_h);
  }
  r.x = (window_w - r.w) / 2;
  r.y = (window_h - r.h) / 2;
  return r;
}

SharpFactors SharpScaleFactors(const PixelRect& rect, int source_w, int source_h, int max_texture) {
  SharpFactors f;
  if (source_w <= 0 || source_h <= 0) return f;
  // Rounded up, so the enlarged source is at least as large as the rectangle: 1440 over 640 gives
  // 3.
  f.x = std::max(1, (rect.w + source_w - 1) / source_w);
  f.y = std::max(1, (rect.h + source_h - 1) / source_h);
  // The texture limit wins over the wanted factor. The outer maximum matters when the source alone
  // exceeds the limit and the division gives 0.
  f.x = std::max(1, std::min(f.x, max_texture / source_w));
  f.y = std::max(1, std::min(f.y, max_texture / source_h));
  return f;
}

WindowSize WindowForScale(int scale, Aspect aspect) {
  scale = std::max(1, scale);
  return {640 * scale, (aspect == Aspect::FourThree ? 480 : 350) * scale};
}

namespace {
// Room for the title bar and frame the window manager adds.
constexpr int kFrameW = 32, kFrameH = 48;
}  // namespace

int DefaultScale(int usable_w, int usable_h, Aspect aspect) {
  const WindowSize one = WindowForScale(1, aspect);
  const int n = std::min((usable_w - kFrameW) / one.w, (usable_h - kFrameH) / one.h);
  // A result of 1 does not prove that the window fits; PlaceWindow checks that for itself.
  return std::max(1, n);
}

WindowPlacement PlaceWindow(int requested_scale, const PixelRect& usable, Aspect aspect) {
  WindowPlacement p;
  const int fits = DefaultScale(usable.w, usable.h, aspect);
  // A request of zero or less means the largest scale that fits, and never counts as reduced on
  // the next line.
  p.scale = requested_scale <= 0 ? fits : std::min(requested_scale, fits);
  p.reduced = requested_scale > p.scale;
  const WindowSize size = WindowForScale(p.scale, aspect);
  p.rect.w = size.w;
  p.rect.h = size.h;
  const int room_w = usable.w - kFrameW, room_h = usable.h - kFrameH;
  // With no room left after the frame the shrink factor would be zero or negative, so the window
  // then keeps its scale 1 size.
  if ((p.rect.w > room_w || p.rect.h > room_h) && room_w > 0 && room_h > 0) {
    // Not even scale 1 fits: the largest window of the same shape that does.
    const double shrink = std::min(static_cast<double>(room_w) / p.rect.w, static_cast<double>(room_h) / p.rect.h);
    // For a usable 640 x 480 at 4:3 the room is 608 x 432, the factor is min(0.95, 0.9), and the
    // window becomes 576 x 432.
    p.rect.w = std::max(1, static_cast<int>(p.rect.w * shrink));
    p.rect.h = std::max(1, static_cast<int>(p.rect.h * shrink));
    p.reduced = true;
  }
  // A window larger than the usable area starts at its top left corner instead of beyond it.
  p.rect.x = usable.x + std::max(0, (usable.w - p.rect.w) / 2);
  p.rect.y = usable.y + std::max(0, (usable.h - p.rect.h) / 2);
  return p;
}

GamePoint WindowToGame(int window_x, int window_y, const PixelRect& rect, int game_w, int game_h) {
  if (rect.w <= 0 || rect.h <= 0) return {0, 0};
  // The middle of the window pixel decides which game pixel it shows.
  const double gx = std::floor((window_x - rect.x + 0.5) * game_w / rect.w);
  const double gy = std::floor((window_y - rect.y + 0.5) * game_h / rect.h);
  // Points on the bars land on the nearest edge pixel.
  return {static_cast<int>(std::clamp(gx, 0.0, game_w - 1.0)), static_cast<int>(std::clamp(gy, 0.0, game_h - 1.0))};
}

GamePoint GameToWindow(int game_x, int game_y, const PixelRect& rect, int game_w, int game_h) {
  // Aims at the middle of the game pixel: with x 240, width 1440 and 640 game pixels, pixel 0
  // gives 241.125, so 241, which WindowToGame turns back into 0.
  const double wx = rect.x + (game_x + 0.5) * rect.w / game_w;
  const double wy = rect.y + (game_y + 0.5) * rect.h / game_h;
  return {static_cast<int>(std::floor(wx)), static_cast<int>(std::floor(wy))};
}

}  // namespace korvane
