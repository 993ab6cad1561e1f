#include "backends/desktop/desktop_main.h"

#include <cstdio>

namespace korvane {

int RunDesktop(int, char**, const Program&) {
  std::fprintf(stderr, "korvane: the desktop window is not built yet\n");
  return 1;
}

}  // namespace korvane
