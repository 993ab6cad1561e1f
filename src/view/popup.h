// Framed text windows with a title and an opening "explosion", on the draw page.
#pragma once

#include <cstdint>
#include <string>

#include "platform/machine.h"

namespace korvane {

// All thirteen parameters by reference, as the game's routine takes them: on return the title
// is empty, the explosion and the shadow are 0, and a style outside 0..4 has become 0.
void PopUpWindow(Machine& m, int16_t& top, int16_t& left, int16_t& bottom, int16_t& right, int16_t& style,
                 int16_t& foreground, int16_t& background, int16_t& explode, int16_t& shadow,
                 int16_t& shadow_foreground, int16_t& shadow_background, int16_t& title_colour, std::string& title);

// Covers the draw page with one colour: rows 1..24, columns 1..79, style 0, no explosion.
void CoverPage(Machine& m, int16_t colour);

}  // namespace korvane
