// How the colour numbers look on the player's screen: the EGA's own sixteen colours, or a set
// in which BLUE's, RED's and GREEN's colours and their bright shades stay far apart for the
// common colour-vision deficiencies. Display memory, the rules and the automation mode's shots
// keep the colour numbers either way; only the picture shown changes.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace korvane {

enum class PaletteChoice { Classic, Contrast };

// 0xRRGGBB by colour number 0..15.
using Palette = std::array<uint32_t, 16>;

const Palette& PresentationPalette(PaletteChoice choice);

// "classic" or "contrast", as the command line gives it.
std::optional<PaletteChoice> PaletteByName(std::string_view name);
std::string_view PaletteName(PaletteChoice choice);

}  // namespace korvane
