// EGA display memory: four bit planes of 64 KiB, 80 bytes a pixel line, pages named by offset.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/types.h"

namespace korvane {

// A rectangle of page 0 cut into memory, one colour number per pixel.
struct PieceImage {
  int16_t width = 0;
  int16_t height = 0;
  std::vector<uint8_t> colours;  // row by row
};

class DisplayMemory {
 public:
  DisplayMemory();

  // Pixel access on the page at `page` (a byte offset). Pixels outside 0..639 x 0..349 of the
  // page are not there: reads give 0, writes do nothing. Addresses past the end of memory too.
  uint8_t Colour(int32_t page, int x, int y) const;
  void SetColour(int32_t page, int x, int y, int colour);

  // The byte at `address` in `plane`, 0 outside memory.
  uint8_t PlaneByte(int64_t address, int plane) const;
  // All of one plane at once, for checksums (0..3).
  const std::array<uint8_t, kPlaneBytes>& Plane(int plane) const { return planes_[static_cast<unsigned>(plane) & 3u]; }

  // One decoded picture line: `count` plane bytes from `bits`, for the line starting at byte
  // `line_address`, its first pixel x pixels further on (x need not be a multiple of 8). A
  // `plane` of -1 writes the same bits to all four planes. Bytes outside memory are skipped.
  void WritePlaneLine(int64_t line_address, int64_t x, int plane, const uint8_t* bits, int64_t count);

  // Eight pixels of row y of a page from x on, for text: pixel i is bit 7 - i of `pattern`;
  // set bits get `on_colour`, clear bits `off_colour`, and a colour below 0 leaves its pixels
  // as they are. Pixels off the page are not drawn.
  void DrawPattern8(int32_t page, int x, int y, uint8_t pattern, int on_colour, int off_colour);

  void Clear();  // every plane byte 0, as a mode switch leaves it

  // Whole-page helpers for snapshots and presentation: 640 x 350 colour numbers.
  void CopyPage(int32_t page, std::vector<uint8_t>& out) const;

  // Counts every change, so a presenter can tell whether anything was drawn.
  uint64_t Version() const { return version_; }

 private:
  std::array<std::array<uint8_t, kPlaneBytes>, 4> planes_{};
  uint64_t version_ = 0;
};

}  // namespace korvane
