// The desktop machine waiting for a key with a gamepad connected and idle (SDL's virtual pad),
// until SIGTERM: window_bench.sh measures its wake-ups and CPU beside the same wait with no pad
// (--no-gamepad). A connected pad must not make the machine poll.
#include <csignal>
#include <cstdio>
#include <optional>

#include "backends/desktop/desktop_machine.h"
#include "desktop_bench.h"
#include "support/virtual_pad.h"

namespace korvane {

int RunPadWait(const DesktopOptions& options) {
  std::signal(SIGTERM, [](int) { DesktopMachine::RequestStop(); });
  std::signal(SIGINT, [](int) { DesktopMachine::RequestStop(); });
  DesktopMachine machine(options);
  std::optional<test::VirtualPad> pad;
  if (options.gamepad) {
    pad.emplace("KORVANE bench pad");
    if (!pad->Plugged()) {
      std::fprintf(stderr, "korvane_desktop_bench: no virtual pad: %s\n", SDL_GetError());
      return 1;
    }
  }
  machine.SetGraphicsMode();
  int code = 0;
  try {
    machine.WaitKeyFrom("1234567");
  } catch (const MachineStop& stop) {
    code = stop.exit_code;
  }
  const auto& stats = machine.Stats();
  std::fprintf(stderr, "korvane_desktop_bench: %s: %lld presents, %lld wakes, %lld sleeps until input\n",
               pad ? "a pad connected" : "no pad", static_cast<long long>(stats.presents),
               static_cast<long long>(stats.wakes), static_cast<long long>(stats.deep_sleeps));
  return code;
}

}  // namespace korvane
