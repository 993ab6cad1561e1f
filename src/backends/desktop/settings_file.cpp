#include "backends/desktop/settings_file.h"

#include <algorithm>
#include <system_error>
#include <vector>

#include "backends/desktop/settings_table.h"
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
std::optional<std::string> Apply(Settings& s, std::string_view key, std::string_view word) {
  const Setting* setting = SettingByKey(key);
  if (!setting) return "no setting is called '" + std::string(key) + "'";
  const auto value = SettingValue(*setting, word);
  if (!value) return std::string(key) + " takes " + SettingTakes(*setting);
  setting->set(s, *value);
  return std::nullopt;
}

const Setting* WindowSetting(std::string_view key) {
  const Setting* setting = SettingByKey(key);
  return setting && setting->window ? setting : nullptr;
}

constexpr const char* kWindowComment = "# The window as it was left; the game writes these lines when it ends.\n";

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
  std::vector<std::string_view> window_keys_read;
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
      why = Apply(trial, kv.key, kv.value);
      if (!why) {
        out.settings = trial;
        if (WindowSetting(kv.key)) window_keys_read.push_back(kv.key);
      }
    }
    if (why) out.faults.push_back({number, std::string(Trim(line)), *why});
  }
  const auto read = [&](std::string_view key) {
    return std::find(window_keys_read.begin(), window_keys_read.end(), key) != window_keys_read.end();
  };
  out.settings.window.sized = read("window-width") && read("window-height");
  out.settings.window.placed = out.settings.window.sized && read("window-x") && read("window-y");
  return out;
}

std::string SettingsText(const Settings& s) {
  std::string out =
      "# KORVANE settings, read at every start. One \"key = value\" a line; a line that starts\n"
      "# with # is a comment. An option given on the command line wins over its line here.\n"
      "\n";
  for (const Setting& setting : AllSettings()) {
    if (setting.key.empty() || setting.window) continue;
    out += SettingComment(setting) + SettingLine(setting, s);
  }
  out += std::string("\n") + kWindowComment;
  const LeftState left{.window = s.window};
  for (const Setting& setting : AllSettings())
    if (setting.window && KeptOnLeaving(setting, left)) out += SettingLine(setting, s);
  return out;
}

std::string WithLeftState(std::string_view text, const LeftState& left) {
  const Settings settings = LeftSettings(left);
  std::string out;
  std::vector<const Setting*> written;
  for (const std::string_view line : Lines(text)) {
    KeyValue kv;
    const Setting* setting = SplitLine(line, &kv) == LineKind::Setting ? SettingByKey(kv.key) : nullptr;
    // The size and place are known only for a window that was not fullscreen, the speed and
    // the mute only when the player set them: otherwise the lines stay as they were (the
    // window comes back there when fullscreen ends).
    if (setting && KeptOnLeaving(*setting, left)) {
      out += SettingLine(*setting, settings);
      written.push_back(setting);
    } else {
      out += std::string(line) + "\n";
    }
  }
  // The missing lines at the end: the player's settings with their comments, then the window's.
  const auto missing = [&](const Setting& setting) {
    return KeptOnLeaving(setting, left) && std::find(written.begin(), written.end(), &setting) == written.end();
  };
  for (const Setting& setting : AllSettings())
    if (!setting.window && missing(setting)) out += SettingComment(setting) + SettingLine(setting, settings);
  std::string window_tail;
  for (const Setting& setting : AllSettings())
    if (setting.window && missing(setting)) window_tail += SettingLine(setting, settings);
  if (!window_tail.empty()) {
    const bool window_written =
        std::any_of(written.begin(), written.end(), [](const Setting* setting) { return setting->window; });
    if (!window_written) out += std::string("\n") + kWindowComment;
    out += window_tail;
  }
  return out;
}

std::optional<std::filesystem::path> SettingsPath(const EnvLookup& env) {
  const auto settings = os::UserSettingsFolder(env);
  return settings ? std::optional(*settings / "korvane" / kSettingsName) : std::nullopt;
}

namespace {

// The file's text; nullopt and `error` when it is there but cannot be read (a pipe or a device
// is refused at once, a file far larger than any settings file too), nullopt alone when it is
// not there.
std::optional<std::string> ReadText(const std::filesystem::path& path, bool* missing, std::string* error) {
  return ReadOutsideText(path, LargestFile::kSettings, *error, missing);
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

LeftSave SaveLeftState(const std::filesystem::path& path, const LeftState& left, std::string* error) {
  bool missing = false;
  std::string why;
  const auto old_text = ReadText(path, &missing, &why);
  if (!old_text && !missing) return LeftSave::NotOurs;
  const std::string text = old_text ? WithLeftState(*old_text, left) : SettingsText(LeftSettings(left));
  if (old_text && text == *old_text) return LeftSave::Unchanged;
  // A settings file kept elsewhere and linked here is written where it lives.
  std::error_code ec;
  std::filesystem::path target = path;
  if (std::filesystem::is_symlink(path, ec)) {
    const auto resolved = std::filesystem::canonical(path, ec);
    if (!ec) target = resolved;
  }
  // The player's read-only mark says to keep the file as it is: a replace would lose it.
  if (old_text && (std::filesystem::status(target, ec).permissions() & std::filesystem::perms::owner_write) ==
                      std::filesystem::perms::none) {
    if (error) *error = target.string() + " is read-only";
    return LeftSave::Failed;
  }
  const std::filesystem::path dir = target.parent_path();
  std::filesystem::create_directories(dir, ec);
  if (ec) {
    if (error) *error = "cannot make " + dir.string() + ": " + ec.message();
    return LeftSave::Failed;
  }
  const std::string name = target.filename().string();
  const GameFiles files(dir);
  // Two windows may leave at once: each writes through a name of its own.
  return files.ReplaceAtomically(name, {reinterpret_cast<const uint8_t*>(text.data()), text.size()}, error)
             ? LeftSave::Written
             : LeftSave::Failed;
}

}  // namespace korvane
