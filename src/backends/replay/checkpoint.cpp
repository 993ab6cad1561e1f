#include "backends/replay/checkpoint.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "platform/machine.h"

namespace korvane {

namespace {

// FNV-1a over 64-bit words, with a final mix: quick, and any changed pixel shows.
struct Hash {
  uint64_t h = 0xcbf29ce484222325ULL;
  void Word(uint64_t w) { h = (h ^ w) * 0x100000001b3ULL; }
  uint64_t Done() const {
    uint64_t x = h;
    x ^= x >> 33;
    x *= 0xff51afd7ed558ccdULL;
    x ^= x >> 33;
    return x;
  }
};

constexpr int64_t kPageBytes = int64_t{kBytesPerLine} * kScreenHeight;

}  // namespace

uint64_t StateChecksum(Machine& m, int64_t since_cycles) {
  Hash hash;
  const DisplayMemory& display = m.Display();
  for (const int64_t page : {int64_t{kPage0}, int64_t{kPage1}}) {
    for (int plane = 0; plane < 4; ++plane) {
      const uint8_t* bytes = display.Plane(plane).data();
      for (int64_t a = page; a < page + kPageBytes; a += 8) {
        uint64_t w = 0;
        std::memcpy(&w, bytes + a, sizeof w);
        hash.Word(w);
      }
    }
  }
  const TextScreen& text = m.Text();
  for (int row = 1; row <= TextScreen::kRows; ++row) {
    for (int column = 1; column <= TextScreen::kColumns; ++column) {
      hash.Word(static_cast<uint64_t>(static_cast<uint8_t>(text.At(row, column))) << 8 | text.AttributeAt(row, column));
    }
  }
  hash.Word(m.Mode() == ScreenMode::Graphics ? 1 : 0);
  hash.Word(static_cast<uint64_t>(m.ShownPage()));
  for (const std::string_view name : {std::string_view("KORVANE.SCR"), std::string_view("KORVANE.SAV")}) {
    const auto bytes = m.Files().Read(name);
    hash.Word(bytes ? bytes->size() : ~0ULL);
    if (bytes) {
      for (const uint8_t b : *bytes) hash.Word(b);
    }
  }
  for (const SoundSegment& sound : m.Sound().SegmentsBetween(since_cycles, INT64_MAX)) {
    hash.Word(static_cast<uint64_t>(sound.start_cycles));
    hash.Word(static_cast<uint64_t>(sound.length_cycles));
    hash.Word(static_cast<uint64_t>(sound.sound_cycles));
    hash.Word(std::bit_cast<uint64_t>(sound.freq_hz));
  }
  return hash.Done();
}

}  // namespace korvane
