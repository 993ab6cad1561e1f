#include "backends/desktop/settings_file.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <system_error>

#include "platform/game_files.h"
#include "platform/os.h"

namespace korvane {

namespace {

constexpr const char* kSettingsName = "korvane.conf";

std::string_view Trim(std::string_view s) {
  const auto first = s.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  const auto last = s.find_last_not_of(" \t\r");
  return s.substr(first, last - first + 1);
}

std::optional<bool> YesNo(std::string_view v) {
  if (v == "yes" || v == "true" || v == "on" || v == "1") return true;
  if (v == "no" || v == "false" || v == "off" || v == "0") return false;
  return std::nullopt;
}

const char* YesNoText(bool b) { return b ? "yes" : "no"; }

// A setting line: its key and value, or nothing for a comment or a blank line.
struct KeyValue {
  std::string_view key, value;
};
enum class LineKind { Skip, Setting, Bad };

LineKind SplitLine(std::string_view line, KeyValue* kv) {
  line = Trim(line);
  if (line.empty() || line.front() == '#') return LineKind::Skip;
  const auto eq = line.find('=');
  if (eq == std::string_view::npos) return LineKind::Bad;
  std::string_view value = line.substr(eq + 1);
  // A comment may follow the value after a blank.
  for (size_t i = 1; i < value.size(); ++i) {
    if (value[i] == '#' && (value[i - 1] == ' ' || value[i - 1] == '\t')) {
      value = value.substr(0, i);
      break;
    }
  }
  kv->key = Trim(line.substr(0, eq));
  kv->value = Trim(value);
  return kv->key.empty() ? LineKind::Bad : LineKind::Setting;
}

// Sets one key; the reason when the value does not fit it or the key is unknown.
std::optional<std::string> Apply(Settings& s, std::string_view key, std::string_view v, bool& width_seen,
                                 bool& height_seen, bool& x_seen, bool& y_seen) {
  DesktopOptions& o = s.options;
  auto number = [&](int min, int max, int* out) -> std::optional<std::string> {
    const auto n = WholeNumber(v, min, max);
    if (!n) return std::string(key) + " takes a whole number " + std::to_string(min) + ".." + std::to_string(max);
    *out = *n;
    return std::nullopt;
  };
  auto yes_no = [&](bool* out) -> std::optional<std::string> {
    const auto b = YesNo(v);
    if (!b) return std::string(key) + " takes yes or no";
    *out = *b;
    return std::nullopt;
  };
  if (key == "aspect") {
    if (v == "4:3") {
      o.aspect = Aspect::FourThree;
    } else if (v == "square") {
      o.aspect = Aspect::Square;
    } else {
      return "aspect takes 4:3 or square";
    }
  } else if (key == "scale") {
    if (v == "auto") {
      o.scale = 0;
    } else if (!WholeNumber(v, 1, 16)) {
      return "scale takes auto or a whole number 1..16";
    } else {
      o.scale = *WholeNumber(v, 1, 16);
    }
  } else if (key == "fullscreen") {
    return yes_no(&o.fullscreen);
  } else if (key == "volume") {
    return number(0, 100, &o.volume);
  } else if (key == "speaker") {
    if (v == "filtered") {
      o.speaker = SpeakerModel::Filtered;
    } else if (v == "raw") {
      o.speaker = SpeakerModel::Raw;
    } else {
      return "speaker takes filtered or raw";
    }
  } else if (key == "mute") {
    return yes_no(&o.muted);
  } else if (key == "mouse") {
    return yes_no(&o.mouse);
  } else if (key == "renderer") {
    if (v == "auto") {
      o.renderer = RendererChoice::Auto;
    } else if (v == "software") {
      o.renderer = RendererChoice::Software;
    } else if (v == "accelerated") {
      o.renderer = RendererChoice::Accelerated;
    } else {
      return "renderer takes auto, software or accelerated";
    }
  } else if (key == "palette") {
    const auto palette = PaletteByName(v);
    if (!palette) return "palette takes classic or contrast";
    o.palette = *palette;
  } else if (key == "window-width") {
    if (auto why = number(320, 16384, &s.window.width)) return why;
    width_seen = true;
  } else if (key == "window-height") {
    if (auto why = number(240, 16384, &s.window.height)) return why;
    height_seen = true;
  } else if (key == "window-x") {
    if (auto why = number(-65536, 65536, &s.window.x)) return why;
    x_seen = true;
  } else if (key == "window-y") {
    if (auto why = number(-65536, 65536, &s.window.y)) return why;
    y_seen = true;
  } else if (key == "window-fullscreen") {
    return yes_no(&s.window.fullscreen);
  } else {
    return "no setting is called '" + std::string(key) + "'";
  }
  return std::nullopt;
}

bool IsWindowKey(std::string_view key) {
  return key == "window-width" || key == "window-height" || key == "window-x" || key == "window-y" ||
         key == "window-fullscreen";
}

std::vector<std::string_view> Lines(std::string_view text) {
  std::vector<std::string_view> lines;
  size_t at = 0;
  while (at < text.size()) {
    const auto nl = text.find('\n', at);
    if (nl == std::string_view::npos) {
      lines.push_back(text.substr(at));
      break;
    }
    lines.push_back(text.substr(at, nl - at));
    at = nl + 1;
  }
  return lines;
}

}  // namespace

ParsedSettings ParseSettings(std::string_view text) {
  ParsedSettings out;
  bool width_seen = false, height_seen = false, x_seen = false, y_seen = false;
  int number = 0;
  for (const std::string_view line : Lines(text)) {
    ++number;
    KeyValue kv;
    const LineKind kind = SplitLine(line, &kv);
    if (kind == LineKind::Skip) continue;
    std::optional<std::string> why;
    if (kind == LineKind::Bad) {
      why = "not a \"key = value\" line";
    } else {
      // A bad value leaves the setting as it was: work on a copy.
      Settings trial = out.settings;
      why = Apply(trial, kv.key, kv.value, width_seen, height_seen, x_seen, y_seen);
      if (!why) out.settings = trial;
    }
    if (why) out.faults.push_back({number, std::string(Trim(line)), *why});
  }
  out.settings.window.sized = width_seen && height_seen;
  out.settings.window.placed = out.settings.window.sized && x_seen && y_seen;
  return out;
}

namespace {

void AppendWindowLines(std::ostringstream& out, const WindowState& w, bool with_size) {
  if (with_size) {
    out << "window-width = " << w.width << "\n"
        << "window-height = " << w.height << "\n";
    if (w.placed) {
      out << "window-x = " << w.x << "\n"
          << "window-y = " << w.y << "\n";
    }
  }
  out << "window-fullscreen = " << YesNoText(w.fullscreen) << "\n";
}

}  // namespace

std::string SettingsText(const Settings& s) {
  const DesktopOptions& o = s.options;
  std::ostringstream out;
  out << "# KORVANE settings, read at every start. One \"key = value\" a line; a line that starts\n"
         "# with # is a comment. An option given on the command line wins over its line here.\n"
         "\n"
         "# The picture's shape: 4:3 (as on the monitor the game was made for) or square pixels.\n"
      << "aspect = " << (o.aspect == Aspect::Square ? "square" : "4:3") << "\n"
      << "# The window's size when it opens: auto (the size it was left at, else the largest\n"
         "# N x 640 x 480 that fits the desktop) or N x 640 x 480 for N = 1..16.\n"
      << "scale = " << (o.scale > 0 ? std::to_string(o.scale) : "auto") << "\n"
      << "# Always start in fullscreen: yes or no.\n"
      << "fullscreen = " << YesNoText(o.fullscreen) << "\n"
      << "# The sound's volume, 0..100 (0 opens no sound device at all).\n"
      << "volume = " << o.volume << "\n"
      << "# The speaker: filtered (softened as a real one sounds) or raw (the bare square wave).\n"
      << "speaker = " << (o.speaker == SpeakerModel::Raw ? "raw" : "filtered") << "\n"
      << "# Start with the sound muted (Ctrl+F8 turns it on and off): yes or no.\n"
      << "mute = " << YesNoText(o.muted) << "\n"
      << "# Play with the mouse: yes, or no for the keyboard only.\n"
      << "mouse = " << YesNoText(o.mouse) << "\n"
      << "# How the picture is drawn: auto (the GPU where there is one, SDL's software renderer\n"
         "# where OpenGL would be drawn in software), software or accelerated.\n"
      << "renderer = "
      << (o.renderer == RendererChoice::Software      ? "software"
          : o.renderer == RendererChoice::Accelerated ? "accelerated"
                                                      : "auto")
      << "\n"
      << "# The colours: classic or contrast.\n"
      << "palette = " << PaletteName(o.palette) << "\n"
      << "\n"
      << "# The window as it was left; the game writes these lines when it ends.\n";
  AppendWindowLines(out, s.window, s.window.sized);
  return out.str();
}

std::string WithWindowState(std::string_view text, const WindowState& state) {
  std::ostringstream out;
  bool seen_width = false, seen_height = false, seen_x = false, seen_y = false, seen_fullscreen = false;
  for (const std::string_view line : Lines(text)) {
    KeyValue kv;
    if (SplitLine(line, &kv) == LineKind::Setting && IsWindowKey(kv.key)) {
      const std::string_view k = kv.key;
      // The size and place are known only for a window that was not fullscreen: otherwise
      // the lines stay as they were, and the window comes back there when fullscreen ends.
      if (k == "window-fullscreen") {
        out << "window-fullscreen = " << YesNoText(state.fullscreen) << "\n";
        seen_fullscreen = true;
        continue;
      }
      if (k == "window-width" && state.sized) {
        out << "window-width = " << state.width << "\n";
        seen_width = true;
        continue;
      }
      if (k == "window-height" && state.sized) {
        out << "window-height = " << state.height << "\n";
        seen_height = true;
        continue;
      }
      if (k == "window-x" && state.placed) {
        out << "window-x = " << state.x << "\n";
        seen_x = true;
        continue;
      }
      if (k == "window-y" && state.placed) {
        out << "window-y = " << state.y << "\n";
        seen_y = true;
        continue;
      }
    }
    out << line << "\n";
  }
  std::ostringstream tail;
  if (state.sized && !seen_width) tail << "window-width = " << state.width << "\n";
  if (state.sized && !seen_height) tail << "window-height = " << state.height << "\n";
  if (state.placed && !seen_x) tail << "window-x = " << state.x << "\n";
  if (state.placed && !seen_y) tail << "window-y = " << state.y << "\n";
  if (!seen_fullscreen) tail << "window-fullscreen = " << YesNoText(state.fullscreen) << "\n";
  std::string result = out.str();
  if (!tail.str().empty()) {
    if (!seen_width && !seen_height && !seen_x && !seen_y && !seen_fullscreen) {
      result += "\n# The window as it was left; the game writes these lines when it ends.\n";
    }
    result += tail.str();
  }
  return result;
}

std::optional<std::filesystem::path> SettingsPath(const EnvLookup& env) {
  const auto settings = os::UserSettingsFolder(env);
  return settings ? std::optional(*settings / "korvane" / kSettingsName) : std::nullopt;
}

namespace {

// The file's text; nullopt and `error` when it is there but cannot be read, nullopt alone
// when it is not there.
std::optional<std::string> ReadText(const std::filesystem::path& path, bool* missing, std::string* error) {
  *missing = false;
  std::error_code ec;
  const auto status = std::filesystem::status(path, ec);
  if (!std::filesystem::exists(status)) {
    *missing = true;
    return std::nullopt;
  }
  if (std::filesystem::is_directory(status)) {
    *error = "it is a directory";
    return std::nullopt;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    *error = std::strerror(errno);
    return std::nullopt;
  }
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) {
    *error = "read error";
    return std::nullopt;
  }
  return text.str();
}

}  // namespace

