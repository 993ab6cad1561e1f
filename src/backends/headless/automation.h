// The automation mode: `korvane --headless --script FILE ...` runs the program on the
// headless machine from a script.
#pragma once

#include <functional>

#include "platform/machine.h"

namespace korvane {

using Program = std::function<int(Machine&)>;

// Runs the automation mode with the program's command line; returns the exit code.
int RunHeadless(int argc, char** argv, const Program& program);

}  // namespace korvane
