// The automation mode: `korvane --headless --script FILE ...` runs the program on the
// headless machine from a script.
#pragma once

#include "platform/machine.h"
#include "platform/program.h"

namespace korvane {

// Runs the automation mode with the program's command line; returns the exit code.
int RunHeadless(int argc, char** argv, const Program& program);

}  // namespace korvane
