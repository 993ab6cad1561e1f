// The game's waits for the player made of polls: the polls that throw away what was pressed
// before, and the wait for any key or button.
#pragma once

#include <cstdint>

#include "platform/machine.h"

namespace korvane {

// Ten polls whose reports are thrown away: keys and clicks made before do not count.
void DiscardPolls(Machine& m, int16_t mouse_in_use);
// Polls until a key or a button was pressed; that report.
InputReport WaitAnyInput(Machine& m, int16_t mouse_in_use);
// The keyboard queue emptied, ten discarding polls, then the wait for any key or button.
InputReport WaitFreshInput(Machine& m, int16_t mouse_in_use);

}  // namespace korvane
