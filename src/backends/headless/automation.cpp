// The automation mode's script reader and driver.
#include "backends/headless/automation.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <charconv>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "platform/fonts.h"
#include "platform/png_writer.h"

namespace korvane {

// ---- Keys ------------------------------------------------------------------------------------

namespace {

// What a key puts in the keyboard buffer. Keys that type nothing, such as the arrows, have
// character 0 and are told apart by the scan code alone.
struct NamedKey {
  const char* name;
  uint8_t character;
  uint8_t scan;
};

// Keypad digits share their scan codes with the cursor keys and differ only in the character: KP8
// is '8' with 72, Up is 0 with 72. KPEnter gives the very same keystroke as Enter.
constexpr NamedKey kNamedKeys[] = {
    {"Enter", 13, 28},   {"Esc", 27, 1},    {"Space", 32, 57},  {"Backspace", 8, 14},
    {"Tab", 9, 15},      {"Up", 0, 72},     {"Down", 0, 80},    {"Left", 0, 75},
    {"Right", 0, 77},    {"Home", 0, 71},   {"End", 0, 79},     {"PgUp", 0, 73},
    {"PgDn", 0, 81},     {"Ins", 0, 82},    {"Del", 0, 83},     {"F1", 0, 59},
    {"F2", 0, 60},       {"F3", 0, 61},     {"F4", 0, 62},      {"F5", 0, 63},
    {"F6", 0, 64},       {"F7", 0, 65},     {"F8", 0, 66},      {"F9", 0, 67},
    {"F10", 0, 68},      {"F11", 0, 133},   {"F12", 0, 134},    {"KP0", '0', 82},
    {"KP1", '1', 79},    {"KP2", '2', 80},  {"KP3", '3', 81},   {"KP4", '4', 75},
    {"KP5", '5', 76},    {"KP6", '6', 77},  {"KP7", '7', 71},   {"KP8", '8', 72},
    {"KP9", '9', 73},    {"KPEnter", 13, 28},
};

// The scan code of the key that types `c` on a US PC keyboard (0 when no key does).
uint8_t ScanCodeOf(unsigned char c) {
  static constexpr const char* kRows[] = {
      "1234567890-=",  // scan 2..13
      "qwertyuiop[]",  // 16..27
      "asdfghjkl;'`",  // 30..41
      "zxcvbnm,./",    // 44..53
  };
  // Must line up with kRows position by position, since the index in the row is added to the row's
  // first scan code.
  static constexpr const char* kShiftedRows[] = {"!@#$%^&*()_+", "QWERTYUIOP{}", "ASDFGHJKL:\"~", "ZXCVBNM<>?"};
  static constexpr uint8_t kFirstScan[] = {2, 16, 30, 44};
  for (int r = 0; r < 4; ++r) {
    // 'd' is at index 2 of the third row, so its code is 30 + 2 = 32. The test for 0 is needed
    // because strchr finds the terminator when asked for 0, which would give a code just past the
    // end of the row.
    if (const char* p = std::strchr(kRows[r], c); p && c != 0) return static_cast<uint8_t>(kFirstScan[r] + (p - kRows[r]));
    if (const char* p = std::strchr(kShiftedRows[r], c); p && c != 0) {
      return static_cast<uint8_t>(kFirstScan[r] + (p - kShiftedRows[r]));
    }
  }
  // Keys outside the four rows. The control characters get the same codes as their named keys, so
  // character 13 matches Enter and 27 matches Esc.
  switch (c) {
    case '\\': case '|': return 43;
    case ' ': return 57;
    case 13: return 28;
    case 27: return 1;
    case 8: return 14;
    case 9: return 15;
    default: return 0;
  }
}

// The casts matter: tolower is undefined for a negative char, which bytes above 127 may be.
bool SameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

}  // namespace

// One character is taken as itself before the names are tried, so "1" is the key of the top row
// and "KP1" the one on the keypad. A one-character name never fails; where no key types it, the
// scan code is 0. The `type` command relies on that.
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

namespace {

// Splits at blanks and tabs. The words are views into `text`, which has to outlive them.
std::vector<std::string_view> Words(std::string_view text) {
  std::vector<std::string_view> words;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    size_t j = i;
    while (j < text.size() && text[j] != ' ' && text[j] != '\t') ++j;
    // After trailing blanks both indexes stand at the end, and no empty word is added.
    if (j > i) words.push_back(text.substr(i, j - i));
    i = j;
  }
  return words;
}

// The whole text has to be the number: "12x" stops early and is refused, as are an empty text, a
// leading blank or '+', and a number too big for 64 bits. On failure `value` keeps what it had.
bool ReadInt(std::string_view text, int64_t lo, int64_t hi, int64_t& value) {
  int64_t v = 0;
  const auto [end, err] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (err != std::errc() || end != text.data() + text.size() || v < lo || v > hi) return false;
  value = v;
  return true;
}

// The name becomes a file name in the output directory, so a path separator is not accepted. "."
// and ".." would pass the character test and are refused by name.
bool GoodShotName(std::string_view name) {
  if (name.empty() || name == "." || name == ".." || name.size() > 200) return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.';
  });
}

