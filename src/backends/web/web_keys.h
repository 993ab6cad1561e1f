// The PC keyboard in a web page: each key press the browser reports (the key's place,
// KeyboardEvent.code, and the character the player's layout makes, KeyboardEvent.key) becomes
// the BIOS's pair of character code and scan code.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/types.h"

namespace korvane {

struct WebKeyModifiers {
  bool shift = false;
  bool ctrl = false;  // without AltGr
  bool alt = false;   // the left Alt (AltGr types characters)
  bool num_lock = false;
};

// The PC scan code of a key's place (0 for keys the PC keyboard did not have).
uint8_t WebScanCode(std::string_view code);

// One key press: `character` is the Unicode character the layout makes (0 when the press
// makes none, as for a dead key or a named key). Nothing for a modifier alone or a key the PC
// did not have.
std::optional<Keystroke> TranslateWebKey(std::string_view code, char32_t character, WebKeyModifiers modifiers);

}  // namespace korvane
