// The help over the game: the introduction picture drawn in display memory of its own, in the
// palette on view, with the key lines centred under it; a file that is no picture gives none.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "backends/present/help_picture.h"
#include "backends/present/screen_picture.h"
#include "platform/pcx.h"
#include "platform/types.h"

namespace korvane {
namespace {

// A picture of all sixteen colours in blocks, and its picture file.
struct Blocks {
  std::vector<uint8_t> colours = std::vector<uint8_t>(static_cast<size_t>(kScreenWidth) * kScreenHeight);
  std::vector<uint8_t> file;
  Blocks() {
    for (int y = 0; y < kScreenHeight; ++y)
      for (int x = 0; x < kScreenWidth; ++x)
        colours[static_cast<size_t>(y) * kScreenWidth + x] = static_cast<uint8_t>((x / 40 + y / 50) % 16);
    file = EncodePcx(kScreenWidth, kScreenHeight, colours);
  }
};

TEST(HelpPicture, IsTheIntroductionWithTheKeyLinesCentredUnderIt) {
  const Blocks blocks;
  const std::vector<uint8_t>& colours = blocks.colours;
  struct Case {
    const char* what;
    PaletteChoice palette;
    std::vector<std::string_view> lines;
  };
  const std::string too_long(90, 'W');  // wider than the picture: cut at its edges
  const Case cases[] = {
      {"no lines", PaletteChoice::Classic, {}},
      {"one line", PaletteChoice::Classic, {"F1 HELP"}},
      {"two lines, contrast colours", PaletteChoice::Contrast, {"F1 HELP  CTRL+F8 MUTE", "ANY KEY GOES BACK"}},
      {"a line too long", PaletteChoice::Classic, {too_long}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Palette& palette = PresentationPalette(c.palette);
    const auto help = ComposeHelp(blocks.file, c.lines, palette);
    ASSERT_TRUE(help);
    const int lines = static_cast<int>(c.lines.size());
    ASSERT_EQ(help->height, kScreenHeight + (lines ? 4 + lines * HelpPicture::kLineHeight : 0));
    ASSERT_EQ(help->argb.size(), static_cast<size_t>(HelpPicture::kWidth) * help->height);
    int wrong = 0;
    for (size_t i = 0; i < colours.size(); ++i) wrong += help->argb[i] != PaletteArgb(palette, colours[i]);
    EXPECT_EQ(wrong, 0) << "pixels of the introduction not as the file has them";
    for (int k = 0; k < lines; ++k) {
      // The line's letters in yellow, inside the room its letters take, centred.
      const int width = 8 * static_cast<int>(c.lines[static_cast<size_t>(k)].size());
      const int from = (HelpPicture::kWidth - width) / 2;
      int first = HelpPicture::kWidth, last = -1;
      for (int y = kScreenHeight + 4 + k * HelpPicture::kLineHeight;
           y < kScreenHeight + 4 + (k + 1) * HelpPicture::kLineHeight; ++y)
        for (int x = 0; x < HelpPicture::kWidth; ++x) {
          if (help->argb[static_cast<size_t>(y) * HelpPicture::kWidth + x] != PaletteArgb(palette, 14)) continue;
          first = std::min(first, x);
          last = std::max(last, x);
        }
      ASSERT_GE(last, 0) << "line " << k << " has no letters";
      EXPECT_GE(first, std::max(0, from));
      EXPECT_LT(last, std::min(HelpPicture::kWidth, from + width));
      EXPECT_LE(std::abs(first - (HelpPicture::kWidth - 1 - last)), 8) << "line " << k << " is not centred";
    }
  }
}

TEST(HelpPicture, AFileThatIsNoPictureGivesNone) {
  const std::vector<std::string_view> lines = {"F1 HELP"};
  const Palette& palette = PresentationPalette(PaletteChoice::Classic);
  for (const std::vector<uint8_t>& bytes : {std::vector<uint8_t>{}, std::vector<uint8_t>(200, 0x0B)}) {
    EXPECT_FALSE(ComposeHelp(bytes, lines, palette)) << bytes.size() << " bytes";
  }
}

}  // namespace
}  // namespace korvane
