// Where the game's picture goes in the window or on the page's canvas: its shape (4:3 monitor
// or square pixels), the black bars around it, the whole-number enlargement that keeps it
// sharp, and the mapping of window positions to game pixels for the mouse.
#pragma once

namespace korvane {

// The picture's shape: the monitor's 4:3, whatever the mode, or one window pixel a game pixel.
enum class Aspect { FourThree, Square };

struct PixelRect {
  int x = 0, y = 0, w = 0, h = 0;
  bool operator==(const PixelRect&) const = default;
};

struct WindowSize {
  int w = 0, h = 0;
  bool operator==(const WindowSize&) const = default;
};

// The largest rectangle of the picture's shape that fits the window, centred in it. The
// picture is source_w x source_h pixels (640 x 350 graphics, 640 x 400 text); at 4:3 both
// fill a 4:3 rectangle, as on the monitor.
PixelRect PictureRect(int window_w, int window_h, int source_w, int source_h, Aspect aspect);

// Whole-number enlargement of the source for sharp scaling: the smallest factors that make the
// enlarged picture at least as big as `rect`, so the last step only ever shrinks (smoothly).
// Kept within max_texture pixels a side.
struct SharpFactors {
  int x = 1, y = 1;
  bool operator==(const SharpFactors&) const = default;
};
SharpFactors SharpScaleFactors(const PixelRect& rect, int source_w, int source_h, int max_texture = 8192);

// The window at scale N: N x 640 x 480 at 4:3, N x 640 x 350 with square pixels.
WindowSize WindowForScale(int scale, Aspect aspect);

// The largest whole scale whose window fits the usable desktop with room for the window's
// frame; at least 1.
int DefaultScale(int usable_w, int usable_h, Aspect aspect);

// Where the window opens on the usable desktop: at the scale asked for (0: the largest that
// fits), reduced to the largest that fits when it does not (`reduced`), centred. A desktop
// too small even for scale 1 gets a smaller window of the picture's shape.
struct WindowPlacement {
  int scale = 1;
  PixelRect rect;
  bool reduced = false;
};
WindowPlacement PlaceWindow(int requested_scale, const PixelRect& usable, Aspect aspect);

// A window position (in pixels of the drawn picture) to the game pixel under it, clamped to
// the game screen (game_w x game_h).
struct GamePoint {
  int x = 0, y = 0;
  bool operator==(const GamePoint&) const = default;
};
GamePoint WindowToGame(int window_x, int window_y, const PixelRect& rect, int game_w = 640, int game_h = 350);
// The window position at the middle of game pixel (x, y).
GamePoint GameToWindow(int game_x, int game_y, const PixelRect& rect, int game_w = 640, int game_h = 350);

}  // namespace korvane
