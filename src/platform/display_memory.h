// EGA display memory: four bit planes of 64 KiB, 80 bytes a pixel line, pages named by offset.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

#include "platform/types.h"

namespace korvane {

// A picture's colour numbers, row by row. They carry a stamp that every change gives anew and
// a copy keeps: two of them with the same stamp hold the same colours, so a picture made ready
// for the screen is known to be still good without looking at its pixels again. They can be
// read freely; they change only by assignment, resize or one pixel at a time.
class PictureColours {
 public:
  // One pixel's place, to be read or set.
  class Pixel {
   public:
    Pixel& operator=(uint8_t colour) {
      owner_->colours_[at_] = colour;
      owner_->stamp_ = NewStamp();
      return *this;
    }
    Pixel& operator=(const Pixel& other) { return *this = static_cast<uint8_t>(other); }
    operator uint8_t() const { return owner_->colours_[at_]; }

   private:
    friend class PictureColours;
    Pixel(PictureColours* owner, std::size_t at) : owner_(owner), at_(at) {}
    PictureColours* owner_;
    std::size_t at_;
  };

  PictureColours() = default;
  PictureColours(std::vector<uint8_t> colours) : colours_(std::move(colours)), stamp_(NewStamp()) {}
  PictureColours(std::initializer_list<uint8_t> colours) : colours_(colours), stamp_(NewStamp()) {}
  PictureColours(const PictureColours&) = default;
  PictureColours(PictureColours&& other) noexcept : colours_(std::move(other.colours_)), stamp_(other.stamp_) {
    other.colours_.clear();
    other.stamp_ = NewStamp();
  }
  PictureColours& operator=(const PictureColours&) = default;
  PictureColours& operator=(PictureColours&& other) noexcept {
    if (this != &other) {
      colours_ = std::move(other.colours_);
      stamp_ = other.stamp_;
      other.colours_.clear();
      other.stamp_ = NewStamp();
    }
    return *this;
  }
  PictureColours& operator=(std::vector<uint8_t> colours) {
    colours_ = std::move(colours);
    stamp_ = NewStamp();
    return *this;
  }
  PictureColours& operator=(std::initializer_list<uint8_t> colours) {
    colours_ = colours;
    stamp_ = NewStamp();
    return *this;
  }

  std::size_t size() const { return colours_.size(); }
  bool empty() const { return colours_.empty(); }
  const uint8_t* data() const { return colours_.data(); }
  uint8_t operator[](std::size_t i) const { return colours_[i]; }
  Pixel operator[](std::size_t i) { return Pixel(this, i); }
  std::vector<uint8_t>::const_iterator begin() const { return colours_.begin(); }
  std::vector<uint8_t>::const_iterator end() const { return colours_.end(); }
  operator const std::vector<uint8_t>&() const { return colours_; }
  friend bool operator==(const PictureColours& a, const PictureColours& b) { return a.colours_ == b.colours_; }

  void resize(std::size_t n, uint8_t colour = 0) {
    colours_.resize(n, colour);
    stamp_ = NewStamp();
  }
  void assign(std::size_t n, uint8_t colour) {
    colours_.assign(n, colour);
    stamp_ = NewStamp();
  }

  uint64_t Stamp() const { return stamp_; }

 private:
  static uint64_t NewStamp();

