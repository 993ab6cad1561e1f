// The headless machine's entry: `korvane --headless --script FILE ...`, the game on a virtual
// clock driven by a script, without a window.
#pragma once

#include "platform/machine_program.h"

namespace korvane {

// Reads the command line and the script, runs, and returns the exit code: the run's own, 1
// when a file could not be written where it would be 0, 2 for a bad option or script.
// SIGINT and SIGTERM end the run at the game's next wait.
int RunHeadless(int argc, char** argv, const Program& program);

}  // namespace korvane
