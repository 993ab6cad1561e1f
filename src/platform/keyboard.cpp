/*
 * Adds each keystroke behind the newest in a ring, refusing when full.
 */
#include "platform/keyboard.h"

namespace korvane {

bool KeyboardBuffer::Push(Keystroke key) {
  if (count_ == kCapacity) return false;
  keys_[(head_ + count_) % kCapacity] = key;
  ++count_;
  return true;
}

}  // namespace korvane
