// The window's own messages, read from the machine in this process: the answer to Ctrl+F8 with
// and without a sound device to mute, the help at F1, and the message box when the pictures are
// missing. Runs
// inside the DesktopSmoke test's virtual X server.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "backends/desktop/desktop_machine.h"
#include "backends/desktop/desktop_main.h"
#include "game/program_start.h"

namespace korvane {
namespace {

bool InsideXvfb() { return std::getenv("KORVANE_SMOKE_INNER") != nullptr; }

// SDL_AUDIODRIVER for as long as it lives, then as it was.
class AudioDriver {
 public:
  explicit AudioDriver(const char* name) {
    if (const char* was = std::getenv("SDL_AUDIODRIVER")) was_ = was;
    setenv("SDL_AUDIODRIVER", name, 1);
  }
  ~AudioDriver() {
    if (was_) {
      setenv("SDL_AUDIODRIVER", was_->c_str(), 1);
    } else {
      unsetenv("SDL_AUDIODRIVER");
    }
  }

 private:
  std::optional<std::string> was_;
};

// A key press as the window system gives it, with the text it types (if any), then handled.
void PressKey(DesktopMachine& machine, SDL_Scancode scancode, Uint16 mod = KMOD_NONE, const char* text = nullptr) {
  SDL_Event event{};
  event.type = SDL_KEYDOWN;
  event.key.state = SDL_PRESSED;
  event.key.keysym.scancode = scancode;
  event.key.keysym.sym = SDL_GetKeyFromScancode(scancode);
  event.key.keysym.mod = mod;
  ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
  if (text) {
    SDL_Event typed{};
    typed.type = SDL_TEXTINPUT;
    SDL_strlcpy(typed.text.text, text, sizeof typed.text.text);
    ASSERT_EQ(SDL_PushEvent(&typed), 1) << SDL_GetError();
  }
  machine.Service();
}

void PressCtrlF8(DesktopMachine& machine) { PressKey(machine, SDL_SCANCODE_F8, KMOD_LCTRL); }

void Click(DesktopMachine& machine, Uint8 button) {
  SDL_Event event{};
  event.type = SDL_MOUSEBUTTONDOWN;
  event.button.button = button;
  event.button.state = SDL_PRESSED;
  event.button.x = 320;
  event.button.y = 240;
  ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
  machine.Service();
}

TEST(DesktopSmokeInner, CtrlF8SaysWhenThereIsNoSoundDeviceToMute) {
  if (!InsideXvfb()) GTEST_SKIP() << "runs inside the DesktopSmoke test's X server";
  struct Case {
    const char* driver;
    int volume;
    const char* first;
    const char* second;
    std::optional<bool> mute_kept;  // what the settings file is given on leaving
  };
  const Case cases[] = {
      // A driver that does not exist: no device could be opened, and the mute stays as it was.
      {"no-such-driver", 50, "NO SOUND DEVICE", "NO SOUND DEVICE", std::nullopt},
      {"dummy", 50, "SOUND MUTED", "SOUND ON", false},
      // No device was asked for at volume 0: the mute is the player's all the same.
      {"dummy", 0, "SOUND MUTED", "SOUND ON", false},
  };
  const auto dir = std::filesystem::temp_directory_path() / ("korvane-messages-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.driver) + " at volume " + std::to_string(c.volume));
    const AudioDriver driver(c.driver);
    DesktopOptions options;
    options.game_dir = dir;
    options.scale = 1;
    options.volume = c.volume;
    DesktopMachine machine(options);
    EXPECT_EQ(machine.WindowMessage(), "");
    PressCtrlF8(machine);
    EXPECT_EQ(machine.WindowMessage(), c.first);
    PressCtrlF8(machine);
    EXPECT_EQ(machine.WindowMessage(), c.second);
    EXPECT_EQ(machine.MuteSetByPlayer(), c.mute_kept);
  }
  std::filesystem::remove_all(dir);
}

// Both pages of display memory as they stand.
std::vector<uint8_t> BothPages(const DesktopMachine& machine) {
  std::vector<uint8_t> both, page;
  for (const int32_t offset : {kPage0, kPage1}) {
    machine.Display().CopyPage(offset, page);
    both.insert(both.end(), page.begin(), page.end());
  }
  return both;
}

// The newest screenshot in `folder`, read whole, once the machine has presented it.
std::vector<uint8_t> NextScreenshot(DesktopMachine& machine, const std::filesystem::path& folder) {
  std::error_code ec;
  for (int k = 0; k < 200; ++k) {
    machine.WaitTicks(1);
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
      std::ifstream in(entry.path(), std::ios::binary);
      std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      std::filesystem::remove(entry.path(), ec);
      return bytes;
    }
  }
  return {};
}

// F1 puts the help over the picture until any key or click; the game hears none of those presses,
// its display memory stays as it was, its clock runs on under the help, and a screenshot taken
// under it shows the game alone. The window's own keys still work under the help.
TEST(DesktopSmokeInner, F1ShowsTheHelpUntilAnyKeyOrClickAndTheGameHearsNone) {
  if (!InsideXvfb()) GTEST_SKIP() << "runs inside the DesktopSmoke test's X server";
  const auto dir = std::filesystem::temp_directory_path() / ("korvane-help-" + std::to_string(getpid()));
  const auto shots = dir / "shots";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(shots);
  std::filesystem::copy_file(std::filesystem::path(KORVANE_BINARY_DIR) / "pictures" / "KORVANE.OV1",
                             dir / "KORVANE.OV1");
  setenv("XDG_PICTURES_DIR", shots.c_str(), 1);
  DesktopOptions options;
  options.game_dir = dir;
  options.scale = 1;
  options.mouse = true;
  DesktopMachine machine(options);
  machine.SetGraphicsMode();
  machine.FillRect(0, 0, 639, 349, 1);
  machine.TextAtCell("BLUE'S TURN", 5, 5, 14, 1);
  machine.ShowPage(kPage0);
  const std::vector<uint8_t> pages = BothPages(machine);
  PressKey(machine, SDL_SCANCODE_F5, KMOD_LCTRL);
  const std::vector<uint8_t> game_alone = NextScreenshot(machine, shots);
  ASSERT_FALSE(game_alone.empty()) << "no screenshot of the game";

  struct Case {
    const char* what;
    std::function<void()> press;
  };
  const Case cases[] = {
      {"Esc", [&] { PressKey(machine, SDL_SCANCODE_ESCAPE); }},
      {"Space", [&] { PressKey(machine, SDL_SCANCODE_SPACE, KMOD_NONE, " "); }},
      {"P", [&] { PressKey(machine, SDL_SCANCODE_P, KMOD_NONE, "p"); }},
      {"Enter", [&] { PressKey(machine, SDL_SCANCODE_RETURN); }},
      {"F1 again", [&] { PressKey(machine, SDL_SCANCODE_F1); }},
      {"a left click", [&] { Click(machine, SDL_BUTTON_LEFT); }},
      {"a right click", [&] { Click(machine, SDL_BUTTON_RIGHT); }},
  };
  bool first = true;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PressKey(machine, SDL_SCANCODE_F1);
    ASSERT_TRUE(machine.HelpOnView());
    if (first) {
      // The window's keys under the help: the mute answers and a screenshot shows the game alone.
      PressCtrlF8(machine);
      EXPECT_EQ(machine.WindowMessage(), "SOUND MUTED");
      PressKey(machine, SDL_SCANCODE_LCTRL, KMOD_LCTRL);
      PressKey(machine, SDL_SCANCODE_F5, KMOD_LCTRL);
      EXPECT_TRUE(NextScreenshot(machine, shots) == game_alone) << "the screenshot under the help is not the game's";
      EXPECT_TRUE(machine.HelpOnView());
      first = false;
    }
    const int64_t before = machine.NowCycles();
    machine.WaitTicks(3);
    EXPECT_GE(machine.NowCycles() - before, 3 * kCyclesPerTick - kCyclesPerTick) << "the clock stood under the help";
    EXPECT_TRUE(machine.HelpOnView());
    c.press();
    EXPECT_FALSE(machine.HelpOnView());
    EXPECT_EQ(machine.Keyboard().Size(), 0u) << "the game heard a key";
    EXPECT_EQ(machine.Mouse().Presses(0) + machine.Mouse().Presses(1), 0) << "the game heard a click";
    EXPECT_TRUE(BothPages(machine) == pages) << "display memory changed";
  }
  unsetenv("XDG_PICTURES_DIR");
  std::filesystem::remove_all(dir);
}

