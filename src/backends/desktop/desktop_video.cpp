// The desktop machine's window: opening it, presenting the shown page (or the text screen)
// sharply scaled between black bars, the display's frames, fullscreen and screenshots.
#include "backends/desktop/desktop_machine.h"

#include <SDL_syswm.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <tuple>

#include "backends/desktop/pictures_folder.h"
#include "backends/present/screen_picture.h"
#include "backends/present/text_plate.h"
#include "platform/os.h"
#include "platform/path_text.h"
#include "platform/png_writer.h"

namespace korvane {

namespace {
// How long a change of fullscreen may take the window manager before the window makes it by
// hand; the window is measured for twice as long.
constexpr auto kWindowManagerAnswers = std::chrono::milliseconds(500);
}  // namespace

PixelRect DesktopMachine::WindowOnDesktop() const {
  SDL_Rect usable{};
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) {
    // Nothing known about the desktop: the size asked for, placed by the window system.
    const WindowSize size = WindowForScale(std::max(options_.scale, 1), options_.aspect);
    return {static_cast<int>(SDL_WINDOWPOS_CENTERED), static_cast<int>(SDL_WINDOWPOS_CENTERED), size.w, size.h};
  }
  const WindowPlacement place = PlaceWindow(options_.scale, {usable.x, usable.y, usable.w, usable.h}, options_.aspect);
  if (place.reduced) {
    const WindowSize asked = WindowForScale(options_.scale, options_.aspect);
    std::fprintf(stderr,
                 "korvane: --scale %d (%d x %d) does not fit the desktop (%d x %d); the window opens at %d x %d\n",
                 options_.scale, asked.w, asked.h, usable.w, usable.h, place.rect.w, place.rect.h);
  }
  return place.rect;
}

void DesktopMachine::OpenWindow() {
  const PixelRect place = WindowOnDesktop();
  // Hidden until it can draw: making the renderer may replace the window with a new one.
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN;
  if (options_.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  video_.fullscreen = options_.fullscreen;
  // The last run's size and place when they are known and no scale is asked for; else the
  // size that fits the desktop, on it.
  SDL_Rect at = OpeningWindowRect(options_, place.w, place.h);
  if (at.x == static_cast<int>(SDL_WINDOWPOS_CENTERED) && at.w == place.w && at.h == place.h) {
    at.x = place.x;
    at.y = place.y;
  }
  video_.window = SDL_CreateWindow("KORVANE", at.x, at.y, at.w, at.h, flags);
  video_.windowed = at;
  if (options_.fullscreen) AwaitWindowManager();
  if (!video_.window) throw DesktopUnavailable(SdlError("cannot open a window"));
  MarkStartup("window");
  SDL_SetWindowMinimumSize(video_.window, 320, 240);
  CreateRenderer();
  MarkStartup("renderer");
  SDL_DisplayMode mode{};
  if (SDL_GetWindowDisplayMode(video_.window, &mode) == 0 && mode.refresh_rate >= 30) {
    video_.refresh_period = std::chrono::nanoseconds(std::chrono::seconds(1)) / mode.refresh_rate;
  }
  SDL_ShowWindow(video_.window);
  SDL_ShowCursor(SDL_DISABLE);
  SDL_StartTextInput();
  MarkStartup("shown");
}

// ---- The renderer -----------------------------------------------------------------------------

namespace {

// The index of SDL's software renderer, or -1.
int SoftwareRendererIndex() {
  for (int i = 0; i < SDL_GetNumRenderDrivers(); ++i) {
    SDL_RendererInfo info{};
    if (SDL_GetRenderDriverInfo(i, &info) == 0 && info.name && std::strcmp(info.name, "software") == 0) return i;
  }
  return -1;
}

// Whether the X server offers what a GPU's OpenGL needs: DRI3 or DRI2 (Mesa's drivers) or
// NV-GLX (NVIDIA's). One request to the server, through the connection SDL has open.
bool X11ServerOffersGpu(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo wm;
  SDL_VERSION(&wm.version);
  if (!SDL_GetWindowWMInfo(window, &wm) || wm.subsystem != SDL_SYSWM_X11) return true;
  using QueryExtension = int (*)(Display*, const char*, int*, int*, int*);
  static const auto query = reinterpret_cast<QueryExtension>(os::LoadedLibrarySymbol("libX11.so.6", "XQueryExtension"));
  if (!query) return true;  // cannot tell: let OpenGL say
  for (const char* extension : {"DRI3", "DRI2", "NV-GLX"}) {
    int opcode = 0, event = 0, error = 0;
    if (query(wm.info.x11.display, extension, &opcode, &event, &error)) return true;
  }
  return false;
#else
  (void)window;
  return true;
#endif
}

bool GpuDeviceNode() {
#ifdef _WIN32
  return true;  // Direct3D or OpenGL is asked itself: Windows has no device files to look at
#endif
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", ec)) {
    if (entry.path().filename().string().rfind("renderD", 0) == 0) return true;
  }
  return std::filesystem::exists("/dev/nvidia0", ec);
}

}  // namespace

