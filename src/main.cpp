// KORVANE: BLUE against RED and GREEN on a 16 x 11 board.
#include <string>
#include <vector>

#include "backends/desktop/desktop_main.h"
#include "backends/headless/headless_main.h"
#include "game/program_start.h"
#include "platform/os.h"

int main(int argc, char** argv) {
  // Started from a console, the window program still answers there (--help, errors, the
  // automation mode's lines).
  korvane::os::UseParentConsole();
  // The arguments as UTF-8 on every system; the machines parse these.
  std::vector<std::string> args = korvane::os::ProgramArguments(argc, argv);
  std::vector<char*> arg_pointers;
  for (std::string& arg : args) arg_pointers.push_back(arg.data());
  arg_pointers.push_back(nullptr);
  const int count = static_cast<int>(args.size());
  char** const utf8_argv = arg_pointers.data();

  const korvane::Program program = [](korvane::Machine& m) { return korvane::ProgramStart(m); };
  for (int i = 1; i < count; ++i) {
    if (args[i] == "--headless") return korvane::RunHeadless(count, utf8_argv, program);
  }
  return korvane::RunDesktop(count, utf8_argv, program);
}
