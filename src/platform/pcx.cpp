#include "platform/pcx.h"

#include <algorithm>
#include <cstring>

#include "platform/png_writer.h"

namespace korvane {

namespace {

constexpr size_t kHeaderBytes = 128;

}  // namespace

int DecodePcx(std::span<const uint8_t> file, DisplayMemory& memory, int32_t page, int x, int y) {
  if (file.size() < kHeaderBytes || file[0] != 10) return -2;
  const bool four_planes = file[65] == 4;
  const int bytes_per_line = file[66] | (file[67] << 8);
  if (bytes_per_line == 0) return 0;

  // Plane lines are gathered whole and then put on the screen; the address arithmetic is the
  // card's, so a line longer than the screen's runs on into the next screen line, and a
  // picture taller than the page runs on below it, as far as display memory goes.
  std::vector<uint8_t> line(static_cast<size_t>(bytes_per_line));
  int index = 0;         // bytes gathered in the current plane line
  int64_t line_no = 0;   // plane lines done (4-plane pictures: four of them per screen row)
  auto put_line = [&](int count) {
    const int64_t row = four_planes ? line_no / 4 : line_no;
    const int plane = four_planes ? static_cast<int>(line_no % 4) : -1;
    memory.WritePlaneLine(static_cast<int64_t>(page) + (y + row) * kBytesPerLine, x, plane, line.data(), count);
    ++line_no;
  };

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
        put_line(index);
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
        put_line(index);
        index = 0;
      }
    }
  }
  // Data that ends inside a line: what was decoded of it is shown, the rest stays as it was.
  if (index > 0) put_line(index);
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
