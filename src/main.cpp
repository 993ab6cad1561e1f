// KORVANE: BLUE against RED and GREEN on a 16 x 11 board.
#include <cstring>

#include "backends/desktop/desktop_main.h"
#include "backends/headless/headless_main.h"
#include "game/program_start.h"

int main(int argc, char** argv) {
  const korvane::Program program = [](korvane::Machine& m) { return korvane::ProgramStart(m); };
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--headless") == 0) return korvane::RunHeadless(argc, argv, program);
  }
  return korvane::RunDesktop(argc, argv, program);
}