DisplayFacts DesktopMachine::ProbeDisplay() const {
  DisplayFacts facts;
  const std::string libgl_always_software = os::Env("LIBGL_ALWAYS_SOFTWARE").value_or("");
  const std::string gallium_driver = os::Env("GALLIUM_DRIVER").value_or("");  // unset or empty: the same
  facts.software_gl_requested = SoftwareGlRequested(libgl_always_software.c_str(), gallium_driver.c_str());
  const char* driver = SDL_GetCurrentVideoDriver();
  facts.is_x11 = driver && std::strcmp(driver, "x11") == 0;
  if (facts.is_x11) {
    facts.x11_gpu_extension = X11ServerOffersGpu(video_.window);
  } else {
    facts.gpu_device = GpuDeviceNode();
  }
  return facts;
}

void DesktopMachine::CreateSoftwareRenderer() {
  // The window's own framebuffer (shared memory with the X server), not an OpenGL texture.
  SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_OVERRIDE);
  video_.renderer = SDL_CreateRenderer(video_.window, SoftwareRendererIndex(), SDL_RENDERER_SOFTWARE);
}

std::string DesktopMachine::OpenGlRendererName() const {
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(video_.renderer, &info) != 0 || !info.name || std::strncmp(info.name, "opengl", 6) != 0) {
    return {};
  }
  // The renderer's context is the current one once it is made.
  using GetString = const unsigned char* (*)(unsigned int);
  const auto get_string = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  constexpr unsigned int kGlRenderer = 0x1F01;
  const unsigned char* name = get_string && SDL_GL_GetCurrentContext() ? get_string(kGlRenderer) : nullptr;
  return name ? reinterpret_cast<const char*>(name) : "";
}