// Reads one line into `out`; returns the reason when it is bad.
std::string ParseLine(std::string_view line, int number, std::vector<ScriptCommand>& out) {
  const auto words = Words(line);
  // Only a word that opens the line can start a comment, so "key #" still types the character.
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
  // Reads two words without looking at how many there are, so each command checks its argument
  // count before calling this.
  auto point = [&](size_t first) -> std::string {
    int64_t x = 0, y = 0;
    if (!ReadInt(words[first], 0, kScreenWidth - 1, x)) return "x must be a whole number from 0 to 639";
    if (!ReadInt(words[first + 1], 0, kScreenHeight - 1, y)) return "y must be a whole number from 0 to 349";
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
    // Only the one separator is skipped: "type  a" types a blank and then 'a'. The first "type" in
    // the line is the verb itself, because nothing but blanks can stand before it.
    std::string_view text = at < line.size() ? line.substr(at + 1) : std::string_view();
    if (text.empty()) return "type needs a text";
    // Each character becomes a Key command of its own, so the driver hands them over one at a
    // time, each at a separate wait for input. Characters meant to arrive together are what
    // keys-now is for.
    for (char c : text) {
      ScriptCommand key = command;
      key.kind = ScriptCommand::Kind::Key;
      key.keys.push_back(*KeyFromName(std::string_view(&c, 1)));
      out.push_back(key);
    }
    // Leaves before the shared push_back at the end, which would add one more command without a
    // key.
    return {};
  } else if (verb == "click") {
    if (nargs != 3) return "click takes left or right, x and y";
    if (words[1] == "left") command.button = 0;
    else if (words[1] == "right") command.button = 1;
    else return "click takes left or right, not \"" + std::string(words[1]) + "\"";
    if (auto why = point(2); !why.empty()) return why;
    command.kind = ScriptCommand::Kind::Click;
  } else if (verb == "move") {
    if (nargs != 2) return "move takes x and y";
    if (auto why = point(1); !why.empty()) return why;
    command.kind = ScriptCommand::Kind::Move;
  } else if (verb == "keys-now") {
    if (nargs == 0) return "keys-now takes one or more keys";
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
    // The ticks are read straight into the command. Zero is allowed and the driver passes over it
    // without setting an alarm.
    if (nargs != 1 || !ReadInt(words[1], 0, 100'000'000, command.ticks)) {
      return "wait takes a number of clock ticks (0 or more)";
    }
    command.kind = ScriptCommand::Kind::Wait;
  } else if (verb == "shot") {
    if (nargs < 1 || nargs > 2) return "shot takes a name and shown, page0, page1 or text";
    if (!GoodShotName(words[1])) return "a shot's name is letters, digits, '-', '_' and '.'";
    command.name = std::string(words[1]);
    // With a name alone the kind stays as ScriptCommand initialises it.
    if (nargs == 2) {
      if (words[2] == "shown") command.shot = ShotKind::Shown;
      else if (words[2] == "page0") command.shot = ShotKind::Page0;
      else if (words[2] == "page1") command.shot = ShotKind::Page1;
      else if (words[2] == "text") command.shot = ShotKind::Text;
      else return "shot takes shown, page0, page1 or text, not \"" + std::string(words[2]) + "\"";
    }
    command.kind = ScriptCommand::Kind::Shot;
  } else if (verb == "end") {
    if (nargs != 0) return "end takes nothing";
    command.kind = ScriptCommand::Kind::End;
  } else {
    return "unknown command \"" + std::string(verb) + "\"";
  }
  out.push_back(std::move(command));
  return {};
}

}  // namespace

