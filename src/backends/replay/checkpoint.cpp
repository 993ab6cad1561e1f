/*
 * Folds the state of a machine into one 64-bit number, so that two runs can be compared at a
 * checkpoint. StateChecksum feeds screen, mode, files and sound into one running hash and mixes it
 * at the end. The order of the pieces is part of the result: moving or widening one changes the
 * checksum of an unchanged state.
 */
#include "backends/replay/checkpoint.h"

#include <bit>
#include <cstdint>
#include <string_view>

#include "platform/fnv1a.h"
#include "platform/machine.h"

namespace korvane {

namespace {

// FNV-1a over 64-bit words, with a final mix: quick, and any changed pixel shows.
struct Hash {
  Fnv1a fnv;
  void Word(uint64_t w) { fnv.Add(w); }
  uint64_t Done() const {
    uint64_t x = fnv.Value();
    x ^= x >> 33;
    x *= 0xff51afd7ed558ccdULL;
    x ^= x >> 33;
    return x;
  }
};

constexpr int64_t kPageBytes = int64_t{kBytesPerLine} * kScreenHeight;

}  // namespace

uint64_t StateChecksum(Machine& m) {
  Hash hash;
  const DisplayMemory& display = m.Display();
  for (const int64_t page : {int64_t{kPage0}, int64_t{kPage1}}) {
    const auto& cells = display.Cells();
    for (int64_t a = page; a < page + kPageBytes; a += 2) {
      // Two neighbouring cells go in as one word, the first in the upper half.
      hash.Word(static_cast<uint64_t>(cells[static_cast<size_t>(a)]) << 32 | cells[static_cast<size_t>(a + 1)]);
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
    // A missing file gives all ones where an empty one gives 0, so the two differ.
    hash.Word(bytes ? bytes->size() : ~0ULL);
    if (bytes) {
      for (const uint8_t b : *bytes) hash.Word(b);
    }
  }
  hash.Word(m.SoundHash());
  return hash.Done();
}

}  // namespace korvane
