// The window's own messages, read from the machine in this process: the answer to Ctrl+F8 with
// and without a sound device to mute. Runs inside the DesktopSmoke test's virtual X server.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "backends/desktop/desktop_machine.h"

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

}  // namespace
}  // namespace korvane
