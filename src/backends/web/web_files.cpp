#include "backends/web/web_files.h"

#include <emscripten.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>

#include "backends/replay/recorded_session.h"
#include "platform/game_files.h"
#include "records/brought_in_file.h"

namespace korvane {

namespace {

RecordedSession* recorded = nullptr;

}  // namespace

void SetRecordedSession(RecordedSession* session) { recorded = session; }

}  // namespace korvane

extern "C" {

// The most bytes the file `name` may hold when brought in; 0 for a name that cannot be.
EMSCRIPTEN_KEEPALIVE double korvane_largest_brought_in(const char* name) {
  const auto largest = korvane::LargestBroughtIn(name);
  return largest ? static_cast<double>(*largest) : 0;
}

// Brings in the file at `from` (outside the store) as the game's `name`; 1 when it was, 0 when
// it was refused. `message` says which, and why. The page writes its store afterwards (this
// runs between two of the game's steps, where nothing may wait).
EMSCRIPTEN_KEEPALIVE int korvane_bring_in(const char* name, const char* from, char* message, int message_size) {
  std::string said;
  const bool ok = korvane::BringIn(korvane::GameFiles(korvane::kPageGameDir), name, from, said, [name] {
    if (!korvane::recorded || korvane::recorded->Stopped()) return;
    // The store is written by the page once this returns.
    auto after = std::exchange(korvane::recorded->after_keep, nullptr);
    korvane::recorded->Stop();
    korvane::recorded->after_keep = std::move(after);
    std::printf("korvane: %s changed from outside: the recording of this visit ends here\n", name);
  });
  const int n = std::max(0, std::min(message_size - 1, static_cast<int>(said.size())));
  said.copy(message, static_cast<size_t>(n));
  message[n] = '\0';
  return ok ? 1 : 0;
}

}  // extern "C"
