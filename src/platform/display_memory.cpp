#include "platform/display_memory.h"

#include <cstddef>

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

void DisplayMemory::WritePlaneBits(int64_t address, int plane, uint8_t bits, uint8_t mask) {
  if (address < 0 || address >= kPlaneBytes || plane < 0 || plane > 3) return;
  uint8_t& byte = planes_[plane][address];
  byte = static_cast<uint8_t>((byte & ~mask) | (bits & mask));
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
