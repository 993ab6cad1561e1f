// The two presentation palettes.
#include "platform/presentation_palette.h"

#include "platform/png_writer.h"

namespace korvane {

namespace {

// BLUE an indigo, RED a rust red, GREEN a bluish green, each with a bright shade for its
// emblem: far apart under protanopia, deuteranopia and tritanopia (the separation is
// measured by tools/palette), and still dark enough for the white counts on the panels.
// Tuned from Okabe and Ito's colour-blind safe set (0072B2, D55E00, 009E73), whose blue and
// bluish green come within 12 of each other under tritanopia.
// Cyan, the legal-move ring, moves to a sky blue, away from the new GREEN; every other
// colour is the EGA's.
constexpr Palette kContrast = {
    0x000000, 0x3423A6, 0x12A797, 0x78C3F0, 0xAB3600, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x7C5AFC, 0x29FDE1, 0x55FFFF, 0xFB7824, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

}  // namespace

const Palette& PresentationPalette(PaletteChoice choice) {
  return choice == PaletteChoice::Contrast ? kContrast : kEgaPalette;
}

std::optional<PaletteChoice> PaletteByName(std::string_view name) {
  if (name == "classic") return PaletteChoice::Classic;
  if (name == "contrast") return PaletteChoice::Contrast;
  return std::nullopt;
}

std::string_view PaletteName(PaletteChoice choice) {
  return choice == PaletteChoice::Contrast ? "contrast" : "classic";
}

}  // namespace korvane