  std::vector<uint8_t> colours_;
  uint64_t stamp_ = 0;  // the empty colours' own
};

// A rectangle of page 0 cut into memory, one colour number per pixel.
struct PieceImage {
  int16_t width = 0;
  int16_t height = 0;
  PictureColours colours;  // row by row
};

// A picture made ready to be put at x positions of one alignment (x % 8 == shift, counted from
// the left even for negative x): each row as the byte columns it covers, from the one that
// holds its first pixel, with the four planes' bits of each (plane p in byte p) and the mask
// of the picture's own pixels in it, the same for every row.
struct PlacedPicture {
  int width = 0;
  int height = 0;
  int shift = 0;
  int columns = 0;               // byte columns a row covers
  int stride = 0;                // cells a row takes in `planes`: `columns` rounded up to four
  std::vector<uint32_t> planes;  // row by row, `stride` each, `columns` of them used
  std::vector<uint8_t> masks;    // one a column
  std::vector<uint32_t> keep;    // one a column: the bits of every plane that are not the picture's
};

PlacedPicture PlacePicture(const PieceImage& image, int shift);

// Where one pixel of a page lies in display memory, found once for a pixel that is read over
// and over (the board's sample points): its byte's address and the pixel's bit in the byte. A
// pixel off the page or outside memory is nowhere and reads 0: its bit is past all of a cell's.
struct PixelSpot {
  static constexpr uint8_t kNowhere = 32;
  uint16_t address = 0;
  uint8_t bit = kNowhere;
};

// A colour as the four planes hold it at one pixel: bit p of the colour in bit 8p. Two pixels
// have the same colour exactly when these are the same, so a rule that only compares colours
// need not work out their numbers. A number that is no colour (below 0, above 15) gives a value
// no pixel has.
constexpr uint32_t PlaneBitsOf(int colour) {
  if (colour < 0 || colour > 15) return ~0u;
  // One multiplication by 2^0 + 2^7 + 2^14 + 2^21: bit p of the colour times 2^(7p) lands at
  // bit 8p; the other products land on bits the mask clears, and no two of them overlap.
  return (static_cast<uint32_t>(colour) * 0x00204081u) & 0x01010101u;
}

class DisplayMemory {
 public:
  DisplayMemory();

  // Pixel access on the page at `page` (a byte offset). Pixels outside 0..639 x 0..349 of the
  // page are not there: reads give 0, writes do nothing. Addresses past the end of memory too.
  uint8_t Colour(int32_t page, int x, int y) const;
  // The same pixel as Colour(page, x, y) reads, when spot is SpotOf(page, x, y).
  static constexpr PixelSpot SpotOf(int32_t page, int x, int y);
  uint8_t ColourAt(PixelSpot spot) const;
  // The pixel's colour as memory holds it, bit p of the colour in bit 8p (PlaneBitsOf).
  uint32_t PlaneBitsAt(PixelSpot spot) const;
  void SetColour(int32_t page, int x, int y, int colour);

  // The byte at `address` in `plane`, 0 outside memory.
  uint8_t PlaneByte(int64_t address, int plane) const;
  // All of memory at once, for checksums: cell a holds byte a of plane p in its byte p.
  const std::array<uint32_t, kPlaneBytes>& Cells() const { return cells_; }

  // One decoded picture line: `count` plane bytes from `bits`, for the line starting at byte
  // `line_address`, its first pixel x pixels further on (x need not be a multiple of 8). A
  // `plane` of -1 writes the same bits to all four planes. Bytes outside memory are skipped.
  void WritePlaneLine(int64_t line_address, int64_t x, int plane, const uint8_t* bits, int64_t count);
  // The same for the four planes of a line at once: byte p of each of the `count` cells is
  // plane p's byte. Leaves what four WritePlaneLine calls, one a plane, would leave.
  void WriteCellLine(int64_t line_address, int64_t x, const uint32_t* cells, int64_t count);

  // Whole-byte drawing: each works on the four planes a byte (8 pixels) at a time, with masks
  // at the ends, and leaves exactly the bits that setting its pixels one by one would leave.
  // Pixels off the page (0..639 x 0..349) are not drawn, bytes outside memory are skipped.