// All or nothing: the first bad line empties the command list and is reported with its number, so
// a script with a mistake in its last line does not run at all.
ParsedScript ParseScript(std::string_view text) {
  ParsedScript script;
  int number = 0;
  // Left in place, the mark would become part of the first word and make it an unknown command.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);  // a byte-order mark some editors write
  while (!text.empty()) {
    const size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // A last line without a newline is still read, and a newline at the very end does not start
    // another line.
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    // Blank and comment lines are counted too, so the number matches what an editor shows.
    ++number;
    // Words does not split at a carriage return, so "end" from a file with CR LF line ends would
    // otherwise not be recognised.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (std::string why = ParseLine(line, number, script.commands); !why.empty()) {
      script.error_line = number;
      script.error = std::move(why);
      script.commands.clear();
      return script;
    }
  }
  return script;
}

// ---- Output ------------------------------------------------------------------------------------

std::string SoundLogLine(const SoundSegment& segment) {
  // Holds only the numbers, with the start converted from cycles to ticks. The music text is added
  // to the string afterwards, so its length is not bound by the buffer.
  char buffer[96];
  std::snprintf(buffer, sizeof buffer, "%.2f %s %g %.2f", static_cast<double>(segment.start_cycles) / kCyclesPerTick,
                segment.is_note ? "note" : "tone", segment.freq_hz, segment.duration_ticks);
  std::string line = buffer;
  if (segment.is_note) line += " " + segment.music;
  return line;
}

// With two shots of one name the earlier is returned. The pointer goes into `shots` and lasts only
// while that vector is left unchanged.
const Shot* AutomationResult::FindShot(std::string_view name) const {
  for (const auto& shot : shots) {
    if (shot.name == name) return &shot;
  }
  return nullptr;
}

namespace {

// The text screen as the EGA shows it: 80 x 25 cells of the 8 x 14 font, 640 x 350 pixels.
void RenderTextScreen(const TextScreen& screen, std::vector<uint8_t>& pixels) {
  pixels.assign(static_cast<size_t>(kScreenWidth) * kScreenHeight, 0);
  const uint8_t* font = FontTable(14);
  for (int row = 1; row <= TextScreen::kRows; ++row) {
    for (int column = 1; column <= TextScreen::kColumns; ++column) {
      const auto c = static_cast<uint8_t>(screen.At(row, column));
      const uint8_t attribute = screen.AttributeAt(row, column);
      // The low four bits are the character's colour and the next three the background: 0x1E is 14
      // on 1. The top bit is left out, so 0x9E gives the same colours.
      const uint8_t fg = attribute & 15, bg = (attribute >> 4) & 7;
      for (int y = 0; y < 14; ++y) {
        const uint8_t bits = font[c * 14 + y];
        // Rows and columns count from 1. Row 2, column 3 begins at 14 * 640 + 16 = 8976.
        uint8_t* out = &pixels[static_cast<size_t>((row - 1) * 14 + y) * kScreenWidth + (column - 1) * 8];
        // The highest bit is the leftmost pixel.
        for (int x = 0; x < 8; ++x) out[x] = (bits & (0x80 >> x)) ? fg : bg;
      }
    }
  }
}

std::string TicksText(double ticks) {
  char buffer[48];
  std::snprintf(buffer, sizeof buffer, "%.2f", ticks);
  return buffer;
}

// Plays the script against the running game. It has no loop of its own: the machine calls back
// when the game waits for input or an alarm goes off, and each call moves `next_` forward until a
// command needs the game to run again. `waiting_` records which of the two calls may carry the
// script on.
class Driver {
 public:
  Driver(HeadlessMachine& machine, const std::vector<ScriptCommand>& commands, const AutomationOptions& options,
         AutomationResult& result)
      : machine_(machine), commands_(commands), options_(options), result_(result) {
    // The callbacks hold `this`, and the machine lives on in the result after the driver is gone,
    // so the destructor takes them out again.
    machine_.on_input_wait = [this](HeadlessMachine&) { OnInputWait(); };
    machine_.on_alarm = [this](HeadlessMachine&) { OnAlarm(); };
  }
  ~Driver() {
    machine_.on_input_wait = nullptr;
    machine_.on_alarm = nullptr;
  }

