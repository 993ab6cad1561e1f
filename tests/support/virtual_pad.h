// SDL's virtual pad, for the tests and the benches of the window's gamepads: a standard pad's
// buttons and axes, plugged in when made and pulled out when gone (SDL's joystick support must
// be up: the machine brings it up with its gamepads).
#pragma once

#include <SDL.h>

#include <cstdint>

namespace korvane::test {

// SDL's virtual pad: a standard pad's buttons and axes, plugged in and out by the test.
class VirtualPad {
 public:
  explicit VirtualPad(const char* name = "KORVANE test pad") {
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.name = name;
    const int index = SDL_JoystickAttachVirtualEx(&desc);
    if (index >= 0) joystick_ = SDL_JoystickOpen(index);
    if (joystick_) id_ = SDL_JoystickInstanceID(joystick_);
  }
  ~VirtualPad() { Unplug(); }
  bool Plugged() const { return joystick_ != nullptr; }
  void Unplug() {
    if (!joystick_) return;
    SDL_JoystickClose(joystick_);
    joystick_ = nullptr;
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
      if (SDL_JoystickGetDeviceInstanceID(i) == id_) SDL_JoystickDetachVirtual(i);
    }
  }
  void Button(SDL_GameControllerButton b, bool down) { SDL_JoystickSetVirtualButton(joystick_, b, down ? 1 : 0); }
  void Axis(SDL_GameControllerAxis a, int16_t value) { SDL_JoystickSetVirtualAxis(joystick_, a, value); }
  // Whether SDL has read the pad since the button or the axis was set: the virtual pad holds
  // only its state, so a press let go before SDL looked would never have been.
  bool Seen(SDL_GameControllerButton b) const { return SDL_JoystickGetButton(joystick_, b) == 1; }
  bool Seen(SDL_GameControllerAxis a, int16_t value) const { return SDL_JoystickGetAxis(joystick_, a) == value; }

 private:
  SDL_Joystick* joystick_ = nullptr;
  SDL_JoystickID id_ = -1;
};

}  // namespace korvane::test
