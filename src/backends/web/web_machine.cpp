#include "backends/web/web_machine.h"

#include <emscripten.h>

#include <algorithm>
#include <cmath>

#include "backends/present/screen_picture.h"
#include "board/board.h"
#include "state/board_order.h"
#include "view/board_choice.h"

namespace korvane {

// The page's side (web/page.js): Module.korvanePage. The bodies are JavaScript, which the
// C++ formatter must not touch.
// clang-format off
EM_ASYNC_JS(void, korvane_js_wait, (double ms), { await Module.korvanePage.wait(ms); });
EM_JS(void, korvane_js_present,
      (const uint8_t* rgba, int w, int h, int graphics, int rx, int ry, int rw, int rh, int fx, int fy), {
        Module.korvanePage.present(rgba, w, h, graphics, rx, ry, rw, rh, fx, fy);
      });
EM_JS(void, korvane_js_play, (const float* samples, int count, double start_s, int continues, double now_s), {
  Module.korvanePage.play(samples, count, start_s, continues, now_s);
});
EM_JS(void, korvane_js_input_wanted, (int kind, const char* keys, int squares, int clicks), {
  Module.korvanePage.inputWanted(kind, UTF8ToString(keys), squares !== 0, clicks !== 0);
});
EM_JS(double, korvane_js_time_of_day, (), {
  const d = new Date();
  return d.getHours() * 3600 + d.getMinutes() * 60 + d.getSeconds() + d.getMilliseconds() / 1000;
});
// clang-format on

WebMachine::WebMachine(std::filesystem::path game_dir, WebOptions options)
    : Machine(std::move(game_dir)),
      palette_(PresentationPalette(options.palette)),
      start_ms_(emscripten_get_now()),
      start_time_of_day_(std::clamp(korvane_js_time_of_day(), 0.0, 86399.999)) {
  Mouse().installed = options.mouse;
}

int64_t WebMachine::NowCycles() {
  clock_read_ = true;
  return replay_ ? replay_now_cycles_ : game_now_;
}

int64_t WebMachine::CatchUp(int64_t cycles) const {
  const int64_t real = Now();
  return real > cycles + kCyclesPerTick ? real : cycles;
}

int64_t WebMachine::Now() const {
  const double ms = emscripten_get_now() - start_ms_;
  return static_cast<int64_t>(std::floor(ms * static_cast<double>(kPitHz) / 1000.0));
}

int64_t WebMachine::FrameIndex() const {
  const double ms = emscripten_get_now() - start_ms_;
  return static_cast<int64_t>(std::floor(ms * kFramesPerSecond / 1000.0));
}

void WebMachine::Yield(double ms) {
  waiting_ = true;
  korvane_js_wait(ms < 0 ? -1 : ms);
  waiting_ = false;
}

void WebMachine::Deliver(std::function<void()> event) {
  if (waiting_) {
    event();
  } else {
    held_.push_back(std::move(event));
  }
}

bool WebMachine::DeliverHeld() {
  if (held_.empty()) return false;
  auto held = std::move(held_);
  held_.clear();
  for (auto& event : held) event();
  return true;
}

namespace {
constexpr double kLongestIdleMs = 1000;

double MsUntil(int64_t from_cycles, int64_t to_cycles) {
  return static_cast<double>(to_cycles - from_cycles) * 1000.0 / static_cast<double>(kPitHz);
}
}  // namespace

void WebMachine::SleepUntil(int64_t cycles) {
  if (replay_) return ReplayStep(false, cycles);
  DeliverHeld();
  for (;;) {
    Service();
    const int64_t now = Now();
    if (now >= cycles) break;
    double ms = MsUntil(now, cycles);
    if (shown_.Waiting(*this)) {
      const double frame_ms = 1000.0 / kFramesPerSecond;
      const double to_frame = (static_cast<double>(FrameIndex() + 1) * frame_ms) - (emscripten_get_now() - start_ms_);
      ms = std::min(ms, to_frame);
    }
    // Whole milliseconds, rounded up: a timer that fires just before the moment would cost a
    // second, shorter wait, which the browser may stretch to 4 ms.
    Yield(std::ceil(ms));
  }
  game_now_ = CatchUp(std::max(game_now_, cycles));
}

void WebMachine::IdlePoll() {
  // The game polls because it waits for the player: nothing it sees changes before an event,
  // or, when it reads the clock between its polls, before the next clock tick. So the page
  // sleeps until then (or, with a changed picture to show, until the next display frame).
  // While the game is busy a timer wakes it now and then all the same; while it waits for the
  // player only, nothing but an event of the page does (no timer at all).
  if (replay_) return ReplayStep(true, 0);
  const int64_t tick_end = (game_now_ / kCyclesPerTick + 1) * kCyclesPerTick;
  if (DeliverHeld()) {  // the game looks at them at once
    game_now_ = std::clamp(Now(), game_now_, tick_end);
    return;
  }
  Service();
  double ms = InputWantedNow().kind != InputWanted::Kind::Nothing ? -1 : kLongestIdleMs;
  const bool timed = clock_read_;
  if (timed) {
    // A timer may fire a fraction of a millisecond early: this one comes just after the tick.
    ms = std::max(0.0, std::ceil(MsUntil(Now(), tick_end)) + 1);
  }
  clock_read_ = false;
  if (shown_.Waiting(*this)) ms = ms < 0 ? 1000.0 / kFramesPerSecond : std::min(ms, 1000.0 / kFramesPerSecond);
  if (!timed || Now() < tick_end) Yield(ms);
  // Woken by an event, the clock stands where it came; else the tick has passed. A game that
  // does not watch the clock lets the time slept pass at once.
  const int64_t real = Now();
  game_now_ = timed ? (real >= tick_end ? CatchUp(tick_end) : std::max(game_now_, real)) : std::max(game_now_, real);
}

void WebMachine::Service() {
  if (!shown_.Waiting(*this)) return;
  if (shown_.PresentedIn(FrameIndex())) return;  // one present a display frame
  Present();
}

PixelRect WebMachine::CurrentPictureRect() const {
  const int sh = Mode() == ScreenMode::Graphics ? kScreenHeight : kTextPictureHeight;
  return PictureRect(canvas_w_, canvas_h_, kScreenWidth, sh, Aspect::FourThree);
}

void WebMachine::Present() {
  const bool graphics = Mode() == ScreenMode::Graphics;
  const bool pointer = graphics && Mouse().installed && Mouse().Visible();
  if (graphics) {
    ComposeGraphics(Display(), ShownPage(), page_colours_, picture_, palette_);
    if (pointer) DrawPointer(picture_, kScreenWidth, kScreenHeight, Mouse().X(), Mouse().Y());
  } else {
    ComposeText(Text(), picture_, palette_);
  }
  const int sw = kScreenWidth;
  const int sh = graphics ? kScreenHeight : kTextPictureHeight;
  ArgbToRgba(picture_, rgba_);
  const PixelRect rect = CurrentPictureRect();
  const SharpFactors f = SharpScaleFactors(rect, sw, sh);
  korvane_js_present(rgba_.data(), sw, sh, graphics ? 1 : 0, rect.x, rect.y, rect.w, rect.h, f.x, f.y);
  shown_.Shown(*this, FrameIndex());
}

void WebMachine::OnShownPageChanged() {
  // The page switched at a frame boundary: show it in this frame.
  shown_.Redraw();
  Present();
}

void WebMachine::OnSoundQueued(int64_t end_cycles) {
  const SoundChunk chunk = speaker_renderer_.Render(Sound(), end_cycles);
  if (chunk.samples.empty() || ReplayQuiet()) return;
  korvane_js_play(chunk.samples.data(), static_cast<int>(chunk.samples.size()), chunk.start_cycles / kPitHz,
                  chunk.continues ? 1 : 0, static_cast<double>(PaceNow()) / kPitHz);
}

bool WebMachine::Key(std::string_view code, char32_t character, WebKeyModifiers modifiers) {
  if (replay_) return false;  // the replay's keys are the page's
  const auto key = TranslateWebKey(code, character, modifiers);
  if (!key) return false;
  Deliver([this, k = *key] { Keyboard().Push(k); });
  return true;
}

GamePoint WebMachine::CanvasToGame(int canvas_x, int canvas_y) const {
  // The pointer lives on the graphics screen whatever is shown.
  const PixelRect rect = PictureRect(canvas_w_, canvas_h_, kScreenWidth, kScreenHeight, Aspect::FourThree);
  return WindowToGame(canvas_x, canvas_y, rect);
}

void WebMachine::Pointer(int canvas_x, int canvas_y) {
  if (!Mouse().installed || replay_) return;
  const GamePoint g = CanvasToGame(canvas_x, canvas_y);
  Mouse().OnMove(g.x, g.y);
}

bool WebMachine::ClickAsKeyPushed(int canvas_x, int canvas_y) {
  const GamePoint g = CanvasToGame(canvas_x, canvas_y);
  const Keystroke key = ClickAsKey(InputWantedNow(), g.x, g.y);
  if (key.character == 0) return false;
  Keyboard().Push(key);
  return true;
}

void WebMachine::Button(int button, int canvas_x, int canvas_y) {
  if (replay_) return;
  if (button == 0 && ClickAsKeyPushed(canvas_x, canvas_y)) return;
  if (!Mouse().installed) return;
  Pointer(canvas_x, canvas_y);
  if (button == 0 || button == 1) Mouse().OnPress(button);
}

int WebMachine::SquareUnder(int canvas_x, int canvas_y) const {
  const GamePoint g = CanvasToGame(canvas_x, canvas_y);
  int16_t column = 0, row = 0;
  SquareAtPixel(TheBoardGeometry(), g.x, g.y, column, row);
  if (column < 1 || column > kBoardColumns || row < 1 || row > kBoardRows) return 0;
  return column * 32 + row;
}

void WebMachine::Touch(TouchPhase phase, int canvas_x, int canvas_y) {
  if (replay_) return;
  const InputWanted& wanted = InputWantedNow();
  const bool on_board = wanted.kind == InputWanted::Kind::Commands && wanted.clicks && Mouse().installed;
  if (!on_board) {
    touched_square_ = 0;
    if (phase == TouchPhase::Down) Button(0, canvas_x, canvas_y);
    return;
  }
  const int square = SquareUnder(canvas_x, canvas_y);
  switch (phase) {
    case TouchPhase::Down:
      second_tap_ = square != 0 && square == touched_square_;
      dragged_ = false;
      down_square_ = square;
      touched_square_ = square;
      Pointer(canvas_x, canvas_y);
      break;
    case TouchPhase::Move:
      if (square != down_square_) dragged_ = true;
      touched_square_ = square;
      Pointer(canvas_x, canvas_y);
      break;
    case TouchPhase::Up:
      if (second_tap_ && !dragged_ && square == down_square_) {
        Button(0, canvas_x, canvas_y);
        touched_square_ = 0;
      }
      second_tap_ = false;
      break;
  }
}

void WebMachine::OnInputWanted(const InputWanted& what) {
  if (replay_) return;  // a replay wants nothing of the player
  korvane_js_input_wanted(static_cast<int>(what.kind), what.keys.c_str(), what.squares ? 1 : 0, what.clicks ? 1 : 0);
}

void WebMachine::Resize(int canvas_w, int canvas_h) {
  canvas_w_ = std::max(1, canvas_w);
  canvas_h_ = std::max(1, canvas_h);
  shown_.RedrawWhole();
}

}  // namespace korvane
