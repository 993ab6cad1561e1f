// How the window presents the picture: the colours the player chose, and the choice of
// renderer (the sharp scaling is tested with the rest of the presentation, in tests/backends/present).
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "backends/desktop/desktop_options.h"
#include "backends/desktop/renderer_choice.h"
#include "backends/present/screen_picture.h"

namespace korvane {
namespace {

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
