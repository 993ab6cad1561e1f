// The PC keyboard as the game knows it: each key press becomes the BIOS's pair of character
// code and scan code. Characters come from the user's layout (the window's text events);
// scan codes from the key's place on the keyboard.
#pragma once

#include <SDL_keycode.h>
#include <SDL_scancode.h>

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/types.h"

namespace korvane {

// What to do with a key press.
struct KeyTranslation {
  enum class Route {
    Ignore,     // no keystroke (a modifier alone, a key the PC did not have)
    Keystroke,  // `key` is the keystroke; any text the press also makes is not typed again
    Text,       // the character comes with the text the layout makes; `key.scan` goes with it
  } route = Route::Ignore;
  Keystroke key;
};

// The PC scan code of a key's place (0 for keys the PC keyboard did not have).
uint8_t PcScanCode(SDL_Scancode scancode);

// Translates one key press with the modifiers held (SDL_Keymod bits, Num Lock included).
KeyTranslation TranslateKeyDown(SDL_Scancode scancode, uint16_t modifiers);

// The code page 437 character for a Unicode character, if the PC had it.
std::optional<uint8_t> UnicodeToCp437(char32_t c);

// The characters of UTF-8 text (a text event); broken sequences are skipped.
std::vector<char32_t> DecodeUtf8(std::string_view text);

}  // namespace korvane
