// The desktop machine's entry: the game in an SDL2 window.
#pragma once

#include "platform/machine_program.h"

namespace korvane {

// Runs the program in a window with the command line's options; returns the exit code.
int RunDesktop(int argc, char** argv, const Program& program);

}  // namespace korvane
