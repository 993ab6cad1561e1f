// PCX picture files: the loader the game draws with, and the writer our picture tool uses.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/display_memory.h"

namespace korvane {

// Decodes `file` (the whole file's bytes) onto `page` of display memory with its first pixel
// at (x, y). Returns 0, or -2 when the file is not a picture file (shorter than its header or
// a first byte other than 10). Never writes outside display memory.
int DecodePcx(std::span<const uint8_t> file, DisplayMemory& memory, int32_t page, int x, int y);

// Encodes a width x height picture of colour numbers (row by row) as a 4-plane, run-length
// encoded PCX file. The same picture always gives the same bytes.
std::vector<uint8_t> EncodePcx(int width, int height, std::span<const uint8_t> colours);

}  // namespace korvane
