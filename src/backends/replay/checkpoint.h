// The checksum a recording keeps at its checkpoints: both display pages, the text screen, the
// screen mode and the shown page, the files the game writes, and the sounds since the last
// checkpoint (at clock `since_cycles`).
#pragma once

#include <bit>
#include <cstdint>

namespace korvane {

class Machine;

uint64_t StateChecksum(Machine& m, int64_t since_cycles);

}  // namespace korvane
