// The presentation palettes: classic is the EGA's sixteen colours the window has always shown;
// contrast moves only the players' colours (and the legal-move ring's cyan, which the new
// GREEN would match) and keeps the players apart for every common colour-vision deficiency.
#include <gtest/gtest.h>

#include <set>

#include "colour_vision.h"
#include "platform/png_writer.h"
#include "platform/presentation_palette.h"

namespace korvane {
namespace {

using vision::Vision;

TEST(PresentationPalette, ClassicIsTheEgaColoursTheWindowShows) {
  const Palette ega = {
      0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
      0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
  };
  EXPECT_EQ(PresentationPalette(PaletteChoice::Classic), ega);
  // The table the desktop's picture and the shots are made from.
  EXPECT_EQ(PresentationPalette(PaletteChoice::Classic), kEgaPalette);
}

TEST(PresentationPalette, ContrastChangesOnlyThePlayersColoursAndTheRing) {
  const std::set<int> moved = {1, 2, 3, 4, 9, 10, 12};
  for (int i = 0; i < 16; ++i) {
    const uint32_t classic = PresentationPalette(PaletteChoice::Classic)[static_cast<size_t>(i)];
    const uint32_t contrast = PresentationPalette(PaletteChoice::Contrast)[static_cast<size_t>(i)];
    if (moved.count(i)) {
      EXPECT_NE(contrast, classic) << "colour " << i;
    } else {
      EXPECT_EQ(contrast, classic) << "colour " << i;
    }
  }
}

TEST(PresentationPalette, ContrastKeepsThePlayersApartForEveryVision) {
  // BLUE, RED, GREEN, and their bright shades, in which the emblems are drawn.
  const Palette& p = PresentationPalette(PaletteChoice::Contrast);
  const int groups[2][3] = {{1, 4, 2}, {9, 12, 10}};
  for (const Vision v : vision::kVisions) {
    SCOPED_TRACE(std::string(vision::VisionName(v)));
    for (const auto& g : groups) {
      for (int a = 0; a < 3; ++a) {
        for (int b = a + 1; b < 3; ++b) {
          EXPECT_GE(vision::SeenDifference(p[g[a]], p[g[b]], v), 30.0) << g[a] << " vs " << g[b];
        }
      }
    }
    // Each emblem stands out from its own piece.
    for (int k = 0; k < 3; ++k) EXPECT_GE(vision::SeenDifference(p[groups[0][k]], p[groups[1][k]], v), 15.0) << k;
  }
  // The classic colours are the ones that fail: RED and GREEN under deuteranopia.
  const Palette& c = PresentationPalette(PaletteChoice::Classic);
  EXPECT_LT(vision::SeenDifference(c[4], c[2], Vision::Deuteranopia), 20.0);
}

TEST(PresentationPalette, NamesOnTheCommandLine) {
  EXPECT_EQ(PaletteByName("classic"), PaletteChoice::Classic);
  EXPECT_EQ(PaletteByName("contrast"), PaletteChoice::Contrast);
  EXPECT_EQ(PaletteByName("Contrast"), std::nullopt);
  EXPECT_EQ(PaletteByName(""), std::nullopt);
  for (const PaletteChoice p : {PaletteChoice::Classic, PaletteChoice::Contrast})
    EXPECT_EQ(PaletteByName(PaletteName(p)), p);
}

TEST(ColourVision, Ciede2000MatchesThePublishedPairs) {
  // Sharma, Wu and Dalal's test data for CIEDE2000.
  struct Pair {
    vision::Lab x, y;
    double difference;
  };
  const Pair pairs[] = {
      {{50, 2.6772, -79.7751}, {50, 0, -82.7485}, 2.0425},
      {{50, 2.5, 0}, {50, 0, -2.5}, 4.3065},
      {{50, 2.5, 0}, {73, 25, -18}, 27.1492},
      {{50, -0.001, 2.49}, {50, 0.0011, -2.49}, 4.7461},
      {{60.2574, -34.0099, 36.2677}, {60.4626, -34.1751, 39.4387}, 1.2644},
      {{22.7233, 20.0904, -46.694}, {23.0331, 14.973, -42.5619}, 2.0373},
  };
  for (const auto& p : pairs) {
    EXPECT_NEAR(vision::Ciede2000(p.x, p.y), p.difference, 1e-4) << p.difference;
    EXPECT_NEAR(vision::Ciede2000(p.y, p.x), p.difference, 1e-4) << p.difference;
  }
}

TEST(ColourVision, SimulationKeepsGreysAndFoldsTheConfusedPairs) {
  // Greys look the same to everyone; each deficiency folds the pair it is named for.
  for (const Vision v : vision::kVisions) {
    for (uint32_t grey : {0x000000u, 0x555555u, 0xAAAAAAu, 0xFFFFFFu}) {
      EXPECT_LT(vision::SeenDifference(grey, vision::RgbFromLinear(vision::Simulate(vision::LinearFromRgb(grey), v)),
                                       Vision::Normal),
                1.0)
          << std::hex << grey;
    }
  }
  EXPECT_LT(vision::SeenDifference(0xAA0000, 0x00AA00, Vision::Deuteranopia),
            vision::SeenDifference(0xAA0000, 0x00AA00, Vision::Normal) / 3);
  EXPECT_LT(vision::SeenDifference(0x0000AA, 0x00AA00, Vision::Tritanopia),
            vision::SeenDifference(0x0000AA, 0x00AA00, Vision::Normal));
}

}  // namespace
}  // namespace korvane
