#include "backends/headless/automation.h"

#include <cstdio>

#include "backends/headless/headless_machine.h"

namespace korvane {

int RunHeadless(int, char**, const Program& program) {
  // Placeholder until the script driver lands: runs the program with no input.
  HeadlessMachine machine(".");
  try {
    return program(machine);
  } catch (const MachineStop& stop) {
    std::printf("stopped with code %d\n", stop.exit_code);
    return stop.exit_code;
  }
}

}  // namespace korvane
