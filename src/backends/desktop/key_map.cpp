#include "backends/desktop/key_map.h"

#include <array>

namespace korvane {

namespace {

struct ExtendedKey {
  SDL_Scancode scancode;
  uint8_t plain, shift, ctrl, alt;
};

// Cursor, editing and function keys: character 0 and these scan codes.
constexpr std::array<ExtendedKey, 22> kExtendedKeys = {{
    {SDL_SCANCODE_UP, 72, 72, 141, 152},     {SDL_SCANCODE_DOWN, 80, 80, 145, 160},
    {SDL_SCANCODE_LEFT, 75, 75, 115, 155},   {SDL_SCANCODE_RIGHT, 77, 77, 116, 157},
    {SDL_SCANCODE_HOME, 71, 71, 119, 151},   {SDL_SCANCODE_END, 79, 79, 117, 159},
    {SDL_SCANCODE_PAGEUP, 73, 73, 132, 153}, {SDL_SCANCODE_PAGEDOWN, 81, 81, 118, 161},
    {SDL_SCANCODE_INSERT, 82, 82, 146, 162}, {SDL_SCANCODE_DELETE, 83, 83, 147, 163},
    {SDL_SCANCODE_F1, 59, 84, 94, 104},      {SDL_SCANCODE_F2, 60, 85, 95, 105},
    {SDL_SCANCODE_F3, 61, 86, 96, 106},      {SDL_SCANCODE_F4, 62, 87, 97, 107},
    {SDL_SCANCODE_F5, 63, 88, 98, 108},      {SDL_SCANCODE_F6, 64, 89, 99, 109},
    {SDL_SCANCODE_F7, 65, 90, 100, 110},     {SDL_SCANCODE_F8, 66, 91, 101, 111},
    {SDL_SCANCODE_F9, 67, 92, 102, 112},     {SDL_SCANCODE_F10, 68, 93, 103, 113},
    {SDL_SCANCODE_F11, 133, 135, 137, 139},  {SDL_SCANCODE_F12, 134, 136, 138, 140},
}};

struct KeypadKey {
  SDL_Scancode scancode;
  uint8_t scan;
  char digit;   // with Num Lock
  bool cursor;  // without Num Lock it is a cursor or editing key (else it gives nothing)
};

constexpr std::array<KeypadKey, 11> kKeypadDigits = {{
    {SDL_SCANCODE_KP_7, 71, '7', true},  // Home
    {SDL_SCANCODE_KP_8, 72, '8', true},  // up
    {SDL_SCANCODE_KP_9, 73, '9', true},  // PgUp
    {SDL_SCANCODE_KP_4, 75, '4', true},  // left
    {SDL_SCANCODE_KP_5, 76, '5', false},
    {SDL_SCANCODE_KP_6, 77, '6', true},       // right
    {SDL_SCANCODE_KP_1, 79, '1', true},       // End
    {SDL_SCANCODE_KP_2, 80, '2', true},       // down
    {SDL_SCANCODE_KP_3, 81, '3', true},       // PgDn
    {SDL_SCANCODE_KP_0, 82, '0', true},       // Ins
    {SDL_SCANCODE_KP_PERIOD, 83, '.', true},  // Del
}};

struct PlainKey {
  SDL_Scancode scancode;
  uint8_t scan;
};

constexpr std::array<PlainKey, 48> kScanCodes = {{
    {SDL_SCANCODE_ESCAPE, 1},
    {SDL_SCANCODE_1, 2},
    {SDL_SCANCODE_2, 3},
    {SDL_SCANCODE_3, 4},
    {SDL_SCANCODE_4, 5},
    {SDL_SCANCODE_5, 6},
    {SDL_SCANCODE_6, 7},
    {SDL_SCANCODE_7, 8},
    {SDL_SCANCODE_8, 9},
    {SDL_SCANCODE_9, 10},
    {SDL_SCANCODE_0, 11},
    {SDL_SCANCODE_MINUS, 12},
    {SDL_SCANCODE_EQUALS, 13},
    {SDL_SCANCODE_BACKSPACE, 14},
    {SDL_SCANCODE_TAB, 15},
    {SDL_SCANCODE_Q, 16},
    {SDL_SCANCODE_W, 17},
    {SDL_SCANCODE_E, 18},
    {SDL_SCANCODE_R, 19},
    {SDL_SCANCODE_T, 20},
    {SDL_SCANCODE_Y, 21},
    {SDL_SCANCODE_U, 22},
    {SDL_SCANCODE_I, 23},
    {SDL_SCANCODE_O, 24},
    {SDL_SCANCODE_P, 25},
    {SDL_SCANCODE_LEFTBRACKET, 26},
    {SDL_SCANCODE_RIGHTBRACKET, 27},
    {SDL_SCANCODE_RETURN, 28},
    {SDL_SCANCODE_A, 30},
    {SDL_SCANCODE_S, 31},
    {SDL_SCANCODE_D, 32},
    {SDL_SCANCODE_F, 33},
    {SDL_SCANCODE_G, 34},
    {SDL_SCANCODE_H, 35},
    {SDL_SCANCODE_J, 36},
    {SDL_SCANCODE_K, 37},
    {SDL_SCANCODE_L, 38},
    {SDL_SCANCODE_SEMICOLON, 39},
    {SDL_SCANCODE_APOSTROPHE, 40},
    {SDL_SCANCODE_GRAVE, 41},
    {SDL_SCANCODE_BACKSLASH, 43},
    {SDL_SCANCODE_NONUSHASH, 43},
    {SDL_SCANCODE_Z, 44},
    {SDL_SCANCODE_X, 45},
    {SDL_SCANCODE_C, 46},
    {SDL_SCANCODE_V, 47},
    {SDL_SCANCODE_B, 48},
    {SDL_SCANCODE_N, 49},
}};

constexpr std::array<PlainKey, 6> kMoreScanCodes = {{
    {SDL_SCANCODE_M, 50},
    {SDL_SCANCODE_COMMA, 51},
    {SDL_SCANCODE_PERIOD, 52},
    {SDL_SCANCODE_SLASH, 53},
    {SDL_SCANCODE_SPACE, 57},
    {SDL_SCANCODE_NONUSBACKSLASH, 86},
}};

bool IsLetter(SDL_Scancode s) { return s >= SDL_SCANCODE_A && s <= SDL_SCANCODE_Z; }
bool IsDigitRow(SDL_Scancode s) { return s >= SDL_SCANCODE_1 && s <= SDL_SCANCODE_0; }

KeyTranslation Key(uint8_t character, uint8_t scan) { return {KeyTranslation::Route::Keystroke, {character, scan}}; }

}  // namespace

uint8_t PcScanCode(SDL_Scancode scancode) {
  for (const auto& k : kScanCodes) {
    if (k.scancode == scancode) return k.scan;
  }
  for (const auto& k : kMoreScanCodes) {
    if (k.scancode == scancode) return k.scan;
  }
  for (const auto& k : kExtendedKeys) {
    if (k.scancode == scancode) return k.plain;
  }
  for (const auto& k : kKeypadDigits) {
    if (k.scancode == scancode) return k.scan;
  }
  switch (scancode) {
    case SDL_SCANCODE_KP_ENTER:
      return 28;
    case SDL_SCANCODE_KP_MINUS:
      return 74;
    case SDL_SCANCODE_KP_PLUS:
      return 78;
    case SDL_SCANCODE_KP_MULTIPLY:
      return 55;
    case SDL_SCANCODE_KP_DIVIDE:
      return 53;
    default:
      return 0;
  }
}

KeyTranslation TranslateKeyDown(SDL_Scancode scancode, uint16_t modifiers) {
  const bool shift = (modifiers & KMOD_SHIFT) != 0;
  const bool ctrl = (modifiers & KMOD_CTRL) != 0;
  // The right Alt is AltGr on many layouts and types characters; only the left one is Alt.
  const bool alt = (modifiers & KMOD_LALT) != 0;
  const bool num_lock = (modifiers & KMOD_NUM) != 0;

  for (const auto& k : kExtendedKeys) {
    if (k.scancode != scancode) continue;
    return Key(0, alt ? k.alt : ctrl ? k.ctrl : shift ? k.shift : k.plain);
  }
  for (const auto& k : kKeypadDigits) {
    if (k.scancode != scancode) continue;
    // Shift turns the keypad the other way, as on the PC.
    if (num_lock != shift) return Key(static_cast<uint8_t>(k.digit), k.scan);
    if (!k.cursor) return {};
    return Key(0, k.scan);
  }
  switch (scancode) {
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER:
      return Key(13, 28);
    case SDL_SCANCODE_ESCAPE:
      return Key(27, 1);
    case SDL_SCANCODE_BACKSPACE:
      return Key(8, 14);
    case SDL_SCANCODE_TAB:
      return shift ? Key(0, 15) : Key(9, 15);
    case SDL_SCANCODE_SPACE:
      return Key(32, 57);
    case SDL_SCANCODE_KP_MINUS:
      return Key('-', 74);
    case SDL_SCANCODE_KP_PLUS:
      return Key('+', 78);
    case SDL_SCANCODE_KP_MULTIPLY:
      return Key('*', 55);
    case SDL_SCANCODE_KP_DIVIDE:
      return Key('/', 53);
    default:
      break;
  }
  const uint8_t scan = PcScanCode(scancode);
  if (scan == 0) return {};
  // Alt with a letter or digit gives the scan code alone; Ctrl with a letter its control code.
  if (alt && (IsLetter(scancode) || IsDigitRow(scancode))) return Key(0, scan);
  if (ctrl && !alt && !(modifiers & KMOD_RALT) && IsLetter(scancode)) {
    return Key(static_cast<uint8_t>(scancode - SDL_SCANCODE_A + 1), scan);
  }
  return {KeyTranslation::Route::Text, {0, scan}};
}

std::optional<uint8_t> UnicodeToCp437(char32_t c) {
  if (c >= 32 && c < 127) return static_cast<uint8_t>(c);
  // The accented letters, currency and symbols of the upper half that a keyboard can type.
  static constexpr char16_t kUpper[128] = {
      0x00C7,
      0x00FC,
      0x00E9,
      0x00E2,
      0x00E4,
      0x00E0,
      0x00E5,
      0x00E7,
      0x00EA,
      0x00EB,
      0x00E8,
      0x00EF,
      0x00EE,
      0x00EC,
      0x00C4,
      0x00C5,
      0x00C9,
      0x00E6,
      0x00C6,
      0x00F4,
      0x00F6,
      0x00F2,
      0x00FB,
      0x00F9,
      0x00FF,
      0x00D6,
      0x00DC,
      0x00A2,
      0x00A3,
      0x00A5,
      0x20A7,
      0x0192,
      0x00E1,
      0x00ED,
      0x00F3,
      0x00FA,
      0x00F1,
      0x00D1,
      0x00AA,
      0x00BA,
      0x00BF,
      0x2310,
      0x00AC,
      0x00BD,
      0x00BC,
      0x00A1,
      0x00AB,
      0x00BB,
      // 0xB0..0xDF: shades and box drawing, not typed
      0,
      0,
      0,
      0,
      0,
      0,
      0,
      0,
      0,
      0,
      0,
      0,
      0,
      0,
      0,
      0,
      0,
      0,
      0,
      0,
      0,
      0,
      0,
      0,
      0,
      0,
      0,
      0,
      0,
      0,
      0,
      0,
      0,
      0,
      0,
      0,
      0,
      0,
      0,
      0,
      0,
      0,
      0,
      0,
      0,
      0,
      0,
      0,
      0x03B1,
      0x00DF,
      0x0393,
      0x03C0,
      0x03A3,
      0x03C3,
      0x00B5,
      0x03C4,
      0x03A6,
      0x0398,
      0x03A9,
      0x03B4,
      0x221E,
      0x03C6,
      0x03B5,
      0x2229,
      0x2261,
      0x00B1,
      0x2265,
      0x2264,
      0x2320,
      0x2321,
      0x00F7,
      0x2248,
      0x00B0,
      0x2219,
      0x00B7,
      0x221A,
      0x207F,
      0x00B2,
      0x25A0,
      0x00A0,
  };
  if (c < 0xA0) return std::nullopt;
  for (int i = 0; i < 128; ++i) {
    if (kUpper[i] != 0 && kUpper[i] == c) return static_cast<uint8_t>(128 + i);
  }
  return std::nullopt;
}

std::vector<char32_t> DecodeUtf8(std::string_view text) {
  std::vector<char32_t> out;
  size_t i = 0;
  while (i < text.size()) {
    const auto b = static_cast<unsigned char>(text[i]);
    int extra = 0;
    char32_t c = 0;
    if (b < 0x80) {
      c = b;
    } else if ((b & 0xE0) == 0xC0) {
      c = b & 0x1F;
      extra = 1;
    } else if ((b & 0xF0) == 0xE0) {
      c = b & 0x0F;
      extra = 2;
    } else if ((b & 0xF8) == 0xF0) {
      c = b & 0x07;
      extra = 3;
    } else {
      ++i;
      continue;
    }
    if (i + extra >= text.size()) break;  // cut off at the end
    bool ok = true;
    for (int k = 1; k <= extra; ++k) {
      const auto cb = static_cast<unsigned char>(text[i + k]);
      if ((cb & 0xC0) != 0x80) {
        ok = false;
        break;
      }
      c = (c << 6) | (cb & 0x3F);
    }
    if (ok) {
      out.push_back(c);
      i += 1 + extra;
    } else {
      ++i;
    }
  }
  return out;
}

}  // namespace korvane
