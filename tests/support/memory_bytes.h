// Every byte of every plane of display memory, to show that a drawing left memory alone or that
// two ways of drawing left the same bits.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/display_memory.h"

namespace korvane::test {

inline std::vector<uint8_t> AllOfMemory(const DisplayMemory& memory) {
  std::vector<uint8_t> bytes;
  bytes.reserve(4 * kPlaneBytes);
  for (int plane = 0; plane < 4; ++plane) {
    for (int64_t a = 0; a < kPlaneBytes; ++a) bytes.push_back(memory.PlaneByte(a, plane));
  }
  return bytes;
}

}  // namespace korvane::test
