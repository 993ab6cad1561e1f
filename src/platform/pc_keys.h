// The PC keyboard: the places of its keys, and the BIOS's pair of character code and scan code
// that a press of each gives with the shift keys held. A machine only says which place was
// pressed (the window's and the page's key codes differ); what the press gives is decided here.
#pragma once

#include <cstdint>

#include "platform/types.h"

namespace korvane {

// The keys of the PC keyboard by their place, not by what the player's layout prints on them.
// Letters and the rows of digits stand in their own order, so a machine may count through them.
enum class PcKey : uint8_t {
  None,  // a key the PC keyboard did not have, or a shift key alone
  // clang-format off
  A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
  Digit0, Digit1, Digit2, Digit3, Digit4, Digit5, Digit6, Digit7, Digit8, Digit9,
  F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
  Keypad0, Keypad1, Keypad2, Keypad3, Keypad4, Keypad5, Keypad6, Keypad7, Keypad8, Keypad9,
  // clang-format on
  KeypadPeriod,
  KeypadEnter,
  KeypadPlus,
  KeypadMinus,
  KeypadMultiply,
  KeypadDivide,
  Escape,
  Backspace,
  Tab,
  Enter,
  Space,
  Minus,
  Equals,
  LeftBracket,
  RightBracket,
  Semicolon,
  Apostrophe,
  Grave,
  Backslash,    // above Enter on US keyboards
  BesideEnter,  // beside Enter on the others: the same scan code, 43
  Comma,
  Period,
  Slash,
  BesideLeftShift,  // the 102nd key, scan code 86
  Up,
  Down,
  Left,
  Right,
  Home,
  End,
  PageUp,
  PageDown,
  Insert,
  Delete,
  Count,  // not a key: how many places there are, None included
};

// The `n`th key counted from `first` (the letters, the digits, the F-keys, the keypad's digits).
constexpr PcKey PcKeyAfter(PcKey first, int n) { return static_cast<PcKey>(static_cast<int>(first) + n); }

// The shift keys held with a press.
struct PcModifiers {
  bool shift = false;
  bool ctrl = false;
  bool alt = false;     // the left Alt
  bool alt_gr = false;  // the right Alt, which types characters on many layouts
  bool num_lock = false;
};

// What a press gives.
struct PcKeyPress {
  enum class Route {
    Ignore,     // no keystroke
    Keystroke,  // `key` is the keystroke
    Text,       // the character is the one the player's layout types; `key.scan` goes with it
  } route = Route::Ignore;
  Keystroke key;
};

// One press of a key with the shift keys held, as the PC's BIOS turned it into a keystroke.
PcKeyPress TranslatePcKey(PcKey key, PcModifiers modifiers);

}  // namespace korvane