void DesktopMachine::CreateRenderer() {
  const auto before = Clock::now();
  const GpuHint hint = options_.renderer == RendererChoice::Auto ? GuessGpu(ProbeDisplay()) : GpuHint::Maybe;
  video_.probe_ms = std::chrono::duration<double, std::milli>(Clock::now() - before).count();
  const RendererPlan plan = PlanRenderer(options_.renderer, hint);
  std::string& why = video_.renderer_why;
  if (plan == RendererPlan::Software) {
    why = options_.renderer == RendererChoice::Software ? "--renderer software" : "auto: no GPU on this display";
    CreateSoftwareRenderer();
    if (!video_.renderer) {
      // A window system without a framebuffer of its own (Wayland, with this SDL).
      why += "; no window framebuffer here";
      SDL_ResetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION);
      video_.renderer = SDL_CreateRenderer(video_.window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    }
  } else {
    video_.renderer = SDL_CreateRenderer(video_.window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    why = options_.renderer == RendererChoice::Accelerated ? "--renderer accelerated" : "auto: a GPU may be there";
    const std::string gl = video_.renderer ? OpenGlRendererName() : "";
    if (!gl.empty()) why += ", OpenGL " + gl;
    if (plan == RendererPlan::AcceleratedChecked && IsSoftwareGl(gl)) {
      // OpenGL drawn by the processor: SDL's software renderer does the same for less.
      SDL_DestroyRenderer(video_.renderer);
      video_.renderer = nullptr;
      why += " is software";
      CreateSoftwareRenderer();
    }
    if (!video_.renderer) {
      why += "; no accelerated renderer";
      video_.renderer = SDL_CreateRenderer(video_.window, -1, SDL_RENDERER_SOFTWARE);
    }
  }
  if (!video_.renderer) throw DesktopUnavailable(SdlError("cannot draw in the window"));
  SDL_RendererInfo info{};
  video_.texture_format = SDL_PIXELFORMAT_ARGB8888;
  if (SDL_GetRendererInfo(video_.renderer, &info) == 0) {
    video_.renderer_name = info.name ? info.name : "?";
    // The picture's own layout where the renderer takes it: a plain copy in software.
    for (Uint32 i = 0; i < info.num_texture_formats; ++i) {
      if (info.texture_formats[i] == SDL_PIXELFORMAT_RGB888) video_.texture_format = SDL_PIXELFORMAT_RGB888;
    }
  }
}

void DesktopMachine::CloseWindow() {
  DropTextures();
  if (video_.renderer) SDL_DestroyRenderer(video_.renderer);
  if (video_.window) SDL_DestroyWindow(video_.window);
  video_.renderer = nullptr;
  video_.window = nullptr;
}

void DesktopMachine::DropTextures() {
  if (video_.picture_texture) SDL_DestroyTexture(video_.picture_texture);
  if (video_.message_texture) SDL_DestroyTexture(video_.message_texture);
  if (video_.help_texture) SDL_DestroyTexture(video_.help_texture);
  video_.picture_texture = video_.message_texture = video_.help_texture = nullptr;
  video_.message_texture_text.clear();
  if (pad_.plate_texture) SDL_DestroyTexture(pad_.plate_texture);
  pad_.plate_texture = nullptr;
}

void DesktopMachine::RedrawWhole() { video_.shown.RedrawWhole(); }

// ---- The display's frames ------------------------------------------------------------------

int64_t DesktopMachine::FrameIndex(Clock::time_point t) const { return (t - start_) / video_.refresh_period; }

DesktopMachine::Clock::time_point DesktopMachine::NextFrameTime(Clock::time_point now) const {
  return start_ + (FrameIndex(now) + 1) * video_.refresh_period;
}

DesktopMachine::Clock::time_point DesktopMachine::NextVblank(Clock::time_point now) const {
  if (now <= video_.vblank_phase) return video_.vblank_phase + video_.refresh_period;
  const auto periods = (now - video_.vblank_phase) / video_.refresh_period + 1;
  return video_.vblank_phase + periods * video_.refresh_period;
}

// ---- The picture -----------------------------------------------------------------------------

PixelRect DesktopMachine::CurrentPictureRect(int* source_w, int* source_h) {
  int out_w = 0, out_h = 0;
  SDL_GetRendererOutputSize(video_.renderer, &out_w, &out_h);
  const int sw = kScreenWidth;
  const int sh = Mode() == ScreenMode::Graphics ? kScreenHeight : kTextPictureHeight;
  if (source_w) *source_w = sw;
  if (source_h) *source_h = sh;
  return PictureRect(out_w, out_h, sw, sh, options_.aspect);
}

void DesktopMachine::UpdatePictureTexture(const PixelRect& rect, int source_w, int source_h) {
  VideoState& v = video_;
  if (rect.w <= 0 || rect.h <= 0) return;
  bool whole = false;
  if (!v.picture_texture || rect.w != v.texture_w || rect.h != v.texture_h) {
    DropTextures();
    v.picture_texture = SDL_CreateTexture(v.renderer, v.texture_format, SDL_TEXTUREACCESS_STREAMING, rect.w, rect.h);
    if (!v.picture_texture) return;
    SDL_SetTextureBlendMode(v.picture_texture, SDL_BLENDMODE_NONE);
    v.texture_w = rect.w;
    v.texture_h = rect.h;
    whole = true;
  }
  // Sharp scaling: enlarged by whole numbers with hard pixel edges, then shrunk smoothly to
  // the window, so every pixel keeps its size within a fraction; the copy is then one to one.
  const SharpFactors f = SharpScaleFactors(rect, source_w, source_h);
  v.scaler.Configure(source_w, source_h, f.x, f.y, rect.w, rect.h);
  const SharpScaler::Rows rows = v.scaler.Changed(v.picture, whole);
  if (rows.Empty()) return;
  const SDL_Rect area{0, rows.first, rect.w, rows.end - rows.first};
  void* pixels = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(v.picture_texture, &area, &pixels, &pitch) != 0) return;
  v.scaler.Scale(v.picture, rows, static_cast<uint32_t*>(pixels), pitch / static_cast<int>(sizeof(uint32_t)));
  SDL_UnlockTexture(v.picture_texture);
}

