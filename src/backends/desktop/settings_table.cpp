#include "backends/desktop/settings_table.h"

#include <iterator>
#include <type_traits>

#include "platform/presentation_palette.h"

namespace korvane {

namespace {

// The value of an option or of a window field as the table's number, and back.
template <auto Member>
int GetOption(const Settings& s) {
  return static_cast<int>(s.options.*Member);
}
template <auto Member>
void SetOption(Settings& s, int value) {
  using T = std::remove_reference_t<decltype(s.options.*Member)>;
  s.options.*Member = static_cast<T>(value);
}
template <auto Member>
int GetWindow(const Settings& s) {
  return static_cast<int>(s.window.*Member);
}
template <auto Member>
void SetWindow(Settings& s, int value) {
  using T = std::remove_reference_t<decltype(s.window.*Member)>;
  s.window.*Member = static_cast<T>(value);
}

template <typename E>
constexpr int V(E e) {
  return static_cast<int>(e);
}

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
constexpr SettingWord kYesNo[] = {{"yes", 1},  {"no", 0},    {"true", 1}, {"false", 0},
                                  {"on", 1},   {"off", 0},   {"1", 1},    {"0", 0}};

bool Sized(const WindowState& w) { return w.sized; }
bool Placed(const WindowState& w) { return w.placed; }

// In the order --help lists them and the file is written.
const Setting kSettings[] = {
    {.option = "--dir",
     .kind = SettingKind::Path,
     .value_name = "DIR",
     .needs = "a directory",
     .help = "game directory with the pictures, scores and saved game\n"
             "(default: ~/.local/share/korvane, or $XDG_DATA_HOME/korvane)",
     .path = &DesktopOptions::game_dir},
    {.option = "--aspect",
     .key = "aspect",
     .kind = SettingKind::Words,
     .words = kAspectWords,
     .help = "picture shape: as on the 4:3 monitor (default) or square pixels",
     .comment = "The picture's shape: 4:3 (as on the monitor the game was made for) or square pixels.",
     .get = GetOption<&DesktopOptions::aspect>,
     .set = SetOption<&DesktopOptions::aspect>},
    {.option = "--scale",
     .key = "scale",
     .kind = SettingKind::Number,
     .min = 1,
     .max = 16,
     .zero_word = "auto",
     .value_name = "N",
     .help = "open the window at N times 640 x 480 (default: the largest\n"
             "whole N that fits the desktop)",
     .comment = "The window's size when it opens: auto (the size it was left at, else the largest\n"
                "N x 640 x 480 that fits the desktop) or N x 640 x 480 for N = 1..16.",
     .get = GetOption<&DesktopOptions::scale>,
     .set = SetOption<&DesktopOptions::scale>},
    {.option = "--fullscreen",
     .key = "fullscreen",
     .kind = SettingKind::Switch,
     .help = "start in fullscreen",
     .comment = "Always start in fullscreen: yes or no.",
     .get = GetOption<&DesktopOptions::fullscreen>,
     .set = SetOption<&DesktopOptions::fullscreen>},
    {.option = "--no-mouse",
     .key = "mouse",
     .kind = SettingKind::Switch,
     .option_sets = 0,
     .help = "play with the keyboard only",
     .comment = "Play with the mouse: yes, or no for the keyboard only.",
     .get = GetOption<&DesktopOptions::mouse>,
     .set = SetOption<&DesktopOptions::mouse>},
    {.option = "--speaker",
     .key = "speaker",
     .kind = SettingKind::Words,
     .words = kSpeakerWords,
     .help = "speaker sound softened like a real speaker (default) or raw",
     .comment = "The speaker: filtered (softened as a real one sounds) or raw (the bare square wave).",
     .get = GetOption<&DesktopOptions::speaker>,
     .set = SetOption<&DesktopOptions::speaker>},
    {.option = "--volume",
     .key = "volume",
     .kind = SettingKind::Number,
     .min = 0,
     .max = 100,
     .value_name = "N",
     .help = "sound volume 0..100 (default 50)",
     .comment = "The sound's volume, 0..100 (0 opens no sound device at all).",
     .get = GetOption<&DesktopOptions::volume>,
     .set = SetOption<&DesktopOptions::volume>},
    {.option = "--palette",
     .key = "palette",
     .kind = SettingKind::Words,
     .words = kPaletteWords,
     .help = "the colours: the EGA's own (default), or a set in which BLUE,\n"
             "RED and GREEN stay far apart for colour-blind eyes",
     .comment = "The colours: classic or contrast.",
     .get = GetOption<&DesktopOptions::palette>,
     .set = SetOption<&DesktopOptions::palette>},
    {.option = "--renderer",
     .key = "renderer",
     .kind = SettingKind::Words,
     .words = kRendererWords,
     .help = "how the picture is drawn: auto (default) uses the GPU where\n"
             "there is one and SDL's software renderer where there is none",
     .comment = "How the picture is drawn: auto (the GPU where there is one, SDL's software renderer\n"
                "where OpenGL would be drawn in software), software or accelerated.",
     .get = GetOption<&DesktopOptions::renderer>,
     .set = SetOption<&DesktopOptions::renderer>},
    {.option = "--mute",
     .key = "mute",
     .kind = SettingKind::Switch,
     .help = "start with the sound muted",
     .comment = "Start with the sound muted (Ctrl+F8 turns it on and off): yes or no.",
     .get = GetOption<&DesktopOptions::muted>,
     .set = SetOption<&DesktopOptions::muted>},
    {.option = "--no-config",
     .kind = SettingKind::NoConfig,
     .help = "neither read nor write the settings file\n"
             "(~/.config/korvane/korvane.conf, or $XDG_CONFIG_HOME/korvane/)"},
    {.option = "--speed",
     .kind = SettingKind::Number,
     .min = kMinSpeedPercent,
     .max = kMaxSpeedPercent,
     .value_name = "PERCENT",
     .help = "run the game at 25..400 percent of its pace (default 100)",
     .get = GetOption<&DesktopOptions::speed_percent>,
     .set = SetOption<&DesktopOptions::speed_percent>},
    {.option = "--record",
     .kind = SettingKind::Path,
     .value_name = "FILE",
     .needs = "a file",
     .help = "record the game to FILE (default: last-game.krec in the game\n"
             "directory; every game is recorded)",
     .path = &DesktopOptions::record_file},
    {.option = "--replay",
     .kind = SettingKind::Path,
     .value_name = "FILE",
     .needs = "a recording",
     .help = "watch a recording: Space pauses, + and - change the speed\n"
             "(1x 2x 4x 8x), Esc leaves",
     .path = &DesktopOptions::replay_file},
    {.option = "--help", .kind = SettingKind::Help, .help = "show this help and leave"},
    {.option = "--version", .kind = SettingKind::Version, .help = "show the version and leave"},
    // The window as it was left.
    {.key = "window-width",
     .kind = SettingKind::Number,
     .min = 320,
     .max = 16384,
     .window = true,
     .known = Sized,
     .get = GetWindow<&WindowState::width>,
     .set = SetWindow<&WindowState::width>},
    {.key = "window-height",
     .kind = SettingKind::Number,
     .min = 240,
     .max = 16384,
     .window = true,
     .known = Sized,
     .get = GetWindow<&WindowState::height>,
     .set = SetWindow<&WindowState::height>},
    {.key = "window-x",
     .kind = SettingKind::Number,
     .min = -65536,
     .max = 65536,
     .window = true,
     .known = Placed,
     .get = GetWindow<&WindowState::x>,
     .set = SetWindow<&WindowState::x>},
    {.key = "window-y",
     .kind = SettingKind::Number,
     .min = -65536,
     .max = 65536,
     .window = true,
     .known = Placed,
     .get = GetWindow<&WindowState::y>,
     .set = SetWindow<&WindowState::y>},
    {.key = "window-fullscreen",
     .kind = SettingKind::Switch,
     .window = true,
     .get = GetWindow<&WindowState::fullscreen>,
     .set = SetWindow<&WindowState::fullscreen>},
};

std::span<const SettingWord> WordsOf(const Setting& setting) {
  return setting.kind == SettingKind::Switch ? std::span<const SettingWord>(kYesNo) : setting.words;
}

}  // namespace

std::span<const Setting> AllSettings() { return kSettings; }

const Setting* SettingByOption(std::string_view option) {
  if (option.empty()) return nullptr;
  if (option == "-h") option = "--help";
  for (const Setting& s : kSettings)
    if (s.option == option) return &s;
  return nullptr;
}

const Setting* SettingByKey(std::string_view key) {
  if (key.empty()) return nullptr;
  for (const Setting& s : kSettings)
    if (s.key == key) return &s;
  return nullptr;
}

std::optional<int> SettingValue(const Setting& setting, std::string_view word) {
  if (setting.kind == SettingKind::Number) {
    if (!setting.zero_word.empty() && word == setting.zero_word) return 0;
    return WholeNumber(word, setting.min, setting.max);
  }
  for (const SettingWord& w : WordsOf(setting))
    if (w.word == word) return w.value;
  return std::nullopt;
}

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
    for (size_t j = 0; j < i; ++j) first_of_its_value = first_of_its_value && words[j].value != words[i].value;
    if (first_of_its_value) shown.push_back(words[i].word);
  }
  return shown;
}

std::string SettingTakes(const Setting& setting) {
  if (setting.kind == SettingKind::Number) {
    return (setting.zero_word.empty() ? "" : std::string(setting.zero_word) + " or ") + "a whole number " +
           std::to_string(setting.min) + ".." + std::to_string(setting.max);
  }
  const std::vector<std::string_view> shown = SettingShownWords(setting);
  std::string text;
  for (size_t i = 0; i < shown.size(); ++i) {
    text += i == 0 ? "" : i + 1 == shown.size() ? " or " : ", ";
    text += shown[i];
  }
  return text;
}

std::string SettingLine(const Setting& setting, const Settings& settings) {
  return std::string(setting.key) + " = " + SettingWordOf(setting, setting.get(settings)) + "\n";
}

}  // namespace korvane
