// The PC keyboard's keys: what a press gives with the shift keys held.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "platform/pc_keys.h"

namespace korvane {
namespace {

using Route = PcKeyPress::Route;

TEST(PcKeys, ShiftKeysTakeTurnsAsOnThePc) {
  struct Case {
    PcKey key;
    PcModifiers mods;
    Route route;
    uint8_t character, scan;
  } cases[] = {
      {PcKey::C, {.ctrl = true, .alt = true}, Route::Keystroke, 0, 46},  // Alt before Ctrl
      {PcKey::C, {.shift = true, .ctrl = true}, Route::Keystroke, 3, 46},
      {PcKey::C, {.ctrl = true, .alt_gr = true}, Route::Text, 0, 46},  // AltGr types, Ctrl makes no code
      {PcKey::C, {.alt = true, .alt_gr = true}, Route::Keystroke, 0, 46},
      {PcKey::Up, {.ctrl = true, .alt_gr = true}, Route::Keystroke, 0, 141},
      {PcKey::F1, {.shift = true, .ctrl = true}, Route::Keystroke, 0, 94},
      {PcKey::Digit7, {.ctrl = true}, Route::Text, 0, 8},
      {PcKey::Digit7, {.ctrl = true, .alt = true}, Route::Keystroke, 0, 8},
      {PcKey::Minus, {.alt = true}, Route::Text, 0, 12},
      // The keypad feels Shift and Num Lock only.
      {PcKey::Keypad7, {.ctrl = true, .num_lock = true}, Route::Keystroke, '7', 71},
      {PcKey::Keypad7, {.shift = true, .alt = true}, Route::Keystroke, '7', 71},
      {PcKey::Keypad7, {.shift = true, .num_lock = true}, Route::Keystroke, 0, 71},
      {PcKey::Keypad5, {.ctrl = true}, Route::Ignore, 0, 0},
      {PcKey::Tab, {.shift = true, .alt = true}, Route::Keystroke, 0, 15},
      {PcKey::Tab, {.ctrl = true}, Route::Keystroke, 9, 15},
      {PcKey::Enter, {.shift = true, .ctrl = true, .alt = true}, Route::Keystroke, 13, 28},
      {PcKey::BesideEnter, {}, Route::Text, 0, 43},
      {PcKey::BesideLeftShift, {.shift = true}, Route::Text, 0, 86},
      {PcKey::None, {}, Route::Ignore, 0, 0},
      {PcKey::Count, {}, Route::Ignore, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.key));
    const PcKeyPress press = TranslatePcKey(c.key, c.mods);
    EXPECT_EQ(press.route, c.route);
    if (c.route == Route::Ignore) continue;
    EXPECT_EQ(press.key.character, c.character);
    EXPECT_EQ(press.key.scan, c.scan);
  }
}

// A key's scan code names its place: no two keys share one but those that are one key to the PC
// (the keypad's digits and the cursor keys, the two Enters and slashes, the key beside Enter).
TEST(PcKeys, EveryPlaceHasAScanCodeOfItsOwn) {
  const std::set<std::set<PcKey>> shared = {
      {PcKey::Keypad0, PcKey::Insert},        {PcKey::Keypad1, PcKey::End},       {PcKey::Keypad2, PcKey::Down},
      {PcKey::Keypad3, PcKey::PageDown},      {PcKey::Keypad4, PcKey::Left},      {PcKey::Keypad6, PcKey::Right},
      {PcKey::Keypad7, PcKey::Home},          {PcKey::Keypad8, PcKey::Up},        {PcKey::Keypad9, PcKey::PageUp},
      {PcKey::KeypadPeriod, PcKey::Delete},   {PcKey::KeypadEnter, PcKey::Enter}, {PcKey::KeypadDivide, PcKey::Slash},
      {PcKey::BesideEnter, PcKey::Backslash},
  };
  std::map<int, std::set<PcKey>> by_scan;
  for (int i = 1; i < static_cast<int>(PcKey::Count); ++i) {
    const auto key = static_cast<PcKey>(i);
    SCOPED_TRACE(i);
    const PcKeyPress press = TranslatePcKey(key, {.shift = key == PcKey::Keypad5});
    ASSERT_NE(press.route, Route::Ignore);
    EXPECT_NE(press.key.scan, 0);
    by_scan[press.key.scan].insert(key);
  }
  for (const auto& [scan, keys] : by_scan) {
    if (keys.size() > 1) {
      EXPECT_TRUE(shared.contains(keys)) << "scan code " << scan;
    }
  }
}

}  // namespace
}  // namespace korvane
