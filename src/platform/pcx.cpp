#include "platform/pcx.h"

#include "platform/png_writer.h"

namespace korvane {

namespace {

constexpr size_t kHeaderBytes = 128;

// Places one decoded plane byte: 8 pixels from pixel x0 of screen row `row` on. The address
// arithmetic is the card's: a line longer than the screen runs on into the next screen line.
void PlaceByte(DisplayMemory& memory, int32_t page, int64_t row, int64_t x0, int plane_mask, uint8_t bits) {
  const int64_t start = static_cast<int64_t>(page) + row * kBytesPerLine;
  const int64_t byte_x = x0 >= 0 ? x0 / 8 : -((-x0 + 7) / 8);
  const int shift = static_cast<int>(x0 - byte_x * 8);
  const int64_t address = start + byte_x;
  for (int plane = 0; plane < 4; ++plane) {
    const uint8_t value = (plane_mask & (1 << plane)) ? bits : 0;
    if (shift == 0) {
      memory.WritePlaneBits(address, plane, value, 0xFF);
    } else {
      memory.WritePlaneBits(address, plane, static_cast<uint8_t>(value >> shift),
                            static_cast<uint8_t>(0xFF >> shift));
      memory.WritePlaneBits(address + 1, plane, static_cast<uint8_t>(value << (8 - shift)),
                            static_cast<uint8_t>(0xFF << (8 - shift)));
    }
  }
}

}  // namespace

int DecodePcx(std::span<const uint8_t> file, DisplayMemory& memory, int32_t page, int x, int y) {
  if (file.size() < kHeaderBytes || file[0] != 10) return -2;
  const bool four_planes = file[65] == 4;
  const int bytes_per_line = file[66] | (file[67] << 8);
  if (bytes_per_line == 0) return 0;

  int64_t line = 0;  // decoded plane line (4-plane pictures: four of them per screen row)
  int64_t index = 0; // byte within that line
  // No picture the game can show is taller than display memory; stop decoding there.
  const int64_t max_lines = (four_planes ? 4 : 1) * static_cast<int64_t>(kPlaneBytes);

  auto place = [&](uint8_t value) {
    const int64_t row = four_planes ? line / 4 : line;
    const int64_t x0 = x + index * 8;
    if (four_planes) {
      const int plane = static_cast<int>(line % 4);
      // Each plane line writes only its own plane.
      const int64_t start = static_cast<int64_t>(page) + (y + row) * kBytesPerLine;
      const int64_t byte_x = x0 >= 0 ? x0 / 8 : -((-x0 + 7) / 8);
      const int shift = static_cast<int>(x0 - byte_x * 8);
      if (shift == 0) {
        memory.WritePlaneBits(start + byte_x, plane, value, 0xFF);
      } else {
        memory.WritePlaneBits(start + byte_x, plane, static_cast<uint8_t>(value >> shift),
                              static_cast<uint8_t>(0xFF >> shift));
        memory.WritePlaneBits(start + byte_x + 1, plane, static_cast<uint8_t>(value << (8 - shift)),
                              static_cast<uint8_t>(0xFF << (8 - shift)));
      }
    } else {
      PlaceByte(memory, page, y + row, x0, 0xF, value);
    }
    if (++index == bytes_per_line) {
      index = 0;
      ++line;
    }
  };

  size_t pos = kHeaderBytes;
  while (pos < file.size() && line < max_lines) {
    const uint8_t b = file[pos++];
    if ((b & 0xC0) == 0xC0) {
      if (pos >= file.size()) break;  // a count with no data byte: the data ends here
      const uint8_t value = file[pos++];
      for (int n = b & 0x3F; n > 0 && line < max_lines; --n) place(value);
    } else {
      place(b);
    }
  }
  return 0;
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
