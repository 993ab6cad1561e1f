/*
 * Turns key presses into PC keys and typed text into code page 437. The two paths are separate and
 * keep no state: a press goes by its place on the keyboard through PcKeyOf to TranslatePcKey,
 * while text is split by DecodeUtf8 into characters that UnicodeToCp437 looks up one at a time.
 */
#include "backends/desktop/key_map.h"

namespace korvane {

// Runs of neighbouring keys are mapped by their distance from the first, so SDL_SCANCODE_C, 2
// after A, gives the PcKey 2 after PcKey::A. This needs both enums to hold each run in the same
// order. SDL puts 0 after 9 in the digits and in the keypad, so both zeros are left to the switch.
PcKey PcKeyOf(SDL_Scancode scancode) {
  const int s = scancode;
  if (s >= SDL_SCANCODE_A && s <= SDL_SCANCODE_Z) return PcKeyAfter(PcKey::A, s - SDL_SCANCODE_A);
  // The window counts the digits from 1 to 9 and then 0, as they stand on the keyboard.
  if (s >= SDL_SCANCODE_1 && s <= SDL_SCANCODE_9) return PcKeyAfter(PcKey::Digit1, s - SDL_SCANCODE_1);
  if (s >= SDL_SCANCODE_F1 && s <= SDL_SCANCODE_F12) return PcKeyAfter(PcKey::F1, s - SDL_SCANCODE_F1);
  // The keypad keys map alike whether Num Lock is on or off; its state reaches TranslatePcKey as a
  // modifier.
  if (s >= SDL_SCANCODE_KP_1 && s <= SDL_SCANCODE_KP_9) return PcKeyAfter(PcKey::Keypad1, s - SDL_SCANCODE_KP_1);
  switch (scancode) {
    case SDL_SCANCODE_0:
      return PcKey::Digit0;
    case SDL_SCANCODE_KP_0:
      return PcKey::Keypad0;
    case SDL_SCANCODE_KP_PERIOD:
      return PcKey::KeypadPeriod;
    case SDL_SCANCODE_KP_ENTER:
      return PcKey::KeypadEnter;
    case SDL_SCANCODE_KP_PLUS:
      return PcKey::KeypadPlus;
    case SDL_SCANCODE_KP_MINUS:
      return PcKey::KeypadMinus;
    case SDL_SCANCODE_KP_MULTIPLY:
      return PcKey::KeypadMultiply;
    case SDL_SCANCODE_KP_DIVIDE:
      return PcKey::KeypadDivide;
    case SDL_SCANCODE_ESCAPE:
      return PcKey::Escape;
    case SDL_SCANCODE_BACKSPACE:
      return PcKey::Backspace;
    case SDL_SCANCODE_TAB:
      return PcKey::Tab;
    case SDL_SCANCODE_RETURN:
      return PcKey::Enter;
    case SDL_SCANCODE_SPACE:
      return PcKey::Space;
    case SDL_SCANCODE_MINUS:
      return PcKey::Minus;
    case SDL_SCANCODE_EQUALS:
      return PcKey::Equals;
    case SDL_SCANCODE_LEFTBRACKET:
      return PcKey::LeftBracket;
    case SDL_SCANCODE_RIGHTBRACKET:
      return PcKey::RightBracket;
    case SDL_SCANCODE_SEMICOLON:
      return PcKey::Semicolon;
    case SDL_SCANCODE_APOSTROPHE:
      return PcKey::Apostrophe;
    case SDL_SCANCODE_GRAVE:
      return PcKey::Grave;
    case SDL_SCANCODE_BACKSLASH:
      return PcKey::Backslash;
    case SDL_SCANCODE_NONUSHASH:
      return PcKey::BesideEnter;
    case SDL_SCANCODE_COMMA:
      return PcKey::Comma;
    case SDL_SCANCODE_PERIOD:
      return PcKey::Period;
    case SDL_SCANCODE_SLASH:
      return PcKey::Slash;
    case SDL_SCANCODE_NONUSBACKSLASH:
      return PcKey::BesideLeftShift;
    case SDL_SCANCODE_UP:
      return PcKey::Up;
    case SDL_SCANCODE_DOWN:
      return PcKey::Down;
    case SDL_SCANCODE_LEFT:
      return PcKey::Left;
    case SDL_SCANCODE_RIGHT:
      return PcKey::Right;
    case SDL_SCANCODE_HOME:
      return PcKey::Home;
    case SDL_SCANCODE_END:
      return PcKey::End;
    case SDL_SCANCODE_PAGEUP:
      return PcKey::PageUp;
    case SDL_SCANCODE_PAGEDOWN:
      return PcKey::PageDown;
    case SDL_SCANCODE_INSERT:
      return PcKey::Insert;
    case SDL_SCANCODE_DELETE:
      return PcKey::Delete;
    // Shift, Ctrl and Alt themselves end here too: they count only through the modifiers of
    // another key's press.
    default:
      return PcKey::None;
  }
}

// KMOD_SHIFT and KMOD_CTRL each hold the bits of both sides, so either key will do; Alt is tested
// one side at a time.
KeyTranslation TranslateKeyDown(SDL_Scancode scancode, uint16_t modifiers) {
  return TranslatePcKey(PcKeyOf(scancode), {
                                               .shift = (modifiers & KMOD_SHIFT) != 0,
                                               .ctrl = (modifiers & KMOD_CTRL) != 0,
                                               // Only the left Alt is Alt; the right one is AltGr.
                                               .alt = (modifiers & KMOD_LALT) != 0,
                                               .alt_gr = (modifiers & KMOD_RALT) != 0,
                                               .num_lock = (modifiers & KMOD_NUM) != 0,
                                           });
}

// Printable ASCII has the same codes in both sets. The table holds the Unicode value for each code
// from 128 up, so it is searched by value and the index gives the code; control characters have no
// answer.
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
  // The table's smallest entry that is not zero is 0xA0, so nothing lower can match.
  if (c < 0xA0) return std::nullopt;
  for (int i = 0; i < 128; ++i) {
    // Zero marks a code left out. U+00E9 stands at index 2 and gives 130.
    if (kUpper[i] != 0 && kUpper[i] == c) return static_cast<uint8_t>(128 + i);
  }
  return std::nullopt;
}

// The lead byte tells how many bytes follow and gives the top bits; each following byte adds six
// more. For C3 A9, `c` starts as 3 and becomes 3 * 64 + 41 = 233, U+00E9.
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
      // A continuation byte with no lead, or a byte that can start no sequence: step over it
      // alone.
      ++i;
      continue;
    }
    // `i + extra` is the index of the sequence's last byte, so the loop below never reads past the
    // text.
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
      // Only the lead byte is dropped, since the byte that broke the sequence may start a good
      // character: C3 41 still gives 'A'.
      ++i;
    }
  }
  return out;
}

}  // namespace korvane
