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

}  // namespace korvane
