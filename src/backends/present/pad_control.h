// A gamepad as the player's hands on the PC keyboard: its buttons and its left stick become the
// keys the game waits for now (the arrows and Enter on the board, P B U C on the face buttons, a
// board's digit at the board choice, Y and N at a question, the initials turned letter by
// letter), and Start opens a small menu of the commands that have no button. What the pad
// shows besides (the menu, the board highlighted at the board choice, the letter being turned,
// the legend) is the machine's own drawing, never the game's: this piece only says what it is.
// It knows no window system, so the window and the page map a pad alike.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "platform/input_wanted.h"
#include "platform/types.h"

namespace korvane {

// A pad's controls by their place on a standard pad (the one SDL and the browser both name):
// A at the bottom of the face buttons, B right, X left, Y at the top.
enum class PadButton : uint8_t { A, B, X, Y, Back, Start, LeftShoulder, Up, Down, Left, Right, Other };

// A command of the pad's menu: its name on the menu, and the command key it stands for.
struct PadMenuEntry {
  std::string_view name;
  char key;
};

class PadControl {
 public:
  // A held direction repeats as a held key does on the PC: after half a second, about eleven
  // times a second.
  static constexpr int64_t kRepeatDelayMs = 500;
  static constexpr int64_t kRepeatEveryMs = 92;
  // The stick's dead zone: a direction counts from half way out and ends back under a
  // quarter, so a stick resting a little off centre, or wavering at the edge, presses nothing.
  static constexpr int kStickPress = 16384;
  static constexpr int kStickRelease = 8192;

  static std::span<const PadMenuEntry> Menu();
  // The legend's lines, shown the first time a pad is used.
  static std::span<const std::string_view> Legend();

  // What the game waits for changed (the machine's notice): the board choice starts its
  // highlight on board 1, the initials start at A, and the menu closes unless the game still
  // waits for a command (the notice says Nothing for a moment after each command key).
  void WantedChanged(const InputWanted& wanted);

  // A button pressed or let go at `now_ms`, while the game waits for `wanted`; `pointer_on_view`:
  // the mouse's pointer stands over the board (mouse play, no cursor box yet). The keys the
  // game is to read, in order.
  std::vector<Keystroke> Press(PadButton button, const InputWanted& wanted, bool pointer_on_view, int64_t now_ms);
  void Release(PadButton button);
  // The left stick moved to (x, y), each -32768..32767, y growing downwards.
  std::vector<Keystroke> Stick(int x, int y, const InputWanted& wanted, bool pointer_on_view, int64_t now_ms);
  // The keys a held direction repeats by `now_ms`.
  std::vector<Keystroke> Repeat(const InputWanted& wanted, bool pointer_on_view, int64_t now_ms);
  // When the held direction repeats next; none while no direction is held.
  std::optional<int64_t> NextRepeatMs() const;
  // Every pad is gone: nothing stays held and the menu closes.
  void AllPadsGone();

  // What the machine draws over the picture.
  bool MenuOpen() const { return menu_open_; }
  int MenuItem() const { return menu_item_; }
  // The board highlighted at the board choice, 1..7; 0 elsewhere.
  int Board() const { return board_; }
  // The letter being turned at the initials; 0 elsewhere.
  char Letter() const { return letter_; }

 private:
  std::vector<Keystroke> Direction(PadButton direction, const InputWanted& wanted, bool pointer_on_view);
  std::vector<Keystroke> Act(PadButton button, const InputWanted& wanted, bool pointer_on_view);
  void Hold(PadButton direction, bool from_stick, int64_t now_ms);

  bool menu_open_ = false;
  int menu_item_ = 0;
  int board_ = 0;
  char letter_ = 0;
  int letters_typed_ = 0;
  // The direction held (Other: none), whether the stick holds it, and when it repeats next.
  PadButton held_ = PadButton::Other;
  bool held_by_stick_ = false;
  int64_t next_repeat_ms_ = 0;
};

}  // namespace korvane
