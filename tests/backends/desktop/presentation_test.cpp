// How the window presents the picture: the sharp scaling that every renderer shows alike, and
// the choice of renderer.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "backends/desktop/desktop_options.h"
#include "backends/desktop/picture_layout.h"
#include "backends/desktop/renderer_choice.h"
#include "backends/desktop/screen_picture.h"
#include "backends/desktop/sharp_scaler.h"

namespace korvane {
namespace {

// A whole picture from `scaler` (configured) of `source`.
std::vector<uint32_t> ScaleWhole(SharpScaler& scaler, const std::vector<uint32_t>& source) {
  std::vector<uint32_t> out(static_cast<size_t>(scaler.Width()) * scaler.Height(), 0);
  const auto rows = scaler.Changed(source, true);
  scaler.Scale(source, rows, out.data() + static_cast<size_t>(rows.first) * scaler.Width(), scaler.Width());
  return out;
}

std::vector<uint32_t> RandomEgaPicture(int w, int h, unsigned seed) {
  std::mt19937 random(seed);
  std::vector<uint32_t> picture(static_cast<size_t>(w) * h);
  for (auto& p : picture) p = EgaArgb(static_cast<int>(random() % 16));
  return picture;
}

uint8_t Channel(uint32_t c, int shift) { return static_cast<uint8_t>((c >> shift) & 0xFF); }

TEST(SharpScaler, WholeScalesAreBlocksOfTheSourcePixels) {
  const auto source = RandomEgaPicture(640, 350, 1);
  SharpScaler scaler;
  // Square pixels at scale 2: 1280 x 700, each game pixel a block of 2 x 2.
  scaler.Configure(640, 350, 2, 2, 1280, 700);
  const auto out = ScaleWhole(scaler, source);
  for (int y = 0; y < 700; ++y) {
    for (int x = 0; x < 1280; ++x) {
      ASSERT_EQ(out[static_cast<size_t>(y) * 1280 + x], source[static_cast<size_t>(y / 2) * 640 + x / 2])
          << x << "," << y;
    }
  }
}

TEST(SharpScaler, At43EveryPixelIsItsGamePixelOrABlendOfTwoNeighboursAtAnEdge) {
  const auto source = RandomEgaPicture(640, 350, 2);
  SharpScaler scaler;
  const PixelRect rect = PictureRect(1280, 960, 640, 350, Aspect::FourThree);
  const SharpFactors f = SharpScaleFactors(rect, 640, 350);
  scaler.Configure(640, 350, f.x, f.y, rect.w, rect.h);
  const auto out = ScaleWhole(scaler, source);
  int blended_rows = 0;
  for (int y = 0; y < rect.h; ++y) {
    // The game rows this window row lies on, by the middle of the row.
    const double game_y = (y + 0.5) * 350.0 / rect.h;
    const int above = std::max(0, static_cast<int>(game_y) - 1);
    bool blended = false;
    for (int x = 0; x < rect.w; ++x) {
      const uint32_t got = out[static_cast<size_t>(y) * rect.w + x];
      const int gx = x / 2;  // 1280 wide: two window pixels a game pixel
      bool between = false;
      for (int gy = above; gy <= std::min(349, above + 2) && !between; ++gy) {
        for (int gy2 = gy; gy2 <= std::min(349, gy + 1) && !between; ++gy2) {
          const uint32_t a = source[static_cast<size_t>(gy) * 640 + gx],
                         b = source[static_cast<size_t>(gy2) * 640 + gx];
          bool inside = true;
          for (int shift : {16, 8, 0}) {
            const int lo = std::min(Channel(a, shift), Channel(b, shift)),
                      hi = std::max(Channel(a, shift), Channel(b, shift));
            inside = inside && Channel(got, shift) >= lo && Channel(got, shift) <= hi;
          }
          between = inside;
          if (inside && got != a && got != b) blended = true;
        }
      }
      ASSERT_TRUE(between) << x << "," << y;
    }
    blended_rows += blended;
  }
  // 350 rows drawn into 960: the most rows are whole game rows, a blend only where two meet.
  EXPECT_GT(blended_rows, 0);
  EXPECT_LT(blended_rows, 350);
}

TEST(SharpScaler, OnlyTheRowsAChangeReachesAreMadeAgainAndTheyMatchAWholePicture) {
  auto source = RandomEgaPicture(640, 350, 3);
  SharpScaler scaler;
  scaler.Configure(640, 350, 2, 1, 1280, 960);
  std::vector<uint32_t> window = ScaleWhole(scaler, source);
  EXPECT_TRUE(scaler.Changed(source, false).Empty()) << "nothing changed";
  // A square of the board changes: rows 58..81.
  for (int y = 58; y < 82; ++y) {
    for (int x = 43; x < 77; ++x) source[static_cast<size_t>(y) * 640 + x] = EgaArgb(4);
  }
  const auto rows = scaler.Changed(source, false);
  ASSERT_FALSE(rows.Empty());
  EXPECT_LE(rows.first, 58 * 960 / 350);
  EXPECT_GE(rows.end, 82 * 960 / 350);
  EXPECT_LT(rows.end - rows.first, 100) << "a change of 24 rows remakes about 66";
  scaler.Scale(source, rows, window.data() + static_cast<size_t>(rows.first) * 1280, 1280);
  SharpScaler fresh;
  fresh.Configure(640, 350, 2, 1, 1280, 960);
  EXPECT_EQ(window, ScaleWhole(fresh, source));
  // A new size makes the next picture whole.
  scaler.Configure(640, 350, 2, 1, 1280, 900);
  const auto after_resize = scaler.Changed(source, false);
  EXPECT_EQ(after_resize.first, 0);
  EXPECT_EQ(after_resize.end, 900);
}

TEST(PresentationPalette, ThePaletteOptionColoursTheWindowsPictureAndNotDisplayMemory) {
  DisplayMemory display;
  for (int colour = 0; colour < 16; ++colour) display.FillRect(0, colour * 40, 0, colour * 40 + 39, 349, colour);
  std::vector<uint8_t> scratch;
  std::vector<uint32_t> picture;
  for (const auto& [args, choice] : {std::pair{std::vector<std::string>{}, PaletteChoice::Classic},
                                     {{"--palette", "contrast"}, PaletteChoice::Contrast},
                                     {{"--palette=classic"}, PaletteChoice::Classic}}) {
    const ParsedCommandLine cl = ParseDesktopCommandLine(args);
    ASSERT_EQ(cl.action, ParsedCommandLine::Action::Run);
    ASSERT_EQ(cl.options.palette, choice);
    ComposeGraphics(display, 0, scratch, picture, PresentationPalette(cl.options.palette));
    for (int colour = 0; colour < 16; ++colour) {
      EXPECT_EQ(picture[static_cast<size_t>(100) * 640 + colour * 40 + 20],
                0xFF000000u | PresentationPalette(choice)[static_cast<size_t>(colour)])
          << colour;
      EXPECT_EQ(display.Colour(0, colour * 40 + 20, 100), colour);
    }
  }
  // The contrast palette moves the players' colours: RED is not the EGA's red on the screen.
  ComposeGraphics(display, 0, scratch, picture, PresentationPalette(PaletteChoice::Contrast));
  EXPECT_NE(picture[static_cast<size_t>(100) * 640 + 4 * 40 + 20], EgaArgb(4));
  EXPECT_EQ(ParseDesktopCommandLine({"--palette", "sepia"}).action, ParsedCommandLine::Action::Error);
  EXPECT_EQ(ParseDesktopCommandLine({"--palette"}).action, ParsedCommandLine::Action::Error);
}

TEST(RendererChoice, SoftwareOpenGlIsKnownByItsName) {
  for (const char* soft :
       {"llvmpipe (LLVM 15.0.6, 256 bits)", "softpipe", "Software Rasterizer", "Mesa X11 swrast", "LLVMPIPE"}) {
    EXPECT_TRUE(IsSoftwareGl(soft)) << soft;
  }
  for (const char* gpu :
       {"AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0-13-amd64)",
        "Mesa Intel(R) UHD Graphics 620 (KBL GT2)", "NVIDIA GeForce GTX 1060/PCIe/SSE2", "virgl (Red Hat)", ""}) {
    EXPECT_FALSE(IsSoftwareGl(gpu)) << gpu;
  }
}

TEST(RendererChoice, ThePlayerCanAskOpenGlForSoftwareThroughMesasVariables) {
  EXPECT_TRUE(SoftwareGlRequested("1", nullptr));
  EXPECT_TRUE(SoftwareGlRequested("true", nullptr));
  EXPECT_FALSE(SoftwareGlRequested("0", nullptr));
  EXPECT_FALSE(SoftwareGlRequested("", nullptr));
  EXPECT_TRUE(SoftwareGlRequested(nullptr, "llvmpipe"));
  EXPECT_TRUE(SoftwareGlRequested(nullptr, "softpipe"));
  EXPECT_FALSE(SoftwareGlRequested(nullptr, "radeonsi"));
  EXPECT_FALSE(SoftwareGlRequested(nullptr, nullptr));
}

TEST(RendererChoice, SoftwareWhereThereIsSurelyNoGpuAndOpenGlAskedOtherwise) {
  struct Case {
    DisplayFacts facts;
    GpuHint hint;
  };
  const Case cases[] = {
      {{.is_x11 = true}, GpuHint::None},  // Xvfb, a VNC server: no DRI3, DRI2 or NV-GLX
      {{.is_x11 = true, .x11_gpu_extension = true}, GpuHint::Maybe},
      {{.is_x11 = true, .x11_gpu_extension = false, .gpu_device = true}, GpuHint::None},  // a GPU the server cannot use
      {{.software_gl_requested = true, .is_x11 = true, .x11_gpu_extension = true}, GpuHint::None},
      {{.gpu_device = true}, GpuHint::Maybe},  // Wayland with a render node
      {{}, GpuHint::None},
  };
  for (const auto& c : cases) EXPECT_EQ(GuessGpu(c.facts), c.hint);
  EXPECT_EQ(PlanRenderer(RendererChoice::Auto, GpuHint::None), RendererPlan::Software);
  EXPECT_EQ(PlanRenderer(RendererChoice::Auto, GpuHint::Maybe), RendererPlan::AcceleratedChecked);
  // The player's choice is kept whatever the display.
  EXPECT_EQ(PlanRenderer(RendererChoice::Accelerated, GpuHint::None), RendererPlan::Accelerated);
  EXPECT_EQ(PlanRenderer(RendererChoice::Software, GpuHint::Maybe), RendererPlan::Software);
}

}  // namespace
}  // namespace korvane
