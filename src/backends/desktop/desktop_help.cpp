// The window's help: F1 puts the introduction picture (the game's page of rules and keys) over
// the game with the window's keys named under it, until any key or click. It is the window's
// own, like its messages: the game hears neither F1 nor the press that takes the help away, its
// clock runs on, and its display memory, screenshots and recordings never hold the help.
#include <algorithm>
#include <array>
#include <string_view>

#include "backends/desktop/desktop_machine.h"
#include "backends/present/help_picture.h"

namespace korvane {

namespace {

constexpr std::array<std::string_view, 2> kGameKeyLines = {
    "F1 HELP  F11 OR ALT+ENTER FULL SCREEN  CTRL+F5 SCREENSHOT  CTRL+F8 MUTE",
    "CTRL+F11/F12 SPEED  ANY KEY OR CLICK GOES BACK TO THE GAME",
};
constexpr std::array<std::string_view, 3> kReplayKeyLines = {
    "F1 HELP  F11 OR ALT+ENTER FULL SCREEN  CTRL+F5 SCREENSHOT  CTRL+F8 MUTE",
    "SPACE PAUSES  +/- SPEED  PGDN TURN  END GAME END  HOME START  ESC LEAVES",
    "ANY KEY OR CLICK GOES BACK TO THE REPLAY",
};

static_assert(FitUnderThePicture(kGameKeyLines) && FitUnderThePicture(kReplayKeyLines));

// Keys that only change another key: pressed on the way to Ctrl+F8, they leave the help standing.
bool ModifierOnly(SDL_Scancode sc) { return sc >= SDL_SCANCODE_LCTRL && sc <= SDL_SCANCODE_RGUI; }

}  // namespace

std::span<const std::string_view> DesktopMachine::HelpKeyLines() const {
  if (replay_) return kReplayKeyLines;
  return kGameKeyLines;
}

void DesktopMachine::ShowHelp() {
  VideoState& v = video_;
  if (!v.help) {
    // Read when first asked for, from the game directory's own picture file.
    std::string why;
    const auto file = Files().Read(kHelpPictureFile, &why);
    if (file) v.help = ComposeHelp(*file, HelpKeyLines(), PresentationPalette(options_.palette));
    if (!v.help) {
      ShowWindowMessage("NO HELP: " + std::string(kHelpPictureFile) + " CANNOT BE READ");
      return;
    }
  }
  v.help_on = true;
  RedrawWhole();
}

void DesktopMachine::HideHelp() {
  video_.help_on = false;
  RedrawWhole();
}

bool DesktopMachine::HelpTakesKey(const SDL_KeyboardEvent& key, bool window_key) {
  const SDL_Scancode sc = key.keysym.scancode;
  const uint16_t mod = key.keysym.mod;
  if (!video_.help_on) {
    if (sc != SDL_SCANCODE_F1 || (mod & (KMOD_CTRL | KMOD_ALT | KMOD_SHIFT)) != 0) return false;
    if (!key.repeat) ShowHelp();
    return true;
  }
  // The window's own keys work under the help, which names them; any other key takes it away.
  if (window_key || ModifierOnly(sc)) return false;
  if (!key.repeat) HideHelp();
  return true;
}

void DesktopMachine::DrawHelp(const PixelRect& rect) {
  VideoState& v = video_;
  if (!v.help || rect.w <= 0 || rect.h <= 0) return;
  const HelpPicture& help = *v.help;
  if (!v.help_texture) {
    v.help_texture = SDL_CreateTexture(v.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC,
                                       HelpPicture::kWidth, help.height);
    if (!v.help_texture) return;
    SDL_UpdateTexture(v.help_texture, nullptr, help.argb.data(),
                      HelpPicture::kWidth * static_cast<int>(sizeof(uint32_t)));
    SDL_SetTextureBlendMode(v.help_texture, SDL_BLENDMODE_NONE);
    SDL_SetTextureScaleMode(v.help_texture, SDL_ScaleModeLinear);
  }
  // Over the whole picture, at the picture's own pixel shape: as tall as the picture, its lines
  // below the introduction's 350, and a little narrower.
  const int h = rect.h;
  const int w = std::min(rect.w, static_cast<int>(static_cast<int64_t>(rect.w) * kScreenHeight / help.height));
  SDL_SetRenderDrawColor(v.renderer, 0, 0, 0, 255);
  const SDL_Rect whole{rect.x, rect.y, rect.w, rect.h};
  SDL_RenderFillRect(v.renderer, &whole);
  const SDL_Rect dest{rect.x + (rect.w - w) / 2, rect.y, w, h};
  SDL_RenderCopy(v.renderer, v.help_texture, nullptr, &dest);
}

}  // namespace korvane
