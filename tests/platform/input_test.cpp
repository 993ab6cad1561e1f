// The keyboard buffer, PollInput, WaitKeyFrom and the mouse driver's rules.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "backends/headless/headless_machine.h"

namespace korvane {
namespace {

// The first number is the character and the second the scan code, so a character of 0 marks a key
// that types nothing, such as this one.
constexpr Keystroke kUp{0, 72};
constexpr Keystroke kEnter{13, 28};
// The cast through uint8_t keeps the braces from being an illegal narrowing, and turns characters
// above 127 into 128 to 255 instead of negative values.
Keystroke Char(char c, uint8_t scan = 0) { return Keystroke{static_cast<uint8_t>(c), scan}; }

TEST(KeyboardBuffer, KeepsFifteenKeysAndDropsTheSixteenth) {
  KeyboardBuffer buffer;
  for (int i = 0; i < 15; ++i) EXPECT_TRUE(buffer.Push(Char(static_cast<char>('a' + i))));
  // The refused key must not push out an older one: the pops below still give 'a' to 'o' in the
  // order typed.
  EXPECT_FALSE(buffer.Push(Char('z')));
  EXPECT_EQ(buffer.Size(), 15u);
  for (int i = 0; i < 15; ++i) EXPECT_EQ(buffer.Pop()->character, 'a' + i);
  EXPECT_FALSE(buffer.Pop().has_value());
  // Room again once keys were read, and still in order across the wrap of the ring.
  for (int round = 0; round < 3; ++round) {
    // Thirty more keys go through a buffer that holds fifteen, so the positions pass its end.
    // These are ASSERTs because Pop() gives an empty optional when nothing is there, which must
    // not be dereferenced.
    for (int i = 0; i < 10; ++i) ASSERT_TRUE(buffer.Push(Char(static_cast<char>('0' + i))));
    for (int i = 0; i < 10; ++i) ASSERT_EQ(buffer.Pop()->character, '0' + i);
  }
}

TEST(PollInput, NothingPendingGivesZerosAndTakesNoTime) {
  HeadlessMachine m(".");
  m.MouseDetect();
  for (int i = 0; i < 10; ++i) {
    const InputReport r = m.PollInput(1);
    EXPECT_EQ(r.character, 0);
    EXPECT_EQ(r.scan, 0);
    EXPECT_EQ(r.left_presses, 0);
    EXPECT_EQ(r.right_presses, 0);
  }
  // Neither the detection nor the ten polls may move the machine's clock.
  EXPECT_EQ(m.NowCycles(), 0);
}

// A first byte of 224 is turned into 0 only when a scan code comes with it: {224, 72} reads as {0,
// 72}, while {224, 0} keeps its 224.
TEST(PollInput, ReportsKeystrokesWithTheEnhancedKeyboardRule) {
  struct Case {
    Keystroke typed;
    int16_t character, scan;
  } cases[] = {
      {Char('a', 30), 'a', 30},
      {kEnter, 13, 28},
      {kUp, 0, 72},
      {Keystroke{224, 72}, 0, 72},  // the separate cursor keys read like the keypad's
      {Keystroke{224, 83}, 0, 83},
      {Keystroke{224, 0}, 224, 0},  // a typed character 224 stays 224
  };
  for (const auto& c : cases) {
    HeadlessMachine m(".");
    m.TypeKey(c.typed);
    const InputReport r = m.PollInput(0);
    EXPECT_EQ(r.character, c.character) << int(c.typed.character) << "/" << int(c.typed.scan);
    EXPECT_EQ(r.scan, c.scan) << int(c.typed.character) << "/" << int(c.typed.scan);
  }
}

TEST(PollInput, TakesOneKeyPerCall) {
  HeadlessMachine m(".");
  m.TypeKey(Char('1', 2));
  m.TypeKey(Char('2', 3));
  EXPECT_EQ(m.PollInput(0).character, '1');
  EXPECT_EQ(m.PollInput(0).character, '2');
  EXPECT_EQ(m.PollInput(0).character, 0);
}

TEST(PollInput, PressCountsAreReportedOnceAndOnlyWithTheMouseInUse) {
  HeadlessMachine m(".");
  // Detection has to come before the presses, because it clears the counts.
  ASSERT_NE(m.MouseDetect(), 0);
  m.PressButton(0);
  m.PressButton(0);
  m.PressButton(1);

  // With the flag 0 the counts are left alone.
  const InputReport keyboard_only = m.PollInput(0);
  EXPECT_EQ(keyboard_only.left_presses, 0);
  EXPECT_EQ(keyboard_only.right_presses, 0);

  // Any flag but 0 asks for the mouse. Here -1 gives both counts in one report, and taking them
  // sets them back to zero.
  const InputReport first = m.PollInput(-1);
  EXPECT_EQ(first.left_presses, 2);
  EXPECT_EQ(first.right_presses, 1);
  const InputReport second = m.PollInput(-1);
  EXPECT_EQ(second.left_presses, 0);
  EXPECT_EQ(second.right_presses, 0);
}

// Types `keys`, then runs WaitKeyFrom; "" when it was still waiting once the keys ran out.
std::string WaitKeyFromAfter(std::string_view allowed, const std::vector<Keystroke>& keys, size_t* left = nullptr) {
  HeadlessMachine m(".");
  for (const auto& key : keys) m.TypeKey(key);
  // WaitKeyFrom would go on waiting once the keys ran out. The hook runs when it has to wait for
  // input, and throwing from there is the way out; the assignment to `result` then never happens,
  // so it stays empty.
  struct StillWaiting {};
  m.on_input_wait = [](HeadlessMachine&) { throw StillWaiting{}; };
  std::string result;
  try {
    result = m.WaitKeyFrom(allowed);
  } catch (const StillWaiting&) {
  }
  // Counts the keys WaitKeyFrom did not read; those it refused are already gone from the buffer.
  if (left) *left = m.Keyboard().Size();
  return result;
}

TEST(WaitKeyFrom, AcceptsOnlyItsKeys) {
  const Keystroke y{'y', 21}, Y{'Y', 21}, n{'n', 49};
  const Keystroke three{'3', 4}, eight{'9' - 1, 9}, x{'x', 45};
  struct Case {
    const char* allowed;
    std::vector<Keystroke> keys;
    const char* expected;  // "" : none accepted
  } cases[] = {
      {"YyNn", {y}, "Y"},
      {"YyNn", {Y}, "Y"},
      {"YyNn", {n}, "N"},
      {"YyNn", {x, kEnter, kUp, y}, "Y"},
      {"yn", {y, n}, ""},  // lower-case letters of the set never match
      {"1234567", {x, Char('A', 30), kUp, Keystroke{0, 80}, eight, three}, "3"},
      {"1234567", {eight, Char('0', 11)}, ""},
      {"", {kUp, Keystroke{0, 59}, Keystroke{224, 75}, Char('q', 16)}, "Q"},  // any character key
      {"", {kEnter}, "\r"},
      {"", {Keystroke{224, 0}}, "\xE0"},
  };
  // A typed letter is made upper case before it is looked up, and the upper-case form is returned.
  // So 'y' matches "YyNn" as "Y" but finds nothing in "yn". An empty set takes the first key with
  // a character, passing over {0, 72}, {0, 59} and {224, 75}.
  for (const auto& c : cases) {
    EXPECT_EQ(WaitKeyFromAfter(c.allowed, c.keys), c.expected) << c.allowed << " / " << c.keys.size() << " keys";
  }
}

TEST(WaitKeyFrom, LeavesTheKeysAfterTheAcceptedOne) {
  size_t left = 0;
  // '8' is read and thrown away, '3' is accepted, and '4' and '5' stay for the next reader.
  EXPECT_EQ(WaitKeyFromAfter("1234567", {Char('8', 9), Char('3', 4), Char('4', 5), Char('5', 6)}, &left), "3");
  EXPECT_EQ(left, 2u);
}

TEST(FlushKeys, EmptiesTheBuffer) {
  HeadlessMachine m(".");
  for (int i = 0; i < 5; ++i) m.TypeKey(Char('a', 30));
  m.FlushKeys();
  EXPECT_EQ(m.PollInput(0).character, 0);
}

TEST(MouseDetect, ResetsTheDriverAndReportsTwoButtons) {
  HeadlessMachine m(".");
  // Everything the reset should undo is first set to something else: the cursor counter, the
  // limits, the position and both press counts.
  m.MouseShow();
  m.MouseConfine(10, 10, 20, 20);
  m.MouseSetPosition(15, 15);
  m.PressButton(0);
  m.PressButton(1);

  EXPECT_EQ(m.MouseDetect(), -1);
  EXPECT_EQ(m.Mouse().Visibility(), -1);
  EXPECT_FALSE(m.Mouse().Visible());
  int16_t x = 0, y = 0;
  m.MouseGetPosition(x, y);
  // The middle of the 640 x 350 screen.
  EXPECT_EQ(x, 320);
  EXPECT_EQ(y, 175);
  EXPECT_EQ(m.PollInput(1).left_presses, 0);
  EXPECT_EQ(m.PollInput(1).right_presses, 0);
  m.MouseSetPosition(639, 349);  // the whole screen is allowed again
  m.MouseGetPosition(x, y);
  EXPECT_EQ(x, 639);
  EXPECT_EQ(y, 349);
  m.MouseSetPosition(0, 0);
  m.MouseGetPosition(x, y);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
}

TEST(MouseDetect, WithoutADriverReturnsZeroAndResetsNothing) {
  HeadlessOptions options;
  options.mouse = false;
  HeadlessMachine m(".", options);
  // The state left here differs from what a reset gives (counter -1, pointer at 320, 175, limits
  // at the screen's edges), so a reset by mistake would show. The unequal 15 and 16 would also
  // reveal swapped coordinates.
  m.MouseShow();
  m.MouseConfine(10, 10, 20, 20);
  m.MouseSetPosition(15, 16);
  EXPECT_EQ(m.MouseDetect(), 0);
  EXPECT_EQ(m.Mouse().Visibility(), 0);
  EXPECT_EQ(m.Mouse().XMax(), 20);
  int16_t x = 0, y = 0;
  m.MouseGetPosition(x, y);
  EXPECT_EQ(x, 15);
  EXPECT_EQ(y, 16);
}

TEST(MouseDetect, AMouseReportingZeroButtonsReadsAsNone) {
  HeadlessMachine m(".");
  // The driver is there, but its button count is also what detection returns, so 0 looks the same
  // to the caller as having no mouse.
  m.Mouse().button_report = 0;
  EXPECT_EQ(m.MouseDetect(), 0);
  m.Mouse().button_report = 3;
  EXPECT_EQ(m.MouseDetect(), 3);
}

TEST(MouseCursor, CounterNeverRisesAboveZero) {
  HeadlessMachine m(".");
  m.MouseDetect();
  struct Step {
    bool show;
    int counter;
    bool visible;
  } steps[] = {{true, 0, true},   {true, 0, true}, {false, -1, false}, {false, -2, false},
               {true, -1, false}, {true, 0, true}, {true, 0, true},    {false, -1, false}};
  // A show at 0 is not saved up: after two shows, a single hide already gives -1 and hides the
  // cursor. Two hides reach -2 and need two shows before it is visible again.
  for (const auto& step : steps) {
    step.show ? m.MouseShow() : m.MouseHide();
    EXPECT_EQ(m.Mouse().Visibility(), step.counter);
    EXPECT_EQ(m.Mouse().Visible(), step.visible);
  }
}

TEST(MouseConfine, KeepsThePointerInside) {
  HeadlessMachine m(".");
  m.MouseDetect();
  m.MouseSetPosition(600, 300);
  // Setting the limits moves a pointer that is outside them at once: x goes from 600 to 586, while
  // y = 300 already lies within 58 to 321 and stays.
  m.MouseConfine(43, 58, 586, 321);
  int16_t x = 0, y = 0;
  m.MouseGetPosition(x, y);
  EXPECT_EQ(x, 586);
  EXPECT_EQ(y, 300);
  struct Case {
    int to_x, to_y, x, y;
  } cases[] = {{0, 0, 43, 58}, {639, 349, 586, 321}, {100, 100, 100, 100}, {-50, 500, 43, 321}};
  // Each axis is limited by itself: (-50, 500) lands on the left edge and the bottom one, (43,
  // 321).
  for (const auto& c : cases) {
    m.MovePointer(c.to_x, c.to_y);  // the hand on the mouse cannot leave it either
    m.MouseGetPosition(x, y);
    EXPECT_EQ(x, c.x);
    EXPECT_EQ(y, c.y);
  }
  // Limits given the wrong way round are sorted, and kept on the screen.
  m.MouseConfine(700, 400, -5, -5);
  // Without the sorting the lower limit would lie above the upper one. From 700 and -5 come 0 and
  // 639 across, from 400 and -5 a lower edge of 349.
  EXPECT_EQ(m.Mouse().XMin(), 0);
  EXPECT_EQ(m.Mouse().XMax(), 639);
  EXPECT_EQ(m.Mouse().YMax(), 349);
}

TEST(MousePresses, CountPerButtonAndResetOnQuery) {
  MouseDriver mouse;
  mouse.Detect();
  for (int i = 0; i < 3; ++i) mouse.OnPress(0);
  mouse.OnPress(1);
  // Button 1 is asked first to show that taking its count leaves the three presses of button 0
  // alone.
  EXPECT_EQ(mouse.TakePresses(1), 1);
  EXPECT_EQ(mouse.TakePresses(0), 3);
  EXPECT_EQ(mouse.TakePresses(0), 0);
  EXPECT_EQ(mouse.TakePresses(1), 0);
}

}  // namespace
}  // namespace korvane
