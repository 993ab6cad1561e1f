/*
 * Defines three font tables of 256 glyphs, one zero byte per row.
 */
#include "platform/fonts.h"

namespace korvane {
const uint8_t kFont8x8[256 * 8] = {};
const uint8_t kFont8x14[256 * 14] = {};
const uint8_t kFont8x16[256 * 16] = {};
}  // namespace korvane