  // Carries out the commands that act at once, up to one that needs the game to run.
  void Continue() {
    while (next_ < commands_.size()) {
      const ScriptCommand& command = commands_[next_];
      switch (command.kind) {
        case ScriptCommand::Kind::Key:
        case ScriptCommand::Kind::Click:
        case ScriptCommand::Kind::Move:
          // OnInputWait takes the command from the list and advances past it once the game is
          // ready for input.
          waiting_ = Waiting::Deliver;  // `next_` stays on it
          return;
        case ScriptCommand::Kind::Idle:
          ++next_;
          waiting_ = Waiting::InputWait;
          return;
        case ScriptCommand::Kind::Wait:
          ++next_;
          // Leaves the switch but not the loop, so the next command follows at the same moment.
          if (command.ticks == 0) break;
          machine_.SetAlarm(machine_.NowCycles() + command.ticks * kCyclesPerTick);
          waiting_ = Waiting::Alarm;
          return;
        case ScriptCommand::Kind::KeysNow:
          // Typed right here, without waiting for the game to ask. As the first commands of a
          // script they are typed before the program has started.
          for (const auto& key : command.keys) machine_.TypeKey(key);
          ++next_;
          break;
        case ScriptCommand::Kind::Shot:
          TakeShot(command);
          ++next_;
          break;
        case ScriptCommand::Kind::End:
          ++next_;
          StopScript();
      }
    }
    // The script has run out. The game goes on until it next waits for input, which lets it act on
    // the last key before OnInputWait ends the run.
    waiting_ = Waiting::LastInputWait;
  }

  bool ScriptStopped() const { return script_stopped_; }

  // After the program has ended: the shots that are left, up to an `end`.
  void TakeRemainingShots() {
    // The program no longer runs, so commands that would need it are skipped, and the shots show
    // the machine as it was left.
    for (; next_ < commands_.size(); ++next_) {
      const ScriptCommand& command = commands_[next_];
      if (command.kind == ScriptCommand::Kind::End) return;
      if (command.kind == ScriptCommand::Kind::Shot) TakeShot(command);
    }
  }

 private:
  enum class Waiting { Deliver, InputWait, Alarm, LastInputWait };

  // Ends the run from inside the game, unwinding it like any other stop of the machine.
  [[noreturn]] void StopScript() {
    // Set before the throw, because RunAutomation reads this flag to tell the script's own stop
    // from the others.
    script_stopped_ = true;
    throw MachineStop{0};
  }

  void OnInputWait() {
    switch (waiting_) {
      case Waiting::Deliver: {
        // Moves `next_` on before Continue is called, which would otherwise meet the same command
        // again.
        const ScriptCommand& command = commands_[next_++];
        if (command.kind == ScriptCommand::Kind::Key) {
          machine_.TypeKey(command.keys.front());
        } else {
          // The pointer goes to its place first, so that the button is pressed there.
          machine_.MovePointer(command.x, command.y);
          if (command.kind == ScriptCommand::Kind::Click) machine_.PressButton(command.button);
        }
        // The game has not run since the key was typed, so a shot placed directly after a key
        // shows the screen as it was before the game reacted. An idle or a wait between the two
        // gives it time.
        Continue();
        break;
      }
      case Waiting::InputWait:
        Continue();
        break;
      case Waiting::LastInputWait:
        // Does not return, so control cannot fall into the next case.
        StopScript();
      case Waiting::Alarm:
        break;  // the game waits for input while the ticks pass
    }
  }

  void OnAlarm() {
    // An alarm moves the script only while a wait command is pending.
    if (waiting_ == Waiting::Alarm) Continue();
  }

