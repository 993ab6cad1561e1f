// Measurements of the desktop machine that the game itself does not carry: how well its waits
// keep to the clock, and how soon and how whole its sounds are heard. Each prints its figures
// and returns the program's exit code.
#pragma once

#include "backends/desktop/desktop_options.h"

namespace korvane {

// A fixed sequence of the game's kinds of waits over `seconds`, measured against the clock.
int RunPacingBench(const DesktopOptions& options, int seconds);

// Clicks and tones after silences and while sound goes on, over `seconds`.
int RunSoundBench(const DesktopOptions& options, int seconds);

// `presses` keys pressed through the X server, each timed until the frame shows its answer.
int RunKeyBench(const DesktopOptions& options, int presses);

// The scripted player's look at the game's X window: prints "X Y", a window position where a
// click places a BLUE piece that captures, or nothing.
int RunMoveFinder(unsigned long window);
// A bare SDL2 window asleep in SDL_WaitEvent until closed (see sdl_wait.cpp).
int RunSdlWait();
// The machine waiting for a key with SDL's virtual pad connected and idle (none with
// --no-gamepad), until SIGTERM (see pad_wait.cpp).
int RunPadWait(const DesktopOptions& options);

}  // namespace korvane
