// The pad's buttons as the game's keys: what each gives for what the game waits for, the board
// choice's highlight, the menu, the initials turned letter by letter, and a held direction's
// repeat with the stick's dead zone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "backends/present/pad_control.h"
#include "view/board_choice.h"

namespace korvane {
namespace {

using B = PadButton;

// The keys as "character/scan" pairs, for messages that read.
std::string Text(const std::vector<Keystroke>& keys) {
  std::string text;
  for (const Keystroke& k : keys) text += std::to_string(k.character) + "/" + std::to_string(k.scan) + " ";
  return text;
}

// Presses each button in turn (a direction let go again), the game waiting for `wanted`.
std::vector<Keystroke> PressAll(PadControl& pad, const InputWanted& wanted, std::vector<B> buttons,
                                bool pointer = false) {
  std::vector<Keystroke> keys;
  for (B b : buttons) {
    const auto more = pad.Press(b, wanted, pointer, 0);
    pad.Release(b);
    keys.insert(keys.end(), more.begin(), more.end());
  }
  return keys;
}

const std::vector<Keystroke> kNone = {};
const Keystroke kEnter = {13, 28}, kSpace = {' ', 57}, kUp = {0, 72}, kDown = {0, 80}, kRight = {0, 77};
Keystroke Letter(char c) {
  constexpr uint8_t kScans[] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};
  return {static_cast<uint8_t>(c), kScans[c - 'a']};
}

TEST(PadControl, EachButtonGivesTheKeyTheGameWaitsFor) {
  struct Case {
    const char* what;
    InputWanted wanted;
    bool pointer;
    std::vector<B> buttons;
    std::vector<Keystroke> keys;
  };
  const InputWanted commands = InputWanted::Commands(true);
  const Case cases[] = {
      {"A places", commands, false, {B::A}, {kEnter}},
      {"the d-pad is the arrows", commands, false, {B::Up, B::Down, B::Right}, {kUp, kDown, kRight}},
      {"X Y LB Back are P B U C", commands, false, {B::X, B::Y, B::LeftShoulder, B::Back},
       {Letter('p'), Letter('b'), Letter('u'), Letter('c')}},
      // With the pointer on view, A brings up the box as an arrow does, and places nothing.
      {"A over the pointer", commands, true, {B::A}, {kUp}},
      {"Start and B give no key", commands, false, {B::Start, B::B, B::Other}, kNone},
      {"a question: A is YES, B is NO", InputWanted::KeyFrom("YN"), false, {B::A, B::B, B::X, B::Up},
       {Letter('y'), Letter('n')}},
      {"any key: every button goes on", InputWanted::AnyInput(false), false, {B::X, B::Start, B::Up, B::Other},
       {kSpace, kSpace, kSpace, kSpace}},
      {"the computers' turns: nothing", InputWanted{}, false, {B::A, B::X, B::Up, B::Start}, kNone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PadControl pad;
    pad.WantedChanged(c.wanted);
    EXPECT_EQ(Text(PressAll(pad, c.wanted, c.buttons, c.pointer)), Text(c.keys));
  }
}

TEST(PadControl, TheBoardChoiceHighlightStartsOnOneAndWalksTheTwoRows) {
  const InputWanted choice = InputWanted::KeyFrom(kBoardChoiceKeys);
  PadControl pad;
  EXPECT_EQ(pad.Board(), 0);
  pad.WantedChanged(choice);
  EXPECT_EQ(pad.Board(), 1);
  struct Step {
    B direction;
    int board;
  };
  // Right and left in order across the rows; down and up to the nearest board of the other row.
  const Step steps[] = {{B::Left, 1}, {B::Right, 2}, {B::Right, 3}, {B::Right, 4}, {B::Right, 5},
                        {B::Right, 6}, {B::Right, 7}, {B::Right, 7}, {B::Up, 3},   {B::Up, 3},
                        {B::Down, 7},  {B::Down, 7},  {B::Left, 6},  {B::Up, 2},   {B::Left, 1},
                        {B::Down, 5},  {B::Up, 1},    {B::Right, 2}, {B::Right, 3}, {B::Right, 4},
                        {B::Down, 7}};
  for (const Step& s : steps) {
    EXPECT_EQ(Text(pad.Press(s.direction, choice, false, 0)), "");
    pad.Release(s.direction);
    EXPECT_EQ(pad.Board(), s.board);
  }
  // B and the command buttons give nothing; A gives the highlighted board's digit.
  EXPECT_EQ(Text(PressAll(pad, choice, {B::B, B::X, B::Start})), "");
  EXPECT_EQ(Text(PressAll(pad, choice, {B::A})), Text({{'7', 8}}));
  // The next board choice starts on board 1 again.
  pad.WantedChanged({});
  EXPECT_EQ(pad.Board(), 0);
  pad.WantedChanged(choice);
  EXPECT_EQ(pad.Board(), 1);
  EXPECT_EQ(Text(PressAll(pad, choice, {B::A})), Text({{'1', 2}}));
}

TEST(PadControl, TheMenuGivesItsCommandsAndClosesWithB) {
  const InputWanted commands = InputWanted::Commands(false);
  const std::string keys = "VLSNQ";  // SAVE, LOAD, SOUND, NEW GAME, QUIT
  ASSERT_EQ(PadControl::Menu().size(), keys.size());
  for (size_t n = 0; n < keys.size(); ++n) {
    SCOPED_TRACE(std::string(PadControl::Menu()[n].name));
    PadControl pad;
    EXPECT_EQ(Text(PressAll(pad, commands, {B::Start})), "");
    EXPECT_TRUE(pad.MenuOpen());
    // While it is open the d-pad moves in it (round from the last to the first) and the command
    // buttons give nothing; the notice of Nothing between two commands leaves it open.
    std::vector<B> moves(n + keys.size(), B::Down);
    moves.push_back(B::X);
    EXPECT_EQ(Text(PressAll(pad, commands, moves)), "");
    pad.WantedChanged({});
    pad.WantedChanged(commands);
    EXPECT_EQ(pad.MenuItem(), static_cast<int>(n));
    EXPECT_EQ(Text(PressAll(pad, commands, {B::A})),
              Text({Letter(static_cast<char>(keys[n] - 'A' + 'a'))}));
    EXPECT_FALSE(pad.MenuOpen());
  }
  PadControl pad;
  PressAll(pad, commands, {B::Start, B::Up});
  EXPECT_EQ(pad.MenuItem(), static_cast<int>(keys.size()) - 1);
  EXPECT_EQ(Text(PressAll(pad, commands, {B::B})), "");
  EXPECT_FALSE(pad.MenuOpen());
  // A question closes it; so does every pad going.
  PressAll(pad, commands, {B::Start});
  pad.WantedChanged(InputWanted::KeyFrom("YN"));
  EXPECT_FALSE(pad.MenuOpen());
  PressAll(pad, commands, {B::Start});
  pad.AllPadsGone();
  EXPECT_FALSE(pad.MenuOpen());
}

TEST(PadControl, TheInitialsAreTurnedLetterByLetter) {
  const InputWanted initials = InputWanted::Initials();
  struct Case {
    const char* what;
    std::vector<B> buttons;
    std::vector<Keystroke> keys;
  };
  const Case cases[] = {
      // Up turns on from A, down back round to Z; right types the letter and starts at A again.
      {"two letters and A", {B::Up, B::Up, B::Right, B::Down, B::A}, {Letter('c'), Letter('z'), kEnter}},
      {"A at once", {B::A}, {Letter('a'), kEnter}},
      // The third letter ends the entry by itself: no Enter after it.
      {"three letters", {B::Right, B::Up, B::Right, B::A}, {Letter('a'), Letter('b'), Letter('a')}},
      {"left and B do nothing", {B::Left, B::B, B::X, B::Up, B::A}, {Letter('b'), kEnter}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PadControl pad;
    pad.WantedChanged(initials);
    EXPECT_EQ(pad.Letter(), 'A');
    EXPECT_EQ(Text(PressAll(pad, initials, c.buttons)), Text(c.keys));
    pad.WantedChanged({});
    EXPECT_EQ(pad.Letter(), 0);
  }
}

TEST(PadControl, AHeldDirectionRepeatsAsAHeldKeyAndTheStickHasADeadZone) {
  const InputWanted commands = InputWanted::Commands(false);
  PadControl pad;
  EXPECT_EQ(Text(pad.Press(B::Right, commands, false, 1000)), Text({kRight}));
  EXPECT_EQ(pad.NextRepeatMs(), 1000 + PadControl::kRepeatDelayMs);
  EXPECT_EQ(Text(pad.Repeat(commands, false, 1499)), "");
  EXPECT_EQ(Text(pad.Repeat(commands, false, 1500)), Text({kRight}));
  EXPECT_EQ(Text(pad.Repeat(commands, false, 1500 + 3 * PadControl::kRepeatEveryMs)), Text({kRight, kRight, kRight}));
  // Another button let go leaves the direction held; its own release ends it.
  pad.Release(B::Up);
  EXPECT_TRUE(pad.NextRepeatMs());
  pad.Release(B::Right);
  EXPECT_FALSE(pad.NextRepeatMs());
  EXPECT_EQ(Text(pad.Repeat(commands, false, 5000)), "");

  struct Move {
    int x, y;
    std::vector<Keystroke> keys;
    bool held;
  };
  const Move moves[] = {
      {10000, 0, {}, false},             // inside the dead zone
      {20000, 3000, {kRight}, true},     // out: one press
      {30000, -2000, {}, true},          // further the same way: still the one press
      {12000, 0, {}, true},              // back a little: still held
      {7000, 0, {}, false},              // back under a quarter: let go
      {0, -20000, {kUp}, true},          // up (y grows downwards)
      {15000, -9000, {}, true},          // wavering, up's axis still out of a quarter
      {20000, 25000, {kDown}, true},     // the axis pushed further decides
      {-32768, 0, {{0, 75}}, true},      // straight across to the left
      {0, 0, {}, false},
  };
  for (const Move& m : moves) {
    SCOPED_TRACE(std::to_string(m.x) + ", " + std::to_string(m.y));
    EXPECT_EQ(Text(pad.Stick(m.x, m.y, commands, false, 0)), Text(m.keys));
    EXPECT_EQ(pad.NextRepeatMs().has_value(), m.held);
  }
  // A button let go does not end what the stick holds.
  pad.Stick(0, 30000, commands, false, 0);
  pad.Release(B::Down);
  EXPECT_TRUE(pad.NextRepeatMs());
  pad.AllPadsGone();
  EXPECT_FALSE(pad.NextRepeatMs());
}

}  // namespace
}  // namespace korvane
