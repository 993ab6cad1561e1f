#include "backends/web/web_files.h"

#include <emscripten.h>

#include <cstdio>
#include <string>
#include <utility>

#include "backends/replay/recorded_session.h"
#include "backends/web/web_machine.h"
#include "platform/game_files.h"
#include "records/brought_in_file.h"

namespace korvane {

namespace {

// clang-format off
EM_JS(void, korvane_js_brought_in, (int ok, const char* message), {
  Module.korvanePage.broughtIn(ok !== 0, UTF8ToString(message));
});
// clang-format on

WebMachine* game_machine = nullptr;
RecordedSession* recorded = nullptr;

void BringInNow(const std::string& name, const std::string& from) {
  std::string said;
  const bool ok = BringIn(GameFiles(kPageGameDir), name, from, said, [&name] {
    if (!recorded || recorded->Stopped()) return;
    // The page writes the store once the file is in.
    auto after = std::exchange(recorded->after_keep, nullptr);
    recorded->Stop();
    recorded->after_keep = std::move(after);
    std::printf("korvane: %s changed from outside: the recording of this visit ends here\n", name.c_str());
  });
  korvane_js_brought_in(ok ? 1 : 0, said.c_str());
}

}  // namespace

void SetPageGame(WebMachine* machine, RecordedSession* session) {
  game_machine = machine;
  recorded = session;
}

}  // namespace korvane

extern "C" {

// The most bytes the file `name` may hold when brought in; 0 for a name that cannot be.
EMSCRIPTEN_KEEPALIVE double korvane_largest_brought_in(const char* name) {
  const auto largest = korvane::LargestBroughtIn(name);
  return largest ? static_cast<double>(*largest) : 0;
}

// Brings in the file at `from` (outside the store) as the game's `name`; the answer comes
// through Module.korvanePage.broughtIn(ok, message). While the game runs it is done in the
// game's own flow at its next wait (the page wakes it), never from here: the game's flow is
// suspended now, and nothing of any size may run beside it.
EMSCRIPTEN_KEEPALIVE void korvane_bring_in(const char* name, const char* from) {
  std::string file(name), path(from);
  if (korvane::game_machine) {
    korvane::game_machine->RunInGame(
        [file = std::move(file), path = std::move(path)] { korvane::BringInNow(file, path); });
  } else {
    korvane::BringInNow(file, path);
  }
}

}  // extern "C"