  // The rectangle x1..x2 x y1..y2 (inclusive, nothing when x1 > x2 or y1 > y2) in `colour`.
  void FillRect(int32_t page, int x1, int y1, int x2, int y2, int colour);
  // The edge of that rectangle, one pixel wide, in `colour`.
  void OutlineRect(int32_t page, int x1, int y1, int x2, int y2, int colour);
  // `count` pixels of row y from x on take the colour numbers `colours` (their low 4 bits).
  void WriteColours(int32_t page, int x, int y, const uint8_t* colours, int count);
  // The colour numbers of `count` pixels of row y from x on; pixels off the page read 0.
  void ReadColours(int32_t page, int x, int y, uint8_t* out, int count) const;
  // A placed picture with its top-left pixel at (x, y); x % 8 must be the picture's shift.
  void PutPlaced(int32_t page, const PlacedPicture& picture, int x, int y);
  // A row of text: `count` patterns of 8 pixels side by side from x on, pixel i of a pattern
  // its bit 7 - i; set bits get `on_colour`, clear bits `off_colour`, and a colour below 0
  // leaves its pixels as they are.
  void DrawPatterns(int32_t page, int x, int y, const uint8_t* patterns, int count, int on_colour, int off_colour);
  // The same for `rows` rows from y down, pattern k of row r at patterns[r * row_step +
  // k * column_step] (row by row, or each glyph's rows together). Glyphs of 8, 14 or 16 rows
  // held 16 bytes apart (row_step 1, column_step 16) are drawn fastest: 16 bytes are read for
  // each, those past its rows unused.
  void DrawPatternRows(int32_t page, int x, int y, const uint8_t* patterns, int count, int rows,
                       std::ptrdiff_t row_step, std::ptrdiff_t column_step, int on_colour, int off_colour);

  void Clear();  // every plane byte 0, as a mode switch leaves it

  // Whole-page helpers for snapshots and presentation: 640 x 350 colour numbers.
  void CopyPage(int32_t page, std::vector<uint8_t>& out) const;

  // Counts every change, so a presenter can tell whether anything was drawn.
  uint64_t Version() const { return version_; }

 private:
  // The pixels of `mask` in the byte at `address` (inside memory) take the bits of `planes`,
  // plane p's in byte p.
  void Put(std::size_t address, uint8_t mask, uint32_t planes);
  void SetPlaneBits(std::size_t address, int plane, uint8_t bits, uint8_t mask);
  // PutPlaced for a picture that reaches past the page or memory, or is not at its alignment.
  [[gnu::noinline]] void PutPlacedClipped(int32_t page, const PlacedPicture& picture, int x, int y);
  // OutlineRect for a rectangle that reaches past the page or memory.
  [[gnu::noinline]] void OutlineRectClipped(int32_t page, int x1, int y1, int x2, int y2, int colour);

  // The four planes side by side: byte p of cell a is byte a of plane p, so the eight pixels
  // of one address are read and written at once.
  std::array<uint32_t, kPlaneBytes> cells_{};
  uint64_t version_ = 0;
};

constexpr PixelSpot DisplayMemory::SpotOf(int32_t page, int x, int y) {
  if (x < 0 || x >= kScreenWidth || y < 0 || y >= kScreenHeight) return {};
  const int64_t address = static_cast<int64_t>(page) + static_cast<int64_t>(y) * kBytesPerLine + x / 8;
  if (address < 0 || address >= kPlaneBytes) return {};
  return {static_cast<uint16_t>(address), static_cast<uint8_t>(7 - x % 8)};
}

[[gnu::always_inline]] inline uint32_t DisplayMemory::PlaneBitsAt(PixelSpot spot) const {
  // Shifted as a 64-bit word, a pixel that is nowhere shifts every bit out: no test needed.
  return static_cast<uint32_t>((static_cast<uint64_t>(cells_[spot.address]) >> spot.bit) & 0x01010101u);
}

[[gnu::always_inline]] inline uint8_t DisplayMemory::ColourAt(PixelSpot spot) const {
  // The pixel's bit of each plane, gathered into bits 24..27 by one multiplication.
  return static_cast<uint8_t>(((PlaneBitsAt(spot) * 0x01020408u) >> 24) & 15);
}

inline uint8_t DisplayMemory::Colour(int32_t page, int x, int y) const { return ColourAt(SpotOf(page, x, y)); }

}  // namespace korvane
