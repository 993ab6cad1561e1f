// KORVANE in a web page: the game on the browser machine, its directory in the browser's
// persistent store. The page (web/page.js) reports its events through the functions below.
#include <emscripten.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <optional>
#include <string>

#include "backends/replay/recorded_session.h"
#include "backends/web/web_files.h"
#include "backends/web/web_machine.h"
#include "game/program_start.h"
#include "platform/os.h"
#include "platform/pacing_sequence.h"
#include "platform/types.h"

namespace {

korvane::WebMachine* machine = nullptr;

// The page's side, in JavaScript, which the C++ formatter must not touch.
// clang-format off
EM_JS(int, korvane_js_mouse_wanted, (), { return Module.korvanePage.mouseWanted() ? 1 : 0; });
EM_JS(int, korvane_js_contrast_wanted, (), { return Module.korvanePage.contrastWanted() ? 1 : 0; });
EM_JS(int, korvane_js_pacing_seconds, (), { return Module.korvanePage.pacingSeconds(); });
EM_JS(void, korvane_js_canvas_size, (int* wh), {
  const s = Module.korvanePage.canvasSize();
  HEAP32[wh >> 2] = s[0];
  HEAP32[(wh >> 2) + 1] = s[1];
});
EM_ASYNC_JS(int, korvane_js_flush_store, (char* error, int error_size), {
  const message = await Module.korvanePage.flushStore();
  if (message === "") return 1;
  stringToUTF8(message, error, error_size);
  return 0;
});
EM_JS(void, korvane_js_ended, (int code), { Module.korvanePage.ended(code); });
// clang-format on

// A fixed sequence of the game's kinds of waits, measured against the clock: how late each
// wait ends after its tick boundary (for the pacing figures of bench/web).
int RunPacing(korvane::WebMachine& m, int seconds) {
  using korvane::kCyclesPerTick;
  m.SetGraphicsMode();
  double worst_ms = 0, sum_ms = 0;
  int over_a_frame = 0;
  const korvane::PacingRun run = korvane::RunPacingSequence(m, seconds, [&](int, int16_t, int64_t tick) {
    const double late_ms = static_cast<double>(m.RealCycles() - tick * kCyclesPerTick) * 1000.0 / korvane::kPitHz;
    worst_ms = std::max(worst_ms, late_ms);
    if (late_ms > 1000.0 / korvane::kFramesPerSecond) ++over_a_frame;
    sum_ms += late_ms;
  });
  std::printf(
      "pacing: %d waits over %.1f s; worst %.3f ms after its tick, mean %.3f ms; %d over a display frame; "
      "%d slipped a tick\n",
      run.waits, static_cast<double>(run.ticks) / korvane::kTicksPerSecond, worst_ms, sum_ms / std::max(1, run.waits),
      over_a_frame, run.slips);
  return 0;
}

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE int korvane_key(const char* code, int character, int shift, int ctrl, int alt, int alt_gr,
                                     int num_lock) {
  if (!machine) return 0;
  const korvane::WebKeyModifiers modifiers{shift != 0, ctrl != 0, alt != 0, alt_gr != 0, num_lock != 0};
  return machine->Key(code, static_cast<char32_t>(character), modifiers) ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE void korvane_pointer(int x, int y) {
  if (machine) machine->Deliver([x, y] { machine->Pointer(x, y); });
}

EMSCRIPTEN_KEEPALIVE void korvane_button(int button, int x, int y) {
  if (machine) machine->Deliver([button, x, y] { machine->Button(button, x, y); });
}

// phase: 0 the finger goes down, 1 it moves, 2 it is lifted.
EMSCRIPTEN_KEEPALIVE void korvane_touch(int phase, int x, int y) {
  if (!machine || phase < 0 || phase > 2) return;
  machine->Deliver([phase, x, y] { machine->Touch(static_cast<korvane::WebMachine::TouchPhase>(phase), x, y); });
}

EMSCRIPTEN_KEEPALIVE void korvane_resize(int w, int h) {
  if (machine) machine->Resize(w, h);
}

}  // extern "C"

int main() {
  korvane::WebMachine m(korvane::kPageGameDir,
                        {.mouse = korvane_js_mouse_wanted() != 0,
                         .palette = korvane_js_contrast_wanted() != 0 ? korvane::PaletteChoice::Contrast
                                                                      : korvane::PaletteChoice::Classic});
  int wh[2] = {640, 480};
  korvane_js_canvas_size(wh);
  m.Resize(wh[0], wh[1]);
  // Every replacement of the score board or the saved game ends with the store written.
  m.Files().flush_store = [](std::string* error) {
    char message[256] = "";
    if (korvane_js_flush_store(message, sizeof message)) return true;
    if (error) *error = message;
    return false;
  };
  machine = &m;
  const int pacing = korvane_js_pacing_seconds();
  // Every game is recorded as the window records it, into the store.
  std::optional<korvane::RecordedSession> recorded;
  if (pacing <= 0) {
    recorded.emplace(m, korvane::kPageGameDir, korvane::os::LocalTime(std::time(nullptr)), korvane::kVersionText);
    recorded->after_keep = [&m](const std::string&) {
      std::string error;
      if (!m.Files().flush_store(&error)) std::printf("korvane: the recording is not kept: %s\n", error.c_str());
    };
    recorded->complain = [](const std::filesystem::path& file, const std::string& error) {
      std::printf("korvane: cannot keep the recording %s: %s\n", file.c_str(), error.c_str());
    };
    korvane::SetPageGame(&m, &*recorded);
  }
  const int code = pacing > 0 ? RunPacing(m, pacing) : korvane::ProgramStart(m);
  korvane::SetPageGame(nullptr, nullptr);
  if (recorded) recorded->Keep(code);
  m.DeliverHeld();  // a file brought in as the program ended
  m.Present();      // the screen the program leaves
  machine = nullptr;
  korvane_js_ended(code);
  return code;
}
