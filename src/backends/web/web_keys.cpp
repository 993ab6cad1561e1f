#include "backends/web/web_keys.h"

#include <array>

namespace korvane {

namespace {

struct ExtendedKey {
  std::string_view code;
  uint8_t plain, shift, ctrl, alt;
};

// Cursor, editing and function keys: character 0 and these scan codes.
constexpr std::array<ExtendedKey, 22> kExtendedKeys = {{
    {"ArrowUp", 72, 72, 141, 152},    {"ArrowDown", 80, 80, 145, 160}, {"ArrowLeft", 75, 75, 115, 155},
    {"ArrowRight", 77, 77, 116, 157}, {"Home", 71, 71, 119, 151},      {"End", 79, 79, 117, 159},
    {"PageUp", 73, 73, 132, 153},     {"PageDown", 81, 81, 118, 161},  {"Insert", 82, 82, 146, 162},
    {"Delete", 83, 83, 147, 163},     {"F1", 59, 84, 94, 104},         {"F2", 60, 85, 95, 105},
    {"F3", 61, 86, 96, 106},          {"F4", 62, 87, 97, 107},         {"F5", 63, 88, 98, 108},
    {"F6", 64, 89, 99, 109},          {"F7", 65, 90, 100, 110},        {"F8", 66, 91, 101, 111},
    {"F9", 67, 92, 102, 112},         {"F10", 68, 93, 103, 113},       {"F11", 133, 135, 137, 139},
    {"F12", 134, 136, 138, 140},
}};

struct KeypadKey {
  std::string_view code;
  uint8_t scan;
  char digit;   // with Num Lock
  bool cursor;  // without Num Lock it is a cursor or editing key (else it gives nothing)
};

constexpr std::array<KeypadKey, 11> kKeypadDigits = {{
    {"Numpad7", 71, '7', true},
    {"Numpad8", 72, '8', true},
    {"Numpad9", 73, '9', true},
    {"Numpad4", 75, '4', true},
    {"Numpad5", 76, '5', false},
    {"Numpad6", 77, '6', true},
    {"Numpad1", 79, '1', true},
    {"Numpad2", 80, '2', true},
    {"Numpad3", 81, '3', true},
    {"Numpad0", 82, '0', true},
    {"NumpadDecimal", 83, '.', true},
}};

struct PlainKey {
  std::string_view code;
  uint8_t scan;
};

constexpr std::array<PlainKey, 54> kScanCodes = {{
    {"Escape", 1},       {"Digit1", 2},        {"Digit2", 3},         {"Digit3", 4},       {"Digit4", 5},
    {"Digit5", 6},       {"Digit6", 7},        {"Digit7", 8},         {"Digit8", 9},       {"Digit9", 10},
    {"Digit0", 11},      {"Minus", 12},        {"Equal", 13},         {"Backspace", 14},   {"Tab", 15},
    {"KeyQ", 16},        {"KeyW", 17},         {"KeyE", 18},          {"KeyR", 19},        {"KeyT", 20},
    {"KeyY", 21},        {"KeyU", 22},         {"KeyI", 23},          {"KeyO", 24},        {"KeyP", 25},
    {"BracketLeft", 26}, {"BracketRight", 27}, {"Enter", 28},         {"KeyA", 30},        {"KeyS", 31},
    {"KeyD", 32},        {"KeyF", 33},         {"KeyG", 34},          {"KeyH", 35},        {"KeyJ", 36},
    {"KeyK", 37},        {"KeyL", 38},         {"Semicolon", 39},     {"Quote", 40},       {"Backquote", 41},
    {"Backslash", 43},   {"KeyZ", 44},         {"KeyX", 45},          {"KeyC", 46},        {"KeyV", 47},
    {"KeyB", 48},        {"KeyN", 49},         {"KeyM", 50},          {"Comma", 51},       {"Period", 52},
    {"Slash", 53},       {"Space", 57},        {"IntlBackslash", 86}, {"NumpadEnter", 28},
}};

bool IsLetter(std::string_view code) { return code.size() == 4 && code.substr(0, 3) == "Key"; }
bool IsDigitRow(std::string_view code) { return code.size() == 6 && code.substr(0, 5) == "Digit"; }

Keystroke Key(uint8_t character, uint8_t scan) { return {character, scan}; }

}  // namespace

uint8_t WebScanCode(std::string_view code) {
  for (const auto& k : kScanCodes) {
    if (k.code == code) return k.scan;
  }
  for (const auto& k : kExtendedKeys) {
    if (k.code == code) return k.plain;
  }
  for (const auto& k : kKeypadDigits) {
    if (k.code == code) return k.scan;
  }
  if (code == "NumpadSubtract") return 74;
  if (code == "NumpadAdd") return 78;
  if (code == "NumpadMultiply") return 55;
  if (code == "NumpadDivide") return 53;
  return 0;
}

std::optional<Keystroke> TranslateWebKey(std::string_view code, char32_t character, WebKeyModifiers modifiers) {
  const bool shift = modifiers.shift, ctrl = modifiers.ctrl, alt = modifiers.alt;
  for (const auto& k : kExtendedKeys) {
    if (k.code != code) continue;
    return Key(0, alt ? k.alt : ctrl ? k.ctrl : shift ? k.shift : k.plain);
  }
  for (const auto& k : kKeypadDigits) {
    if (k.code != code) continue;
    // Shift turns the keypad the other way, as on the PC.
    if (modifiers.num_lock != shift) return Key(static_cast<uint8_t>(k.digit), k.scan);
    if (!k.cursor) return std::nullopt;
    return Key(0, k.scan);
  }
  if (code == "Enter" || code == "NumpadEnter") return Key(13, 28);
  if (code == "Escape") return Key(27, 1);
  if (code == "Backspace") return Key(8, 14);
  if (code == "Tab") return shift ? Key(0, 15) : Key(9, 15);
  if (code == "Space") return Key(32, 57);
  if (code == "NumpadSubtract") return Key('-', 74);
  if (code == "NumpadAdd") return Key('+', 78);
  if (code == "NumpadMultiply") return Key('*', 55);
  if (code == "NumpadDivide") return Key('/', 53);
  const uint8_t scan = WebScanCode(code);
  if (scan == 0) return std::nullopt;
  // Alt with a letter or digit gives the scan code alone; Ctrl with a letter its control code.
  if (alt && (IsLetter(code) || IsDigitRow(code))) return Key(0, scan);
  if (ctrl && !alt && IsLetter(code)) return Key(static_cast<uint8_t>(code[3] - 'A' + 1), scan);
  // Otherwise the character the layout makes, where the PC's character set has it.
  if (character >= 32 && character < 127) return Key(static_cast<uint8_t>(character), scan);
  return std::nullopt;
}

}  // namespace korvane
