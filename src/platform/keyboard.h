// The BIOS keyboard buffer: room for 15 keystrokes; a key typed into a full buffer is lost.
#pragma once

#include <array>
#include <cstddef>
#include <optional>

#include "platform/types.h"

namespace korvane {

class KeyboardBuffer {
 public:
  static constexpr std::size_t kCapacity = 15;

  bool Push(Keystroke key);         // false when the buffer was full and the key was dropped
  std::optional<Keystroke> Pop() {  // the game polls this thousands of times a turn: inline
    if (count_ == 0) return std::nullopt;
    const Keystroke key = keys_[head_];
    head_ = (head_ + 1) % kCapacity;
    --count_;
    return key;
  }
  bool Empty() const { return count_ == 0; }
  std::size_t Size() const { return count_; }
  Keystroke At(std::size_t i) const { return keys_[(head_ + i) % kCapacity]; }  // 0: the next to be read
  void Clear() { head_ = count_ = 0; }

 private:
  std::array<Keystroke, kCapacity> keys_{};
  std::size_t head_ = 0;
  std::size_t count_ = 0;
};

}  // namespace korvane
