#include "platform/display_memory.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace korvane {

namespace {
bool OnPage(int x, int y) { return x >= 0 && x < kScreenWidth && y >= 0 && y < kScreenHeight; }
}  // namespace

DisplayMemory::DisplayMemory() = default;

void DisplayMemory::Clear() {
  for (auto& plane : planes_) plane.fill(0);
  ++version_;
}

uint8_t DisplayMemory::Colour(int32_t page, int x, int y) const {
  if (!OnPage(x, y)) return 0;
  const int64_t address = static_cast<int64_t>(page) + static_cast<int64_t>(y) * kBytesPerLine + x / 8;
  if (address < 0 || address >= kPlaneBytes) return 0;
  const int shift = 7 - (x % 8);
  uint8_t colour = 0;
  for (int plane = 0; plane < 4; ++plane) {
    colour |= static_cast<uint8_t>(((planes_[plane][address] >> shift) & 1) << plane);
  }
  return colour;
}

void DisplayMemory::SetColour(int32_t page, int x, int y, int colour) {
  if (!OnPage(x, y)) return;
  const int64_t address = static_cast<int64_t>(page) + static_cast<int64_t>(y) * kBytesPerLine + x / 8;
  if (address < 0 || address >= kPlaneBytes) return;
  const uint8_t bit = static_cast<uint8_t>(0x80 >> (x % 8));
  for (int plane = 0; plane < 4; ++plane) {
    uint8_t& byte = planes_[plane][address];
    if (colour & (1 << plane)) {
      byte = static_cast<uint8_t>(byte | bit);
    } else {
      byte = static_cast<uint8_t>(byte & ~bit);
    }
  }
  ++version_;
}

void DisplayMemory::WritePlaneLine(int64_t line_address, int64_t x, int plane, const uint8_t* bits,
                                   int64_t count) {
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
    for (int p = first_plane; p <= last_plane; ++p) {
      std::memcpy(&planes_[p][address + from], bits + from, static_cast<size_t>(to - from));
    }
    return;
  }
  // Each byte straddles two: its left part ends one byte, its right part starts the next.
  const uint8_t left_mask = static_cast<uint8_t>(0xFF >> shift);
  const uint8_t right_mask = static_cast<uint8_t>(~left_mask);
  const int64_t from = std::max<int64_t>(0, -address - 1);
  const int64_t to = std::min<int64_t>(count, kPlaneBytes - address);
  for (int p = first_plane; p <= last_plane; ++p) {
    auto& plane_bytes = planes_[p];
    for (int64_t i = from; i < to; ++i) {
      const int64_t a = address + i;
      const uint8_t b = bits[i];
      if (a >= 0) plane_bytes[a] = static_cast<uint8_t>((plane_bytes[a] & ~left_mask) | (b >> shift));
      if (a + 1 < kPlaneBytes) {
        plane_bytes[a + 1] = static_cast<uint8_t>((plane_bytes[a + 1] & ~right_mask) | ((b << (8 - shift)) & right_mask));
      }
    }
  }
}

void DisplayMemory::DrawPattern8(int32_t page, int x, int y, uint8_t pattern, int on_colour, int off_colour) {
  if (y < 0 || y >= kScreenHeight || x <= -8 || x >= kScreenWidth) return;
  uint8_t drawn = static_cast<uint8_t>((on_colour >= 0 ? pattern : 0) | (off_colour >= 0 ? ~pattern : 0));
  if (x < 0) drawn = static_cast<uint8_t>(drawn & (0xFF >> -x));
  if (x > kScreenWidth - 8) drawn = static_cast<uint8_t>(drawn & (0xFF << (x + 8 - kScreenWidth)));
  if (drawn == 0) return;
  const int byte_x = x >= 0 ? x / 8 : -1;
  const int shift = x - byte_x * 8;
  const int64_t address = static_cast<int64_t>(page) + static_cast<int64_t>(y) * kBytesPerLine + byte_x;
  const uint8_t masks[2] = {static_cast<uint8_t>(drawn >> shift), static_cast<uint8_t>(drawn << (8 - shift))};
  const uint8_t on = static_cast<uint8_t>(pattern), off = static_cast<uint8_t>(~pattern);
  for (int half = 0; half < 2; ++half) {
    const uint8_t mask = masks[half];
    const int64_t a = address + half;
    if (mask == 0 || a < 0 || a >= kPlaneBytes) continue;
    for (int p = 0; p < 4; ++p) {
      uint8_t value = 0;
      if (on_colour >= 0 && (on_colour & (1 << p))) value |= on;
      if (off_colour >= 0 && (off_colour & (1 << p))) value |= off;
      const uint8_t placed = static_cast<uint8_t>(half == 0 ? value >> shift : value << (8 - shift));
      planes_[p][a] = static_cast<uint8_t>((planes_[p][a] & ~mask) | (placed & mask));
    }
  }
  ++version_;
}

uint8_t DisplayMemory::PlaneByte(int64_t address, int plane) const {
  if (address < 0 || address >= kPlaneBytes || plane < 0 || plane > 3) return 0;
  return planes_[plane][address];
}

void DisplayMemory::CopyPage(int32_t page, std::vector<uint8_t>& out) const {
  out.assign(static_cast<std::size_t>(kScreenWidth) * kScreenHeight, 0);
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int xb = 0; xb < kBytesPerLine; ++xb) {
      const int64_t address = static_cast<int64_t>(page) + static_cast<int64_t>(y) * kBytesPerLine + xb;
      if (address < 0 || address >= kPlaneBytes) continue;
      const uint8_t p0 = planes_[0][address], p1 = planes_[1][address];
      const uint8_t p2 = planes_[2][address], p3 = planes_[3][address];
      uint8_t* row = &out[static_cast<std::size_t>(y) * kScreenWidth + xb * 8];
      for (int bit = 0; bit < 8; ++bit) {
        const int s = 7 - bit;
        row[bit] = static_cast<uint8_t>(((p0 >> s) & 1) | (((p1 >> s) & 1) << 1) |
                                        (((p2 >> s) & 1) << 2) | (((p3 >> s) & 1) << 3));
      }
    }
  }
}

}  // namespace korvane
