#include "platform/display_memory.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cstddef>
#include <cstring>

namespace korvane {

namespace {
bool OnPage(int x, int y) { return x >= 0 && x < kScreenWidth && y >= 0 && y < kScreenHeight; }

// Byte p of kColourBytes[c] is all set when bit p of colour c is.
constexpr std::array<uint32_t, 16> MakeColourBytes() {
  std::array<uint32_t, 16> table{};
  for (int c = 0; c < 16; ++c) {
    for (int p = 0; p < 4; ++p) table[c] |= (c & (1 << p)) ? 0xFFu << (8 * p) : 0u;
  }
  return table;
}
constexpr std::array<uint32_t, 16> kColourBytes = MakeColourBytes();
}  // namespace

[[gnu::always_inline]] inline void DisplayMemory::SetPlaneBits(std::size_t address, int plane, uint8_t bits,
                                                               uint8_t mask) {
  // Byte p of a cell, in memory order (the cells are little-endian words).
  uint8_t& byte = reinterpret_cast<uint8_t*>(cells_.data())[address * 4 + static_cast<std::size_t>(plane)];
  byte = static_cast<uint8_t>((byte & ~mask) | (bits & mask));
}

uint64_t PictureColours::NewStamp() {
  // Counted across the program, so no two changes anywhere give the same stamp.
  static std::atomic<uint64_t> last{0};
  return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

DisplayMemory::DisplayMemory() = default;

void DisplayMemory::Clear() {
  cells_.fill(0);
  ++version_;
}

void DisplayMemory::SetColour(int32_t page, int x, int y, int colour) {
  if (!OnPage(x, y)) return;
  const int64_t address = static_cast<int64_t>(page) + static_cast<int64_t>(y) * kBytesPerLine + x / 8;
  if (address < 0 || address >= kPlaneBytes) return;
  const uint32_t bit = (0x80u >> (x % 8)) * 0x01010101u;  // the pixel's bit in every plane
  uint32_t& cell = cells_[static_cast<std::size_t>(address)];
  cell = (cell & ~bit) | (kColourBytes[colour & 15] & bit);
  ++version_;
}

void DisplayMemory::WritePlaneLine(int64_t line_address, int64_t x, int plane, const uint8_t* bits, int64_t count) {
  if (count <= 0 || plane < -1 || plane > 3) return;
  const int64_t byte_x = x >= 0 ? x / 8 : -((-x + 7) / 8);
  const int shift = static_cast<int>(x - byte_x * 8);
  const int64_t address = line_address + byte_x;
  const int first_plane = plane < 0 ? 0 : plane, last_plane = plane < 0 ? 3 : plane;
  ++version_;
  if (shift == 0) {
    // Whole bytes: copy the part that lies inside memory.
    const int64_t from = std::max<int64_t>(0, -address);
    const int64_t to = std::min<int64_t>(count, kPlaneBytes - address);
    if (from >= to) return;
    uint8_t* const bytes = reinterpret_cast<uint8_t*>(cells_.data());
    for (int p = first_plane; p <= last_plane; ++p) {
      uint8_t* out = bytes + static_cast<std::size_t>(address + from) * 4 + static_cast<std::size_t>(p);
      for (int64_t i = from; i < to; ++i, out += 4) *out = bits[i];
    }
    return;
  }
  // Each byte straddles two: its left part ends one byte, its right part starts the next.
  const uint8_t left_mask = static_cast<uint8_t>(0xFF >> shift);
  const uint8_t right_mask = static_cast<uint8_t>(~left_mask);
  const int64_t from = std::max<int64_t>(0, -address - 1);
  const int64_t to = std::min<int64_t>(count, kPlaneBytes - address);
  for (int p = first_plane; p <= last_plane; ++p) {
    for (int64_t i = from; i < to; ++i) {
      const int64_t a = address + i;
      const uint8_t b = bits[i];
      if (a >= 0) SetPlaneBits(static_cast<std::size_t>(a), p, static_cast<uint8_t>(b >> shift), left_mask);
      if (a + 1 < kPlaneBytes) {
        SetPlaneBits(static_cast<std::size_t>(a + 1), p, static_cast<uint8_t>(b << (8 - shift)), right_mask);
      }
    }
  }
}

void DisplayMemory::WriteCellLine(int64_t line_address, int64_t x, const uint32_t* cells, int64_t count) {
  if (count <= 0) return;
  const int64_t byte_x = x >= 0 ? x / 8 : -((-x + 7) / 8);
  const int shift = static_cast<int>(x - byte_x * 8);
  const int64_t address = line_address + byte_x;
  ++version_;
  if (shift == 0) {
    const int64_t from = std::max<int64_t>(0, -address);
    const int64_t to = std::min<int64_t>(count, kPlaneBytes - address);
    if (from >= to) return;
    std::memcpy(&cells_[static_cast<std::size_t>(address + from)], cells + from,
                static_cast<std::size_t>(to - from) * sizeof(uint32_t));
    return;
  }
  // Each cell straddles two, its left part ending one and its right part starting the next;
  // the bits a shift carries from one plane's byte into its neighbour's are masked off.
  const uint32_t left = (0xFFu >> shift) * 0x01010101u;
  const int64_t from = std::max<int64_t>(0, -address - 1);
  const int64_t to = std::min<int64_t>(count, kPlaneBytes - address);
  for (int64_t i = from; i < to; ++i) {
    const int64_t a = address + i;
    const uint32_t v = cells[i];
    if (a >= 0) {
      uint32_t& cell = cells_[static_cast<std::size_t>(a)];
      cell = (cell & ~left) | ((v >> shift) & left);
    }
    if (a + 1 < kPlaneBytes) {
      uint32_t& cell = cells_[static_cast<std::size_t>(a + 1)];
      cell = (cell & left) | ((v << (8 - shift)) & ~left);
    }
  }
}

uint8_t DisplayMemory::PlaneByte(int64_t address, int plane) const {
  if (address < 0 || address >= kPlaneBytes || plane < 0 || plane > 3) return 0;
  return static_cast<uint8_t>(cells_[static_cast<std::size_t>(address)] >> (8 * plane));
}

void DisplayMemory::CopyPage(int32_t page, std::vector<uint8_t>& out) const {
  out.resize(static_cast<std::size_t>(kScreenWidth) * kScreenHeight);
  for (int y = 0; y < kScreenHeight; ++y) {
    ReadColours(page, 0, y, &out[static_cast<std::size_t>(y) * kScreenWidth], kScreenWidth);
  }
}

// ---- Whole-byte drawing ----------------------------------------------------------------------

namespace {

static_assert(std::endian::native == std::endian::little,
              "eight colour numbers are read as one word, the first lowest");

// Eight colour numbers (the first in the lowest byte) as the four plane bytes they make, plane
// p in byte p, the first pixel in bit 7: the 8 x 8 bit square of pixels by planes is turned
// over its diagonal in three steps (as in Hacker's Delight), after the pixels are put first
// pixel highest.
inline uint32_t FourPlanes(uint64_t colours) {
  uint64_t x = __builtin_bswap64(colours);
  uint64_t t = (x ^ (x >> 7)) & 0x00AA00AA00AA00AAULL;
  x = x ^ t ^ (t << 7);
  t = (x ^ (x >> 14)) & 0x0000CCCC0000CCCCULL;
  x = x ^ t ^ (t << 14);
  t = (x ^ (x >> 28)) & 0x00000000F0F0F0F0ULL;
  x = x ^ t ^ (t << 28);
  return static_cast<uint32_t>(x);
}

// The other way: byte i of kSpread[b] is bit 7 - i of b, so one plane byte spreads to eight
// pixels with one look-up.
constexpr std::array<uint64_t, 256> MakeSpread() {
  std::array<uint64_t, 256> table{};
  for (int b = 0; b < 256; ++b) {
    for (int i = 0; i < 8; ++i) table[b] |= static_cast<uint64_t>((b >> (7 - i)) & 1) << (8 * i);
  }
  return table;
}
constexpr std::array<uint64_t, 256> kSpread = MakeSpread();

// Four neighbouring cells at once (plain C++ where the machine has no such registers).
typedef uint32_t FourCells __attribute__((vector_size(16)));

inline FourCells LoadFour(const uint32_t* at) {
  FourCells v;
  std::memcpy(&v, at, sizeof v);
  return v;
}
inline void StoreFour(uint32_t* at, FourCells v) { std::memcpy(at, &v, sizeof v); }

// The bits of byte column `column` that hold pixels x0..x1-1 of the line.
inline uint8_t ColumnMask(int64_t column, int64_t x0, int64_t x1) {
  const int64_t from = std::max<int64_t>(x0 - 8 * column, 0), to = std::min<int64_t>(x1 - 8 * column, 8);
  return static_cast<uint8_t>((0xFF >> from) & (0xFF << (8 - to)));
}

// The byte columns first..last of line y of a page that lie inside memory, as [from, to]; empty
// when from > to.
struct Columns {
  int64_t line_address, from, to;
};
inline Columns ColumnsInMemory(int32_t page, int y, int64_t first, int64_t last) {
  const int64_t line_address = static_cast<int64_t>(page) + static_cast<int64_t>(y) * kBytesPerLine;
  return {line_address, std::max(first, -line_address), std::min(last, kPlaneBytes - 1 - line_address)};
}

// Pixels x..x+count-1 cut to the page, as [x0, x1); empty when x0 >= x1.
inline void OnLine(int64_t x, int64_t count, int64_t& x0, int64_t& x1) {
  x0 = std::max<int64_t>(x, 0);
  x1 = std::min<int64_t>(x + count, kScreenWidth);
}

}  // namespace

[[gnu::always_inline]] inline void DisplayMemory::Put(std::size_t address, uint8_t mask, uint32_t planes) {
  uint32_t& cell = cells_[address];
  if (mask == 0xFF) {
    cell = planes;
    return;
  }
  const uint32_t mask4 = mask * 0x01010101u;
  cell = (cell & ~mask4) | (planes & mask4);
}

void DisplayMemory::FillRect(int32_t page, int x1, int y1, int x2, int y2, int colour) {
  x1 = std::max(x1, 0);
  y1 = std::max(y1, 0);
  x2 = std::min(x2, kScreenWidth - 1);
  y2 = std::min(y2, kScreenHeight - 1);
  if (x1 > x2 || y1 > y2) return;
  const int first = x1 / 8, last = x2 / 8;
  const uint32_t fill = kColourBytes[colour & 15];
  const uint8_t first_mask = ColumnMask(first, x1, x2 + 1), last_mask = ColumnMask(last, x1, x2 + 1);
  const int64_t top = static_cast<int64_t>(page) + static_cast<int64_t>(y1) * kBytesPerLine;
  const int64_t bottom = static_cast<int64_t>(page) + static_cast<int64_t>(y2) * kBytesPerLine;
  if (top + first >= 0 && bottom + last < kPlaneBytes) {
    // Every row inside memory: the same columns on each, with no bounds work per row.
    const uint32_t mask0 = first_mask * 0x01010101u, mask1 = last_mask * 0x01010101u;
    const int n = last - first;
    uint32_t* cells = &cells_[static_cast<std::size_t>(top + first)];
    const FourCells four = {fill, fill, fill, fill};
    for (int y = y1; y <= y2; ++y, cells += kBytesPerLine) {
      cells[0] = (cells[0] & ~mask0) | (fill & mask0);  // a single column's mask covers both ends
      if (n == 0) continue;
      int k = 1;
      for (; k + 4 <= n; k += 4) StoreFour(cells + k, four);
      for (; k < n; ++k) cells[k] = fill;
      cells[n] = (cells[n] & ~mask1) | (fill & mask1);
    }
    ++version_;
    return;
  }
  for (int y = y1; y <= y2; ++y) {
    const Columns c = ColumnsInMemory(page, y, first, last);
    if (c.from > c.to) continue;
    int64_t from = c.from, to = c.to;
    if (from == first) Put(static_cast<std::size_t>(c.line_address + from++), first_mask, fill);
    if (to == last && to >= from) Put(static_cast<std::size_t>(c.line_address + to--), last_mask, fill);
    if (from > to) continue;
    std::fill(&cells_[static_cast<std::size_t>(c.line_address + from)],
              &cells_[static_cast<std::size_t>(c.line_address + to)] + 1, fill);
  }
  ++version_;
}

void DisplayMemory::OutlineRect(int32_t page, int x1, int y1, int x2, int y2, int colour) {
  if (x1 > x2 || y1 > y2 || x1 < 0 || y1 < 0 || x2 >= kScreenWidth || y2 >= kScreenHeight || page < 0 ||
      static_cast<int64_t>(page) + y2 * kBytesPerLine + (x2 >> 3) >= kPlaneBytes) {
    OutlineRectClipped(page, x1, y1, x2, y2, colour);
    return;
  }
  const uint32_t fill = kColourBytes[colour & 15];
  const int first = x1 >> 3, n = (x2 >> 3) - first;  // x1 and x2 are on the page: no sign to mind
  const uint32_t left = (0x80u >> (x1 & 7)) * 0x01010101u, right = (0x80u >> (x2 & 7)) * 0x01010101u;
  // The pixels from x1 on in the first column and up to x2 in the last (one column: both).
  uint32_t first_mask = (0xFFu >> (x1 & 7)) * 0x01010101u;
  uint32_t last_mask = ((0xFF00u >> ((x2 & 7) + 1)) & 0xFFu) * 0x01010101u;
  if (n == 0) first_mask = last_mask = first_mask & last_mask;
  uint32_t* top = &cells_[static_cast<std::size_t>(page + y1 * kBytesPerLine + first)];
  const std::ptrdiff_t to_bottom = static_cast<std::ptrdiff_t>(y2 - y1) * kBytesPerLine;
  // The top and bottom lines (the same line when y1 = y2: it takes the same bits twice), the
  // columns between the ends whole.
  uint32_t* bottom = top + to_bottom;
  top[0] = (top[0] & ~first_mask) | (fill & first_mask);
  bottom[0] = (bottom[0] & ~first_mask) | (fill & first_mask);
  int k = 1;
  const FourCells four = {fill, fill, fill, fill};
  for (; k + 4 <= n; k += 4) {
    StoreFour(top + k, four);
    StoreFour(bottom + k, four);
  }
  for (; k < n; ++k) top[k] = bottom[k] = fill;
  top[n] = (top[n] & ~last_mask) | (fill & last_mask);
  bottom[n] = (bottom[n] & ~last_mask) | (fill & last_mask);
  // The sides between: one pixel at each end of each line, its bit set in the planes the colour
  // has and cleared in the others (one column: both pixels in it).
  const uint32_t set_left = fill & left, kept_left = ~(left & ~fill);
  const uint32_t set_right = fill & right, kept_right = ~(right & ~fill);
  uint32_t* cell = top + kBytesPerLine;
  const int rows = y2 - y1 - 1;
#pragma GCC unroll 2
  for (int row = 0; row < rows; ++row, cell += kBytesPerLine) {
    cell[0] = (cell[0] | set_left) & kept_left;
    cell[n] = (cell[n] | set_right) & kept_right;
  }
  ++version_;
}

void DisplayMemory::OutlineRectClipped(int32_t page, int x1, int y1, int x2, int y2, int colour) {
  // The four sides all take one colour, so drawing them as lines leaves what pixel by pixel would.
  FillRect(page, x1, y1, x2, y1, colour);
  FillRect(page, x1, y2, x2, y2, colour);
  FillRect(page, x1, y1, x1, y2, colour);
  FillRect(page, x2, y1, x2, y2, colour);
}

void DisplayMemory::WriteColours(int32_t page, int x, int y, const uint8_t* colours, int count) {
  int64_t x0 = 0, x1 = 0;
  OnLine(x, count, x0, x1);
  if (y < 0 || y >= kScreenHeight || x0 >= x1) return;
  const int64_t first = x0 / 8, last = (x1 - 1) / 8;
  const Columns c = ColumnsInMemory(page, y, first, last);
  if (c.from > c.to) return;
  // Byte column b shows colours[8b - x ...]. Whole columns read their eight at once; an end
  // column reads the eight nearest inside the row and shifts them into place (the bytes that
  // do not belong to it are masked off), or, in a row shorter than eight, gathers them.
  auto end_column = [&](int64_t column) {
    const int64_t at = column * 8 - x;
    const uint8_t mask = ColumnMask(column, x0, x1);
    uint64_t eight = 0;
    if (count >= 8) {
      const int64_t from = std::clamp<int64_t>(at, 0, count - 8);
      std::memcpy(&eight, colours + from, 8);
      eight = at < from ? eight << (8 * (from - at)) : eight >> (8 * (at - from));
    } else {
      for (int i = 0; i < 8; ++i) {
        if (mask & (0x80 >> i)) eight |= static_cast<uint64_t>(colours[at + i]) << (8 * i);
      }
    }
    Put(static_cast<std::size_t>(c.line_address + column), mask, FourPlanes(eight));
  };
  int64_t from = c.from, to = c.to;
  if (from == first) end_column(from++);
  if (to == last && to >= from) end_column(to--);
  const uint8_t* source = colours + (from * 8 - x);
  for (int64_t a = c.line_address + from, end = c.line_address + to; a <= end; ++a, source += 8) {
    uint64_t eight = 0;
    std::memcpy(&eight, source, 8);
    cells_[static_cast<std::size_t>(a)] = FourPlanes(eight);
  }
  ++version_;
}

PlacedPicture PlacePicture(const PieceImage& image, int shift) {
  PlacedPicture placed;
  if (image.width <= 0 || image.height <= 0 || shift < 0 || shift > 7 ||
      image.colours.size() < static_cast<std::size_t>(image.width) * image.height) {
    return placed;
  }
  placed.width = image.width;
  placed.height = image.height;
  placed.shift = shift;
  placed.columns = (shift + image.width + 7) / 8;
  placed.stride = (placed.columns + 3) & ~3;
  placed.planes.resize(static_cast<std::size_t>(placed.stride) * image.height);
  placed.masks.resize(static_cast<std::size_t>(placed.columns));
  placed.keep.resize(static_cast<std::size_t>(placed.columns));
  for (int column = 0; column < placed.columns; ++column) {
    const uint8_t mask = ColumnMask(column, shift, shift + image.width);
    placed.masks[static_cast<std::size_t>(column)] = mask;
    placed.keep[static_cast<std::size_t>(column)] = static_cast<uint8_t>(~mask) * 0x01010101u;
  }
  std::vector<uint8_t> line(static_cast<std::size_t>(placed.columns) * 8, 0);
  for (int row = 0; row < image.height; ++row) {
    std::memcpy(&line[static_cast<std::size_t>(shift)],
                image.colours.data() + static_cast<std::size_t>(row) * image.width,
                static_cast<std::size_t>(image.width));
    for (int column = 0; column < placed.columns; ++column) {
      uint64_t eight = 0;
      std::memcpy(&eight, &line[static_cast<std::size_t>(column) * 8], 8);
      placed.planes[static_cast<std::size_t>(row) * placed.stride + column] = FourPlanes(eight);
    }
  }
  return placed;
}

namespace {

// The 24 rows of a board square's placed picture, kColumns columns wide (5 or 6, as the
// square's 34 pixels fall), from `planes` (16-byte aligned, a row every 8 cells) into `cells`
// (a row every line). The planes hold no bits outside the picture, so each cell takes
// (cell & keep) | planes, where keep is clear but at the two end columns. Columns 0..3 go as
// one group, the one or two past them as one more cell or pair.
template <int kColumns>
[[gnu::always_inline]] inline void PutSquareRows(uint32_t* cells, const uint32_t* aligned_planes, uint32_t first_keep,
                                                 uint32_t last_keep) {
  static_assert(kColumns == 5 || kColumns == 6);
  const auto* planes = static_cast<const uint32_t*>(__builtin_assume_aligned(aligned_planes, 16));
  const FourCells keep0 = {first_keep, 0, 0, 0};
  const uint64_t keep_pair = static_cast<uint64_t>(last_keep) << 32;
#pragma GCC unroll 24
  for (int row = 0; row < 24; ++row, planes += 8, cells += kBytesPerLine) {
    StoreFour(cells, (LoadFour(cells) & keep0) | LoadFour(planes));
    if constexpr (kColumns == 5) {
      cells[4] = (cells[4] & last_keep) | planes[4];
    } else {
      uint64_t c, p;
      std::memcpy(&c, cells + 4, 8);
      std::memcpy(&p, planes + 4, 8);
      c = (c & keep_pair) | p;
      std::memcpy(cells + 4, &c, 8);
    }
  }
}

// The same for any width of `columns` cells, `stride` cells a row of `planes`, `keep` one a column.
void PutAnyRows(uint32_t* cells, const uint32_t* planes, int rows, int columns, int stride, const uint32_t* keep) {
  for (int row = 0; row < rows; ++row, planes += stride, cells += kBytesPerLine) {
    if (columns < 4) {
      for (int k = 0; k < columns; ++k) cells[k] = (cells[k] & keep[k]) | planes[k];
      continue;
    }
    // Groups of four, the last one drawn back to end at the last column: a cell put twice
    // takes the same value the second time.
    for (int k = 0;; k += 4) {
      if (k > columns - 4) k = columns - 4;
      StoreFour(cells + k, (LoadFour(cells + k) & LoadFour(keep + k)) | LoadFour(planes + k));
      if (k == columns - 4) break;
    }
  }
}

}  // namespace

void DisplayMemory::PutPlaced(int32_t page, const PlacedPicture& picture, int x, int y) {
  const int columns = picture.columns, height = picture.height;
  const int q = x >> 3;
  if (static_cast<unsigned>(x) < static_cast<unsigned>(kScreenWidth) && static_cast<unsigned>(y) < kScreenHeight &&
      page >= 0 && columns > 0 && (x & 7) == picture.shift && q + columns <= kBytesPerLine &&
      y + height <= kScreenHeight &&
      static_cast<int64_t>(page) + (y + height - 1) * kBytesPerLine + q + columns <= kPlaneBytes) {
    // All of it on the page and in memory, as the board's squares always are: their two widths
    // and their height are known here, so the rows are put without a loop.
    uint32_t* cells = &cells_[static_cast<std::size_t>(page + y * kBytesPerLine + q)];
    const uint32_t* planes = picture.planes.data();
    const uint32_t* keep = picture.keep.data();
    ++version_;
    // The planes' rows start on 16-byte boundaries wherever the allocator gives such blocks.
    const bool aligned = (reinterpret_cast<std::uintptr_t>(planes) & 15) == 0;
    if (height == 24 && columns == 5 && aligned) {
      PutSquareRows<5>(cells, planes, keep[0], keep[4]);
    } else if (height == 24 && columns == 6 && aligned) {
      PutSquareRows<6>(cells, planes, keep[0], keep[5]);
    } else {
      PutAnyRows(cells, planes, height, columns, picture.stride, keep);
    }
    return;
  }
  PutPlacedClipped(page, picture, x, y);
}

void DisplayMemory::PutPlacedClipped(int32_t page, const PlacedPicture& picture, int x, int y) {
  if (picture.columns <= 0) return;
  const int64_t q = (static_cast<int64_t>(x) - picture.shift) / 8;  // the byte column of the first pixel
  if (q * 8 + picture.shift != x) return;                           // not the picture's alignment
  const int64_t first = std::max<int64_t>(q, 0), last = std::min<int64_t>(q + picture.columns - 1, kBytesPerLine - 1);
  if (first > last) return;
  const int row_from = std::max(0, -y), row_to = std::min(picture.height, kScreenHeight - y);
  if (row_from >= row_to) return;
  const int64_t top = static_cast<int64_t>(page) + static_cast<int64_t>(y + row_from) * kBytesPerLine;
  const int64_t bottom = static_cast<int64_t>(page) + static_cast<int64_t>(y + row_to - 1) * kBytesPerLine;
  if (top + first >= 0 && bottom + last < kPlaneBytes) {
    // Every row lies inside memory. Only the picture's first and last columns can hold pixels
    // that are not the picture's, so the columns between take their four planes whole.
    const int64_t k0 = first - q, k1 = last - q;  // the picture's columns that are put
    const uint32_t* planes = &picture.planes[static_cast<std::size_t>(row_from) * picture.stride + k0];
    uint32_t* cells = &cells_[static_cast<std::size_t>(top + first)];
    const int rows = row_to - row_from;
    const int columns = static_cast<int>(k1 - k0) + 1;
    const uint32_t* keep = &picture.keep[static_cast<std::size_t>(k0)];
    PutAnyRows(cells, planes, rows, columns, picture.stride, keep);
    ++version_;
    return;
  }
  for (int row = row_from; row < row_to; ++row) {
    const Columns c = ColumnsInMemory(page, y + row, first, last);
    const uint32_t* planes = &picture.planes[static_cast<std::size_t>(row) * picture.stride];
    for (int64_t column = c.from; column <= c.to; ++column) {
      Put(static_cast<std::size_t>(c.line_address + column), picture.masks[static_cast<std::size_t>(column - q)],
          planes[column - q]);
    }
  }
  ++version_;
}

void DisplayMemory::ReadColours(int32_t page, int x, int y, uint8_t* out, int count) const {
  if (count <= 0) return;
  std::memset(out, 0, static_cast<std::size_t>(count));
  int64_t x0 = 0, x1 = 0;
  OnLine(x, count, x0, x1);
  if (y < 0 || y >= kScreenHeight || x0 >= x1) return;
  const Columns c = ColumnsInMemory(page, y, x0 / 8, (x1 - 1) / 8);
  if (c.from > c.to) return;
  alignas(8) uint8_t line[kScreenWidth];
  for (int64_t column = c.from; column <= c.to; ++column) {
    const auto a = static_cast<std::size_t>(c.line_address + column);
    const uint32_t cell = cells_[a];
    const uint64_t eight = kSpread[cell & 0xFF] | kSpread[(cell >> 8) & 0xFF] << 1 | kSpread[(cell >> 16) & 0xFF] << 2 |
                           kSpread[cell >> 24] << 3;
    std::memcpy(&line[column * 8], &eight, 8);
  }
  const int64_t from = std::max(x0, c.from * 8), to = std::min(x1, c.to * 8 + 8);
  std::memcpy(out + (from - x), &line[from], static_cast<std::size_t>(to - from));
}

namespace {

// Sixteen bytes at a time in the compilers' own vector types, which every target builds
// (whole registers where it has them, plain words where not).
using Bytes16 = uint8_t __attribute__((vector_size(16)));
using Pairs16 = uint16_t __attribute__((vector_size(16)));
using Cells4 = uint32_t __attribute__((vector_size(16)));

// The same 16 bytes seen as another vector type (std::bit_cast is not in every library the
// game is built with).
template <typename To, typename From>
inline To As(From from) {
  static_assert(sizeof(To) == sizeof(From));
  To to;
  std::memcpy(&to, &from, sizeof to);
  return to;
}

inline Bytes16 EveryByte(uint8_t value) {
  Bytes16 v;
  std::memset(&v, value, sizeof v);
  return v;
}
inline Bytes16 LoadBytes16(const uint8_t* from) {
  Bytes16 v;
  std::memcpy(&v, from, sizeof v);
  return v;
}
inline Cells4 LoadCells4(const uint32_t* from) {
  Cells4 v;
  std::memcpy(&v, from, sizeof v);
  return v;
}
inline void StoreCells4(uint32_t* to, Cells4 v) { std::memcpy(to, &v, sizeof v); }

// Bytes 0..7 (low) or 8..15 (high) of a and b taken in turn, a's first; the same for pairs.
inline Bytes16 LowBytes(Bytes16 a, Bytes16 b) {
  return __builtin_shufflevector(a, b, 0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5, 21, 6, 22, 7, 23);
}
inline Bytes16 HighBytes(Bytes16 a, Bytes16 b) {
  return __builtin_shufflevector(a, b, 8, 24, 9, 25, 10, 26, 11, 27, 12, 28, 13, 29, 14, 30, 15, 31);
}
inline Bytes16 LowPairs(Bytes16 a, Bytes16 b) {
  return As<Bytes16>(__builtin_shufflevector(As<Pairs16>(a), As<Pairs16>(b), 0, 8, 1, 9, 2, 10, 3, 11));
}
inline Bytes16 HighPairs(Bytes16 a, Bytes16 b) {
  return As<Bytes16>(__builtin_shufflevector(As<Pairs16>(a), As<Pairs16>(b), 4, 12, 5, 13, 6, 14, 7, 15));
}

// Four byte columns' pattern bytes, 16 rows each, as the rows' four cells: put(row, set) gets
// row `row` with each column's byte in all four bytes of its cell.
template <int kRows, typename Put>
[[gnu::always_inline]] inline void SpreadRows(Bytes16 a, Bytes16 b, Bytes16 c, Bytes16 d, Put put) {
  // Each quarter holds four rows, a row as the four columns' bytes.
  auto quarter = [&put](Bytes16 rows4, int row) {
    const Bytes16 low = LowBytes(rows4, rows4), high = HighBytes(rows4, rows4);
    put(row, As<Cells4>(LowPairs(low, low)));
    if (row + 1 < kRows) put(row + 1, As<Cells4>(HighPairs(low, low)));
    if (row + 2 < kRows) put(row + 2, As<Cells4>(LowPairs(high, high)));
    if (row + 3 < kRows) put(row + 3, As<Cells4>(HighPairs(high, high)));
  };
  const Bytes16 ab_low = LowBytes(a, b), cd_low = LowBytes(c, d);
  quarter(LowPairs(ab_low, cd_low), 0);
  quarter(HighPairs(ab_low, cd_low), 4);
  if constexpr (kRows > 8) {
    const Bytes16 ab_high = HighBytes(a, b), cd_high = HighBytes(c, d);
    quarter(LowPairs(ab_high, cd_high), 8);
    quarter(HighPairs(ab_high, cd_high), 12);
  }
}

// Text whose every cell lies on the page and in memory, each glyph's kRows rows in 16 bytes of
// its own. Four byte columns at a time: their rows' cells are stored whole, and merged with
// memory only where a column is partly the text's or a colour is clear.
template <bool kOpaque, int kRows, bool kShifted>
void DrawGlyphColumns(uint32_t* first_cell, int shift, const uint8_t* glyphs, int count, int on_colour,
                      int off_colour) {
  const uint32_t on = on_colour >= 0 ? kColourBytes[on_colour & 15] : 0;
  const uint32_t off = off_colour >= 0 ? kColourBytes[off_colour & 15] : 0;
  const Cells4 colour_change = Cells4{} + (on ^ off), off_cells = Cells4{} + off;
  // Where a pixel is drawn: by its bit, set pixels where `on` is a colour, clear ones where `off` is.
  const uint32_t keep_on = on_colour >= 0 ? ~0u : 0u, keep_off = off_colour >= 0 ? ~0u : 0u;
  const Cells4 keep_change = Cells4{} + (keep_on ^ keep_off), keep_off_cells = Cells4{} + keep_off;
  // Byte column j takes the end of glyph j - 1 and the start of glyph j (all of it when the
  // text is on the byte grid); the columns past the text's last are blank.
  const int columns = count + (kShifted ? 1 : 0);
  const Bytes16 start_mask = EveryByte(static_cast<uint8_t>(0xFF >> shift)), end_mask = ~start_mask;
  auto column = [&](Bytes16 before, Bytes16 glyph) {
    if (!kShifted) return glyph;
    const Pairs16 start = As<Pairs16>(glyph) >> shift;
    const Pairs16 end = As<Pairs16>(before) << (8 - shift);
    return (As<Bytes16>(start) & start_mask) | (As<Bytes16>(end) & end_mask);
  };
  auto glyph = [&](int k) { return k < count ? LoadBytes16(glyphs + 16 * k) : Bytes16{}; };
  // The text's pixels of column j: all but the two a text off the byte grid only reaches into.
  auto inside = [&](int j) -> uint32_t {
    if (j >= columns) return 0;
    if (kShifted && j == 0) return (0xFFu >> shift) * 0x01010101u;
    if (kShifted && j == count) return (~(0xFFu >> shift) & 0xFFu) * 0x01010101u;
    return ~0u;
  };
  Bytes16 previous{};
  for (int j = 0; j < columns; j += 4, first_cell += 4) {
    Bytes16 g0, g1, g2, g3;
    if (j + 4 <= count) {
      g0 = LoadBytes16(glyphs + 16 * j), g1 = LoadBytes16(glyphs + 16 * (j + 1));
      g2 = LoadBytes16(glyphs + 16 * (j + 2)), g3 = LoadBytes16(glyphs + 16 * (j + 3));
    } else {
      g0 = glyph(j), g1 = glyph(j + 1), g2 = glyph(j + 2), g3 = glyph(j + 3);
    }
    const Bytes16 a = column(previous, g0), b = column(g0, g1), c = column(g1, g2), d = column(g2, g3);
    previous = g3;
    const bool end_group = j == 0 || j + 4 >= columns;
    const Cells4 edges = end_group ? Cells4{inside(j), inside(j + 1), inside(j + 2), inside(j + 3)} : Cells4{} + ~0u;
    if (kOpaque && (!end_group || (edges[0] == ~0u && edges[3] == ~0u))) {
      SpreadRows<kRows>(a, b, c, d, [&](int row, Cells4 set) {
        StoreCells4(first_cell + row * kBytesPerLine, (set & colour_change) ^ off_cells);
      });
    } else if (kOpaque) {
      // Only the columns' own pixels take the colours; the rest keep what is there.
      const Cells4 kept = ~edges, change = colour_change & edges, drawn_off = off_cells & edges;
      SpreadRows<kRows>(a, b, c, d, [&](int row, Cells4 set) {
        uint32_t* cells = first_cell + row * kBytesPerLine;
        StoreCells4(cells, (LoadCells4(cells) & kept) | ((set & change) ^ drawn_off));
      });
    } else {
      SpreadRows<kRows>(a, b, c, d, [&](int row, Cells4 set) {
        uint32_t* cells = first_cell + row * kBytesPerLine;
        const Cells4 there = LoadCells4(cells), drawn = (set & colour_change) ^ off_cells;
        const Cells4 mask = ((set & keep_change) ^ keep_off_cells) & edges;
        StoreCells4(cells, there ^ ((there ^ drawn) & mask));
      });
    }
  }
}

template <int kRows>
void DrawGlyphColumns(uint32_t* first_cell, int shift, const uint8_t* glyphs, int count, int on_colour,
                      int off_colour) {
  // Text with a clear colour, seldom drawn, takes the shifting steps at every alignment.
  const bool opaque = on_colour >= 0 && off_colour >= 0;
  if (opaque && shift == 0) DrawGlyphColumns<true, kRows, false>(first_cell, 0, glyphs, count, on_colour, off_colour);
  if (opaque && shift != 0)
    DrawGlyphColumns<true, kRows, true>(first_cell, shift, glyphs, count, on_colour, off_colour);
  if (!opaque) DrawGlyphColumns<false, kRows, true>(first_cell, shift, glyphs, count, on_colour, off_colour);
}

// WebAssembly without its vector instructions spells the four-column glyph drawing out byte by
// byte, many times the size of the drawing below, which gives the same pixels: the page, whose
// every byte is downloaded, draws text that way.
#if defined(__wasm__) && !defined(__wasm_simd128__)
constexpr bool kVectorGlyphs = false;
#else
constexpr bool kVectorGlyphs = true;
#endif

}  // namespace

void DisplayMemory::DrawPatterns(int32_t page, int x, int y, const uint8_t* patterns, int count, int on_colour,
                                 int off_colour) {
  DrawPatternRows(page, x, y, patterns, count, 1, count, 1, on_colour, off_colour);
}

void DisplayMemory::DrawPatternRows(int32_t page, int x, int y, const uint8_t* patterns, int count, int rows,
                                    std::ptrdiff_t row_step, std::ptrdiff_t column_step, int on_colour,
                                    int off_colour) {
  if (count <= 0 || rows <= 0 || (on_colour < 0 && off_colour < 0)) return;
  if (kVectorGlyphs && row_step == 1 && column_step == 16 && (rows == 8 || rows == 14 || rows == 16) && x >= 0 &&
      x + static_cast<int64_t>(count) * 8 <= kScreenWidth && y >= 0 && y + rows <= kScreenHeight) {
    // The fonts' glyphs 16 bytes apart and the whole text on the page: unless the page lies
    // partly outside memory, the four-cell stores do too.
    const int64_t top = static_cast<int64_t>(page) + static_cast<int64_t>(y) * kBytesPerLine + x / 8;
    if (top >= 0 && top + (rows - 1) * kBytesPerLine + count + 4 <= kPlaneBytes) {
      uint32_t* first_cell = &cells_[static_cast<std::size_t>(top)];
      if (rows == 8) DrawGlyphColumns<8>(first_cell, x % 8, patterns, count, on_colour, off_colour);
      if (rows == 14) DrawGlyphColumns<14>(first_cell, x % 8, patterns, count, on_colour, off_colour);
      if (rows == 16) DrawGlyphColumns<16>(first_cell, x % 8, patterns, count, on_colour, off_colour);
      ++version_;
      return;
    }
  }
  int64_t x0 = 0, x1 = 0;
  OnLine(x, static_cast<int64_t>(count) * 8, x0, x1);
  if (x0 >= x1) return;
  const int64_t first = x0 / 8, last = (x1 - 1) / 8;
  // Pattern k covers pixels x + 8k ...: byte column b takes the end of pattern b - q - 1 and
  // the start of pattern b - q, where x = 8q + shift.
  const int64_t q = x >= 0 ? x / 8 : -((-static_cast<int64_t>(x) + 7) / 8);
  const int shift = static_cast<int>(x - q * 8);
  const uint8_t keep_on = on_colour >= 0 ? 0xFF : 0x00, keep_off = off_colour >= 0 ? 0xFF : 0x00;
  // Byte p all set where plane p takes the bit.
  const uint32_t on = on_colour >= 0 ? kColourBytes[on_colour & 15] : 0;
  const uint32_t off = off_colour >= 0 ? kColourBytes[off_colour & 15] : 0;
  const bool both = on_colour >= 0 && off_colour >= 0;
  auto inside = [&](int64_t k) -> uint8_t { return k >= 0 && k < count ? 0xFF : 0; };
  auto funnel = [shift](uint8_t left, uint8_t right) {
    return shift == 0 ? right : static_cast<uint8_t>((left << (8 - shift)) | (right >> shift));
  };
  const int row_from = std::max(0, -y), row_to = std::min(rows, kScreenHeight - y);
  if (row_from >= row_to) return;
  bool drawn = false;
  for (int row = row_from; row < row_to; ++row) {
    const Columns c = ColumnsInMemory(page, y + row, first, last);
    if (c.from > c.to) continue;
    drawn = true;
    const uint8_t* row_patterns = patterns + row * row_step;
    auto pattern = [&](int64_t k) -> uint8_t { return k >= 0 && k < count ? row_patterns[k * column_step] : 0; };
    auto put = [&](int64_t column, uint8_t set, uint8_t there) {
      const auto mask = static_cast<uint8_t>(there & ((set & keep_on) | (~set & keep_off)));
      if (mask == 0) return;
      // Each plane takes the pattern, its opposite, all set or all clear: spread to four bytes.
      const uint32_t spread_set = set * 0x01010101u;
      Put(static_cast<std::size_t>(c.line_address + column), mask, (spread_set & on) | (~spread_set & off));
    };
    // The columns that take both their patterns from the text, and those at its ends.
    const int64_t whole_from = std::max(c.from, q + (shift == 0 ? 0 : 1)), whole_to = std::min(c.to, q + count - 1);
    for (int64_t column = c.from; column <= c.to && column < whole_from; ++column) {
      put(column, funnel(pattern(column - q - 1), pattern(column - q)),
          funnel(inside(column - q - 1), inside(column - q)));
    }
    if (whole_from <= whole_to) {
      uint32_t* cell = &cells_[static_cast<std::size_t>(c.line_address + whole_from)];
      const uint8_t* pattern_at = row_patterns + (whole_from - q) * column_step;
      const int64_t n = whole_to - whole_from + 1;
      if (both) {
        // Both colours: every pixel of these columns is set, so each takes its four planes whole.
        if (shift == 0) {
          for (int64_t i = 0; i < n; ++i) {
            const uint32_t spread_set = pattern_at[i * column_step] * 0x01010101u;
            cell[i] = (spread_set & on) | (~spread_set & off);
          }
        } else {
          for (int64_t i = 0; i < n; ++i) {
            const auto set = static_cast<uint8_t>((pattern_at[(i - 1) * column_step] << (8 - shift)) |
                                                  (pattern_at[i * column_step] >> shift));
            const uint32_t spread_set = set * 0x01010101u;
            cell[i] = (spread_set & on) | (~spread_set & off);
          }
        }
      } else if (shift == 0) {
        for (int64_t i = 0; i < n; ++i) put(whole_from + i, pattern_at[i * column_step], 0xFF);
      } else {
        for (int64_t i = 0; i < n; ++i) {
          put(whole_from + i,
              static_cast<uint8_t>((pattern_at[(i - 1) * column_step] << (8 - shift)) |
                                   (pattern_at[i * column_step] >> shift)),
              0xFF);
        }
      }
    }
    for (int64_t column = std::max(whole_to + 1, whole_from); column <= c.to; ++column) {
      put(column, funnel(pattern(column - q - 1), pattern(column - q)),
          funnel(inside(column - q - 1), inside(column - q)));
    }
  }
  if (drawn) ++version_;
}

}  // namespace korvane
