// The square at a place in board order.
#include "state/board_order.h"

namespace korvane {

Square SquareAtIndex(int index) {
  return {static_cast<int16_t>(index / kBoardRows + 1), static_cast<int16_t>(index % kBoardRows + 1)};
}

}  // namespace korvane
