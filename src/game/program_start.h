// The program's entry on any machine.
#pragma once

#include "platform/machine.h"

namespace korvane {

// From the test for the picture files to the return to the text screen; the exit code.
int ProgramStart(Machine& m);

}  // namespace korvane
