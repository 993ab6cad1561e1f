// The mouse pointer in BLUE's turn.
#include "view/pointer.h"

namespace korvane {

void ShowPointerInPlayArea(Machine& m) {
  m.MouseConfine(kPlayAreaX1, kPlayAreaY1, kPlayAreaX2, kPlayAreaY2);
  m.MouseSetPosition(kPlayAreaCentreX, kPlayAreaCentreY);
  m.MouseShow();
}

}  // namespace korvane
