#include "game/program.h"

namespace korvane {

// Placeholder until the game lands: a test screen that waits for a key.
int ProgramStart(Machine& m) {
  m.SetGraphicsMode();
  m.SelectFont8x16();
  m.TextAtCell("KORVANE", 10, 37, 15, 1);
  m.WaitKeyFrom("");
  m.SetTextMode();
  m.Text().Clear();
  return 0;
}

}  // namespace korvane
