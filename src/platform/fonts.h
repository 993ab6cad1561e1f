// The three PC fonts of code page 437, 8 pixels wide, compiled into the program.
#pragma once

#include <cstdint>

namespace korvane {

// Row r of glyph c of a font of height h is kFontNxh[c * h + r], bit 7 the leftmost pixel.
extern const uint8_t kFont8x8[256 * 8];
extern const uint8_t kFont8x14[256 * 14];
extern const uint8_t kFont8x16[256 * 16];

const uint8_t* FontTable(int height);  // 8, 14 or 16

}  // namespace korvane
