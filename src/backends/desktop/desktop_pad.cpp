// The desktop machine's gamepads: SDL's game controllers (its database of pads, plugged in and
// out at any time) read as the game's keys through the pad's control, and what the pad needs
// drawn over the picture by the window: the legend, the menu, the board choice's highlight
// and the letter being turned at the initials. None of it is display memory, nor in a
// screenshot; a recording holds the keys the pad gave.
#include <algorithm>
#include <cstdio>
#include <string>

#include "backends/desktop/desktop_machine.h"
#include "backends/present/text_plate.h"
#include "view/board_choice.h"

namespace korvane {

namespace {

// How long the legend stands the first time a pad is used.
constexpr auto kLegendStands = std::chrono::seconds(8);
// How long the window stays awake after a device came or went.
constexpr auto kSettleAfterDeviceChange = std::chrono::seconds(2);

PadButton PadButtonOf(Uint8 button) {
  switch (button) {
    case SDL_CONTROLLER_BUTTON_A:
      return PadButton::A;
    case SDL_CONTROLLER_BUTTON_B:
      return PadButton::B;
    case SDL_CONTROLLER_BUTTON_X:
      return PadButton::X;
    case SDL_CONTROLLER_BUTTON_Y:
      return PadButton::Y;
    case SDL_CONTROLLER_BUTTON_BACK:
      return PadButton::Back;
    case SDL_CONTROLLER_BUTTON_START:
      return PadButton::Start;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
      return PadButton::LeftShoulder;
    case SDL_CONTROLLER_BUTTON_DPAD_UP:
      return PadButton::Up;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
      return PadButton::Down;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
      return PadButton::Left;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
      return PadButton::Right;
    default:
      return PadButton::Other;
  }
}

}  // namespace

void DesktopMachine::OpenPads() {
  if (!options_.gamepad) return;
  // SDL reads the pads when the machine asks (ServicePads), not in every wait for events: with
  // a pad connected SDL's own wait would look every millisecond.
  SDL_SetHint(SDL_HINT_AUTO_UPDATE_JOYSTICKS, "0");
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
    std::fprintf(stderr, "korvane: gamepads cannot be used: %s\n", SDL_GetError());
    return;
  }
  pad_.on = true;
  pad_.wake_event = SDL_RegisterEvents(1);
  if (os::DeviceWaker::Available() && pad_.wake_event != static_cast<Uint32>(-1)) {
    pad_.waker = std::make_unique<os::DeviceWaker>("/dev/input", [this] {
      if (pad_.wake_pending.exchange(true)) return;  // one wake at a time is enough
      SDL_Event wake{};
      wake.type = pad_.wake_event;
      SDL_PushEvent(&wake);
    });
  }
  // The pads connected at the start come as added devices with the first look.
}

void DesktopMachine::ClosePads() {
  if (!pad_.on) return;
  pad_.waker.reset();
  for (SDL_GameController* c : pad_.open) SDL_GameControllerClose(c);
  pad_.open.clear();
  if (pad_.plate_texture) SDL_DestroyTexture(pad_.plate_texture);
  pad_.plate_texture = nullptr;
  SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  pad_.on = false;
}

int64_t DesktopMachine::PadNowMs() const {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start_).count();
}

bool DesktopMachine::LegendOnView() const { return pad_.used && Clock::now() < pad_.legend_until; }

void DesktopMachine::OnInputWanted(const InputWanted& what) {
  const bool menu = pad_.control.MenuOpen();
  const int board = pad_.control.Board();
  const char letter = pad_.control.Letter();
  pad_.control.WantedChanged(what);
  if (pad_.used && (menu != pad_.control.MenuOpen() || board != pad_.control.Board() ||
                    letter != pad_.control.Letter())) {
    RedrawWhole();
  }
}

void DesktopMachine::PushPadKeys(const std::vector<Keystroke>& keys) {
  for (const Keystroke& key : keys) Keyboard().Push(key);
}

