// The checksum a recording keeps at its checkpoints: both display pages, the text screen, the
// screen mode and the shown page, the files the game writes, and every sound so far.
#pragma once

#include <cstdint>

namespace korvane {

class Machine;

uint64_t StateChecksum(Machine& m);

}  // namespace korvane
