/*
 * Turns a browser key press into the character and scan code pair the game reads, or into nothing.
 * The place name is first resolved to a PC key, by counting for letters, digits and function keys
 * and by table for the rest. That key and the modifiers then decide the route: ignored, a finished
 * keystroke, or text, where the layout's character joins the key's scan code. No state is kept
 * between presses.
 */
#include "backends/web/web_keys.h"

namespace korvane {

namespace {

struct NamedKey {
  std::string_view code;
  PcKey key;
};

// The places whose names are not counted through (KeyA..KeyZ, Digit0..Digit9, F1..F12,
// Numpad0..Numpad9).
constexpr NamedKey kNamedKeys[] = {
    {"NumpadDecimal", PcKey::KeypadPeriod},
    {"NumpadEnter", PcKey::KeypadEnter},
    {"NumpadAdd", PcKey::KeypadPlus},
    {"NumpadSubtract", PcKey::KeypadMinus},
    {"NumpadMultiply", PcKey::KeypadMultiply},
    {"NumpadDivide", PcKey::KeypadDivide},
    {"Escape", PcKey::Escape},
    {"Backspace", PcKey::Backspace},
    {"Tab", PcKey::Tab},
    {"Enter", PcKey::Enter},
    {"Space", PcKey::Space},
    {"Minus", PcKey::Minus},
    {"Equal", PcKey::Equals},
    {"BracketLeft", PcKey::LeftBracket},
    {"BracketRight", PcKey::RightBracket},
    {"Semicolon", PcKey::Semicolon},
    {"Quote", PcKey::Apostrophe},
    {"Backquote", PcKey::Grave},
    {"Backslash", PcKey::Backslash},
    {"IntlHash", PcKey::BesideEnter},
    {"Comma", PcKey::Comma},
    {"Period", PcKey::Period},
    {"Slash", PcKey::Slash},
    {"IntlBackslash", PcKey::BesideLeftShift},
    {"ArrowUp", PcKey::Up},
    {"ArrowDown", PcKey::Down},
    {"ArrowLeft", PcKey::Left},
    {"ArrowRight", PcKey::Right},
    {"Home", PcKey::Home},
    {"End", PcKey::End},
    {"PageUp", PcKey::PageUp},
    {"PageDown", PcKey::PageDown},
    {"Insert", PcKey::Insert},
    {"Delete", PcKey::Delete},
};

// The number that ends `code` after `prefix`, if it is one from `low` to `high` written plainly.
std::optional<int> NumberAfter(std::string_view code, std::string_view prefix, int low, int high) {
  if (!code.starts_with(prefix)) return std::nullopt;
  const std::string_view digits = code.substr(prefix.size());
  // Two digits at most keep n below 100, and a leading zero is refused, so F01 is not taken for
  // F1.
  if (digits.empty() || digits.size() > 2 || (digits.size() > 1 && digits[0] == '0')) return std::nullopt;
  int n = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + (c - '0');
  }
  if (n < low || n > high) return std::nullopt;
  return n;
}

}  // namespace

PcKey PcKeyOfCode(std::string_view code) {
  if (code.size() == 4 && code.starts_with("Key") && code[3] >= 'A' && code[3] <= 'Z') {
    return PcKeyAfter(PcKey::A, code[3] - 'A');
  }
  if (const auto n = NumberAfter(code, "Digit", 0, 9)) return PcKeyAfter(PcKey::Digit0, *n);
  // F12 yields 12, so the key 11 places after F1.
  if (const auto n = NumberAfter(code, "F", 1, 12)) return PcKeyAfter(PcKey::F1, *n - 1);
  // NumpadAdd fails here because "Add" is longer than two characters, and so falls through to the
  // table.
  if (const auto n = NumberAfter(code, "Numpad", 0, 9)) return PcKeyAfter(PcKey::Keypad0, *n);
  for (const auto& k : kNamedKeys) {
    if (k.code == code) return k.key;
  }
  return PcKey::None;
}

std::optional<Keystroke> TranslateWebKey(std::string_view code, char32_t character, WebKeyModifiers modifiers) {
  const PcKeyPress press = TranslatePcKey(PcKeyOfCode(code), modifiers);
  switch (press.route) {
    case PcKeyPress::Route::Ignore:
      return std::nullopt;
    case PcKeyPress::Route::Keystroke:
      return press.key;
    case PcKeyPress::Route::Text:
      break;
  }
  // The character the layout makes, where the PC's character set has it.
  if (character >= 32 && character < 127) return Keystroke{static_cast<uint8_t>(character), press.key.scan};
  return std::nullopt;
}

}  // namespace korvane