void DesktopMachine::Present() {
  VideoState& v = video_;
  const bool graphics = Mode() == ScreenMode::Graphics;
  const bool pointer = graphics && Mouse().installed && Mouse().Visible();
  if (graphics) {
    ComposeGraphics(Display(), ShownPage(), v.page_colours, v.picture, PresentationPalette(options_.palette));
    if (pointer) DrawPointer(v.picture, kScreenWidth, kScreenHeight, Mouse().X(), Mouse().Y());
  } else {
    ComposeText(Text(), v.picture, PresentationPalette(options_.palette));
  }
  int sw = 0, sh = 0;
  const PixelRect rect = CurrentPictureRect(&sw, &sh);

  UpdatePictureTexture(rect, sw, sh);
  int out_w = 0, out_h = 0;
  SDL_GetRendererOutputSize(v.renderer, &out_w, &out_h);
  if (!v.picture_texture || rect.w < out_w || rect.h < out_h) {
    SDL_SetRenderDrawColor(v.renderer, 0, 0, 0, 255);  // the bars
    SDL_RenderClear(v.renderer);
  }
  if (v.picture_texture) {
    const SDL_Rect dest{rect.x, rect.y, rect.w, rect.h};
    SDL_RenderCopy(v.renderer, v.picture_texture, nullptr, &dest);
  }
  if (v.screenshot_requested) {
    v.screenshot_requested = false;
    SaveScreenshot(rect);
  }
  // The window's own drawings come after the screenshot: never part of it.
  if (v.help_on) DrawHelp(rect);
  const bool message = WindowMessageOnView();
  if (message) DrawWindowMessage(rect);
  DrawPadOverlays(rect);
  const auto before = Clock::now();
  SDL_RenderPresent(v.renderer);
  ++stats_.presents;
  const auto after = Clock::now();
  const double waited_ms = std::chrono::duration<double, std::milli>(after - before).count();
  v.present_wait_ms = 0.8 * v.present_wait_ms + 0.2 * waited_ms;
  if (waited_ms > 1.0) v.vblank_phase = after;  // it returned as the display began a frame

  if (v.launch_ns > 0 && graphics) ReportFirstFrame();
  if (graphics) OpenAudioOnce();
  v.shown.Shown(*this, FrameIndex(after), message);
}

void DesktopMachine::OnShownPageChanged() {
  // The base machine switched the page at a frame boundary: show it in this frame.
  video_.shown.Redraw();
  Present();
}

// ---- The window's own keys -----------------------------------------------------------------

