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

#if defined(__EMSCRIPTEN__) && defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 15000
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <string>

namespace std {
// A decimal number in the form from_chars reads by default (a sign only as '-', digits with
// an optional point and exponent), as the recordings write their time of day.
inline from_chars_result from_chars(const char* first, const char* last, double& value) {
  const char* p = first;
  if (p != last && *p == '-') ++p;
  const char* digits = p;
  while (p != last && *p >= '0' && *p <= '9') ++p;
  bool any = p != digits;
  if (p != last && *p == '.') {
    const char* fraction = ++p;
    while (p != last && *p >= '0' && *p <= '9') ++p;
    any = any || p != fraction;
  }
  if (!any) return {first, errc::invalid_argument};
  if (p != last && (*p == 'e' || *p == 'E')) {
    const char* e = p + 1;
    if (e != last && (*e == '-' || *e == '+')) ++e;
    const char* exponent = e;
    while (e != last && *e >= '0' && *e <= '9') ++e;
    if (e != exponent) p = e;
  }
  const string text(first, p);
  errno = 0;
  const double read = strtod(text.c_str(), nullptr);
  if (errno == ERANGE) return {p, errc::result_out_of_range};
  value = read;
  return {p, errc()};
}
}  // namespace std
#endif
