// The window as the player left it: its size and place on the desktop, and fullscreen or not.
#pragma once

namespace korvane {

struct WindowState {
  bool sized = false;  // width and height are known (a window only ever fullscreen has none)
  int width = 0, height = 0;
  bool placed = false;  // x and y are known
  int x = 0, y = 0;
  bool fullscreen = false;

  bool operator==(const WindowState&) const = default;
};

// A rectangle of the desktop, in the window system's coordinates.
struct DesktopRect {
  int x = 0, y = 0, w = 0, h = 0;
};

// Whether a window left at `state` can open there again: some display still shows enough of
// its top (where it is grabbed to be moved). A display unplugged since then does not.
bool PlaceStillShown(const WindowState& state, const DesktopRect* displays, int display_count);

}  // namespace korvane
