// The board choice's picture (KORVANE.OV0): where its seven boards lie, each on its plate, so
// that a click or a tap on a board's picture chooses it as its digit key does. The picture
// tool draws the plates from these rectangles; the window and the page read them back.
#pragma once

#include <string_view>

#include "platform/input_wanted.h"
#include "platform/types.h"

namespace korvane {

// The keys that choose a board, board 1 first.
inline constexpr std::string_view kBoardChoiceKeys = "1234567";

// A small board: 16 x 11 squares of 9 x 7 pixels and the closing grid lines.
inline constexpr int kChoiceMiniW = 16 * 9 + 1, kChoiceMiniH = 11 * 7 + 1;

struct ChoicePlate {
  int x1, y1, x2, y2;  // the plate's outline, both corners inside it
  int mini_x, mini_y;  // the small board's top-left grid line
};

// Board `number` (1..7): four boards above, three below, at a pitch of 158 pixels.
constexpr ChoicePlate ChoicePlateOf(int number) {
  const int row = number <= 4 ? 0 : 1;
  const int slot = number <= 4 ? number - 1 : number - 5;
  const int slots = row == 0 ? 4 : 3;
  constexpr int kPitch = 158;
  const int left = 320 - (slots * kPitch) / 2 + (kPitch - kChoiceMiniW) / 2;
  const int x = left + slot * kPitch;
  const int y = row == 0 ? 68 : 200;
  return {x - 4, y - 30, x + kChoiceMiniW + 3, y + kChoiceMiniH + 19, x, y};
}

// The digit key of the board whose plate holds game pixel (x, y), or 0 off the plates.
constexpr char BoardChoiceDigitAt(int x, int y) {
  for (int n = 1; n <= static_cast<int>(kBoardChoiceKeys.size()); ++n) {
    const ChoicePlate p = ChoicePlateOf(n);
    if (x >= p.x1 && x <= p.x2 && y >= p.y1 && y <= p.y2) return kBoardChoiceKeys[static_cast<size_t>(n - 1)];
  }
  return 0;
}

// The keystroke a click at game pixel (x, y) stands for while the game waits for `wanted`:
// a board's digit (its PC scan code with it) at the board choice; nothing anywhere else.
inline Keystroke ClickAsKey(const InputWanted& wanted, int x, int y) {
  if (wanted.kind != InputWanted::Kind::KeyFrom || wanted.keys != kBoardChoiceKeys) return {};
  const char digit = BoardChoiceDigitAt(x, y);
  if (digit == 0) return {};
  return {static_cast<uint8_t>(digit), static_cast<uint8_t>(digit - '1' + 2)};  // "1" is scan code 2
}

}  // namespace korvane
