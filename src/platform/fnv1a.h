// FNV-1a, 64 bits: each value folded in with one xor and one multiply. A quick fingerprint (of
// the game's sounds, of a checkpoint's state, of the pages' pixels) to tell changes by; it
// guards against nothing.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace korvane {

class Fnv1a {
 public:
  static constexpr uint64_t kOffsetBasis = 0xcbf29ce484222325ULL;
  static constexpr uint64_t kPrime = 0x100000001b3ULL;

  // One value folded in whole: a word at a time, as the sounds and the checkpoints hash.
  constexpr void Add(uint64_t value) { hash_ = (hash_ ^ value) * kPrime; }
  // Byte by byte: the standard FNV-1a of the bytes when started from the basis.
  constexpr void AddBytes(std::span<const uint8_t> bytes) {
    for (const uint8_t b : bytes) Add(b);
  }
  constexpr void AddText(std::string_view text) {
    for (const char c : text) Add(static_cast<uint8_t>(c));
  }
  constexpr uint64_t Value() const { return hash_; }

 private:
  uint64_t hash_ = kOffsetBasis;
};

}  // namespace korvane
