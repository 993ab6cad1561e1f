#include "platform/random.h"

#include <bit>

namespace korvane {

namespace {
uint64_t SplitMix(uint64_t x) {
  x += 0x9e3779b97f4a7c15ULL;
  x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
  x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
  return x ^ (x >> 31);
}
}  // namespace

void Random::Reseed(double seed) {
  // The running state stays part of the seed: the same clock reading twice gives new draws.
  state_ = SplitMix(state_ ^ std::bit_cast<uint64_t>(seed));
}

uint64_t Random::Next() {
  state_ = SplitMix(state_);
  return state_;
}

double Random::Fraction() { return static_cast<double>(Next() >> 11) * (1.0 / 9007199254740992.0); }

}  // namespace korvane