void DesktopMachine::ServicePads() {
  if (!pad_.on) return;
  SDL_GameControllerUpdate();  // the pads' news, devices added and removed among them
  if (!replay_) {
    const bool pointer = Mouse().installed && Mouse().Visible();
    const int board = pad_.control.Board();
    const char letter = pad_.control.Letter();
    PushPadKeys(pad_.control.Repeat(InputWantedNow(), pointer, PadNowMs()));
    if (board != pad_.control.Board() || letter != pad_.control.Letter()) RedrawWhole();
  }
  if (pad_.legend_drawn && !LegendOnView()) {
    pad_.legend_drawn = false;
    RedrawWhole();
  }
}

void DesktopMachine::HandlePadEvent(const SDL_Event& event) {
  if (event.type == pad_.wake_event) {
    pad_.wake_pending.store(false);
    pad_.settle_until = Clock::now() + kSettleAfterDeviceChange;
    return;
  }
  switch (event.type) {
    case SDL_CONTROLLERDEVICEADDED:
    case SDL_CONTROLLERDEVICEREMOVED: {
      if (event.type == SDL_CONTROLLERDEVICEADDED) {
        if (SDL_GameController* c = SDL_GameControllerOpen(event.cdevice.which)) pad_.open.push_back(c);
      } else {
        const auto gone = std::find_if(pad_.open.begin(), pad_.open.end(), [&](SDL_GameController* c) {
          return SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c)) == event.cdevice.which;
        });
        if (gone != pad_.open.end()) {
          SDL_GameControllerClose(*gone);
          pad_.open.erase(gone);
        }
        if (pad_.open.empty()) {
          pad_.control.AllPadsGone();
          RedrawWhole();
        }
      }
      pad_.settle_until = Clock::now() + kSettleAfterDeviceChange;
      if (pad_.waker) {
        std::vector<std::filesystem::path> devices;
        for (SDL_GameController* c : pad_.open) {
          if (const char* path = SDL_GameControllerPath(c)) devices.emplace_back(path);
        }
        pad_.waker->Watch(devices);
      }
      return;
    }
    default:
      break;
  }
  if (replay_) return;  // a replay's game hears only the recording
  const bool pointer = Mouse().installed && Mouse().Visible();
  const int64_t now_ms = PadNowMs();
  std::vector<Keystroke> keys;
  switch (event.type) {
    case SDL_CONTROLLERBUTTONDOWN:
      keys = pad_.control.Press(PadButtonOf(event.cbutton.button), InputWantedNow(), pointer, now_ms);
      break;
    case SDL_CONTROLLERBUTTONUP:
      pad_.control.Release(PadButtonOf(event.cbutton.button));
      return;
    case SDL_CONTROLLERAXISMOTION: {
      if (event.caxis.axis != SDL_CONTROLLER_AXIS_LEFTX && event.caxis.axis != SDL_CONTROLLER_AXIS_LEFTY) return;
      SDL_GameController* c = SDL_GameControllerFromInstanceID(event.caxis.which);
      if (!c) return;
      const int x = SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTX);
      const int y = SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTY);
      const bool was_held = pad_.control.NextRepeatMs().has_value();
      keys = pad_.control.Stick(x, y, InputWantedNow(), pointer, now_ms);
      // A stick resting in its dead zone is no use of the pad.
      if (keys.empty() && !was_held && !pad_.control.NextRepeatMs()) return;
      break;
    }
    default:
      return;
  }
  if (!pad_.used) {
    pad_.used = true;  // the first use: the legend, and the overlays from now on
    pad_.legend_until = Clock::now() + kLegendStands;
  }
  PushPadKeys(keys);
  RedrawWhole();  // the menu, the highlight or the letter may have changed
}

// ---- What the window draws for the pad ---------------------------------------------------

