// Display memory drawn the slow, obvious way: every pixel on its own through SetColour and
// Colour. The whole-byte drawing of DisplayMemory must leave exactly these bits; the tests
// compare the two and the benchmarks measure one against the other.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/display_memory.h"

namespace korvane::reference {

void FillRect(DisplayMemory& memory, int32_t page, int x1, int y1, int x2, int y2, int colour);
void WriteColours(DisplayMemory& memory, int32_t page, int x, int y, const uint8_t* colours, int count);
void ReadColours(const DisplayMemory& memory, int32_t page, int x, int y, uint8_t* out, int count);
void DrawPatterns(DisplayMemory& memory, int32_t page, int x, int y, const uint8_t* patterns, int count, int on_colour,
                  int off_colour);
void CopyPage(const DisplayMemory& memory, int32_t page, std::vector<uint8_t>& out);

}  // namespace korvane::reference