// What the message box was asked to show, and whether the game had ended by then.
struct BoxShown {
  int count = 0;
  Uint32 flags = 0;
  std::string title, text;
  bool after_the_game = false;
  bool over_the_window = false;
};
BoxShown box_shown;
bool game_ended = false;

int ReadTheBox(Uint32 flags, const char* title, const char* text, SDL_Window* window) {
  ++box_shown.count;
  box_shown = {box_shown.count, flags, title, text, game_ended, window != nullptr};
  return 0;
}

TEST(DesktopSmokeInner, WithThePicturesMissingAMessageBoxNamesTheFolderAfterTheTextScreen) {
  if (!InsideXvfb()) GTEST_SKIP() << "runs inside the DesktopSmoke test's X server";
  const auto dir = std::filesystem::temp_directory_path() / ("korvane-no-pictures-" + std::to_string(getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const auto shown_by = DesktopMachine::show_message_box;
  DesktopMachine::show_message_box = &ReadTheBox;
  box_shown = {};
  game_ended = false;
  // The game's own start: its text screen names the files for 7 s of game time (here 1.75 s).
  const Program game = [](Machine& m) {
    const int code = ProgramStart(m);
    game_ended = true;
    return code;
  };
  std::vector<std::string> args = {"korvane", "--dir", dir.string(), "--no-config", "--scale", "1", "--speed", "400"};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  EXPECT_EQ(RunDesktop(static_cast<int>(argv.size()), argv.data(), game), 1);
  DesktopMachine::show_message_box = shown_by;
  EXPECT_EQ(box_shown.count, 1);
  EXPECT_TRUE(box_shown.after_the_game);
  EXPECT_TRUE(box_shown.over_the_window);
  EXPECT_EQ(box_shown.flags, static_cast<Uint32>(SDL_MESSAGEBOX_ERROR));
  EXPECT_EQ(box_shown.title, "KORVANE: the pictures are missing");
  const std::string folder = std::filesystem::absolute(dir).lexically_normal().string();
  for (const std::string& part : {folder, std::string("KORVANE.OV0, KORVANE.OV1, KORVANE.OV2, KORVANE.OV3"),
                                  std::string("./play"), std::string("--dir")}) {
    EXPECT_NE(box_shown.text.find(part), std::string::npos) << part << " in\n" << box_shown.text;
  }
  // With the pictures there, no box.
  EXPECT_FALSE(MissingPicturesBoxText(KORVANE_BINARY_DIR "/pictures"));
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace korvane
