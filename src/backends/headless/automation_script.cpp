// The automation mode's script: key names, the reading of a script and its errors.
#include "backends/headless/automation_script.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstring>

#include "platform/strings.h"
#include "platform/types.h"

namespace korvane {

// ---- Keys ------------------------------------------------------------------------------------

namespace {

struct NamedKey {
  const char* name;
  uint8_t character;
  uint8_t scan;
};

// The character is 0 for keys that type nothing, such as the arrows and F1, so only the scan code
// tells those apart. Keypad digits share scan codes with those keys and differ by character: KP7
// is '7' with 71, Home is 0 with 71.
constexpr NamedKey kNamedKeys[] = {
    {"Enter", 13, 28}, {"Esc", 27, 1},      {"Space", 32, 57}, {"Backspace", 8, 14}, {"Tab", 9, 15},   {"Up", 0, 72},
    {"Down", 0, 80},   {"Left", 0, 75},     {"Right", 0, 77},  {"Home", 0, 71},      {"End", 0, 79},   {"PgUp", 0, 73},
    {"PgDn", 0, 81},   {"Ins", 0, 82},      {"Del", 0, 83},    {"F1", 0, 59},        {"F2", 0, 60},    {"F3", 0, 61},
    {"F4", 0, 62},     {"F5", 0, 63},       {"F6", 0, 64},     {"F7", 0, 65},        {"F8", 0, 66},    {"F9", 0, 67},
    {"F10", 0, 68},    {"F11", 0, 133},     {"F12", 0, 134},   {"KP0", '0', 82},     {"KP1", '1', 79}, {"KP2", '2', 80},
    {"KP3", '3', 81},  {"KP4", '4', 75},    {"KP5", '5', 76},  {"KP6", '6', 77},     {"KP7", '7', 71}, {"KP8", '8', 72},
    {"KP9", '9', 73},  {"KPEnter", 13, 28},
};

// The scan code of the key that types `c` on a US PC keyboard (0 when no key does).
uint8_t ScanCodeOf(unsigned char c) {
  // A key's place in its row plus the row's first scan code gives the result, so the order of the
  // characters matters. For example 'w' is at place 1 of the second row: 16 + 1 = 17.
  static constexpr const char* kRows[] = {
      "1234567890-=",  // scan 2..13
      "qwertyuiop[]",  // 16..27
      "asdfghjkl;'`",  // 30..41
      "zxcvbnm,./",    // 44..53
  };
  // Each shifted character must stand at the same place as its unshifted partner, since both share
  // one scan code: '"' and '\'' are both at place 10 of the third row, giving 40.
  static constexpr const char* kShiftedRows[] = {"!@#$%^&*()_+", "QWERTYUIOP{}", "ASDFGHJKL:\"~", "ZXCVBNM<>?"};
  static constexpr uint8_t kFirstScan[] = {2, 16, 30, 44};
  for (int r = 0; r < 4; ++r) {
    // strchr also finds the terminating zero, so without the test of c a zero character would get
    // a scan code from the end of the first row.
    if (const char* p = std::strchr(kRows[r], c); p && c != 0)
      return static_cast<uint8_t>(kFirstScan[r] + (p - kRows[r]));
    if (const char* p = std::strchr(kShiftedRows[r], c); p && c != 0) {
      return static_cast<uint8_t>(kFirstScan[r] + (p - kShiftedRows[r]));
    }
  }
  // These keys lie outside the four rows.
  switch (c) {
    case '\\':
    case '|':
      return 43;
    case ' ':
      return 57;
    case 13:
      return 28;
    case 27:
      return 1;
    case 8:
      return 14;
    case 9:
      return 15;
    default:
      return 0;
  }
}

bool SameName(std::string_view a, std::string_view b) {
  // The sizes are compared first because std::equal reads as many characters from b as a has.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

}  // namespace

// A single character always gives a key, with scan code 0 when the keyboard has none for it; only
// longer names, or an empty one, can fail. ParseLine relies on this when it splits a text.
std::optional<Keystroke> KeyFromName(std::string_view name) {
  if (name.size() == 1) {
    const auto c = static_cast<unsigned char>(name[0]);
    return Keystroke{c, ScanCodeOf(c)};
  }
  for (const auto& key : kNamedKeys) {
    if (SameName(name, key.name)) return Keystroke{key.character, key.scan};
  }
  return std::nullopt;
}

// ---- The script ------------------------------------------------------------------------------

namespace {}  // namespace

namespace {

// The name becomes part of a file name, so path separators and the two directory names are
// refused.
bool GoodShotName(std::string_view name) {
  if (name.empty() || name == "." || name == ".." || name.size() > 200) return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.';
  });
}

// Reads one line into `out`; returns the reason when it is bad.
std::string ParseLine(std::string_view line, int number, std::vector<ScriptCommand>& out) {
  const auto words = Words(line);
  // Blank lines and comments count as good and add no command. A '#' is special only at the start
  // of the first word, so "key #" still presses that key.
  if (words.empty() || words[0][0] == '#') return {};
  const std::string_view verb = words[0];
  const size_t nargs = words.size() - 1;
  ScriptCommand command;
  command.line = number;
  auto key_of = [](std::string_view word, Keystroke& key) {
    const auto k = KeyFromName(word);
    if (k) key = *k;
    return k.has_value();
  };
  // Reads x from words[first] and y from the word after it without checking that they exist, so
  // callers must test the number of arguments first. An empty string means success. The limits in
  // the messages are fixed text and must follow the screen size.
  auto point = [&](size_t first) -> std::string {
    int64_t x = 0, y = 0;
    if (!ReadWholeNumber(words[first], 0, kScreenWidth - 1, x)) return "x must be a whole number from 0 to 639";
    if (!ReadWholeNumber(words[first + 1], 0, kScreenHeight - 1, y)) return "y must be a whole number from 0 to 349";
    command.x = static_cast<int>(x);
    command.y = static_cast<int>(y);
    return {};
  };

  if (verb == "key") {
    if (nargs != 1) return "key takes one key name or character";
    Keystroke key;
    if (!key_of(words[1], key)) return "unknown key \"" + std::string(words[1]) + "\"";
    command.kind = ScriptCommand::Kind::Key;
    command.keys.push_back(key);
  } else if (verb == "type") {
    // The text is everything after "type" and one blank, blanks included.
    const size_t at = line.find("type") + 4;
    // Only one blank is dropped: "type a b" gives three keys, and a second blank after the verb is
    // itself typed. The size test keeps substr from starting past the end of a bare "type".
    std::string_view text = at < line.size() ? line.substr(at + 1) : std::string_view();
    if (text.empty()) return "type needs a text";
    for (char c : text) {
      // Each character becomes its own command with the same line number, copied from the still
      // unfilled one, so "type ab" adds two Key commands. They are appended here, which is why
      // this branch returns before the shared push_back.
      ScriptCommand key = command;
      key.kind = ScriptCommand::Kind::Key;
      key.keys.push_back(*KeyFromName(std::string_view(&c, 1)));
      out.push_back(key);
    }
    return {};
  } else if (verb == "click") {
    if (nargs != 3) return "click takes left or right, x and y";
    if (words[1] == "left")
      command.button = 0;
    else if (words[1] == "right")
      command.button = 1;
    else
      return "click takes left or right, not \"" + std::string(words[1]) + "\"";
    if (auto why = point(2); !why.empty()) return why;
    command.kind = ScriptCommand::Kind::Click;
  } else if (verb == "move") {
    if (nargs != 2) return "move takes x and y";
    if (auto why = point(1); !why.empty()) return why;
    command.kind = ScriptCommand::Kind::Move;
  } else if (verb == "keys-now") {
    if (nargs == 0) return "keys-now takes one or more keys";
    // Unlike type, all the keys go into one command: "keys-now a b" adds a single command holding
    // two keys.
    for (size_t i = 1; i < words.size(); ++i) {
      Keystroke key;
      if (!key_of(words[i], key)) return "unknown key \"" + std::string(words[i]) + "\"";
      command.keys.push_back(key);
    }
    command.kind = ScriptCommand::Kind::KeysNow;
  } else if (verb == "idle") {
    if (nargs != 0) return "idle takes nothing";
    command.kind = ScriptCommand::Kind::Idle;
  } else if (verb == "wait") {
    // The count is tested first, so words[1] is not read when the argument is absent.
    if (nargs != 1 || !ReadWholeNumber(words[1], 0, 100'000'000, command.ticks)) {
      return "wait takes a number of clock ticks (0 or more)";
    }
    command.kind = ScriptCommand::Kind::Wait;
  } else if (verb == "shot") {
    if (nargs < 1 || nargs > 2) return "shot takes a name and shown, page0, page1 or text";
    if (!GoodShotName(words[1])) return "a shot's name is letters, digits, '-', '_' and '.'";
    command.name = std::string(words[1]);
    // Without a second argument the command keeps its default, ShotKind::Shown.
    if (nargs == 2) {
      if (words[2] == "shown")
        command.shot = ShotKind::Shown;
      else if (words[2] == "page0")
        command.shot = ShotKind::Page0;
      else if (words[2] == "page1")
        command.shot = ShotKind::Page1;
      else if (words[2] == "text")
        command.shot = ShotKind::Text;
      else
        return "shot takes shown, page0, page1 or text, not \"" + std::string(words[2]) + "\"";
    }
    command.kind = ScriptCommand::Kind::Shot;
  } else if (verb == "end") {
    if (nargs != 0) return "end takes nothing";
    command.kind = ScriptCommand::Kind::End;
  } else {
    return "unknown command \"" + std::string(verb) + "\"";
  }
  // Every branch that gets here has set the kind and its fields; a bad line has already returned
  // its reason and adds nothing.
  out.push_back(std::move(command));
  return {};
}

}  // namespace

// Reading stops at the first bad line, and the result then holds its number and reason but no
// commands. An empty script is good and has none.
ParsedScript ParseScript(std::string_view text) {
  ParsedScript script;
  int number = 0;
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);  // a byte-order mark some editors write
  while (!text.empty()) {
    const size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // A newline at the very end leaves nothing to read, so it does not add another line.
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    // Blank and comment lines are counted too, so numbers match what an editor shows.
    ++number;
    // Files with CR LF endings would otherwise have type press Enter after its text, as character
    // 13 is a key.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (std::string why = ParseLine(line, number, script.commands); !why.empty()) {
      script.error_line = number;
      script.error = std::move(why);
      // Good lines before the bad one have already added commands; dropping them keeps half a
      // script from being run.
      script.commands.clear();
      return script;
    }
  }
  return script;
}

}  // namespace korvane