void DesktopMachine::DrawPlate(std::span<const std::string> lines, int chosen, int x, int y, int scale) {
  std::string key = std::to_string(chosen);
  for (const std::string& line : lines) {
    key += '\n';
    key += line;
  }
  if (!pad_.plate_texture || pad_.plate_key != key) {
    const TextPlate plate = MakeTextPlate(lines, chosen);
    if (pad_.plate_texture) SDL_DestroyTexture(pad_.plate_texture);
    pad_.plate_texture =
        SDL_CreateTexture(video_.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, plate.w, plate.h);
    pad_.plate_key.clear();
    if (!pad_.plate_texture) return;
    SDL_UpdateTexture(pad_.plate_texture, nullptr, plate.pixels.data(), plate.w * static_cast<int>(sizeof(uint32_t)));
    SDL_SetTextureBlendMode(pad_.plate_texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(pad_.plate_texture, SDL_ScaleModeNearest);
    pad_.plate_key = key;
    pad_.plate_w = plate.w;
    pad_.plate_h = plate.h;
  }
  // x, y: where the plate's middle (x) and top (y) go; a negative x puts its right edge there.
  const int w = pad_.plate_w * scale, h = pad_.plate_h * scale;
  const SDL_Rect dest{x >= 0 ? x - w / 2 : -x - w, y, w, h};
  SDL_RenderCopy(video_.renderer, pad_.plate_texture, nullptr, &dest);
}

void DesktopMachine::DrawPadOverlays(const PixelRect& rect) {
  if (!pad_.used || pad_.open.empty() || Mode() != ScreenMode::Graphics) return;
  const auto gx = [&](int x) { return rect.x + x * rect.w / kScreenWidth; };
  const auto gy = [&](int y) { return rect.y + y * rect.h / kScreenHeight; };
  const int scale = std::max(1, std::min(rect.h / kScreenHeight, rect.w / kScreenWidth));
  if (const int board = pad_.control.Board(); board != 0) {
    // A yellow frame around the board's plate, a little outside it.
    const ChoicePlate p = ChoicePlateOf(board);
    SDL_SetRenderDrawColor(video_.renderer, 0xFF, 0xFF, 0x55, 0xFF);
    const int thick = std::max(2, 2 * rect.h / kScreenHeight);
    for (int k = 0; k < thick; ++k) {
      const SDL_Rect frame{gx(p.x1 - 3) - k, gy(p.y1 - 3) - k, gx(p.x2 + 4) - gx(p.x1 - 3) + 2 * k,
                           gy(p.y2 + 4) - gy(p.y1 - 3) + 2 * k};
      SDL_RenderDrawRect(video_.renderer, &frame);
    }
  }
  if (const char letter = pad_.control.Letter(); letter != 0) {
    // Built piece by piece: GCC 12's Release build misreads a joined text here.
    std::string turned = "LETTER: ";
    turned += letter;
    const std::string lines[] = {turned, "UP/DOWN TURNS IT", "RIGHT: NEXT  A: DONE"};
    DrawPlate(lines, -1, gx(kScreenWidth / 2), gy(272), scale);
  }
  if (pad_.control.MenuOpen()) {
    std::vector<std::string> lines = {"  MENU  "};
    for (const PadMenuEntry& e : PadControl::Menu()) {
      std::string item = " ";
      item += e.name;
      item += ' ';
      lines.push_back(item);
    }
    lines.emplace_back("A: CHOOSE  B: CLOSE");
    DrawPlate(lines, pad_.control.MenuItem() + 1, gx(kScreenWidth / 2), gy(100), scale);
  } else if (LegendOnView()) {
    std::vector<std::string> lines = {"GAMEPAD"};
    for (const std::string_view line : PadControl::Legend()) lines.emplace_back(line);
    DrawPlate(lines, -1, -(rect.x + rect.w - 8 * scale), gy(62), scale);
    pad_.legend_drawn = true;
  }
}

}  // namespace korvane
