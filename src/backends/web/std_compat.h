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

#if !defined(__cpp_lib_to_chars)
#include <cctype>
#include <charconv>
#include <cstdlib>
#include <string>
#include <system_error>

namespace std {
// A decimal number as from_chars reads one (the general format): an optional minus, digits
// with an optional point, an optional exponent, or inf, infinity or nan; no plus, no space,
// no hexadecimal. strtod reads the part that matched, in the "C" locale the page always has.
inline from_chars_result from_chars(const char* first, const char* last, double& value,
                                    chars_format = chars_format::general) {
  const auto digit = [](char c) { return c >= '0' && c <= '9'; };
  const auto lower = [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); };
  const auto word = [&](const char* p, const char* w) {
    for (; *w; ++p, ++w) {
      if (p == last || lower(*p) != *w) return false;
    }
    return true;
  };
  const char* p = first;
  if (p != last && *p == '-') ++p;
  const char* end = nullptr;
  if (word(p, "infinity")) {
    end = p + 8;
  } else if (word(p, "inf") || word(p, "nan")) {
    end = p + 3;
  } else {
    const char* q = p;
    while (q != last && digit(*q)) ++q;
    bool any = q != p;
    if (q != last && *q == '.') {
      const char* f = ++q;
      while (q != last && digit(*q)) ++q;
      any = any || q != f;
    }
    if (!any) return {first, errc::invalid_argument};
    if (q != last && (*q == 'e' || *q == 'E')) {
      const char* e = q + 1;
      if (e != last && (*e == '+' || *e == '-')) ++e;
      const char* d = e;
      while (e != last && digit(*e)) ++e;
      if (e != d) q = e;
    }
    end = q;
  }
  const string text(first, end);
  char* stop = nullptr;
  const double read = strtod(text.c_str(), &stop);
  if (stop != text.c_str() + text.size()) return {first, errc::invalid_argument};
  if ((read == HUGE_VAL || read == -HUGE_VAL) && lower(*p) != 'i') return {end, errc::result_out_of_range};
  value = read;
  return {end, errc()};
}
}  // namespace std
#endif
