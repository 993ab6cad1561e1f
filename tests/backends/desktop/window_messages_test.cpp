// The window's own messages, read from the machine in this process: the answer to Ctrl+F8 with
// and without a sound device to mute, and the message box when the pictures are missing. Runs
// inside the DesktopSmoke test's virtual X server.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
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

void PressCtrlF8(DesktopMachine& machine) {
  SDL_Event event{};
  event.type = SDL_KEYDOWN;
  event.key.state = SDL_PRESSED;
  event.key.keysym.scancode = SDL_SCANCODE_F8;
  event.key.keysym.sym = SDLK_F8;
  event.key.keysym.mod = KMOD_LCTRL;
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
