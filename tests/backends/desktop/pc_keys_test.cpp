// The window and the page press the same PC keyboard: every key, under every set of shift keys,
// gives through the window's key codes and through the page's what the PC keyboard says.
#include <gtest/gtest.h>

#include <string>

#include "backends/desktop/key_map.h"
#include "backends/web/web_keys.h"
#include "platform/pc_keys.h"

namespace korvane {
namespace {

// Checks two key translators, one fed by SDL scancodes and one by the browser's code strings,
// against a single reference. The table gives each PcKey its scancode and its page code, and both
// tests walk it. The first test proves the table complete and in enum order, then looks for strays
// in the other direction. The second takes TranslatePcKey's answer for each row under 32 sets of
// shift keys and demands the same route, character and scan from the window, and the same
// character and scan from the page.
struct Place {
  PcKey key;
  SDL_Scancode scancode;  // the window's name for the place
  const char* code;       // the page's (KeyboardEvent.code)
};

// clang-format off
constexpr Place kPlaces[] = {
    {PcKey::A, SDL_SCANCODE_A, "KeyA"}, {PcKey::B, SDL_SCANCODE_B, "KeyB"}, {PcKey::C, SDL_SCANCODE_C, "KeyC"},
    {PcKey::D, SDL_SCANCODE_D, "KeyD"}, {PcKey::E, SDL_SCANCODE_E, "KeyE"}, {PcKey::F, SDL_SCANCODE_F, "KeyF"},
    {PcKey::G, SDL_SCANCODE_G, "KeyG"}, {PcKey::H, SDL_SCANCODE_H, "KeyH"}, {PcKey::I, SDL_SCANCODE_I, "KeyI"},
    {PcKey::J, SDL_SCANCODE_J, "KeyJ"}, {PcKey::K, SDL_SCANCODE_K, "KeyK"}, {PcKey::L, SDL_SCANCODE_L, "KeyL"},
    {PcKey::M, SDL_SCANCODE_M, "KeyM"}, {PcKey::N, SDL_SCANCODE_N, "KeyN"}, {PcKey::O, SDL_SCANCODE_O, "KeyO"},
    {PcKey::P, SDL_SCANCODE_P, "KeyP"}, {PcKey::Q, SDL_SCANCODE_Q, "KeyQ"}, {PcKey::R, SDL_SCANCODE_R, "KeyR"},
    {PcKey::S, SDL_SCANCODE_S, "KeyS"}, {PcKey::T, SDL_SCANCODE_T, "KeyT"}, {PcKey::U, SDL_SCANCODE_U, "KeyU"},
    {PcKey::V, SDL_SCANCODE_V, "KeyV"}, {PcKey::W, SDL_SCANCODE_W, "KeyW"}, {PcKey::X, SDL_SCANCODE_X, "KeyX"},
    {PcKey::Y, SDL_SCANCODE_Y, "KeyY"}, {PcKey::Z, SDL_SCANCODE_Z, "KeyZ"},
    {PcKey::Digit0, SDL_SCANCODE_0, "Digit0"}, {PcKey::Digit1, SDL_SCANCODE_1, "Digit1"},
    {PcKey::Digit2, SDL_SCANCODE_2, "Digit2"}, {PcKey::Digit3, SDL_SCANCODE_3, "Digit3"},
    {PcKey::Digit4, SDL_SCANCODE_4, "Digit4"}, {PcKey::Digit5, SDL_SCANCODE_5, "Digit5"},
    {PcKey::Digit6, SDL_SCANCODE_6, "Digit6"}, {PcKey::Digit7, SDL_SCANCODE_7, "Digit7"},
    {PcKey::Digit8, SDL_SCANCODE_8, "Digit8"}, {PcKey::Digit9, SDL_SCANCODE_9, "Digit9"},
    {PcKey::F1, SDL_SCANCODE_F1, "F1"}, {PcKey::F2, SDL_SCANCODE_F2, "F2"}, {PcKey::F3, SDL_SCANCODE_F3, "F3"},
    {PcKey::F4, SDL_SCANCODE_F4, "F4"}, {PcKey::F5, SDL_SCANCODE_F5, "F5"}, {PcKey::F6, SDL_SCANCODE_F6, "F6"},
    {PcKey::F7, SDL_SCANCODE_F7, "F7"}, {PcKey::F8, SDL_SCANCODE_F8, "F8"}, {PcKey::F9, SDL_SCANCODE_F9, "F9"},
    {PcKey::F10, SDL_SCANCODE_F10, "F10"}, {PcKey::F11, SDL_SCANCODE_F11, "F11"},
    {PcKey::F12, SDL_SCANCODE_F12, "F12"},
    {PcKey::Keypad0, SDL_SCANCODE_KP_0, "Numpad0"}, {PcKey::Keypad1, SDL_SCANCODE_KP_1, "Numpad1"},
    {PcKey::Keypad2, SDL_SCANCODE_KP_2, "Numpad2"}, {PcKey::Keypad3, SDL_SCANCODE_KP_3, "Numpad3"},
    {PcKey::Keypad4, SDL_SCANCODE_KP_4, "Numpad4"}, {PcKey::Keypad5, SDL_SCANCODE_KP_5, "Numpad5"},
    {PcKey::Keypad6, SDL_SCANCODE_KP_6, "Numpad6"}, {PcKey::Keypad7, SDL_SCANCODE_KP_7, "Numpad7"},
    {PcKey::Keypad8, SDL_SCANCODE_KP_8, "Numpad8"}, {PcKey::Keypad9, SDL_SCANCODE_KP_9, "Numpad9"},
    {PcKey::KeypadPeriod, SDL_SCANCODE_KP_PERIOD, "NumpadDecimal"},
    {PcKey::KeypadEnter, SDL_SCANCODE_KP_ENTER, "NumpadEnter"},
    {PcKey::KeypadPlus, SDL_SCANCODE_KP_PLUS, "NumpadAdd"},
    {PcKey::KeypadMinus, SDL_SCANCODE_KP_MINUS, "NumpadSubtract"},
    {PcKey::KeypadMultiply, SDL_SCANCODE_KP_MULTIPLY, "NumpadMultiply"},
    {PcKey::KeypadDivide, SDL_SCANCODE_KP_DIVIDE, "NumpadDivide"},
    {PcKey::Escape, SDL_SCANCODE_ESCAPE, "Escape"}, {PcKey::Backspace, SDL_SCANCODE_BACKSPACE, "Backspace"},
    {PcKey::Tab, SDL_SCANCODE_TAB, "Tab"}, {PcKey::Enter, SDL_SCANCODE_RETURN, "Enter"},
    {PcKey::Space, SDL_SCANCODE_SPACE, "Space"}, {PcKey::Minus, SDL_SCANCODE_MINUS, "Minus"},
    {PcKey::Equals, SDL_SCANCODE_EQUALS, "Equal"}, {PcKey::LeftBracket, SDL_SCANCODE_LEFTBRACKET, "BracketLeft"},
    {PcKey::RightBracket, SDL_SCANCODE_RIGHTBRACKET, "BracketRight"},
    {PcKey::Semicolon, SDL_SCANCODE_SEMICOLON, "Semicolon"}, {PcKey::Apostrophe, SDL_SCANCODE_APOSTROPHE, "Quote"},
    {PcKey::Grave, SDL_SCANCODE_GRAVE, "Backquote"}, {PcKey::Backslash, SDL_SCANCODE_BACKSLASH, "Backslash"},
    {PcKey::BesideEnter, SDL_SCANCODE_NONUSHASH, "IntlHash"}, {PcKey::Comma, SDL_SCANCODE_COMMA, "Comma"},
    {PcKey::Period, SDL_SCANCODE_PERIOD, "Period"}, {PcKey::Slash, SDL_SCANCODE_SLASH, "Slash"},
    {PcKey::BesideLeftShift, SDL_SCANCODE_NONUSBACKSLASH, "IntlBackslash"},
    {PcKey::Up, SDL_SCANCODE_UP, "ArrowUp"}, {PcKey::Down, SDL_SCANCODE_DOWN, "ArrowDown"},
    {PcKey::Left, SDL_SCANCODE_LEFT, "ArrowLeft"}, {PcKey::Right, SDL_SCANCODE_RIGHT, "ArrowRight"},
    {PcKey::Home, SDL_SCANCODE_HOME, "Home"}, {PcKey::End, SDL_SCANCODE_END, "End"},
    {PcKey::PageUp, SDL_SCANCODE_PAGEUP, "PageUp"}, {PcKey::PageDown, SDL_SCANCODE_PAGEDOWN, "PageDown"},
    {PcKey::Insert, SDL_SCANCODE_INSERT, "Insert"}, {PcKey::Delete, SDL_SCANCODE_DELETE, "Delete"},
};
// clang-format on

// The window's modifier bits for a set of shift keys, held on the left or on the right.
uint16_t WindowModifiers(PcModifiers m, bool right_hand) {
  // The bit is set in every call, so a window translation that let Caps Lock alter a route,
  // character or scan would differ from the reference, which is never told of it.
  uint16_t mod = KMOD_CAPS;  // Caps Lock changes no pair: the layout's text shows it
  // The hand picks the bit for Shift and Ctrl only. Alt and AltGr are separate fields of
  // PcModifiers, so each has its fixed side: left Alt for one, right Alt for the other.
  if (m.shift) mod |= right_hand ? KMOD_RSHIFT : KMOD_LSHIFT;
  if (m.ctrl) mod |= right_hand ? KMOD_RCTRL : KMOD_LCTRL;
  if (m.alt) mod |= KMOD_LALT;
  if (m.alt_gr) mod |= KMOD_RALT;
  if (m.num_lock) mod |= KMOD_NUM;
  return mod;
}

TEST(PcKeyboard, TheWindowAndThePageKnowEveryPlace) {
  // Keys count from 1, so Count - 1 rows cover them all. A key added to the enum without a row
  // here stops the test at this line.
  ASSERT_EQ(std::size(kPlaces), static_cast<size_t>(PcKey::Count) - 1);
  for (size_t i = 0; i < std::size(kPlaces); ++i) {
    const Place& p = kPlaces[i];
    SCOPED_TRACE(p.code);
    // Row i must hold key i + 1, so the first row, A, is 1. The scancode loop below relies on this
    // order when it finds a row by key - 1.
    EXPECT_EQ(p.key, static_cast<PcKey>(i + 1));  // one row a place, in order: none left out
    EXPECT_EQ(PcKeyOf(p.scancode), p.key);
    EXPECT_EQ(PcKeyOfCode(p.code), p.key);
  }
  // No other window key is a PC key.
  for (int s = 0; s < SDL_NUM_SCANCODES; ++s) {
    // This goes the other way, from every scancode SDL can number back to the table, to catch a
    // scancode that is mapped but has no row.
    const auto scancode = static_cast<SDL_Scancode>(s);
    const PcKey key = PcKeyOf(scancode);
    if (key == PcKey::None) continue;
    SCOPED_TRACE(s);
    // These two checks must be fatal: key - 1 indexes the table next, and a value outside 1..Count
    // - 1 would read beyond it.
    ASSERT_GT(static_cast<int>(key), 0);
    ASSERT_LT(static_cast<int>(key), static_cast<int>(PcKey::Count));
    // A second scancode giving the same key fails here. Were another one also mapped to Enter, its
    // row would still hold SDL_SCANCODE_RETURN, and the two would differ.
    EXPECT_EQ(kPlaces[static_cast<int>(key) - 1].scancode, scancode);
  }
  // Nor is any page code but these: near misses of the counted names.
  for (const char* code : {"", "Key", "Keya", "KeyAA", "Digit", "Digit10", "Digit01", "F0", "F13", "F01", "F1 ",
                           "Numpad", "Numpad10", "NumpadEqual", "ShiftLeft", "AltRight", "MetaLeft", "CapsLock"}) {
    EXPECT_EQ(PcKeyOfCode(code), PcKey::None) << '"' << code << '"';
  }
}

TEST(PcKeyboard, TheWindowAndThePageGiveThePcsPairForEveryKeyAndShiftKeys) {
  constexpr char32_t kTyped = U'x';  // what the layout types, where the PC leaves it to the layout
  for (const Place& p : kPlaces) {
    // Five shift keys make 2^5 = 32 sets, one bit each in the order of PcModifiers' members. With
    // held = 5, binary 00101, the first and third are down.
    for (int held = 0; held < 32; ++held) {
      const PcModifiers mods{(held & 1) != 0, (held & 2) != 0, (held & 4) != 0, (held & 8) != 0, (held & 16) != 0};
      SCOPED_TRACE(std::string(p.code) + " shift keys " + std::to_string(held));
      const PcKeyPress want = TranslatePcKey(p.key, mods);
      // The expected press is worked out once, outside this loop, because the side on which Shift
      // or Ctrl is held must make no difference.
      for (const bool right_hand : {false, true}) {
        const KeyTranslation window = TranslateKeyDown(p.scancode, WindowModifiers(mods, right_hand));
        EXPECT_EQ(window.route, want.route);
        // For an ignored key only the route counts; its character and scan are not compared.
        if (want.route != PcKeyPress::Route::Ignore) {
          EXPECT_EQ(window.key.character, want.key.character);
          EXPECT_EQ(window.key.scan, want.key.scan);
        }
      }
      const auto page = TranslateWebKey(p.code, kTyped, mods);
      // The page has no route to compare: an empty result is its way of saying Ignore. The check
      // is fatal, so past it an empty page means that both sides ignore the key, and the loop
      // moves on.
      ASSERT_EQ(page.has_value(), want.route != PcKeyPress::Route::Ignore);
      if (!page) continue;
      // On the Text route the page hands back the character it was given, here 'x', while the
      // window was given none and is held to the reference's own character above. On other routes
      // the typed character must not leak through.
      EXPECT_EQ(page->character, want.route == PcKeyPress::Route::Text ? kTyped : want.key.character);
      EXPECT_EQ(page->scan, want.key.scan);
    }
  }
}

}  // namespace
}  // namespace korvane
