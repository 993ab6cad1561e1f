// PCX picture files: the loader the game draws with, and the writer our picture tool uses.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "platform/display_memory.h"

namespace korvane {

// Decodes `file` (the whole file's bytes) onto `page` of display memory with its first pixel
// at (x, y). Returns 0, or -2 when the file is not a picture file (shorter than its header or
// a first byte other than 10). Never writes outside display memory.
int DecodePcx(std::span<const uint8_t> file, DisplayMemory& memory, int32_t page, int x, int y);

// A picture file decoded into what it puts in display memory, to be put again.
struct DecodedPcx {
  int result = -2;  // what DecodePcx returns for the file
  int bytes_per_line = 0;
  int64_t rows = 0;             // whole rows: every plane line there
  std::vector<uint32_t> cells;  // rows x bytes_per_line, plane p's byte in byte p
  struct Line {
    int plane;  // -1 for a two-colour picture's line, which goes to all four planes
    std::vector<uint8_t> bits;
  };
  std::vector<Line> rest;  // the plane lines of a row the data ends inside, in file order
};

// Decodes `file` once; nothing when its lines would take more than `max_cells` cells.
std::optional<DecodedPcx> DecodePcxRows(std::span<const uint8_t> file, int64_t max_cells);
// Leaves what DecodePcx of the same file at (x, y) on `page` leaves.
void PutDecodedPcx(const DecodedPcx& picture, DisplayMemory& memory, int32_t page, int x, int y);

// The game loads its few pictures again at every game: each file's bytes are kept with what
// they decoded to, and bytes that are the same as a kept file's are not decoded again. The
// caller reads the file every time, so a changed file is decoded afresh.
class PcxMemo {
 public:
  // As DecodePcx.
  int Decode(std::span<const uint8_t> file, DisplayMemory& memory, int32_t page, int x, int y);

 private:
  static constexpr std::size_t kEntries = 8;
  static constexpr int64_t kMaxCells = 2 * kPlaneBytes;  // larger pictures are not kept
  struct Entry {
    std::vector<uint8_t> file;
    DecodedPcx decoded;
  };
  std::vector<Entry> entries_;
  std::size_t next_ = 0;  // the entry to give up next, once all are taken
};

// Encodes a width x height picture of colour numbers (row by row) as a 4-plane, run-length
// encoded PCX file. The same picture always gives the same bytes.
std::vector<uint8_t> EncodePcx(int width, int height, std::span<const uint8_t> colours);

}  // namespace korvane