  // Keeps the shot in the result and, with an output directory, writes it to a file as well. A
  // text shot becomes a .txt file, the other kinds become .png.
  void TakeShot(const ScriptCommand& command) {
    Shot shot;
    shot.name = command.name;
    shot.kind = command.shot;
    shot.at_ticks = machine_.NowTicks();
    std::string error;
    bool written = true;
    const auto& text = machine_.Text();
    if (command.shot == ShotKind::Text) {
      std::string file;
      for (int row = 1; row <= TextScreen::kRows; ++row) {
        shot.text_rows.push_back(text.Row(row));
        std::string trimmed = shot.text_rows.back();
        // For a row of blanks find_last_not_of gives npos, and npos + 1 is 0, so the whole row is
        // erased. The rows in the result keep their blanks.
        trimmed.erase(trimmed.find_last_not_of(' ') + 1);
        file += trimmed + "\n";
      }
      if (!options_.out_dir.empty()) {
        const auto path = options_.out_dir / (command.name + ".txt");
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << file;
        // Closed before the test, since a full disk may show only when the buffered text is
        // flushed.
        out.close();
        if (!out) {
          written = false;
          error = "cannot write " + path.string();
        }
      }
    } else {
      // Only a shot of what is shown follows the text mode. Page0 and Page1 read display memory
      // whatever the mode.
      if (command.shot == ShotKind::Shown && machine_.Mode() == ScreenMode::Text) {
        RenderTextScreen(text, shot.pixels);
      } else {
        const int32_t page = command.shot == ShotKind::Page0   ? kPage0
                             : command.shot == ShotKind::Page1 ? kPage1
                                                               : machine_.ShownPage();
        machine_.Display().CopyPage(page, shot.pixels);
      }
      if (!options_.out_dir.empty()) {
        written = WriteIndexedPng(options_.out_dir / (command.name + ".png"), kScreenWidth, kScreenHeight,
                                  shot.pixels, &error);
      }
    }
    // A failed write does not stop the script and the shot is still kept in the result. The error
    // is collected, and RunHeadless turns it into exit code 1 if the run itself ended with 0.
    if (!written) {
      result_.errors.push_back(error);
      if (options_.print_status) std::fprintf(stderr, "korvane: %s\n", error.c_str());
    }
    result_.shots.push_back(std::move(shot));
  }

  // References, not copies: the machine, the commands, the options and the result all have to
  // outlive the driver.
  HeadlessMachine& machine_;
  const std::vector<ScriptCommand>& commands_;
  const AutomationOptions& options_;
  AutomationResult& result_;
  size_t next_ = 0;
  Waiting waiting_ = Waiting::LastInputWait;
  bool script_stopped_ = false;
};

// sound.log gets each sound's line as the sound is queued, so a run of any length keeps none.
void StartSoundLog(const AutomationOptions& options, HeadlessMachine& machine, std::ofstream& out) {
  // The callback set below holds a reference to `out`, so the stream must stay alive until
  // FinishSoundLog has removed it. A failed open is not reported here; the stream stays in its
  // failed state and FinishSoundLog finds it.
  if (options.out_dir.empty()) return;
  out.open(options.out_dir / "sound.log", std::ios::binary | std::ios::trunc);
  machine.KeepSounds(false);
  machine.on_sound = [&out](const SoundSegment& segment) { out << SoundLogLine(segment) << '\n'; };
}

void FinishSoundLog(const AutomationOptions& options, HeadlessMachine& machine, std::ofstream& out,
                    AutomationResult& result) {
  if (options.out_dir.empty()) return;
  // Removed before the stream is closed, so that no later sound is sent to it.
  machine.on_sound = nullptr;
  out.close();
  if (!out) {
    const auto path = options.out_dir / "sound.log";
    result.errors.push_back("cannot write " + path.string());
    if (options.print_status) std::fprintf(stderr, "korvane: cannot write %s\n", path.string().c_str());
  }
}

}  // namespace

