// Where the board's squares lie on the screen: ColumnX and RowY, entries 0..20.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/machine.h"

namespace korvane {

enum class SamplePoint { Main, Side, Corner };  // (x+8,y+2), (x+2,y+8), (x+2,y+2)
constexpr int kSamplePoints = 3;

// Where in its square each sample point lies.
struct SampleOffset {
  int dx, dy;
};
constexpr SampleOffset OffsetOf(SamplePoint point) {
  switch (point) {
    case SamplePoint::Main:
      return {8, 2};
    case SamplePoint::Side:
      return {2, 8};
    case SamplePoint::Corner:
      return {2, 2};
  }
  return {8, 2};
}

// Where each square's sample points lie in display memory, table[point][column * 21 + row],
// for the column and row tables given.
using SamplePixelTable = std::array<std::array<PixelSpot, 21 * 21>, kSamplePoints>;
constexpr SamplePixelTable SamplePixelsOf(const std::array<int16_t, 21>& column_x,
                                          const std::array<int16_t, 21>& row_y) {
  SamplePixelTable table{};
  for (int point = 0; point < kSamplePoints; ++point) {
    const SampleOffset at = OffsetOf(static_cast<SamplePoint>(point));
    for (int column = 0; column < 21; ++column) {
      for (int row = 0; row < 21; ++row) {
        table[static_cast<std::size_t>(point)][static_cast<std::size_t>(column * 21 + row)] = Machine::SpotOfPixel(
            column_x[static_cast<std::size_t>(column)] + at.dx, row_y[static_cast<std::size_t>(row)] + at.dy);
      }
    }
  }
  return table;
}
inline constexpr SamplePixelTable kUnbuiltSamplePixels = SamplePixelsOf({}, {});

struct BoardGeometry {
  std::array<int16_t, 21> ColumnX{};  // 1..18: 43, 77, ... 621; others 0
  std::array<int16_t, 21> RowY{};     // 1..12: 58, 82, ... 322; others 0

  constexpr BoardGeometry() : sample_pixels_(kUnbuiltSamplePixels) {}
  // The pixel of page 0 that sample point `point` of square (column, row) is, both 0..20.
  PixelSpot SamplePixel(SamplePoint point, int column, int row) const {
    return sample_pixels_[static_cast<std::size_t>(point)][static_cast<std::size_t>(column * 21 + row)];
  }
  // All of them for one sample point, square (column, row) at column * 21 + row.
  const PixelSpot* SamplePixels(SamplePoint point) const {
    return sample_pixels_[static_cast<std::size_t>(point)].data();
  }
  // Finds the sample points' pixels anew from ColumnX and RowY: after every change to them.
  constexpr void FindSamplePixels() { sample_pixels_ = SamplePixelsOf(ColumnX, RowY); }

 private:
  // The rules read the squares' sample points more than anything else: where each lies in
  // display memory is found once, with the tables.
  SamplePixelTable sample_pixels_;
};

// The rectangle over board columns 7 to 10 of row 6 where notices and questions appear.
constexpr int kNoticeX1 = 247, kNoticeY1 = 178, kNoticeX2 = 382, kNoticeY2 = 201;

}  // namespace korvane
