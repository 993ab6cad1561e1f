/*
 * Chooses how to draw before any OpenGL context exists: GuessGpu boils the display's facts down to
 * a hint, which PlanRenderer heeds only when the choice is Auto.
 */
#include "backends/desktop/renderer_choice.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace korvane {

bool IsSoftwareGl(std::string_view gl_renderer) {
  std::string name(gl_renderer);
  // tolower is undefined for negative values, hence the unsigned char.
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
  for (std::string_view soft : {"llvmpipe", "softpipe", "swrast", "software rasterizer"}) {
    if (name.find(soft) != std::string::npos) return true;
  }
  return false;
}

bool SoftwareGlRequested(const char* libgl_always_software, const char* gallium_driver) {
  const std::string_view always = libgl_always_software ? libgl_always_software : "";
  if (!always.empty() && always != "0" && always != "false") return true;
  return gallium_driver && IsSoftwareGl(gallium_driver);
}

GpuHint GuessGpu(const DisplayFacts& facts) {
  // A request for software drawing wins even where a GPU is present. Under X only the server's
  // extensions count, whatever devices this machine has.
  if (facts.software_gl_requested) return GpuHint::None;
  if (facts.is_x11) return facts.x11_gpu_extension ? GpuHint::Maybe : GpuHint::None;
  return facts.gpu_device ? GpuHint::Maybe : GpuHint::None;
}

RendererPlan PlanRenderer(RendererChoice choice, GpuHint hint) {
  switch (choice) {
    case RendererChoice::Software:
      return RendererPlan::Software;
    case RendererChoice::Accelerated:
      return RendererPlan::Accelerated;
    case RendererChoice::Auto:
      break;
  }
  // Maybe is no proof of a GPU, so that plan keeps the check.
  return hint == GpuHint::None ? RendererPlan::Software : RendererPlan::AcceleratedChecked;
}

}  // namespace korvane
