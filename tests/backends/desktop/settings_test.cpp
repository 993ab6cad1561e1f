// The player's settings file and game directory: what is read, what the command line changes,
// what is kept on leaving, and the pictures brought from the installed game.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <sstream>

#include "backends/desktop/desktop_setup.h"
#include "backends/desktop/game_directory.h"
#include "backends/desktop/settings_file.h"
#include "backends/desktop/settings_table.h"

namespace korvane {
namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteAll(const fs::path& p, const std::string& text) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << text;
}

// A player's home: config and data folders, an environment that points at them, and what
// the game says on stderr.
class PlayerHome : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("korvane-settings-" + std::to_string(::getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root_);
    fs::create_directories(root_);
    env_ = {{"HOME", (root_ / "home").string()},
            {"XDG_CONFIG_HOME", (root_ / "config").string()},
            {"XDG_DATA_HOME", (root_ / "data").string()}};
  }
  void TearDown() override {
    std::error_code ec;
    fs::permissions(ConfigFile().parent_path(), fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(root_, ec);
  }
  EnvLookup Env() const {
    return [this](const char* name) -> std::optional<std::string> {
      const auto it = env_.find(name);
      return it == env_.end() ? std::nullopt : std::optional<std::string>(it->second);
    };
  }
  fs::path ConfigFile() const { return root_ / "config" / "korvane" / "korvane.conf"; }
  fs::path GameDir() const { return root_ / "data" / "korvane"; }
  // An installed game: PREFIX/bin/korvane and its pictures in PREFIX/share/korvane.
  fs::path Program() const { return root_ / "prefix" / "bin" / "korvane"; }
  fs::path Installed() const { return root_ / "prefix" / "share" / "korvane"; }
  void InstallPictures() {
    for (int n = 0; n < 4; ++n)
      WriteAll(Installed() / ("KORVANE.OV" + std::to_string(n)), "new picture " + std::to_string(n));
  }

  template <typename F>
  auto WithStderr(F body) {
    char* buffer = nullptr;
    size_t size = 0;
    std::FILE* err = open_memstream(&buffer, &size);
    auto result = body(err);
    std::fclose(err);
    said_ += std::string(buffer, size);
    std::free(buffer);
    return result;
  }
  // The start and the end of one run of the window game; what it said on stderr.
  DesktopRun Start(const std::vector<std::string>& args) {
    return WithStderr([&](std::FILE* err) { return PrepareDesktopRun(args, Env(), Program(), "", err); });
  }
  void Leave(const DesktopRun& run, const WindowState& window) { Leave(run, LeftState{.window = window}); }
  void Leave(const DesktopRun& run, const LeftState& left) {
    WithStderr([&](std::FILE* err) {
      FinishDesktopRun(run, left, err);
      return 0;
    });
  }
  std::vector<std::string> SaidLines() const {
    std::vector<std::string> lines;
    std::istringstream in(said_);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  fs::path root_;
  std::map<std::string, std::string> env_;
  std::string said_;
};

WindowState Window(int w, int h, int x, int y, bool fullscreen = false) {
  return {.sized = true, .width = w, .height = h, .placed = true, .x = x, .y = y, .fullscreen = fullscreen};
}

// ---- The file's text ---------------------------------------------------------------------

TEST(SettingsText, EverySettingAndTheWindowComeBackAsTheyWere) {
  Settings s;
  s.options.aspect = Aspect::Square;
  s.options.scale = 3;
  s.options.fullscreen = true;
  s.options.volume = 7;
  s.options.speaker = SpeakerModel::Raw;
  s.options.muted = true;
  s.options.mouse = false;
  s.options.renderer = RendererChoice::Software;
  s.options.palette = PaletteChoice::Contrast;
  s.window = Window(1000, 700, -20, 35, true);
  for (const Settings& given : {Settings{}, s}) {
    const ParsedSettings back = ParseSettings(SettingsText(given));
    EXPECT_TRUE(back.faults.empty()) << SettingsText(given);
    const DesktopOptions& o = back.settings.options;
    EXPECT_EQ(o.aspect, given.options.aspect);
    EXPECT_EQ(o.scale, given.options.scale);
    EXPECT_EQ(o.fullscreen, given.options.fullscreen);
    EXPECT_EQ(o.volume, given.options.volume);
    EXPECT_EQ(o.speaker, given.options.speaker);
    EXPECT_EQ(o.muted, given.options.muted);
    EXPECT_EQ(o.mouse, given.options.mouse);
    EXPECT_EQ(o.renderer, given.options.renderer);
    EXPECT_EQ(o.palette, given.options.palette);
    EXPECT_EQ(back.settings.window, given.window);
  }
}

TEST(SettingsText, EachBadLineIsNamedAndTheOthersStillCount) {
  struct Case {
    const char* line;
    const char* why;  // a part of the reason given
  };
  const Case cases[] = {
      {"aspect = wide", "4:3 or square"},
      {"scale = 0", "auto or a whole number 1..16"},
      {"scale = 2x", "1..16"},
      {"volume = 101", "0..100"},
      {"volume = -1", "0..100"},
      {"volume =", "0..100"},
      {"speaker = loud", "filtered or raw"},
      {"fullscreen = maybe", "yes or no"},
      {"mute = 2", "yes or no"},
      {"palette = sepia", "classic or contrast"},
      {"window-width = 100", "320..16384"},
      {"window-x = left", "whole number"},
      {"colour = blue", "no setting is called 'colour'"},
      {"just some words", "key = value"},
      {"= 4", "key = value"},
      {"\xff\xfe", "key = value"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const std::string text = std::string("# mine\nvolume = 30\n") + c.line + "\r\nspeaker = raw\n";
    const ParsedSettings parsed = ParseSettings(text);
    ASSERT_EQ(parsed.faults.size(), 1u);
    EXPECT_EQ(parsed.faults[0].line, 3);
    EXPECT_EQ(parsed.faults[0].text, c.line);
    EXPECT_NE(parsed.faults[0].why.find(c.why), std::string::npos) << parsed.faults[0].why;
    // The lines around it, and the setting it meant to change, are as they would be without it.
    EXPECT_EQ(parsed.settings.options.volume, 30);
    EXPECT_EQ(parsed.settings.options.speaker, SpeakerModel::Raw);
    EXPECT_EQ(parsed.settings.options.aspect, Aspect::FourThree);
    EXPECT_EQ(parsed.settings.options.scale, 0);
    EXPECT_FALSE(parsed.settings.window.sized);
  }
  // Blanks, comments after a value, the last of two lines.
  const ParsedSettings loose = ParseSettings("  volume=12 # quiet\n\n\t# aspect = square\nvolume = 13\n");
  EXPECT_TRUE(loose.faults.empty());
  EXPECT_EQ(loose.settings.options.volume, 13);
  EXPECT_EQ(loose.settings.options.aspect, Aspect::FourThree);
}

TEST(SettingsText, LeavingRewritesOnlyTheWindowsLines) {
  const std::string mine =
      "# my own words\n"
      "palette = contrast\n"
      "volume = loud\n"
      "window-width = 900\n"
      "window-height = 600\n"
      "colour = blue\n";
  // Left as a window: its lines take the new size and place; the rest is the player's text.
  const std::string left = WithLeftState(mine, {.window = Window(1280, 960, 10, 20)});
  EXPECT_EQ(left,
            "# my own words\n"
            "palette = contrast\n"
            "volume = loud\n"
            "window-width = 1280\n"
            "window-height = 960\n"
            "colour = blue\n"
            "window-x = 10\n"
            "window-y = 20\n"
            "window-fullscreen = no\n");
  // Left in fullscreen: the windowed size is not known, so the old one stays for next time.
  const std::string full = WithLeftState(left, {.window = {.fullscreen = true}});
  EXPECT_EQ(full, std::string(left).replace(left.find("fullscreen = no"), 15, "fullscreen = yes"));
  const ParsedSettings back = ParseSettings(full);
  EXPECT_EQ(back.settings.window, Window(1280, 960, 10, 20, true));
  EXPECT_EQ(back.settings.options.palette, PaletteChoice::Contrast);
  EXPECT_EQ(back.faults.size(), 2u);  // the player's two bad lines, still there to be mended
}

// ---- The run: settings under the command line, the game directory ------------------------

TEST_F(PlayerHome, TheCommandLineWinsOverTheFileForThatRun) {
  const std::string file = "aspect = square\nvolume = 10\nspeaker = raw\nmute = yes\nmouse = no\npalette = contrast\n";
  WriteAll(ConfigFile(), file);
  const DesktopRun run = Start({"--volume", "80", "--aspect", "4:3"});
  ASSERT_EQ(run.command_line.action, ParsedCommandLine::Action::Run);
  const DesktopOptions& o = run.command_line.options;
  EXPECT_EQ(o.volume, 80);
  EXPECT_EQ(o.aspect, Aspect::FourThree);
  EXPECT_EQ(o.speaker, SpeakerModel::Raw);
  EXPECT_TRUE(o.muted);
  EXPECT_FALSE(o.mouse);
  EXPECT_EQ(o.palette, PaletteChoice::Contrast);
  EXPECT_EQ(Start({"--palette", "classic"}).command_line.options.palette, PaletteChoice::Classic);
  EXPECT_TRUE(said_.empty()) << said_;
  // On leaving the window is added; what the command line said is not written.
  Leave(run, Window(700, 500, 5, 6));
  EXPECT_EQ(ReadAll(ConfigFile()), file +
                                       "\n# The window as it was left; the game writes these lines when it ends.\n"
                                       "window-width = 700\nwindow-height = 500\nwindow-x = 5\nwindow-y = 6\n"
                                       "window-fullscreen = no\n");
  // The next start opens the window there, unless a scale is asked for; left in fullscreen,
  // it starts in fullscreen.
  EXPECT_EQ(Start({}).command_line.options.last_window, Window(700, 500, 5, 6));
  EXPECT_FALSE(Start({}).command_line.options.fullscreen);
  Leave(Start({}), WindowState{.fullscreen = true});
  const DesktopRun again = Start({});
  EXPECT_TRUE(again.command_line.options.fullscreen);
  EXPECT_EQ(again.command_line.options.last_window.width, 700);
  EXPECT_EQ(Start({"--scale", "2"}).command_line.options.scale, 2);
}

// The speed and the mute the player set with Ctrl+F11/F12 and Ctrl+F8 are there at the next
// start; a run that only had them on its command line leaves the file's lines as they were.
TEST_F(PlayerHome, TheSpeedAndTheMuteThePlayerSetAreThereAtTheNextStart) {
  const auto start = [&](const std::vector<std::string>& args) { return Start(args).command_line.options; };
  const auto file_says = [&] {
    const ParsedSettings read = ParseSettings(ReadAll(ConfigFile()));
    EXPECT_TRUE(read.faults.empty()) << ReadAll(ConfigFile());
    return std::pair{read.settings.options.speed_percent, read.settings.options.muted};
  };
  // A first run: the whole file, with what the player set.
  Leave(Start({}), LeftState{.window = Window(700, 500, 5, 6), .speed_percent = 150, .muted = true});
  EXPECT_EQ(file_says(), std::pair(150, true));
  EXPECT_EQ(start({}).speed_percent, 150);
  EXPECT_TRUE(start({}).muted);
  // Keys left alone: the file stays as it is, window and all.
  const std::string after_first = ReadAll(ConfigFile());
  Leave(Start({}), Window(700, 500, 5, 6));
  EXPECT_EQ(ReadAll(ConfigFile()), after_first);
  // The command line wins for its run and is not written back.
  Leave(Start({}), LeftState{.window = Window(700, 500, 5, 6), .muted = false});
  EXPECT_EQ(file_says(), std::pair(150, false));
  const DesktopRun given = Start({"--speed", "50", "--mute"});
  EXPECT_EQ(given.command_line.options.speed_percent, 50);
  EXPECT_TRUE(given.command_line.options.muted);
  Leave(given, Window(700, 500, 5, 6));
  EXPECT_EQ(file_says(), std::pair(150, false));
  EXPECT_EQ(start({}).speed_percent, 150);
  EXPECT_FALSE(start({}).muted);
  // A key pressed in such a run is the player's last word.
  Leave(Start({"--speed", "50"}), LeftState{.window = Window(700, 500, 5, 6), .speed_percent = 75});
  EXPECT_EQ(file_says(), std::pair(75, false));
  EXPECT_TRUE(said_.empty()) << said_;

  // The player's own file without those lines: they are added, each with its comment, once.
  WriteAll(ConfigFile(), "# mine\nvolume = 20\n");
  const LeftState left{.speed_percent = 200, .muted = true};
  Leave(Start({}), left);
  const std::string added = ReadAll(ConfigFile());
  EXPECT_EQ(added.rfind("# mine\nvolume = 20\n", 0), 0u) << added;
  EXPECT_NE(added.find("Ctrl+F8"), std::string::npos) << added;
  EXPECT_NE(added.find("Ctrl+F11"), std::string::npos) << added;
  EXPECT_EQ(file_says(), std::pair(200, true));
  EXPECT_EQ(WithLeftState(added, left), added);
  EXPECT_EQ(start({}).volume, 20);
}

TEST_F(PlayerHome, AFirstStartWritesTheWholeFileAndNoConfigTouchesNothing) {
  const DesktopRun none = Start({"--no-config", "--volume", "5"});
  EXPECT_FALSE(none.settings_path);
  Leave(none, Window(640, 480, 0, 0));
  EXPECT_FALSE(fs::exists(ConfigFile()));

  Leave(Start({"--volume", "5"}), Window(640, 480, 0, 0));
  const ParsedSettings written = ParseSettings(ReadAll(ConfigFile()));
  EXPECT_TRUE(written.faults.empty());
  EXPECT_EQ(written.settings.options.volume, 50);  // the default: --volume was for that run
  EXPECT_EQ(written.settings.window, Window(640, 480, 0, 0));

  WriteAll(ConfigFile(), "volume = 1\n");
  EXPECT_EQ(Start({"--no-config"}).command_line.options.volume, 50);
  EXPECT_EQ(ReadAll(ConfigFile()), "volume = 1\n");
}

TEST_F(PlayerHome, BadLinesAreNamedOnStderrAndKeptInTheFile) {
  WriteAll(ConfigFile(), "volume = 20\nscale = huge\n# fine\nwobble = 3\nmute = yes\n");
  const DesktopRun run = Start({});
  EXPECT_EQ(run.command_line.options.volume, 20);
  EXPECT_TRUE(run.command_line.options.muted);
  const auto lines = SaidLines();
  ASSERT_EQ(lines.size(), 2u) << said_;
  EXPECT_NE(lines[0].find(ConfigFile().string() + " line 2: \"scale = huge\""), std::string::npos) << lines[0];
  EXPECT_NE(lines[1].find("line 4: \"wobble = 3\""), std::string::npos) << lines[1];
  Leave(run, Window(800, 600, 1, 2));
  const std::string after = ReadAll(ConfigFile());
  EXPECT_EQ(after.rfind("volume = 20\nscale = huge\n# fine\nwobble = 3\nmute = yes\n", 0), 0u) << after;
}

// The superuser writes anywhere: the read-only folder is met as the user nobody.
int AsNobody(const std::function<int()>& body) {
  const pid_t child = ::fork();
  if (child < 0) return -1;
  if (child == 0) {
    if (::getuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(2);
    ::_exit(body());
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(PlayerHome, AReadOnlyConfigFolderCostsOneLineAndTheGamePlays) {
  WriteAll(ConfigFile(), "volume = 20\n");
  // Everything else of the home is the player's; the config folder is not writable.
  fs::permissions(root_, fs::perms::all);
  fs::create_directories(root_ / "data");
  fs::permissions(root_ / "data", fs::perms::all);
  fs::permissions(ConfigFile().parent_path(), fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                                  fs::perms::group_exec | fs::perms::others_read |
                                                  fs::perms::others_exec);
  const fs::path said_file = root_ / "said";
  const int code = AsNobody([&] {
    std::FILE* err = std::fopen(said_file.c_str(), "w");
    const DesktopRun run = PrepareDesktopRun({}, Env(), Program(), "", err);
    if (!run.cannot_run.empty() || run.command_line.options.volume != 20) return 3;
    FinishDesktopRun(run, {.window = Window(800, 600, 1, 2)}, err);
    std::fclose(err);
    return 0;
  });
  ASSERT_EQ(code, 0);
  std::istringstream said(ReadAll(said_file));
  std::vector<std::string> lines;
  for (std::string line; std::getline(said, line);) lines.push_back(line);
  ASSERT_EQ(lines.size(), 1u) << said.str();
  EXPECT_NE(lines[0].find("the window's size and place were not kept"), std::string::npos) << lines[0];
  EXPECT_EQ(ReadAll(ConfigFile()), "volume = 20\n");
  EXPECT_FALSE(fs::exists(ConfigFile().string() + ".new"));
}

TEST_F(PlayerHome, AReadOnlyFileIsLeftAsItIsWithOneLine) {
  const std::string mine = "volume = 20\n";
  WriteAll(ConfigFile(), mine);
  const auto read_only = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
  fs::permissions(ConfigFile(), read_only);
  const fs::path linked = root_ / "home" / "linked.conf";  // the same, reached through a link
  WriteAll(linked, mine);
  fs::permissions(linked, read_only);
  for (const bool through_link : {false, true}) {
    SCOPED_TRACE(through_link ? "through a link" : "the file itself");
    if (through_link) {
      fs::remove(ConfigFile());
      fs::create_symlink(linked, ConfigFile());
    }
    said_.clear();
    const DesktopRun run = Start({});
    EXPECT_EQ(run.command_line.options.volume, 20);
    Leave(run, Window(800, 600, 1, 2));
    const fs::path file = through_link ? linked : ConfigFile();
    EXPECT_EQ(ReadAll(file), mine);
    EXPECT_EQ(fs::status(file).permissions(), read_only);
    EXPECT_EQ(fs::is_symlink(ConfigFile()), through_link);
    const auto lines = SaidLines();
    ASSERT_EQ(lines.size(), 1u) << said_;
    EXPECT_NE(lines[0].find("the window's size and place were not kept"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("read-only"), std::string::npos) << lines[0];
    EXPECT_FALSE(fs::exists(file.string() + ".new"));
  }
}

TEST_F(PlayerHome, AFileThatCannotBeReadIsNamedAndNeverReplaced) {
  fs::create_directories(ConfigFile());  // a directory where the file should be
  const DesktopRun run = Start({});
  EXPECT_EQ(run.command_line.action, ParsedCommandLine::Action::Run);
  ASSERT_EQ(SaidLines().size(), 1u) << said_;
  EXPECT_NE(said_.find("cannot read " + ConfigFile().string()), std::string::npos) << said_;
  Leave(run, Window(800, 600, 1, 2));
  EXPECT_TRUE(fs::is_directory(ConfigFile()));
  EXPECT_EQ(SaidLines().size(), 1u) << said_;
}

TEST_F(PlayerHome, PicturesComeFromTheInstallWhenMissingOrOlder) {
  InstallPictures();
  const DesktopRun first = Start({});
  ASSERT_TRUE(first.cannot_run.empty()) << first.cannot_run;
  EXPECT_EQ(first.command_line.options.game_dir, GameDir());
  for (int n = 0; n < 4; ++n)
    EXPECT_EQ(ReadAll(GameDir() / ("KORVANE.OV" + std::to_string(n))), "new picture " + std::to_string(n));

  // An older copy is replaced; one the player changed since is kept; scores are not touched.
  const auto shipped_time = fs::last_write_time(Installed() / "KORVANE.OV1");
  WriteAll(GameDir() / "KORVANE.OV1", "old picture");
  fs::last_write_time(GameDir() / "KORVANE.OV1", shipped_time - std::chrono::hours(24));
  WriteAll(GameDir() / "KORVANE.OV2", "player's picture");
  fs::last_write_time(GameDir() / "KORVANE.OV2", shipped_time + std::chrono::hours(24));
  WriteAll(GameDir() / "KORVANE.SCR", "scores");
  Start({});
  EXPECT_EQ(ReadAll(GameDir() / "KORVANE.OV1"), "new picture 1");
  EXPECT_EQ(ReadAll(GameDir() / "KORVANE.OV2"), "player's picture");
  EXPECT_EQ(ReadAll(GameDir() / "KORVANE.SCR"), "scores");
  EXPECT_TRUE(said_.empty()) << said_;

  // A game directory given is used as it is.
  const fs::path own = root_ / "own";
  fs::create_directories(own);
  EXPECT_EQ(Start({"--dir", own.string()}).command_line.options.game_dir, own);
  EXPECT_TRUE(fs::is_empty(own));
}

TEST_F(PlayerHome, TheBuildTreesPicturesComeBeforeAnInstalledGames) {
  InstallPictures();
  const fs::path build = root_ / "build";
  for (int n = 0; n < 4; ++n) WriteAll(build / "pictures" / ("KORVANE.OV" + std::to_string(n)), "built");
  EXPECT_EQ(ShippedPicturesDir(build / "korvane", Installed()), build / "pictures");
  EXPECT_EQ(ShippedPicturesDir(Program(), ""), Installed());
  EXPECT_EQ(ShippedPicturesDir(root_ / "elsewhere" / "korvane", Installed()), Installed());
  EXPECT_EQ(ShippedPicturesDir(root_ / "elsewhere" / "korvane", root_ / "nowhere"), std::nullopt);
  // Without XDG_DATA_HOME (or with a relative one) the game lives under the home.
  env_.erase("XDG_DATA_HOME");
  EXPECT_EQ(DefaultGameDirectory(Env()), root_ / "home" / ".local" / "share" / "korvane");
  env_["XDG_DATA_HOME"] = "relative/data";
  EXPECT_EQ(DefaultGameDirectory(Env()), root_ / "home" / ".local" / "share" / "korvane");
  env_.erase("HOME");
  EXPECT_EQ(Start({}).cannot_run.find("HOME is not set") != std::string::npos, true);
}

TEST(DesktopOptions, MuteAndNoConfigAreOptionsToo) {
  const ParsedCommandLine cl = ParseDesktopCommandLine({"--mute", "--no-config"});
  ASSERT_EQ(cl.action, ParsedCommandLine::Action::Run);
  EXPECT_TRUE(cl.options.muted);
  EXPECT_FALSE(cl.use_settings);
  EXPECT_TRUE(ParseDesktopCommandLine({}).use_settings);
  EXPECT_EQ(ParseDesktopCommandLine({"--mute=yes"}).action, ParsedCommandLine::Action::Error);
  for (const char* option : {"--mute", "--no-config", "korvane.conf"}) {
    EXPECT_NE(UsageText().find(option), std::string::npos) << option;
  }
}

// ---- One table of settings: command line, file, --help, manual ---------------------------

// The words of a line of text or of the manual's source, split at blanks, quotes, bars and
// commas; the manual's "\-" read as "-".
std::vector<std::string> LineWords(std::string line) {
  for (size_t at; (at = line.find("\\-")) != std::string::npos;) line.erase(at, 1);
  for (char& c : line)
    if (c == '"' || c == '|' || c == ',') c = ' ';
  std::vector<std::string> words;
  std::istringstream in(line);
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

// The words of the first line of `text` whose first words are `head`.
std::optional<std::vector<std::string>> LineStarting(const std::string& text, const std::vector<std::string>& head) {
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    const auto words = LineWords(line);
    if (words.size() >= head.size() && std::equal(head.begin(), head.end(), words.begin())) return words;
  }
  return std::nullopt;
}

// An entry of the manual's section: a line ".B name", ".BI name ..." or ".BR name ...".
std::optional<std::vector<std::string>> ManualEntry(const std::string& manual, const std::string& section,
                                                    const std::string& name) {
  const size_t from = manual.find(".SH " + section + "\n");
  if (from == std::string::npos) return std::nullopt;
  const std::string text = manual.substr(from, manual.find("\n.SH ", from + 1) - from);
  for (const char* macro : {".B", ".BI", ".BR"})
    if (auto words = LineStarting(text, {macro, name})) return words;
  return std::nullopt;
}

bool Has(const std::vector<std::string>& words, std::string_view word) {
  return std::find(words.begin(), words.end(), word) != words.end();
}

// Words the setting takes, as a player would write them: every word, the ends of a range.
std::vector<std::string> WordsTaken(const Setting& s) {
  std::vector<std::string> words;
  if (s.kind == SettingKind::Words)
    for (const SettingWord& w : s.words) words.emplace_back(w.word);
  if (s.kind == SettingKind::Number) {
    words = {std::to_string(s.min), std::to_string(s.max)};
    if (!s.zero_word.empty()) words.emplace_back(s.zero_word);
  }
  if (s.kind == SettingKind::Switch) words = {"yes", "no"};
  return words;
}

TEST(SettingsTable, EverySettingIsOnTheCommandLineInTheFileInTheHelpAndInTheManual) {
  const std::string usage = UsageText();
  const std::string manual = ReadAll(KORVANE_SOURCE_DIR "/dist/korvane.6");
  const std::string readme = ReadAll(KORVANE_SOURCE_DIR "/README.md");
  for (const Setting& s : AllSettings()) {
    SCOPED_TRACE(std::string(s.option) + " " + std::string(s.key));
    ASSERT_FALSE(s.option.empty() && s.key.empty());
    std::vector<std::string> shown;  // what --help and the manual show after the option
    for (const std::string_view w : SettingShownWords(s)) shown.emplace_back(w);
    if (s.kind != SettingKind::Words) shown.clear();
    if (!s.value_name.empty()) shown.emplace_back(s.value_name);

    if (!s.option.empty()) {
      const std::string option(s.option);
      const auto help = LineStarting(usage, {option});
      const auto man = ManualEntry(manual, "OPTIONS", option);
      ASSERT_TRUE(help) << usage;
      ASSERT_TRUE(man) << "the manual's OPTIONS have no entry for it";
      for (const std::string& w : shown) {
        EXPECT_TRUE(Has(*help, w)) << w;
        EXPECT_TRUE(Has(*man, w)) << w;
      }
      EXPECT_NE(readme.find("`" + option), std::string::npos) << "README";

      // The command line takes it, and sets what the table says.
      std::vector<std::vector<std::string>> lines;
      for (const std::string& w : WordsTaken(s))
        if (s.kind != SettingKind::Switch) lines.push_back({option, w});
      if (s.kind == SettingKind::Path) lines.push_back({option, "some/where"});
      if (lines.empty()) lines.push_back({option});
      for (const auto& line : lines) {
        const ParsedCommandLine cl = ParseDesktopCommandLine(line);
        const Settings got{.options = cl.options};
        switch (s.kind) {
          case SettingKind::Help:
            EXPECT_EQ(cl.action, ParsedCommandLine::Action::Help);
            break;
          case SettingKind::Version:
            EXPECT_EQ(cl.action, ParsedCommandLine::Action::Version);
            break;
          case SettingKind::NoConfig:
            EXPECT_FALSE(cl.use_settings);
            break;
          case SettingKind::Path:
            EXPECT_EQ(got.options.*s.path, "some/where");
            break;
          case SettingKind::Switch:
            EXPECT_EQ(s.get(got), s.option_sets);
            EXPECT_NE(s.get(Settings{}), s.option_sets);
            break;
          case SettingKind::Words:
          case SettingKind::Number:
            EXPECT_EQ(s.get(got), SettingValue(s, line[1])) << line[1];
            break;
        }
        if (s.kind != SettingKind::Help && s.kind != SettingKind::Version) {
          EXPECT_EQ(cl.action, ParsedCommandLine::Action::Run) << cl.error;
        }
      }
      if (s.kind == SettingKind::Words || s.kind == SettingKind::Number) {
        EXPECT_EQ(ParseDesktopCommandLine({option, "wobble"}).action, ParsedCommandLine::Action::Error);
      }
    }

    if (!s.key.empty()) {
      const std::string key(s.key);
      EXPECT_TRUE(ManualEntry(manual, "FILES", key)) << "the manual's FILES do not name it";
      EXPECT_NE(readme.find("`" + key + "`"), std::string::npos) << "README";
      // Read: every word it takes, and a bad one named.
      for (const std::string& w : WordsTaken(s)) {
        const ParsedSettings read = ParseSettings(key + " = " + w + "\n");
        EXPECT_TRUE(read.faults.empty()) << w;
        EXPECT_EQ(s.get(read.settings), SettingValue(s, w)) << w;
        // The same word on the command line means the same.
        if (!s.option.empty() && s.kind != SettingKind::Switch) {
          const Settings from_option{.options = ParseDesktopCommandLine({std::string(s.option), w}).options};
          EXPECT_EQ(s.get(from_option), s.get(read.settings)) << w;
        }
      }
      EXPECT_EQ(ParseSettings(key + " = wobble\n").faults.size(), 1u);
      // Written: a player's new file says each value, and it reads back.
      for (const std::string& w : WordsTaken(s)) {
        Settings given{.window = Window(640, 480, 0, 0)};
        s.set(given, *SettingValue(s, w));
        const std::string text = SettingsText(given);
        const std::string line = key + " = " + SettingWordOf(s, *SettingValue(s, w)) + "\n";
        EXPECT_NE(text.find("\n" + line), std::string::npos) << text;
        EXPECT_EQ(s.get(ParseSettings(text).settings), *SettingValue(s, w)) << text;
        // The window's lines, and the speed and the mute the player set, are written again on
        // leaving; every other line is the player's.
        const LeftState left_state{.window = given.window,
                                   .speed_percent = given.options.speed_percent,
                                   .muted = given.options.muted};
        const std::string left = WithLeftState("# mine\n" + key + " = wobble\n", left_state);
        EXPECT_EQ(left.find("\n" + line) != std::string::npos, s.kept) << left;
        EXPECT_EQ(s.kept, s.window || key == "speed" || key == "mute");
      }
    }
  }
}

TEST(SettingsTable, TheCommandLineAndTheFileTakeTheSameWords) {
  struct Case {
    const char* key;
    const char* word;
    std::function<bool(const DesktopOptions&)> holds;
  };
  const auto aspect = [](Aspect a) { return [a](const DesktopOptions& o) { return o.aspect == a; }; };
  const Case cases[] = {
      {"aspect", "4:3", aspect(Aspect::FourThree)},
      {"aspect", "4/3", aspect(Aspect::FourThree)},
      {"aspect", "monitor", aspect(Aspect::FourThree)},
      {"aspect", "square", aspect(Aspect::Square)},
      {"aspect", "1:1", aspect(Aspect::Square)},
      {"scale", "auto", [](const DesktopOptions& o) { return o.scale == 0; }},
      {"scale", "16", [](const DesktopOptions& o) { return o.scale == 16; }},
      {"speaker", "raw", [](const DesktopOptions& o) { return o.speaker == SpeakerModel::Raw; }},
      {"volume", "0", [](const DesktopOptions& o) { return o.volume == 0; }},
      {"renderer", "accelerated", [](const DesktopOptions& o) { return o.renderer == RendererChoice::Accelerated; }},
      {"palette", "contrast", [](const DesktopOptions& o) { return o.palette == PaletteChoice::Contrast; }},
  };
  // Each starts from the other shape and another scale, so that every word changes something.
  DesktopOptions start;
  start.aspect = Aspect::Square;
  start.scale = 3;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " " + c.word);
    const std::string option = std::string("--") + c.key;
    const ParsedCommandLine cl = ParseDesktopCommandLine({option, c.word}, start);
    ASSERT_EQ(cl.action, ParsedCommandLine::Action::Run) << cl.error;
    EXPECT_TRUE(c.holds(cl.options));
    EXPECT_TRUE(c.holds(ParseDesktopCommandLine({option + "=" + c.word}, start).options));
    const ParsedSettings file =
        ParseSettings(std::string("aspect = square\nscale = 3\n") + c.key + " = " + c.word + "\n");
    EXPECT_TRUE(file.faults.empty());
    EXPECT_TRUE(c.holds(file.settings.options));
  }
  // A switch: an option without a value, yes or no (and their like) in the file.
  for (const bool on : {true, false}) {
    for (const char* word : on ? std::vector{"yes", "on", "true", "1"} : std::vector{"no", "off", "false", "0"}) {
      EXPECT_EQ(ParseSettings(std::string("mute = ") + word).settings.options.muted, on) << word;
      EXPECT_EQ(ParseSettings(std::string("mouse = ") + word).settings.options.mouse, on) << word;
    }
  }
  EXPECT_FALSE(ParseDesktopCommandLine({"--no-mouse"}).options.mouse);
  // Both name what they take.
  EXPECT_EQ(ParseDesktopCommandLine({"--aspect", "wide"}).error, "--aspect takes 4:3 or square, not 'wide'");
  EXPECT_EQ(ParseSettings("aspect = wide").faults.at(0).why, "aspect takes 4:3 or square");
  EXPECT_EQ(ParseDesktopCommandLine({"--scale", "0"}).error, "--scale takes auto or a whole number 1..16, not '0'");
  EXPECT_EQ(ParseSettings("renderer = gl").faults.at(0).why, "renderer takes auto, software or accelerated");
}

// ---- Leaving: the window's state kept, or why not -------------------------------------------

TEST_F(PlayerHome, SavingTheWindowTellsWrittenFromNotOursToReplace) {
  const WindowState w = Window(800, 600, 1, 2);
  std::string error;
  EXPECT_EQ(SaveLeftState(ConfigFile(), {.window = w}, &error), LeftSave::Written);
  EXPECT_EQ(ParseSettings(ReadAll(ConfigFile())).settings.window, w);
  EXPECT_EQ(SaveLeftState(ConfigFile(), {.window = w}, &error), LeftSave::Unchanged);
  EXPECT_EQ(SaveLeftState(ConfigFile(), {.window = Window(900, 600, 1, 2)}, &error), LeftSave::Written);
  // Something that is not a file the game can read is left as it is.
  fs::remove(ConfigFile());
  fs::create_directories(ConfigFile());
  EXPECT_EQ(SaveLeftState(ConfigFile(), {.window = w}, &error), LeftSave::NotOurs);
  EXPECT_TRUE(fs::is_directory(ConfigFile()));
  // A folder that cannot be made: the reason.
  fs::remove_all(root_ / "config");
  WriteAll(root_ / "config" / "korvane", "a file where the folder goes");
  EXPECT_EQ(SaveLeftState(ConfigFile(), {.window = w}, &error), LeftSave::Failed);
  EXPECT_NE(error.find("cannot make"), std::string::npos) << error;
}

TEST_F(PlayerHome, AFileMadeUnreadableWhileThePlayerPlayedIsNamedOnLeaving) {
  WriteAll(ConfigFile(), "volume = 20\n");
  const DesktopRun run = Start({});
  EXPECT_TRUE(said_.empty()) << said_;
  fs::remove(ConfigFile());
  fs::create_directories(ConfigFile());
  Leave(run, Window(800, 600, 1, 2));
  const auto lines = SaidLines();
  ASSERT_EQ(lines.size(), 1u) << said_;
  EXPECT_NE(lines[0].find(ConfigFile().string() + " cannot be read now"), std::string::npos) << lines[0];
  EXPECT_TRUE(fs::is_directory(ConfigFile()));
}

TEST(WindowPlace, ALeftWindowReturnsOnlyWhereADisplayStillShowsIt) {
  const DesktopRect two[] = {{0, 0, 1920, 1080}, {1920, 0, 1280, 1024}};
  struct Case {
    WindowState state;
    bool shown;
  };
  const Case cases[] = {
      {Window(800, 600, 100, 100), true},
      {Window(800, 600, 2000, 100), true},                               // on the second display
      {Window(800, 600, 3300, 100), false},                              // right of both
      {Window(800, 600, 100, -40), false},                               // its top above the desktop
      {Window(800, 600, 1700, 1060), false},                             // only its top edge shows
      {Window(800, 600, -550, 0), true},                                 // a quarter of it on the left
      {Window(800, 600, -700, 0), false},                                // an eighth
      {WindowState{.sized = true, .width = 800, .height = 600}, false},  // no place known
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.state.x) + "," + std::to_string(c.state.y));
    EXPECT_EQ(PlaceStillShown(c.state, two, 2), c.shown);
  }
  EXPECT_FALSE(PlaceStillShown(Window(800, 600, 100, 100), two, 0));
}

}  // namespace
}  // namespace korvane
