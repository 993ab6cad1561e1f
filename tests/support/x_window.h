// The game's window seen through the X server, and the player's hands on it: finding the
// window of a process, its size and place, its pixels, the pointer, the focus, a key pressed
// and the close button. Shared by the window's smoke test and the window benches.
//
// Xlib (and XTEST, for keys) is loaded at run time, so a program using this needs no X
// library to build or to start; without a server `Ready()` is false. Windows are X window ids.
// This header includes no X header: their macros (None, Bool, Status) clash with other names.
#pragma once

#include <sys/types.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace korvane::test {

using XWindowId = unsigned long;

// The output of a shell command; its exit code in `status` (-1: it did not end by itself).
std::string RunCommand(const std::string& command, int* status = nullptr);

// The game's visible window (named KORVANE) of process `pid`, looked for once (xdotool).
std::optional<XWindowId> FindGameWindow(pid_t pid);

class XDisplay {
 public:
  // What an X error (a request on a window that has just gone, say) does: end the program, as
  // Xlib does by default, or nothing (a test program outlives the game's windows).
  enum class Errors { Fatal, Ignored };

  // Connects to the server of DISPLAY, trying for up to 10 s: a busy server may turn a
  // connection away for a moment.
  explicit XDisplay(Errors errors = Errors::Fatal);
  ~XDisplay();
  XDisplay(const XDisplay&) = delete;
  XDisplay& operator=(const XDisplay&) = delete;

  bool Ready() const { return display_ != nullptr; }

  std::optional<std::pair<int, int>> Size(XWindowId w);
  // x, y, width, height; x and y on the screen (no window manager: the parent is the root).
  std::optional<std::array<int, 4>> Geometry(XWindowId w);
  // The pixels of a part of the window as 0xRRGGBB, row by row; empty when they cannot be read.
  std::vector<uint32_t> Capture(XWindowId w, int x, int y, int width, int height);
  std::vector<uint32_t> Capture(XWindowId w, int width, int height) { return Capture(w, 0, 0, width, height); }
  // One pixel of the window as 0xRRGGBB (0 when it cannot be read).
  uint32_t Pixel(XWindowId w, int x, int y);

  void Move(XWindowId w, int x, int y);
  void Resize(XWindowId w, int width, int height);
  // The system pointer, moved as the player moves it and read where it is on the screen.
  void MovePointer(int x, int y);
  std::pair<int, int> Pointer();
  // The keyboard's focus on the window, as a window manager gives it to the window in front.
  void Focus(XWindowId w);
  // A key (an X keysym) pressed and let go through XTEST, as a keyboard does it; false when
  // the server or the library has no XTEST.
  bool PressKey(unsigned long keysym);
  bool CanPressKeys() const;
  // What a window manager sends when the player clicks the window's close button.
  void Close(XWindowId w);

 private:
  struct Calls;
  const Calls* calls_ = nullptr;
  void* display_ = nullptr;
};

}  // namespace korvane::test