// Runs in a fixed order: the script is parsed, the output directory made, the machine built, the
// program run under the driver, and the reason for its end worked out. A bad script is found
// before anything is created on disk.
AutomationResult RunAutomation(const AutomationOptions& options, std::string_view script_text,
                               const Program& program) {
  AutomationResult result;
  // Moves the result out, so it may be called only once and as the last thing done.
  auto finish = [&](RunEnd end, int exit_code, std::string status) {
    result.end = end;
    result.exit_code = exit_code;
    result.status = std::move(status);
    if (options.print_status) {
      std::FILE* stream = end == RunEnd::BadScript || end == RunEnd::BadOutput ? stderr : stdout;
      std::fprintf(stream, "%s\n", result.status.c_str());
      std::fflush(stream);
    }
    return std::move(result);
  };

  const ParsedScript script = ParseScript(script_text);
  if (!script.ok()) {
    return finish(RunEnd::BadScript, 2, "script line " + std::to_string(script.error_line) + ": " + script.error);
  }
  if (!options.out_dir.empty()) {
    std::error_code ec;
    std::filesystem::create_directories(options.out_dir, ec);
    // This check decides, not the error from create_directories, so a directory that was already
    // there is fine.
    if (!std::filesystem::is_directory(options.out_dir, ec)) {
      return finish(RunEnd::BadOutput, 2, "cannot make the output directory " + options.out_dir.string());
    }
  }

  // The result owns the machine, so the caller can still look at it after the run.
  result.machine = std::make_unique<HeadlessMachine>(options.game_dir, options.machine);
  HeadlessMachine& machine = *result.machine;
  std::ofstream sound_log;
  StartSoundLog(options, machine, sound_log);
  RunEnd end = RunEnd::ScriptEnded;
  int exit_code = 0;
  std::string status;
  {
    // The block ends the driver's life before `result` is moved out, as the driver refers to it
    // and to the machine.
    Driver driver(machine, script.commands, options, result);
    bool started = false;
    try {
      // The leading commands that act at once are carried out before the program starts. An `end`
      // among them throws from here, `started` stays false and the program is never called.
      driver.Continue();
      started = true;
      exit_code = program(machine);
    } catch (const MachineStop& stop) {
      exit_code = stop.exit_code;
    } catch (const std::exception& error) {
      end = RunEnd::ProgramFailed;
      exit_code = 1;
      status = std::string("program failed: ") + error.what();
    }
    // Whatever the program did on its way out, the reason is the first stop that came.
    if (end != RunEnd::ProgramFailed) {
      // The driver and the machine are asked, not the exception, so the reason is right even if
      // the program caught the stop and returned normally with a code of its own.
      if (driver.ScriptStopped()) {
        end = RunEnd::ScriptEnded;
        exit_code = 0;
      } else if (machine.TimeLimitReached()) {
        end = RunEnd::TimeLimit;
        exit_code = HeadlessMachine::kTimeLimitExitCode;
      } else if (machine.StopSignal() != 0) {
        end = RunEnd::Signal;
        // The shell's convention for a program ended by a signal: SIGINT, number 2, gives 130.
        exit_code = 128 + machine.StopSignal();
      } else {
        end = started ? RunEnd::ProgramExited : RunEnd::ScriptEnded;
      }
    }
    // Only after the program ended by itself. With the other ends the remaining shots are not
    // taken.
    if (end == RunEnd::ProgramExited) driver.TakeRemainingShots();
  }
  result.end_ticks = machine.NowTicks();
  // Has to come before `finish`, so that an error in writing the log is still in the result handed
  // back.
  FinishSoundLog(options, machine, sound_log, result);

  const std::string at = " at tick " + TicksText(result.end_ticks);
  switch (end) {
    case RunEnd::ProgramExited: status = "program exited with code " + std::to_string(exit_code); break;
    case RunEnd::ScriptEnded: status = "script ended" + at; break;
    case RunEnd::TimeLimit:
      status = "game time passed " + std::to_string(options.machine.max_ticks) + " ticks (--max-ticks)" + at;
      break;
    case RunEnd::Signal: status = "stopped by signal " + std::to_string(machine.StopSignal()) + at; break;
    case RunEnd::ProgramFailed: status += at; break;
    // Both of these returned through `finish` before the machine was built.
    case RunEnd::BadScript:
    case RunEnd::BadOutput: break;
  }
  return finish(end, exit_code, std::move(status));
}

// ---- The command line ----------------------------------------------------------------------------

namespace {

// Written by the signal handler and passed by address to the machine, which is how a signal
// reaches the run.
std::atomic<int> g_stop_signal{0};

void OnHeadlessStopSignal(int signal) { g_stop_signal.store(signal); }

// "HH:MM:SS.cc" (the hundredths may be left out) as seconds since midnight.
bool ReadClock(std::string_view text, double& seconds) {
  int64_t h = 0, m = 0, s = 0, cc = 0;
  // The length is checked first because fixed positions are read below, up to text[8] in the
  // longer form.
  if (text.size() != 8 && text.size() != 11) return false;
  if (text[2] != ':' || text[5] != ':' || (text.size() == 11 && text[8] != '.')) return false;
  if (!ReadInt(text.substr(0, 2), 0, 23, h) || !ReadInt(text.substr(3, 2), 0, 59, m) ||
      !ReadInt(text.substr(6, 2), 0, 59, s) || (text.size() == 11 && !ReadInt(text.substr(9, 2), 0, 99, cc))) {
    return false;
  }
  // "13:05:30.25" gives 46800 + 300 + 30 + 0.25 = 47130.25.
  seconds = static_cast<double>(h * 3600 + m * 60 + s) + static_cast<double>(cc) / 100.0;
  return true;
}

constexpr const char* kUsage =
    "usage: korvane --headless --script FILE [--dir GAMEDIR] [--out OUTDIR] [--clock HH:MM:SS.cc]\n"
    "                [--no-mouse] [--max-ticks N]\n";

// Returns the exit code, so that a caller can report the mistake and leave in one statement.
int BadOption(const std::string& why) {
  std::fprintf(stderr, "korvane: %s\n%s", why.c_str(), kUsage);
  return 2;
}

}  // namespace

