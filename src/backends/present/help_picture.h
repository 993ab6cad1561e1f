// The help the window and the page show over the game at the player's asking (F1, the page's
// HELP button): the introduction picture, the game's own page of rules and keys, with lines
// naming the window's keys under it. It is drawn in display memory of its own, never the
// game's, so the game's screen, its screenshots and its recordings know nothing of it.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "platform/presentation_palette.h"

namespace korvane {

// The introduction picture, as the title sequence shows it.
inline constexpr std::string_view kHelpPictureFile = "KORVANE.OV1";

struct HelpPicture {
  static constexpr int kWidth = 640;
  static constexpr int kLineHeight = 20;  // a line of the 8 x 16 font with room around it
  int height = 0;                         // the introduction's 350 lines and the key lines
  std::vector<uint32_t> argb;             // 0xFFRRGGBB, kWidth x height
};

// Whether every line is as wide as the picture at most (80 letters).
constexpr bool FitUnderThePicture(std::span<const std::string_view> lines) {
  for (const std::string_view line : lines) {
    if (8 * static_cast<int>(line.size()) > HelpPicture::kWidth) return false;
  }
  return true;
}

// The introduction picture drawn from `picture_file` (a picture file's bytes) in the colours of
// `palette`, with `key_lines` under it, each centred; nothing when the file is no picture.
std::optional<HelpPicture> ComposeHelp(std::span<const uint8_t> picture_file,
                                       std::span<const std::string_view> key_lines, const Palette& palette);

}  // namespace korvane
