// Where the window opens, and how it was when the game ended, for the settings file.
#include "backends/desktop/window_state.h"

#include <algorithm>
#include <vector>

#include "backends/desktop/desktop_machine.h"

namespace korvane {

bool PlaceStillShown(const WindowState& state, const DesktopRect* displays, int display_count) {
  if (!state.sized || !state.placed) return false;
  // The top strip of the window, 32 pixels tall, must be on a display at least in part of
  // its width (a quarter, and 64 pixels at the least) so the player can take hold of it.
  const int strip_h = std::min(32, state.height);
  const int need_w = std::min(state.width, std::max(64, state.width / 4));
  for (int i = 0; i < display_count; ++i) {
    const DesktopRect& d = displays[i];
    const int left = std::max(state.x, d.x), right = std::min(state.x + state.width, d.x + d.w);
    const int top = std::max(state.y, d.y), bottom = std::min(state.y + strip_h, d.y + d.h);
    if (right - left >= need_w && bottom - top >= strip_h) return true;
  }
  return false;
}

SDL_Rect OpeningWindowRect(const DesktopOptions& options, int default_w, int default_h) {
  const WindowState& last = options.last_window;
  SDL_Rect r{static_cast<int>(SDL_WINDOWPOS_CENTERED), static_cast<int>(SDL_WINDOWPOS_CENTERED), default_w, default_h};
  // A scale asked for (on the command line or in the settings) wins over the last size.
  if (options.scale > 0 || !last.sized) return r;
  r.w = std::max(last.width, 320);
  r.h = std::max(last.height, 240);
  std::vector<DesktopRect> displays;
  for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
    SDL_Rect b{};
    if (SDL_GetDisplayBounds(i, &b) == 0) displays.push_back({b.x, b.y, b.w, b.h});
  }
  WindowState at = last;
  at.width = r.w;
  at.height = r.h;
  if (PlaceStillShown(at, displays.data(), static_cast<int>(displays.size()))) {
    r.x = last.x;
    r.y = last.y;
  }
  return r;
}

WindowState DesktopMachine::LastWindowState() const {
  WindowState s;
  s.fullscreen = video_.fullscreen;
  if (!video_.window) return s;
  // In fullscreen the window's size is the display's: the windowed size is not known here.
  const Uint32 flags = SDL_GetWindowFlags(video_.window);
  if (video_.fullscreen || (flags & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_MINIMIZED)) != 0) return s;
  SDL_GetWindowSize(video_.window, &s.width, &s.height);
  s.sized = s.width > 0 && s.height > 0;
  SDL_GetWindowPosition(video_.window, &s.x, &s.y);
  s.placed = s.sized;
  return s;
}

}  // namespace korvane
