/*
 * Builds the table of settings and answers the questions the command line, the settings file and
 * the usage text ask of it. Small builder functions are nested to fill in one Setting for each
 * row, and the template ones tie a row to a struct member through a pair of get and set functions
 * that speak plain int. Text read from outside goes through a lookup by option or key, then
 * SettingValue, then the row's set; writing goes the other way, through get and SettingWordOf into
 * SettingLine. When the game ends, LeftSettings supplies the values and KeptOnLeaving picks the
 * rows they may be written for.
 */
#include "backends/desktop/settings_table.h"

#include <algorithm>
#include <type_traits>

#include "platform/presentation_palette.h"

namespace korvane {

namespace {

// The value of an option (Part: the options) or of the window's state as the table's number,
// and back.
template <auto Part, auto Member>
int Get(const Settings& s) {
  return static_cast<int>((s.*Part).*Member);
}
// Casts the number back to the member's own type, so for a bool every non-zero number becomes
// true. Nothing is checked here: the number must already be one the setting takes, as SettingValue
// returns it.
template <auto Part, auto Member>
void Set(Settings& s, int value) {
  auto& field = (s.*Part).*Member;
  field = static_cast<std::remove_reference_t<decltype(field)>>(value);
}

// Lets the word tables below hold enum values of different types in the one int field of
// SettingWord.
template <typename E>
constexpr int V(E e) {
  return static_cast<int>(e);
}

// Order matters in these word tables: for each value the first word listed is the one written and
// shown, and later ones are only read. Here FourThree is written "4:3", while "4/3" and "monitor"
// are accepted for it. A Setting keeps just a span of the table, so the table has to live as long
// as the program.
constexpr SettingWord kAspectWords[] = {{"4:3", V(Aspect::FourThree)},
                                        {"square", V(Aspect::Square)},
                                        {"4/3", V(Aspect::FourThree)},
                                        {"monitor", V(Aspect::FourThree)},
                                        {"1:1", V(Aspect::Square)}};
constexpr SettingWord kSpeakerWords[] = {{"filtered", V(SpeakerModel::Filtered)}, {"raw", V(SpeakerModel::Raw)}};
// The palettes' names are the palette's own.
const SettingWord kPaletteWords[] = {{PaletteName(PaletteChoice::Classic), V(PaletteChoice::Classic)},
                                     {PaletteName(PaletteChoice::Contrast), V(PaletteChoice::Contrast)}};
constexpr SettingWord kRendererWords[] = {{"auto", V(RendererChoice::Auto)},
                                          {"software", V(RendererChoice::Software)},
                                          {"accelerated", V(RendererChoice::Accelerated)}};
// Shared by the Switch settings through WordsOf. "yes" and "no" stand first, so a file that said
// "on" is written back as "yes".
constexpr SettingWord kYesNo[] = {{"yes", 1}, {"no", 0},  {"true", 1}, {"false", 0},
                                  {"on", 1},  {"off", 0}, {"1", 1},    {"0", 0}};

// These four are the `known` tests of the kept rows. SpeedSet and MuteSet ask whether there is a
// value, not what it is: muted == false counts as set and is written as "mute = no".
bool Sized(const LeftState& left) { return left.window.sized; }
bool Placed(const LeftState& left) { return left.window.placed; }
bool SpeedSet(const LeftState& left) { return left.speed_percent.has_value(); }
bool MuteSet(const LeftState& left) { return left.muted.has_value(); }

// The kinds of setting: what each takes.
Setting Words(std::span<const SettingWord> words) { return {.kind = SettingKind::Words, .words = words}; }
// A zero word gives 0 a name even when 0 lies outside min..max. The scale takes 1..16 or "auto",
// and "auto" is stored as 0.
Setting Number(int min, int max, std::string_view value_name, std::string_view zero_word = {}) {
  return {.kind = SettingKind::Number, .min = min, .max = max, .zero_word = zero_word, .value_name = value_name};
}
// `option_sets` is what the bare option stores. It is 1 for --fullscreen but 0 for --no-mouse,
// because the member behind that one is the positive `mouse`, and the file's line says "mouse =
// no".
Setting Switch(int option_sets) { return {.kind = SettingKind::Switch, .option_sets = option_sets}; }
// A path does not fit in an int, so it is reached through `path`, while `get` and `set` stay null.
// Code that walks the table has to look at the kind before it calls either of them.
Setting Path(std::filesystem::path DesktopOptions::*path, std::string_view value_name, std::string_view needs) {
  return {.kind = SettingKind::Path, .value_name = value_name, .needs = needs, .path = path};
}
// Only the kind is set: `get`, `set` and `path` all stay null, so there is no value to read or
// store.
Setting Does(SettingKind kind) { return {.kind = kind}; }

// A setting of the command line alone, or of the command line and the file, kept in the
// option `Member`.
Setting CommandLine(std::string_view option, Setting s, std::string_view help) {
  s.option = option;
  s.help = help;
  return s;
}
template <auto Member>
Setting CommandLine(std::string_view option, Setting s, std::string_view help) {
  // This is the plain overload above, not a call to itself: Member cannot be deduced from the
  // arguments, so the template drops out of the choice.
  s = CommandLine(option, s, help);
  s.get = Get<&Settings::options, Member>;
  s.set = Set<&Settings::options, Member>;
  return s;
}
template <auto Member>
Setting Both(std::string_view option, std::string_view key, Setting s, std::string_view help,
             std::string_view comment) {
  // Starts from the command line's row and adds the file's half, so one get and set pair serves
  // both places and the two cannot store into different members.
  s = CommandLine<Member>(option, s, help);
  s.key = key;
  s.comment = comment;
  return s;
}
// A line written again when the game ends, as the player left it.
Setting Kept(Setting s, bool (*known)(const LeftState&)) {
  // Wraps a row that is already complete and changes only how it is treated when the game ends. A
  // null `known` means the line is written every time.
  s.kept = true;
  s.known = known;
  return s;
}
// A line of the window as it was left, written only when it is known.
template <auto Member>
Setting Window(std::string_view key, Setting s, bool (*known)(const LeftState&) = nullptr) {
  // The option name stays empty, which keeps these rows off the command line. window-fullscreen
  // passes no `known`, so it is written even when the size and place were not learned.
  s = Kept(s, known);
  s.key = key;
  s.window = true;
  s.get = Get<&Settings::window, Member>;
  s.set = Set<&Settings::window, Member>;
  return s;
}

using O = DesktopOptions;
using W = WindowState;

// In the order --help lists them and the file is written.
const Setting kSettings[] = {
    CommandLine("--dir", Path(&O::game_dir, "DIR", "a directory"),
                "game directory with the pictures, scores and saved game\n"
                "(default: ~/.local/share/korvane, or $XDG_DATA_HOME/korvane)"),
    Both<&O::aspect>("--aspect", "aspect", Words(kAspectWords),
                     "picture shape: as on the 4:3 monitor (default) or square pixels",
                     "The picture's shape: 4:3 (as on the monitor the game was made for) or square pixels."),
    Both<&O::scale>("--scale", "scale", Number(1, 16, "N", "auto"),
                    "open the window at N times 640 x 480 (default: the largest\n"
                    "whole N that fits the desktop)",
                    "The window's size when it opens: auto (the size it was left at, else the largest\n"
                    "N x 640 x 480 that fits the desktop) or N x 640 x 480 for N = 1..16."),
    Both<&O::fullscreen>("--fullscreen", "fullscreen", Switch(1), "start in fullscreen",
                         "Always start in fullscreen: yes or no."),
    Both<&O::mouse>("--no-mouse", "mouse", Switch(0), "play with the keyboard only",
                    "Play with the mouse: yes, or no for the keyboard only."),
    Both<&O::gamepad>("--no-gamepad", "gamepad", Switch(0), "leave connected gamepads alone",
                      "Play with a gamepad when one is connected: yes, or no to leave gamepads alone."),
    Both<&O::speaker>("--speaker", "speaker", Words(kSpeakerWords),
                      "speaker sound softened like a real speaker (default) or raw",
                      "The speaker: filtered (softened as a real one sounds) or raw (the bare square wave)."),
    Both<&O::volume>("--volume", "volume", Number(0, 100, "N"), "sound volume 0..100 (default 50)",
                     "The sound's volume, 0..100 (0 opens no sound device at all)."),
    Both<&O::palette>("--palette", "palette", Words(kPaletteWords),
                      "the colours: the EGA's own (default), or a set in which BLUE,\n"
                      "RED and GREEN stay far apart for colour-blind eyes",
                      "The colours: classic or contrast."),
    Both<&O::renderer>("--renderer", "renderer", Words(kRendererWords),
                       "how the picture is drawn: auto (default) uses the GPU where\n"
                       "there is one and SDL's software renderer where there is none",
                       "How the picture is drawn: auto (the GPU where there is one, SDL's software renderer\n"
                       "where OpenGL would be drawn in software), software or accelerated."),
    Kept(Both<&O::muted>("--mute", "mute", Switch(1), "start with the sound muted",
                         "Start with the sound muted: yes or no. Ctrl+F8 turns it on and off, and the game\n"
                         "writes here how it was left."),
         MuteSet),
    CommandLine("--no-config", Does(SettingKind::NoConfig),
                "neither read nor write the settings file\n"
                "(~/.config/korvane/korvane.conf, or $XDG_CONFIG_HOME/korvane/)"),
    Kept(Both<&O::speed_percent>("--speed", "speed", Number(kMinSpeedPercent, kMaxSpeedPercent, "PERCENT"),
                                 "run the game at 25..400 percent of its pace (default 100)",
                                 "The game's pace in percent of the PC's, 25..400. Ctrl+F11 and Ctrl+F12 change it,\n"
                                 "and the game writes here how it was left."),
         SpeedSet),
    CommandLine("--record", Path(&O::record_file, "FILE", "a file"),
                "record the game to FILE as well (every session is kept in the\n"
                "game directory's recordings folder, the last one with a game end\n"
                "in last-game.krec)"),
    CommandLine("--replay", Path(&O::replay_file, "FILE", "a recording"),
                "watch a recording (a file, or a name that --recordings lists):\n"
                "Space pauses, + and - change the speed (1x 2x 4x 8x), PgDn runs\n"
                "on to BLUE's next turn, End to the next game end, Home back to\n"
                "the start, Esc leaves"),
    CommandLine<&O::list_recordings>("--recordings", Switch(1),
                                     "list the recordings kept in the game directory's recordings\n"
                                     "folder (when, board, result, length) and leave"),
    CommandLine("--help", Does(SettingKind::Help), "show this help and leave"),
    CommandLine("--version", Does(SettingKind::Version), "show the version and leave"),
    Window<&W::width>("window-width", Number(320, 16384, ""), Sized),
    Window<&W::height>("window-height", Number(240, 16384, ""), Sized),
    Window<&W::x>("window-x", Number(-65536, 65536, ""), Placed),
    Window<&W::y>("window-y", Number(-65536, 65536, ""), Placed),
    Window<&W::fullscreen>("window-fullscreen", Switch(1)),
};

// A Switch row leaves its own `words` empty and borrows the shared list. For kinds without words
// the span is empty, and the loops that use it simply find nothing.
std::span<const SettingWord> WordsOf(const Setting& setting) {
  return setting.kind == SettingKind::Switch ? std::span<const SettingWord>(kYesNo) : setting.words;
}

}  // namespace

std::span<const Setting> AllSettings() { return kSettings; }

const Setting* SettingByOption(std::string_view option) {
  // Rows that exist only in the file have an empty option, so without this test an empty string
  // would match the first of them, window-width.
  if (option.empty()) return nullptr;
  if (option == "-h") option = "--help";
  for (const Setting& s : kSettings)
    if (s.option == option) return &s;
  return nullptr;
}

const Setting* SettingByKey(std::string_view key) {
  // Rows of the command line alone have an empty key, and an empty string would otherwise match
  // the first of them, --dir.
  if (key.empty()) return nullptr;
  for (const Setting& s : kSettings)
    if (s.key == key) return &s;
  return nullptr;
}

// Words are compared exactly, capitals included. For the aspect "monitor" gives the value of
// FourThree, for the mouse "off" gives 0, and a word the setting does not know gives nullopt. The
// result is in the form that the row's `set` takes.
std::optional<int> SettingValue(const Setting& setting, std::string_view word) {
  if (setting.kind == SettingKind::Number) {
    // Tried before the number, because the zero word is not made of digits and its value may lie
    // below min.
    if (!setting.zero_word.empty() && word == setting.zero_word) return 0;
    return WholeNumber(word, setting.min, setting.max);
  }
  for (const SettingWord& w : WordsOf(setting))
    if (w.word == word) return w.value;
  return std::nullopt;
}

// The way back from SettingValue, though not letter for letter: the first word with the value is
// chosen, so an aspect read as "4/3" comes out as "4:3". A value that no word stands for is given
// as its digits.
std::string SettingWordOf(const Setting& setting, int value) {
  if (setting.kind == SettingKind::Number) {
    return value == 0 && !setting.zero_word.empty() ? std::string(setting.zero_word) : std::to_string(value);
  }
  for (const SettingWord& w : WordsOf(setting))
    if (w.value == value) return std::string(w.word);
  return std::to_string(value);
}

std::vector<std::string_view> SettingShownWords(const Setting& setting) {
  std::vector<std::string_view> shown;
  const auto words = WordsOf(setting);
  for (size_t i = 0; i < words.size(); ++i) {
    bool first_of_its_value = true;
    // A word is dropped when an earlier one has the same value. Of the five aspect words, "4/3"
    // and "monitor" repeat the value of "4:3" and "1:1" that of "square", which leaves "4:3" and
    // "square" in table order.
    for (size_t j = 0; j < i; ++j) first_of_its_value = first_of_its_value && words[j].value != words[i].value;
    if (first_of_its_value) shown.push_back(words[i].word);
  }
  return shown;
}

// The scale gives "auto or a whole number 1..16" and the volume, which has no zero word, "a whole
// number 0..100". A kind with neither numbers nor words gives an empty text.
std::string SettingTakes(const Setting& setting) {
  if (setting.kind == SettingKind::Number) {
    return (setting.zero_word.empty() ? "" : std::string(setting.zero_word) + " or ") + "a whole number " +
           std::to_string(setting.min) + ".." + std::to_string(setting.max);
  }
  const std::vector<std::string_view> shown = SettingShownWords(setting);
  std::string text;
  for (size_t i = 0; i < shown.size(); ++i) {
    // The first word gets no separator, the last one " or " and those between a comma: "auto,
    // software or accelerated". Testing i == 0 first keeps a single word free of " or ".
    text += i == 0 ? "" : i + 1 == shown.size() ? " or " : ", ";
    text += shown[i];
  }
  return text;
}

// Calls `get` without a test, so the setting must be one that has a value and a key, not a Path or
// one of the kinds that only do something.
std::string SettingLine(const Setting& setting, const Settings& settings) {
  return std::string(setting.key) + " = " + SettingWordOf(setting, setting.get(settings)) + "\n";
}

std::string SettingComment(const Setting& setting) {
  std::string out;
  std::string_view comment = setting.comment;
  while (!comment.empty()) {
    // The last line has no newline and find returns npos, which min turns into the length of what
    // is left. For "a\nb" the first round takes "a" and removes two characters, the second takes
    // "b" and removes one.
    const auto nl = std::min(comment.find('\n'), comment.size());
    out += "# " + std::string(comment.substr(0, nl)) + "\n";
    // Steps over the newline too, but never past the end, which remove_prefix does not allow.
    comment.remove_prefix(std::min(nl + 1, comment.size()));
  }
  return out;
}

// Only the window, the speed and the mute carry news. The other options hold their defaults, so
// lines made from this result must be limited to rows that KeptOnLeaving accepts, or the player's
// own choices would be overwritten.
Settings LeftSettings(const LeftState& left) {
  Settings s{.window = left.window};
  // Without a value the default stays in place. It does not reach the file, because SpeedSet then
  // makes KeptOnLeaving refuse the line; the mute below works the same way with MuteSet.
  s.options.speed_percent = left.speed_percent.value_or(s.options.speed_percent);
  s.options.muted = left.muted.value_or(s.options.muted);
  return s;
}

// After a run spent wholly in fullscreen, with `sized` and `placed` false, the four size and place
// lines are refused and window-fullscreen still passes.
bool KeptOnLeaving(const Setting& setting, const LeftState& left) {
  return setting.kept && (!setting.known || setting.known(left));
}

}  // namespace korvane
