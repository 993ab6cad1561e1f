// Where the board's squares lie on the screen: ColumnX and RowY, entries 0..20.
#pragma once

#include <array>
#include <cstdint>

namespace korvane {

struct BoardGeometry {
  std::array<int16_t, 21> ColumnX{};  // 1..18: 43, 77, ... 621; others 0
  std::array<int16_t, 21> RowY{};     // 1..12: 58, 82, ... 322; others 0
};

// The rectangle over board columns 7 to 10 of row 6 where notices and questions appear.
constexpr int kNoticeX1 = 247, kNoticeY1 = 178, kNoticeX2 = 382, kNoticeY2 = 201;

}  // namespace korvane
