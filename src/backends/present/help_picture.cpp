#include "backends/present/help_picture.h"

#include <memory>

#include "backends/present/screen_picture.h"
#include "platform/display_memory.h"
#include "platform/pcx.h"
#include "platform/types.h"

namespace korvane {

std::optional<HelpPicture> ComposeHelp(std::span<const uint8_t> picture_file,
                                       std::span<const std::string_view> key_lines, const Palette& palette) {
  // A display memory of the help's own: the picture is drawn where the game never looks.
  auto memory = std::make_unique<DisplayMemory>();
  if (DecodePcx(picture_file, *memory, kPage0, 0, 0) != 0) return std::nullopt;
  HelpPicture help;
  std::vector<uint8_t> scratch;
  ComposeGraphics(*memory, kPage0, scratch, help.argb, palette);
  const int lines = static_cast<int>(key_lines.size());
  help.height = kScreenHeight + lines * HelpPicture::kLineHeight + (lines > 0 ? 4 : 0);
  // The lines in yellow on the game's dark blue, under a grey rule.
  help.argb.resize(static_cast<size_t>(HelpPicture::kWidth) * help.height, PaletteArgb(palette, 1));
  for (int x = 0; x < HelpPicture::kWidth && lines > 0; ++x) {
    help.argb[static_cast<size_t>(kScreenHeight) * HelpPicture::kWidth + x] = PaletteArgb(palette, 7);
  }
  for (int k = 0; k < lines; ++k) {
    const std::string_view line = key_lines[static_cast<size_t>(k)];
    const int x = (HelpPicture::kWidth - 8 * static_cast<int>(line.size())) / 2;
    const int y = kScreenHeight + 4 + k * HelpPicture::kLineHeight + (HelpPicture::kLineHeight - 16) / 2;
    DrawFontText(help.argb, HelpPicture::kWidth, help.height, x, y, line, PaletteArgb(palette, 14));
  }
  return help;
}

}  // namespace korvane