void DesktopMachine::ToggleFullscreen() {
  VideoState& v = video_;
  const bool want = !v.fullscreen;
  if (want) {
    SDL_GetWindowPosition(v.window, &v.windowed.x, &v.windowed.y);
    const auto real = RealWindowSize();
    SDL_GetWindowSize(v.window, &v.windowed.w, &v.windowed.h);
    if (real) std::tie(v.windowed.w, v.windowed.h) = *real;
  }
  if (v.fullscreen_by_hand) {
    // Fullscreen made by hand (no window manager took it): the window as it was.
    SDL_SetWindowBordered(v.window, SDL_TRUE);
    SetWindowSizeNow(v.windowed.w, v.windowed.h);
    SDL_SetWindowPosition(v.window, v.windowed.x, v.windowed.y);
    v.fullscreen_by_hand = false;
    v.fullscreen = false;
  } else if (SDL_SetWindowFullscreen(v.window, want ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0) {
    v.fullscreen = want;
  }
  AwaitWindowManager();
  Remeasure();
  RedrawWhole();
}

void DesktopMachine::AwaitWindowManager() {
  // The window manager answers in its own time, or not at all: the window is measured again at
  // each look at the window for a while.
  video_.window_manager_until = Clock::now() + kWindowManagerAnswers;
  video_.measure_until = video_.window_manager_until + kWindowManagerAnswers;
}

std::optional<std::pair<int, int>> DesktopMachine::RealWindowSize() const {
#if defined(SDL_VIDEO_DRIVER_X11)
  // SDL takes the size it asked for as given when the window system says nothing (X with no
  // window manager): the X server's own answer is the truth.
  SDL_SysWMinfo wm;
  SDL_VERSION(&wm.version);
  if (!video_.window || !SDL_GetWindowWMInfo(video_.window, &wm) || wm.subsystem != SDL_SYSWM_X11) return std::nullopt;
  using GeometryQuery =
      int (*)(::Display*, unsigned long, unsigned long*, int*, int*, unsigned*, unsigned*, unsigned*, unsigned*);
  static const auto get_geometry =
      reinterpret_cast<GeometryQuery>(os::LoadedLibrarySymbol("libX11.so.6", "XGetGeometry"));
  if (!get_geometry) return std::nullopt;
  unsigned long root = 0;
  int x = 0, y = 0;
  unsigned w = 0, h = 0, border = 0, depth = 0;
  if (!get_geometry(wm.info.x11.display, wm.info.x11.window, &root, &x, &y, &w, &h, &border, &depth))
    return std::nullopt;
  return std::pair{static_cast<int>(w), static_cast<int>(h)};
#else
  return std::nullopt;
#endif
}

void DesktopMachine::SetWindowSizeNow(int w, int h) {
  // SDL passes a size on only when it differs from the one it believes in, and believes a size
  // the window never took: it is put right first, so that the size asked for reaches the window
  // and the picture and its surface are made anew for it.
  int sdl_w = 0, sdl_h = 0;
  SDL_GetWindowSize(video_.window, &sdl_w, &sdl_h);
  if (sdl_w == w && sdl_h == h) SDL_SetWindowSize(video_.window, w + 1, h + 1);
  SDL_SetWindowSize(video_.window, w, h);
}

void DesktopMachine::Remeasure() {
  VideoState& v = video_;
  const auto real = RealWindowSize();
  if (!real) return;
  int sdl_w = 0, sdl_h = 0;
  SDL_GetWindowSize(v.window, &sdl_w, &sdl_h);
  const bool taken_as_fullscreen = (SDL_GetWindowFlags(v.window) & SDL_WINDOW_FULLSCREEN) != 0;
  if (taken_as_fullscreen) {
    SDL_Rect desktop{};
    if (Clock::now() < v.window_manager_until ||
        SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(v.window), &desktop) != 0 ||
        (real->first == desktop.w && real->second == desktop.h)) {
      return;
    }
    // No window manager made the window fill the screen: it is made so by hand, without a frame.
    SDL_SetWindowFullscreen(v.window, 0);
    SDL_SetWindowBordered(v.window, SDL_FALSE);
    SDL_SetWindowPosition(v.window, desktop.x, desktop.y);
    SetWindowSizeNow(desktop.w, desktop.h);
    v.fullscreen_by_hand = true;
    RedrawWhole();
    return;
  }
  if (real->first == sdl_w && real->second == sdl_h) return;
  // The window is not the size SDL believes (fullscreen left with no window manager to say so).
  SetWindowSizeNow(real->first, real->second);
  RedrawWhole();
}

