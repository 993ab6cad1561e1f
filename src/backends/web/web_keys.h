// The PC keyboard in a web page: each key press the browser reports (the key's place,
// KeyboardEvent.code, and the character the player's layout makes, KeyboardEvent.key) becomes
// the BIOS's pair of character code and scan code (platform/pc_keys.h).
#pragma once

#include <optional>
#include <string_view>

#include "platform/pc_keys.h"
#include "platform/types.h"

namespace korvane {

// The page tells the shift keys as the PC has them: `alt` the left Alt, `alt_gr` AltGraph.
using WebKeyModifiers = PcModifiers;

// The PC keyboard's key at the place a KeyboardEvent.code names (None for keys the PC keyboard
// did not have).
PcKey PcKeyOfCode(std::string_view code);

// One key press: `character` is the Unicode character the layout makes (0 when the press
// makes none, as for a dead key or a named key). Nothing for a modifier alone or a key the PC
// did not have.
std::optional<Keystroke> TranslateWebKey(std::string_view code, char32_t character, WebKeyModifiers modifiers);

}  // namespace korvane
