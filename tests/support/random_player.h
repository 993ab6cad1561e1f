// A player who presses anything: every command key, Y and N, digits, arrows and Enter, clicks
// anywhere on the screen, waits. Turns a stream of bytes (a seeded generator's, or a fuzzer's)
// into an automation script, so that the same bytes always give the same game.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>

namespace korvane::test {

// `next()` gives the next byte, or -1 when there are no more.
template <typename NextByte>
std::string RandomPlayerScript(NextByte&& next, int max_commands) {
  // Q (quit) and N (new game, and no to a question) are rare, so that games are played to their end now and then.
  static constexpr const char* kKeys[] = {
      "1", "2", "3", "4", "5", "6", "7", "Space", "Enter", "Esc", "Up", "Down",  "Left", "Right", "Enter",
      "p", "b", "v", "s", "l", "u", "c", "y",     "Y",     "x",   "a",  "Enter", "Up",   "Right", "Down"};
  constexpr int kKeyCount = sizeof kKeys / sizeof kKeys[0];
  auto byte = [&next] { return std::max(next(), 0); };
  std::string script;
  for (int i = 0; i < max_commands; ++i) {
    const int op = next();
    if (op < 0) break;
    if (op == 255) {
      const int which = byte();
      if (which == 255) script += "key q\n";
      if (which == 254) script += "key n\n";
      if (which == 253) script += "key N\n";
      continue;
    }
    switch (op % 16) {
      case 0:
      case 1:
      case 2:
      case 3:
      case 4:
      case 5:
      case 6:
      case 7:
      case 8: {
        // Mostly on the board, now and then anywhere (the command bar too: QUIT, NEW GAME).
        const int a = byte(), b = byte(), c = byte();
        const int x = c % 64 == 0 ? (a * 640) / 256 : 43 + (a * 544) / 256;
        const int y = c % 64 == 0 ? (b * 350) / 256 : 58 + (b * 264) / 256;
        script += std::string("click ") + (c % 16 == 15 ? "right " : "left ") + std::to_string(x) + " " +
                  std::to_string(y) + "\n";
        break;
      }
      case 9:
      case 10:
      case 11:
      case 12:
        script += "key " + std::string(kKeys[byte() % kKeyCount]) + "\n";
        break;
      case 13:
        script += "idle\n";
        break;
      case 14:
        script += "wait " + std::to_string(byte() % 40) + "\n";
        break;
      default:
        script += "key y\nkey Space\n";
        break;
    }
  }
  return script;
}

}  // namespace korvane::test
