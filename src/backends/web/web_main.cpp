// KORVANE in a web page: the game on the browser machine, its directory in the browser's
// persistent store. The page (web/page.js) reports its events through the functions below.
#include <emscripten.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "backends/replay/recording.h"
#include "backends/replay/replay_files.h"
#include "backends/present/help_picture.h"
#include "backends/present/screen_picture.h"
#include "backends/replay/recorded_session.h"
#include "backends/web/web_files.h"
#include "backends/web/web_machine.h"
#include "game/program_start.h"
#include "platform/os.h"
#include "platform/pacing_sequence.h"
#include "view/board_choice.h"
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
// The recording the page was opened to replay (web/replay.js), and the checkpoint to run on
// to; nothing when it was opened to play.
EM_JS(char*, korvane_js_replay_asked, (int* run_to), {
  const asked = Module.korvaneReplay ? Module.korvaneReplay.asked() : null;
  if (!asked) return 0;
  HEAP32[run_to >> 2] = asked.runTo;
  const size = lengthBytesUTF8(asked.text) + 1;
  const text = _malloc(size);
  stringToUTF8(asked.text, text, size);
  return text;
});
EM_JS(void, korvane_js_replay_refused, (const char* why), { Module.korvaneReplay.refused(UTF8ToString(why)); });
// clang-format on

// ?palette=contrast, or the EGA's colours.
korvane::PaletteChoice PaletteWanted() {
  return korvane_js_contrast_wanted() != 0 ? korvane::PaletteChoice::Contrast : korvane::PaletteChoice::Classic;
}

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

korvane::WebOptions PageOptions() {
  return {.mouse = korvane_js_mouse_wanted() != 0, .palette = PaletteWanted()};
}

void FitCanvas(korvane::WebMachine& m) {
  int wh[2] = {640, 480};
  korvane_js_canvas_size(wh);
  m.Resize(wh[0], wh[1]);
}

// Why a recording is refused, as the window says it without the file's name.
std::string Refusal(const korvane::ParsedRecording& parsed) {
  return "line " + std::to_string(parsed.error_line) + ": " + parsed.error;
}

// A recording played in the page, in a game directory of its own outside the browser's store
// (the pictures that came with the page, the files the recording holds): the player's score
// board, saved game and recordings are never touched. It never returns once it plays.
int ReplayInPage(const std::string& text, int run_to) {
  const korvane::ParsedRecording parsed = korvane::ParseRecording(text);
  if (!parsed.recording) {
    korvane_js_replay_refused(Refusal(parsed).c_str());
    return 2;
  }
  const korvane::ReplayFiles files("/pictures", parsed.recording->start);
  if (!files.Ready()) {
    korvane_js_replay_refused(files.Error().c_str());
    return 1;
  }
  korvane::WebMachine m(files.Dir(), PageOptions());
  FitCanvas(m);
  machine = &m;
  m.PlayRecording(*parsed.recording);
  m.RunReplayTo(run_to);
  m.FinishReplay(korvane::ProgramStart(m));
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

// The replay's controls: command as WebMachine::ReplayCommand, with the speed for Speed.
EMSCRIPTEN_KEEPALIVE void korvane_replay_steer(int command, int speed) {
  using Command = korvane::WebMachine::ReplayCommand;
  if (machine && command >= 0 && command <= static_cast<int>(Command::GameStart)) {
    machine->SteerReplay(static_cast<Command>(command), speed);
  }
}

// Why the page cannot replay the recording `text`, read as the replay reads it ("line 12:
// bad poll record: ..."); empty when it can.
EMSCRIPTEN_KEEPALIVE const char* korvane_recording_refusal(const char* text) {
  static std::string why;
  const korvane::ParsedRecording parsed = korvane::ParseRecording(text);
  why = parsed.recording ? "" : Refusal(parsed);
  return why.c_str();
}

// The help the page shows over the game (web/help.js): the introduction picture from the game
// directory with the page's keys under it, as RGBA, its size in wh; null when it cannot be read.
// Made once, in memory of its own: the game's display memory never holds it.
EMSCRIPTEN_KEEPALIVE const uint8_t* korvane_help(int* wh) {
  static std::vector<uint8_t> rgba;
  static int height = 0;
  if (rgba.empty()) {
    constexpr std::array<std::string_view, 2> kPageKeyLines = {
        "F1 OR HELP SHOWS THIS PAGE  F11 OR ALT+ENTER FULL SCREEN",
        "ANY KEY OR CLICK GOES BACK TO THE GAME",
    };
    static_assert(korvane::FitUnderThePicture(kPageKeyLines));
    const auto file = korvane::GameFiles(korvane::kPageGameDir).Read(korvane::kHelpPictureFile);
    const auto& palette = korvane::PresentationPalette(PaletteWanted());
    const auto help = file ? korvane::ComposeHelp(*file, kPageKeyLines, palette) : std::nullopt;
    if (!help) return nullptr;
    height = help->height;
    korvane::ArgbToRgba(help->argb, rgba);
  }
  wh[0] = korvane::HelpPicture::kWidth;
  wh[1] = height;
  return rgba.data();
}

// The plate of board `number` (1..7) on the board choice's picture, in game pixels: corner 0 and
// 1 its left and top, 2 and 3 its right and bottom (both inside it); -1 for no such board.
EMSCRIPTEN_KEEPALIVE int korvane_board_plate(int number, int corner) {
  if (number < 1 || number > static_cast<int>(korvane::kBoardChoiceKeys.size())) return -1;
  const korvane::ChoicePlate p = korvane::ChoicePlateOf(number);
  const std::array<int, 4> corners = {p.x1, p.y1, p.x2, p.y2};
  return corner >= 0 && corner < 4 ? corners[static_cast<size_t>(corner)] : -1;
}

}  // extern "C"

int main() {
  int run_to = 0;
  if (char* asked = korvane_js_replay_asked(&run_to)) {
    const std::string text = asked;
    std::free(asked);
    const int code = ReplayInPage(text, run_to);
    korvane_js_ended(code);
    return code;
  }
  korvane::WebMachine m(korvane::kPageGameDir, PageOptions());
  FitCanvas(m);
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
