// The pad's buttons as the game's keys, for what the game waits for now.
#include "backends/present/pad_control.h"

#include <algorithm>
#include <cstdlib>

#include "platform/pc_keys.h"
#include "view/board_choice.h"

namespace korvane {

namespace {

constexpr PadMenuEntry kMenu[] = {{"SAVE", 'V'}, {"LOAD", 'L'}, {"SOUND", 'S'}, {"NEW GAME", 'N'}, {"QUIT", 'Q'}};

constexpr std::string_view kLegend[] = {
    "D-PAD/STICK  MOVE",   "A      PLACE / YES", "B      NO / CLOSE", "X      POSSIBLE MOVES",
    "Y      BEST MOVE",    "LB     UNDO",        "BACK   SCORE BOARD", "START  MENU",
};

// The keystroke a press of the PC key gives with no shift key held; `typed` is the character
// of a key whose character the keyboard's layout gives (a US layout's, here).
Keystroke Key(PcKey key, char typed = 0) {
  Keystroke k = TranslatePcKey(key, {}).key;
  if (k.character == 0 && typed != 0) k.character = static_cast<uint8_t>(typed);
  return k;
}

Keystroke LetterKey(char letter) {
  const int n = letter >= 'a' ? letter - 'a' : letter - 'A';
  return Key(PcKeyAfter(PcKey::A, n), static_cast<char>('a' + n));
}

Keystroke ArrowKey(PadButton direction) {
  switch (direction) {
    case PadButton::Up:
      return Key(PcKey::Up);
    case PadButton::Down:
      return Key(PcKey::Down);
    case PadButton::Left:
      return Key(PcKey::Left);
    default:
      return Key(PcKey::Right);
  }
}

bool IsDirection(PadButton b) {
  return b == PadButton::Up || b == PadButton::Down || b == PadButton::Left || b == PadButton::Right;
}

bool AtBoardChoice(const InputWanted& w) { return w.kind == InputWanted::Kind::KeyFrom && w.keys == kBoardChoiceKeys; }

// The board the d-pad goes to from `board`: right and left in order, down and up to the
// nearest board of the other row (four boards above, three below, the lower row centred).
int StepBoard(int board, PadButton direction) {
  const int last = static_cast<int>(kBoardChoiceKeys.size());
  switch (direction) {
    case PadButton::Right:
      return std::min(board + 1, last);
    case PadButton::Left:
      return std::max(board - 1, 1);
    case PadButton::Down:
      return board <= 4 ? 5 + std::min(board - 1, 2) : board;
    default:
      return board >= 5 ? board - 4 : board;
  }
}

}  // namespace

std::span<const PadMenuEntry> PadControl::Menu() { return kMenu; }
std::span<const std::string_view> PadControl::Legend() { return kLegend; }

void PadControl::WantedChanged(const InputWanted& wanted) {
  using Kind = InputWanted::Kind;
  if (wanted.kind != Kind::Commands && wanted.kind != Kind::Nothing) menu_open_ = false;
  const bool choice = AtBoardChoice(wanted);
  if (choice && board_ == 0) board_ = 1;
  if (!choice) board_ = 0;
  if (wanted.kind == Kind::Initials && letter_ == 0) {
    letter_ = 'A';
    letters_typed_ = 0;
  }
  if (wanted.kind != Kind::Initials) letter_ = 0;
}

std::vector<Keystroke> PadControl::Press(PadButton button, const InputWanted& wanted, bool pointer_on_view,
                                         int64_t now_ms) {
  if (IsDirection(button)) {
    Hold(button, false, now_ms);
    return Direction(button, wanted, pointer_on_view);
  }
  return Act(button, wanted, pointer_on_view);
}

void PadControl::Release(PadButton button) {
  if (button == held_ && !held_by_stick_) held_ = PadButton::Other;
}

std::vector<Keystroke> PadControl::Stick(int x, int y, const InputWanted& wanted, bool pointer_on_view,
                                         int64_t now_ms) {
  // The axis pushed further decides; a direction held stays until its axis comes back in.
  const int ax = std::abs(x), ay = std::abs(y);
  PadButton pushed = PadButton::Other;
  if (std::max(ax, ay) >= kStickPress) {
    pushed = ax >= ay ? (x > 0 ? PadButton::Right : PadButton::Left) : (y > 0 ? PadButton::Down : PadButton::Up);
  }
  if (held_by_stick_ && held_ != PadButton::Other) {
    const bool horizontal = held_ == PadButton::Left || held_ == PadButton::Right;
    const int along = horizontal ? x : y;
    const bool same_side = (held_ == PadButton::Right || held_ == PadButton::Down) ? along > 0 : along < 0;
    const bool still = same_side && std::abs(along) >= kStickRelease;
    if (still && (pushed == PadButton::Other || pushed == held_)) return {};
    held_ = PadButton::Other;
    held_by_stick_ = false;
  }
  if (pushed == PadButton::Other) return {};
  Hold(pushed, true, now_ms);
  return Direction(pushed, wanted, pointer_on_view);
}

void PadControl::Hold(PadButton direction, bool from_stick, int64_t now_ms) {
  held_ = direction;
  held_by_stick_ = from_stick;
  next_repeat_ms_ = now_ms + kRepeatDelayMs;
}

std::vector<Keystroke> PadControl::Repeat(const InputWanted& wanted, bool pointer_on_view, int64_t now_ms) {
  std::vector<Keystroke> keys;
  while (held_ != PadButton::Other && now_ms >= next_repeat_ms_) {
    next_repeat_ms_ += kRepeatEveryMs;
    const auto more = Direction(held_, wanted, pointer_on_view);
    keys.insert(keys.end(), more.begin(), more.end());
  }
  return keys;
}

std::optional<int64_t> PadControl::NextRepeatMs() const {
  if (held_ == PadButton::Other) return std::nullopt;
  return next_repeat_ms_;
}

void PadControl::AllPadsGone() {
  held_ = PadButton::Other;
  held_by_stick_ = false;
  menu_open_ = false;
}

std::vector<Keystroke> PadControl::Direction(PadButton direction, const InputWanted& wanted, bool /*pointer_on_view*/) {
  using Kind = InputWanted::Kind;
  if (menu_open_) {
    const int count = static_cast<int>(Menu().size());
    if (direction == PadButton::Down || direction == PadButton::Right) menu_item_ = (menu_item_ + 1) % count;
    if (direction == PadButton::Up || direction == PadButton::Left) menu_item_ = (menu_item_ + count - 1) % count;
    return {};
  }
  if (board_ != 0) {
    board_ = StepBoard(board_, direction);
    return {};
  }
  switch (wanted.kind) {
    case Kind::Commands:
      // In mouse play the first arrow brings up the cursor box where the pointer was.
      return {ArrowKey(direction)};
    case Kind::Initials:
      if (letter_ == 0) return {};
      if (direction == PadButton::Up) letter_ = letter_ == 'Z' ? 'A' : static_cast<char>(letter_ + 1);
      if (direction == PadButton::Down) letter_ = letter_ == 'A' ? 'Z' : static_cast<char>(letter_ - 1);
      if (direction == PadButton::Right) {
        // The letter is typed; the next one starts at A. The third ends the entry by itself.
        const Keystroke typed = LetterKey(letter_);
        ++letters_typed_;
        letter_ = 'A';
        return {typed};
      }
      return {};
    case Kind::AnyInput:
      return {Key(PcKey::Space, ' ')};
    default:
      return {};
  }
}

std::vector<Keystroke> PadControl::Act(PadButton button, const InputWanted& wanted, bool pointer_on_view) {
  using Kind = InputWanted::Kind;
  if (wanted.kind == Kind::AnyInput) return {Key(PcKey::Space, ' ')};
  if (menu_open_) {
    if (button == PadButton::B || button == PadButton::Start) menu_open_ = false;
    if (button == PadButton::A) {
      menu_open_ = false;
      if (wanted.kind == Kind::Commands) return {LetterKey(Menu()[static_cast<size_t>(menu_item_)].key)};
    }
    return {};
  }
  if (board_ != 0) {
    if (button != PadButton::A) return {};
    return {Key(PcKeyAfter(PcKey::Digit1, board_ - 1), static_cast<char>('0' + board_))};
  }
  switch (wanted.kind) {
    case Kind::KeyFrom: {
      // A question: A is its first answer (YES), B its second (NO).
      const size_t answer = button == PadButton::A ? 0 : button == PadButton::B ? 1 : wanted.keys.size();
      if (answer >= wanted.keys.size()) return {};
      return {LetterKey(wanted.keys[answer])};
    }
    case Kind::Commands:
      switch (button) {
        case PadButton::A:
          // With the pointer on view there is no box to place from: A brings it up first, as an
          // arrow key does, and places nothing by chance where the pointer happened to be.
          return {pointer_on_view ? Key(PcKey::Up) : Key(PcKey::Enter)};
        case PadButton::X:
          return {LetterKey('P')};
        case PadButton::Y:
          return {LetterKey('B')};
        case PadButton::LeftShoulder:
          return {LetterKey('U')};
        case PadButton::Back:
          return {LetterKey('C')};
        case PadButton::Start:
          menu_open_ = true;
          menu_item_ = 0;
          return {};
        default:
          return {};
      }
    case Kind::Initials: {
      if (button != PadButton::A || letter_ == 0) return {};
      std::vector<Keystroke> keys = {LetterKey(letter_)};
      ++letters_typed_;
      // The third letter ends the entry by itself; before it, Enter ends it.
      if (letters_typed_ < 3) keys.push_back(Key(PcKey::Enter));
      letter_ = 0;
      return keys;
    }
    default:
      return {};
  }
}

}  // namespace korvane
