/*
 * Turns the windowed game's arguments into options and builds its usage text, both from the rows
 * of one settings table, so an option's spelling, kind and accepted values are looked up rather
 * than written here. The parser finds each argument's row and stores the value in a Settings
 * object that begins with the caller's options. The usage text walks the same rows for its first
 * section; its keys and automation sections are fixed text. Nothing is printed here and no error
 * ends the program: the caller acts on the returned action.
 */
#include "backends/desktop/desktop_options.h"

#include <cstdint>
#include <iterator>
#include <optional>

#include "backends/desktop/settings_table.h"
#include "platform/path_text.h"
#include "platform/strings.h"

namespace korvane {

std::optional<int> WholeNumber(std::string_view text, int min, int max) {
  int64_t value = 0;
  if (!ReadWholeNumber(text, min, max, value)) return std::nullopt;
  // The bounds are ints, so a value held between them loses nothing in the cast.
  return static_cast<int>(value);
}

// Only a positive direction goes up; zero counts as down. From 110, up gives 150 and down gives
// 100; at either end the speed stays at 400 or 25.
int SpeedStep(int percent, int direction) {
  // Must stay in ascending order, since both searches stop at the first match. The ends equal
  // kMinSpeedPercent and kMaxSpeedPercent, and UsageText repeats the list by hand.
  constexpr int kSteps[] = {25, 50, 75, 100, 150, 200, 300, 400};
  if (direction > 0) {
    for (int step : kSteps)
      if (step > percent) return step;
    return kSteps[std::size(kSteps) - 1];
  }
  // Searched from the largest, so the first step below is also the nearest.
  for (auto it = std::rbegin(kSteps); it != std::rend(kSteps); ++it)
    if (*it < percent) return *it;
  return kSteps[0];
}

namespace {

// "  --aspect 4:3|square  picture shape: ...": the option, and its help from the 24th column
// on (below it when the option is too wide).
std::string OptionsText() {
  constexpr size_t kHelpColumn = 23;
  std::string text;
  for (const Setting& s : AllSettings()) {
    // A row without an option has nothing to show on the command line.
    if (s.option.empty()) continue;
    std::string head = "  " + std::string(s.option);
    if (s.kind == SettingKind::Words) {
      std::string words;
      for (const std::string_view w : SettingShownWords(s))
        words += std::string(words.empty() ? "" : "|") + std::string(w);
      head += " " + words;
    } else if (!s.value_name.empty()) {
      head += ' ';  // appended apart: GCC 12 misreads " " + std::string (-Wrestrict)
      head += s.value_name;
    }
    text += head;
    // Keeps at least two spaces before the help: a head of 21 characters still fits, one of 22
    // sends its help to the next line.
    if (head.size() + 2 <= kHelpColumn) {
      text += std::string(kHelpColumn - head.size(), ' ');
    } else {
      text += "\n" + std::string(kHelpColumn, ' ');
    }
    // A line break inside the help is followed by the same indent, so its later lines stay in the
    // column.
    for (const char c : s.help) text += c == '\n' ? "\n" + std::string(kHelpColumn, ' ') : std::string(1, c);
    text += "\n";
  }
  return text;
}

}  // namespace

std::string UsageText() {
  return "Usage: korvane [OPTION]...\n"
         "Play KORVANE: BLUE against RED and GREEN on a 16 x 11 board.\n"
         "\n"
         "Window and sound:\n" +
         OptionsText() +
         "\n"
         "Keys of the game, at BLUE's turn:\n"
         "  arrows, Enter        move the cursor box, place a piece (or click a square)\n"
         "  P / B                show BLUE's legal moves / the best move\n"
         "  U                    undo BLUE's last move\n"
         "  V / L                save the game / load the saved game (before BLUE's first move)\n"
         "  C                    the score board\n"
         "  S                    sound on and off\n"
         "  N / Q                new game / quit\n"
         "\n"
         "Keys of the window:\n"
         "  Alt+Enter, F11       fullscreen on and off\n"
         "  Ctrl+F5              save a screenshot in the pictures folder\n"
         "  Ctrl+F8              sound mute on and off\n"
         "  Ctrl+F11 / Ctrl+F12  slower / faster (25, 50, 75, 100, 150, 200, 300, 400 percent)\n"
         "\n"
         "Automation (no window):\n"
         "  korvane --headless --script FILE [--dir GAMEDIR] [--out OUTDIR]\n"
         "          [--clock HH:MM:SS.cc] [--no-mouse] [--max-ticks N] [--record FILE]\n"
         "  korvane --headless --replay FILE [--script S] [--out OUTDIR] [--animation OUT.gif]\n"
         "  runs the game on a virtual clock from a script of keys, clicks and snapshots, or\n"
         "  replays a recording and checks it.\n";
}

// Arguments are read left to right into the same settings, so a later option overrides an earlier
// one. Help, version and the first error end the reading at once: what follows them is never
// checked.
ParsedCommandLine ParseDesktopCommandLine(const std::vector<std::string>& args, const DesktopOptions& start) {
  ParsedCommandLine out;
  // The options as the table's settings; the window's lines are the file's alone.
  Settings work{.options = start};
  // Every return passes through here, so even an error carries the options read so far.
  auto done = [&](ParsedCommandLine::Action action) {
    out.action = action;
    out.options = work.options;
    return out;
  };
  auto fail = [&](std::string why) {
    out.error = std::move(why);
    return done(ParsedCommandLine::Action::Error);
  };
  for (size_t i = 0; i < args.size(); ++i) {
    std::string name = args[i];
    std::optional<std::string> inline_value;
    if (name.rfind("--", 0) == 0) {
      // Splits at the first '=' only: "--dir=a=b" gives the name "--dir" and the value "a=b".
      if (const auto eq = name.find('='); eq != std::string::npos) {
        inline_value = name.substr(eq + 1);
        name.resize(eq);
      }
    }
    const Setting* setting = SettingByOption(name);
    if (!setting) return fail("unknown option '" + args[i] + "'");
    const bool takes_value = setting->kind == SettingKind::Words || setting->kind == SettingKind::Number ||
                             setting->kind == SettingKind::Path;
    std::string value;
    if (takes_value) {
      if (inline_value) {
        value = *inline_value;
      } else if (i + 1 < args.size()) {
        // Takes the next argument whatever it looks like, even one beginning with "--", and moves
        // past it so that it isn't read as an option.
        value = args[++i];
      } else {
        return fail("option " + name + " needs a value");
      }
    } else if (inline_value) {
      return fail("option " + name + " takes no value");
    }

    switch (setting->kind) {
      case SettingKind::Help:
        return done(ParsedCommandLine::Action::Help);
      case SettingKind::Version:
        return done(ParsedCommandLine::Action::Version);
      case SettingKind::NoConfig:
        out.use_settings = false;
        break;
      case SettingKind::Switch:
        setting->set(work, setting->option_sets);
        break;
      case SettingKind::Path:
        // Reached with "--dir=" or an empty argument; an empty path in the options already means
        // that none was given.
        if (value.empty()) return fail("option " + name + " needs " + std::string(setting->needs));
        work.options.*setting->path = PathFromText(value);
        break;
      case SettingKind::Words:
      case SettingKind::Number: {
        const auto n = SettingValue(*setting, value);
        // The value is checked before it is stored, so a refused one leaves the setting as it was.
        if (!n) return fail(name + " takes " + SettingTakes(*setting) + ", not '" + value + "'");
        setting->set(work, *n);
        break;
      }
    }
  }
  return done(ParsedCommandLine::Action::Run);
}

}  // namespace korvane