void DesktopMachine::ShowWindowMessage(std::string text, Clock::duration how_long) {
  video_.message = std::move(text);
  const auto now = Clock::now();
  video_.message_until = how_long >= Clock::time_point::max() - now ? Clock::time_point::max() : now + how_long;
  RedrawWhole();
}

bool DesktopMachine::WindowMessageOnView() const {
  return !video_.message.empty() && Clock::now() < video_.message_until;
}

void DesktopMachine::DrawWindowMessage(const PixelRect& rect) {
  VideoState& v = video_;
  if (v.message_texture_text != v.message || !v.message_texture) {
    const std::string lines[] = {v.message};
    const TextPlate plate = MakeTextPlate(lines);
    const int w = plate.w, h = plate.h;
    const auto& pixels = plate.pixels;
    if (v.message_texture) SDL_DestroyTexture(v.message_texture);
    v.message_texture = SDL_CreateTexture(v.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, w, h);
    if (!v.message_texture) return;
    SDL_UpdateTexture(v.message_texture, nullptr, pixels.data(), w * static_cast<int>(sizeof(uint32_t)));
    SDL_SetTextureBlendMode(v.message_texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(v.message_texture, SDL_ScaleModeNearest);
    v.message_texture_text = v.message;
    v.message_w = w;
    v.message_h = h;
  }
  // Whole pixels, as large as the picture's own letters, over the board's top edge: below the
  // score panels and the board's name, so no count or banner is hidden while it stands.
  // Over the help, on its top band.
  constexpr int kBoardTopY = 58 - 3, kHelpTopY = 8;
  const int f = std::max(1, std::min(rect.h / 350, std::max(1, rect.w / std::max(1, v.message_w))));
  const SDL_Rect dest{rect.x + (rect.w - v.message_w * f) / 2,
                      rect.y + (v.help_on ? kHelpTopY : kBoardTopY) * rect.h / 350, v.message_w * f, v.message_h * f};
  SDL_RenderCopy(v.renderer, v.message_texture, nullptr, &dest);
}

void DesktopMachine::RequestScreenshot() {
  // Taken from the next frame, as it is presented.
  video_.screenshot_requested = true;
  RedrawWhole();
}

void DesktopMachine::SaveScreenshot(const PixelRect& rect) {
  if (rect.w <= 0 || rect.h <= 0) return;
  std::vector<uint32_t> pixels(static_cast<size_t>(rect.w) * rect.h);
  const SDL_Rect area{rect.x, rect.y, rect.w, rect.h};
  if (SDL_RenderReadPixels(video_.renderer, &area, SDL_PIXELFORMAT_ARGB8888, pixels.data(), rect.w * 4) != 0) {
    std::fprintf(stderr, "korvane: cannot take a screenshot: %s\n", SDL_GetError());
    ShowWindowMessage("SCREENSHOT NOT SAVED");
    return;
  }
  for (auto& p : pixels) p &= 0xFFFFFFu;
  const auto folder = PicturesFolder();
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  char stamp[32] = "";
  const std::tm local = os::LocalTime(std::time(nullptr));
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  const auto path = NewScreenshotPath(folder, stamp);
  std::string error;
  if (WriteRgbPng(path, rect.w, rect.h, pixels, &error)) {
    std::fprintf(stderr, "korvane: screenshot saved as %s\n", PathText(path).c_str());
    ShowWindowMessage("SCREENSHOT SAVED: " + PathText(path.filename()));
  } else {
    std::fprintf(stderr, "korvane: cannot save the screenshot as %s: %s\n", PathText(path).c_str(), error.c_str());
    ShowWindowMessage("SCREENSHOT NOT SAVED");
  }
}

}  // namespace korvane
