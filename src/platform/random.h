// The game's random generator. Reseeding from the clock mixes the new seed into the running
// state, so seeds taken within one clock tick still give new draws and every loop that draws
// until it finds an empty square ends.
#pragma once

#include <cstdint>

namespace korvane {

class Random {
 public:
  void Reseed(double seed);
  double Fraction();  // uniform in [0, 1)

 private:
  uint64_t Next();
  uint64_t state_ = 0x853c49e6748fea9bULL;
};

}  // namespace korvane
