// Which of SDL's renderers presents the picture. A GPU's renderer costs little; but where the
// only OpenGL is a software one (Mesa's llvmpipe, softpipe, swrast: no GPU, a virtual X
// server, a remote desktop) it costs three times the memory, a dozen threads and a tenth of a
// second at start, for what SDL's own software renderer does more cheaply.
#pragma once

#include <string_view>

#include "backends/desktop/desktop_options.h"

namespace korvane {

// An OpenGL renderer name (GL_RENDERER) of a software rasteriser.
bool IsSoftwareGl(std::string_view gl_renderer);

// LIBGL_ALWAYS_SOFTWARE set (and not 0 or false), or GALLIUM_DRIVER naming a software
// rasteriser: the player has asked OpenGL to draw in software. Null: not set.
bool SoftwareGlRequested(const char* libgl_always_software, const char* gallium_driver);

// What can be learnt of the display without making an OpenGL context.
enum class GpuHint {
  None,   // surely no GPU: OpenGL would be drawn in software
  Maybe,  // a GPU may be there; ask OpenGL itself
};

// From the environment and the display: LIBGL_ALWAYS_SOFTWARE or a software GALLIUM_DRIVER;
// an X server that offers neither DRI3, DRI2 nor NVIDIA's GLX (`x11_gpu_extension`, when the
// display is X); no render node or NVIDIA device in /dev (`gpu_device`).
struct DisplayFacts {
  bool software_gl_requested = false;
  bool is_x11 = false;
  bool x11_gpu_extension = false;
  bool gpu_device = false;
};
GpuHint GuessGpu(const DisplayFacts& facts);

// The plan for the renderer.
enum class RendererPlan {
  Software,            // SDL's software renderer, with no OpenGL framebuffer
  Accelerated,         // the accelerated one (software only if there is none)
  AcceleratedChecked,  // the accelerated one, replaced by software if its OpenGL is software
};
RendererPlan PlanRenderer(RendererChoice choice, GpuHint hint);

}  // namespace korvane
