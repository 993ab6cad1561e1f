// The PC keyboard in the window: a key press names the PC key at its place, which gives the
// BIOS's pair of character code and scan code (platform/pc_keys.h); the characters the user's
// layout types come with the window's text events, in code page 437.
#pragma once

#include <SDL_keycode.h>
#include <SDL_scancode.h>

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/pc_keys.h"

namespace korvane {

// What to do with a key press: the PC keyboard's answer (platform/pc_keys.h).
using KeyTranslation = PcKeyPress;

// The PC keyboard's key at a window key's place (None for keys the PC keyboard did not have).
PcKey PcKeyOf(SDL_Scancode scancode);

// Translates one key press with the modifiers held (SDL_Keymod bits, Num Lock included).
KeyTranslation TranslateKeyDown(SDL_Scancode scancode, uint16_t modifiers);

// The code page 437 character for a Unicode character, if the PC had it.
std::optional<uint8_t> UnicodeToCp437(char32_t c);

// The characters of UTF-8 text (a text event); broken sequences are skipped.
std::vector<char32_t> DecodeUtf8(std::string_view text);

}  // namespace korvane
