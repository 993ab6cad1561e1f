// Screen comparisons that say where two pictures part: the first pixel that differs, with
// both colour numbers, instead of a bare "not equal" or a dump of 224000 numbers.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/display_memory.h"
#include "platform/types.h"

namespace korvane::test {

// Two page copies, or any two pictures `width` pixels wide, hold the same colours.
inline ::testing::AssertionResult SamePixels(const std::vector<uint8_t>& actual, const std::vector<uint8_t>& expected,
                                             int width = kScreenWidth) {
  if (actual.size() != expected.size()) {
    return ::testing::AssertionFailure() << actual.size() << " pixels instead of " << expected.size();
  }
  for (size_t i = 0; i < actual.size(); ++i) {
    if (actual[i] != expected[i]) {
      const size_t w = static_cast<size_t>(width);
      return ::testing::AssertionFailure() << "first difference at (" << i % w << ", " << i / w << "): colour "
                                           << int{actual[i]} << " instead of " << int{expected[i]};
    }
  }
  return ::testing::AssertionSuccess();
}

inline ::testing::AssertionResult SamePixels(const PieceImage& actual, const PieceImage& expected) {
  if (actual.width != expected.width || actual.height != expected.height) {
    return ::testing::AssertionFailure() << actual.width << " x " << actual.height << " pixels instead of "
                                         << expected.width << " x " << expected.height;
  }
  return SamePixels(actual.colours, expected.colours, actual.width);
}

}  // namespace korvane::test