SettingsFile LoadSettingsFile(const std::filesystem::path& path) {
  SettingsFile f;
  f.path = path;
  bool missing = false;
  const auto text = ReadText(path, &missing, &f.error);
  if (missing) return f;
  if (!text) {
    f.state = SettingsFile::State::Unreadable;
    return f;
  }
  f.state = SettingsFile::State::Read;
  f.parsed = ParseSettings(*text);
  return f;
}

bool SaveWindowState(const std::filesystem::path& path, const WindowState& state, std::string* error) {
  bool missing = false;
  std::string why;
  const auto old_text = ReadText(path, &missing, &why);
  if (!old_text && !missing) return true;  // not ours to replace: it was named at the start
  const std::string text = old_text ? WithWindowState(*old_text, state) : [&] {
    Settings fresh;
    fresh.window = state;
    return SettingsText(fresh);
  }();
  if (old_text && text == *old_text) return true;
  // A settings file kept elsewhere and linked here is written where it lives.
  std::error_code ec;
  std::filesystem::path target = path;
  if (std::filesystem::is_symlink(path, ec)) {
    const auto resolved = std::filesystem::canonical(path, ec);
    if (!ec) target = resolved;
  }
  const std::filesystem::path dir = target.parent_path();
  std::filesystem::create_directories(dir, ec);
  if (ec) {
    if (error) *error = "cannot make " + dir.string() + ": " + ec.message();
    return false;
  }
  const std::string name = target.filename().string();
  const GameFiles files(dir);
  return files.ReplaceAtomically(name, name + ".new", {reinterpret_cast<const uint8_t*>(text.data()), text.size()},
                                 error);
}

}  // namespace korvane
