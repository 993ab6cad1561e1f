#include "platform/pcx.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "platform/png_writer.h"

namespace korvane {

namespace {

constexpr size_t kHeaderBytes = 128;

}  // namespace

namespace {

// The run-length decoding: `put_line(line_no, bits, count)` is given each plane line as it is
// complete (4-plane pictures: four of them per screen row), and the part of a last line the data
// ends inside; it returns false to stop. Returns -2 for a file that is not a picture, else 0.
template <typename PutLine>
int DecodeLines(std::span<const uint8_t> file, bool& four_planes, int& bytes_per_line, PutLine put_line) {
  if (file.size() < kHeaderBytes || file[0] != 10) return -2;
  four_planes = file[65] == 4;
  bytes_per_line = file[66] | (file[67] << 8);
  if (bytes_per_line == 0) return 0;

  std::vector<uint8_t> line(static_cast<size_t>(bytes_per_line));
  int index = 0;        // bytes gathered in the current plane line
  int64_t line_no = 0;  // plane lines done
  size_t pos = kHeaderBytes;
  while (pos < file.size()) {
    const uint8_t b = file[pos++];
    int copies = 1;
    uint8_t value = b;
    if ((b & 0xC0) == 0xC0) {
      if (pos >= file.size()) break;  // a count with no data byte: the data ends here
      copies = b & 0x3F;
      value = file[pos++];
    }
    if (copies == 1) {
      line[static_cast<size_t>(index)] = value;
      if (++index == bytes_per_line) {
        if (!put_line(line_no++, line.data(), index)) return 0;
        index = 0;
      }
      continue;
    }
    // A run may go on past the end of a plane line into the next one.
    while (copies > 0) {
      const int take = std::min(copies, bytes_per_line - index);
      std::memset(line.data() + index, value, static_cast<size_t>(take));
      index += take;
      copies -= take;
      if (index == bytes_per_line) {
        if (!put_line(line_no++, line.data(), index)) return 0;
        index = 0;
      }
    }
  }
  // Data that ends inside a line: what was decoded of it is shown, the rest stays as it was.
  if (index > 0) put_line(line_no, line.data(), index);
  return 0;
}

}  // namespace

int DecodePcx(std::span<const uint8_t> file, DisplayMemory& memory, int32_t page, int x, int y) {
  // Plane lines are put on the screen as they are complete; the address arithmetic is the
  // card's, so a line longer than the screen's runs on into the next screen line, and a
  // picture taller than the page runs on below it, as far as display memory goes.
  bool four_planes = false;
  int bytes_per_line = 0;
  return DecodeLines(file, four_planes, bytes_per_line, [&](int64_t line_no, const uint8_t* bits, int count) {
    const int64_t row = four_planes ? line_no / 4 : line_no;
    const int plane = four_planes ? static_cast<int>(line_no % 4) : -1;
    memory.WritePlaneLine(static_cast<int64_t>(page) + (y + row) * kBytesPerLine, x, plane, bits, count);
    return true;
  });
}

std::optional<DecodedPcx> DecodePcxRows(std::span<const uint8_t> file, int64_t max_cells) {
  DecodedPcx d;
  bool four_planes = false;
  int bytes_per_line = 0;
  std::array<std::vector<uint8_t>, 4> pending;  // the complete plane lines of a row not yet whole
  int pending_count = 0;
  bool too_big = false;
  d.result = DecodeLines(file, four_planes, bytes_per_line, [&](int64_t, const uint8_t* bits, int count) {
    if (static_cast<int64_t>(d.cells.size()) + bytes_per_line > max_cells) {
      too_big = true;
      return false;
    }
    if (count < bytes_per_line) {  // the data ends inside this line
      d.rest.push_back({four_planes ? pending_count : -1, std::vector<uint8_t>(bits, bits + count)});
      return true;
    }
    const size_t at = d.cells.size();
    if (!four_planes) {
      d.cells.resize(at + static_cast<size_t>(count));
      uint32_t* out = d.cells.data() + at;
      for (int i = 0; i < count; ++i) out[i] = bits[i] * 0x01010101u;
      ++d.rows;
      return true;
    }
    pending[static_cast<size_t>(pending_count)].assign(bits, bits + count);
    if (++pending_count < 4) return true;
    d.cells.resize(at + static_cast<size_t>(count));
    uint32_t* out = d.cells.data() + at;
    const uint8_t *p0 = pending[0].data(), *p1 = pending[1].data(), *p2 = pending[2].data(), *p3 = pending[3].data();
    for (int i = 0; i < count; ++i) {
      out[i] = p0[i] | p1[i] << 8 | p2[i] << 16 | static_cast<uint32_t>(p3[i]) << 24;
    }
    ++d.rows;
    pending_count = 0;
    return true;
  });
  if (too_big) return std::nullopt;
  // Plane lines of a last row the data ended before its fourth line, ahead of any partial one.
  for (int p = pending_count - 1; p >= 0; --p) {
    d.rest.insert(d.rest.begin(), {p, std::move(pending[static_cast<size_t>(p)])});
  }
  d.bytes_per_line = bytes_per_line;
  return d;
}

void PutDecodedPcx(const DecodedPcx& picture, DisplayMemory& memory, int32_t page, int x, int y) {
  if (picture.result != 0) return;
  int64_t row = 0;
  for (; row < picture.rows; ++row) {
    memory.WriteCellLine(static_cast<int64_t>(page) + (y + row) * kBytesPerLine, x,
                         &picture.cells[static_cast<size_t>(row * picture.bytes_per_line)], picture.bytes_per_line);
  }
  for (const DecodedPcx::Line& line : picture.rest) {
    memory.WritePlaneLine(static_cast<int64_t>(page) + (y + row) * kBytesPerLine, x, line.plane, line.bits.data(),
                          static_cast<int64_t>(line.bits.size()));
  }
}

int PcxMemo::Decode(std::span<const uint8_t> file, DisplayMemory& memory, int32_t page, int x, int y) {
  for (const Entry& entry : entries_) {
    if (entry.file.size() == file.size() && std::equal(file.begin(), file.end(), entry.file.begin())) {
      PutDecodedPcx(entry.decoded, memory, page, x, y);
      return entry.decoded.result;
    }
  }
  std::optional<DecodedPcx> decoded = DecodePcxRows(file, kMaxCells);
  if (!decoded) return DecodePcx(file, memory, page, x, y);  // too big to keep: straight onto the page
  PutDecodedPcx(*decoded, memory, page, x, y);
  const int result = decoded->result;
  Entry entry{std::vector<uint8_t>(file.begin(), file.end()), std::move(*decoded)};
  if (entries_.size() < kEntries) {
    entries_.push_back(std::move(entry));
  } else {
    entries_[next_] = std::move(entry);
    next_ = (next_ + 1) % kEntries;
  }
  return result;
}

std::vector<uint8_t> EncodePcx(int width, int height, std::span<const uint8_t> colours) {
  const int bytes_per_line = ((width + 15) / 16) * 2;
  std::vector<uint8_t> out(kHeaderBytes, 0);
  out[0] = 10;  // ZSoft
  out[1] = 5;   // version 3.0 with palette
  out[2] = 1;   // run-length encoding
  out[3] = 1;   // bits per pixel and plane
  out[8] = static_cast<uint8_t>((width - 1) & 0xFF);
  out[9] = static_cast<uint8_t>((width - 1) >> 8);
  out[10] = static_cast<uint8_t>((height - 1) & 0xFF);
  out[11] = static_cast<uint8_t>((height - 1) >> 8);
  out[12] = 75;  // resolution, dots per inch
  out[14] = 75;
  for (int i = 0; i < 16; ++i) {
    out[16 + 3 * i] = static_cast<uint8_t>(kEgaPalette[i] >> 16);
    out[17 + 3 * i] = static_cast<uint8_t>(kEgaPalette[i] >> 8);
    out[18 + 3 * i] = static_cast<uint8_t>(kEgaPalette[i]);
  }
  out[65] = 4;
  out[66] = static_cast<uint8_t>(bytes_per_line & 0xFF);
  out[67] = static_cast<uint8_t>(bytes_per_line >> 8);
  out[68] = 1;  // colour palette

  std::vector<uint8_t> plane_line(bytes_per_line);
  for (int y = 0; y < height; ++y) {
    for (int plane = 0; plane < 4; ++plane) {
      std::fill(plane_line.begin(), plane_line.end(), 0);
      for (int x = 0; x < width; ++x) {
        if (colours[static_cast<size_t>(y) * width + x] & (1 << plane)) {
          plane_line[x / 8] = static_cast<uint8_t>(plane_line[x / 8] | (0x80 >> (x % 8)));
        }
      }
      for (int i = 0; i < bytes_per_line;) {
        const uint8_t value = plane_line[i];
        int run = 1;
        while (i + run < bytes_per_line && run < 63 && plane_line[i + run] == value) ++run;
        if (run > 1 || (value & 0xC0) == 0xC0) out.push_back(static_cast<uint8_t>(0xC0 | run));
        out.push_back(value);
        i += run;
      }
    }
  }
  return out;
}

}  // namespace korvane