// Reads the options, loads the script and runs it with SIGINT and SIGTERM caught for the length of
// the run. It returns 2 for bad options or an unreadable script, and otherwise the run's own exit
// code.
int RunHeadless(int argc, char** argv, const Program& program) {
  AutomationOptions options;
  options.out_dir = ".";
  options.print_status = true;
  std::string script_file;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    // Steps `i` over the value, so the next word is taken as the value even if it looks like an
    // option.
    auto value = [&](std::string& out) {
      if (i + 1 >= argc) return false;
      out = argv[++i];
      return true;
    };
    std::string v;
    if (arg == "--headless") {
      continue;
    } else if (arg == "--help" || arg == "-h") {
      std::printf("%s", kUsage);
      return 0;
    } else if (arg == "--script") {
      if (!value(script_file)) return BadOption("--script needs a file");
    } else if (arg == "--dir") {
      if (!value(v)) return BadOption("--dir needs a directory");
      options.game_dir = v;
    } else if (arg == "--out") {
      if (!value(v)) return BadOption("--out needs a directory");
      options.out_dir = v;
    } else if (arg == "--clock") {
      if (!value(v) || !ReadClock(v, options.machine.start_time_of_day_seconds)) {
        return BadOption("--clock needs a time of day HH:MM:SS.cc");
      }
    } else if (arg == "--no-mouse") {
      options.machine.mouse = false;
    } else if (arg == "--max-ticks") {
      int64_t n = 0;
      // The upper limit keeps the ticks, once multiplied into cycles, within 64 bits.
      if (!value(v) || !ReadInt(v, 1, INT64_MAX / kCyclesPerTick, n)) return BadOption("--max-ticks needs a number of ticks");
      options.machine.max_ticks = n;
    } else {
      return BadOption("unknown option " + std::string(arg));
    }
  }
  if (script_file.empty()) return BadOption("the automation mode needs --script FILE");
  // An empty directory would tell RunAutomation to write no files at all.
  if (options.out_dir.empty()) options.out_dir = ".";
  std::error_code ec;
  if (!std::filesystem::is_directory(options.game_dir, ec)) {
    return BadOption("the game directory " + options.game_dir.string() + " is not there");
  }
  std::ifstream in;
  // Checked first because on Linux a directory can be opened as a stream and fails only when read.
  if (std::filesystem::is_regular_file(script_file, ec)) in.open(script_file, std::ios::binary);
  std::stringstream text;
  // An empty file sets the fail bit of `text`, not of `in`, so it passes as a script without
  // commands.
  if (in.is_open()) text << in.rdbuf();
  if (!in.is_open() || in.bad()) {
    std::fprintf(stderr, "korvane: cannot read the script %s\n", script_file.c_str());
    return 2;
  }

  options.machine.stop_signal = &g_stop_signal;
  struct sigaction action {};
  action.sa_handler = OnHeadlessStopSignal;
  action.sa_flags = SA_RESETHAND;  // a second signal ends a program that no longer lets time pass
  sigemptyset(&action.sa_mask);
  struct sigaction old_int {}, old_term {};
  sigaction(SIGINT, &action, &old_int);
  sigaction(SIGTERM, &action, &old_term);
  const AutomationResult result = RunAutomation(options, text.str(), program);
  // The handlers that were there before are put back once the run is over.
  sigaction(SIGINT, &old_int, nullptr);
  sigaction(SIGTERM, &old_term, nullptr);
  // A run that went well but could not write a shot or the sound log must not look like a success.
  // A code that is already non-zero is kept.
  if (result.exit_code == 0 && !result.errors.empty()) return 1;
  return result.exit_code;
}

}  // namespace korvane
