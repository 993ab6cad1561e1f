#include "platform/keyboard.h"

namespace korvane {

bool KeyboardBuffer::Push(Keystroke key) {
  if (count_ == kCapacity) return false;
  keys_[(head_ + count_) % kCapacity] = key;
  ++count_;
  return true;
}

std::optional<Keystroke> KeyboardBuffer::Pop() {
  if (count_ == 0) return std::nullopt;
  const Keystroke key = keys_[head_];
  head_ = (head_ + 1) % kCapacity;
  --count_;
  return key;
}

}  // namespace korvane
