/*
 * Picks a font table by glyph height, falling back to 8x14.
 */
#include "platform/fonts.h"

namespace korvane {

const uint8_t* FontTable(int height) {
  switch (height) {
    case 8:
      return kFont8x8;
    case 16:
      return kFont8x16;
    default:
      return kFont8x14;
  }
}

}  // namespace korvane
