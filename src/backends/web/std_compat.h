// What the C++ library of Debian 12's emscripten lacks of C++20, for the web build only (it
// is put before every source there). Goes away with a newer emscripten.
#pragma once

#include <bit>
#include <version>

#if !defined(__cpp_lib_bit_cast)
namespace std {
template <class To, class From>
constexpr To bit_cast(const From& from) noexcept {
  return __builtin_bit_cast(To, from);
}
}  // namespace std
#endif
