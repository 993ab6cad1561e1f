/*
 * Carries out the game's requests on display memory, keyboard, mouse, clock and speaker, and
 * leaves the passing of time to the hooks SleepUntil and IdlePoll. Board graphics work on page 0,
 * while text, boxes and pictures go to the current draw page, so SetDrawPage matters only to the
 * latter. Waits turn a count of ticks, lines or frames into an absolute clock cycle and sleep
 * until it. The counter empty_polls_ ties input to time: a long run of empty polls lets time pass,
 * and input or a wait starts the run again.
 */
#include "platform/machine.h"

#include <algorithm>
#include <cmath>

#include "platform/fonts.h"
#include "platform/pcx.h"

namespace korvane {

namespace {
// A loop that polls more often than this in a row is waiting for input; fewer polls (the
// game discards up to ten typed-ahead keys that way) take no time, as on the PC.
constexpr int kPollsBeforeIdle = 10;
}  // namespace

Machine::Machine(std::filesystem::path game_dir) : files_(std::move(game_dir)) {}

// ---- Display pages and pictures ---------------------------------------------------------

void Machine::SetDrawPage(int32_t page_offset) { draw_page_ = page_offset; }

void Machine::SleepUntilFrameBoundary() {
  const int64_t now = NowCycles();
  // The next 60 Hz boundary strictly after now: a clock standing exactly on one waits for the
  // following one. Adding 59 before the division by 60 rounds up, so the sleep does not aim before
  // the boundary.
  const int64_t frame = (now * 60) / kPitHz + 1;
  SleepUntil((frame * kPitHz + 59) / 60);
}

void Machine::ShowPage(int32_t page_offset) {
  empty_polls_ = 0;
  // The sleep comes first, so shown_page_ and the hook change at the boundary and not in the
  // middle of a frame.
  SleepUntilFrameBoundary();
  shown_page_ = page_offset;
  OnShownPageChanged();
}

int Machine::LoadPicture(std::string_view file_name, int16_t x, int16_t y) {
  // The name is cut to 127 characters before the read. A failed read draws nothing; otherwise the
  // decoder's own result is passed on.
  const auto bytes = files_.Read(file_name.substr(0, 127));
  if (!bytes) return -1;
  return DecodePcx(*bytes, display_, draw_page_, x, y);
}

// ---- Board graphics ------------------------------------------------------------------------

uint8_t Machine::ReadPixel(int x, int y) const { return display_.Colour(kPage0, x, y); }

// Only the low four bits count: 17 draws as 1, and -1 draws as 15, not as transparent.
void Machine::WritePixel(int x, int y, int colour) { display_.SetColour(kPage0, x, y, colour & 15); }

void Machine::FillRect(int x1, int y1, int x2, int y2, int colour) {
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  // Clipping needs the corners already in order. A rectangle wholly off the screen ends with its
  // low edge above its high one, so the loops do not run: on a 640 wide screen, 700 to 710 becomes
  // 700 to 639.
  x1 = std::max(x1, 0);
  y1 = std::max(y1, 0);
  x2 = std::min(x2, kScreenWidth - 1);
  y2 = std::min(y2, kScreenHeight - 1);
  for (int y = y1; y <= y2; ++y) {
    for (int x = x1; x <= x2; ++x) display_.SetColour(kPage0, x, y, colour & 15);
  }
}

void Machine::OutlineRect(int x1, int y1, int x2, int y2, int colour) {
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  for (int x = x1; x <= x2; ++x) {
    WritePixel(x, y1, colour);
    WritePixel(x, y2, colour);
  }
  // The corner pixels are written a second time here, with the same colour.
  for (int y = y1; y <= y2; ++y) {
    WritePixel(x1, y, colour);
    WritePixel(x2, y, colour);
  }
}

PieceImage Machine::CutImage(int x1, int y1, int x2, int y2) const {
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  PieceImage image;
  // Both corners belong to the image, so 10 to 19 is 10 wide. The caps come before the resize,
  // which keeps the buffer and the loops below in agreement.
  image.width = static_cast<int16_t>(std::min(x2 - x1 + 1, kScreenWidth));
  image.height = static_cast<int16_t>(std::min(y2 - y1 + 1, kScreenHeight));
  image.colours.resize(static_cast<size_t>(image.width) * image.height);
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      image.colours[static_cast<size_t>(y) * image.width + x] = display_.Colour(kPage0, x1 + x, y1 + y);
    }
  }
  return image;
}

void Machine::PutImage(const PieceImage& image, int x, int y) {
  for (int row = 0; row < image.height; ++row) {
    for (int col = 0; col < image.width; ++col) {
      // The same row by row layout that CutImage fills. No colour is skipped, so the whole block
      // under the image is overwritten.
      display_.SetColour(kPage0, x + col, y + row, image.colours[static_cast<size_t>(row) * image.width + col]);
    }
  }
}

// ---- Text and boxes ------------------------------------------------------------------------

void Machine::SelectFont8x8() {
  // A font choice made in text mode is ignored, and SetGraphicsMode sets height 14 anyway, so
  // choose the font after entering graphics mode.
  if (mode_ == ScreenMode::Graphics) font_height_ = 8;
}
void Machine::SelectFont8x14() {
  if (mode_ == ScreenMode::Graphics) font_height_ = 14;
}
void Machine::SelectFont8x16() {
  if (mode_ == ScreenMode::Graphics) font_height_ = 16;
}

void Machine::TextAtPixel(std::string_view text, int16_t x, int16_t y, int16_t foreground, int16_t background) {
  if (text.empty() || (foreground < 0 && background < 0)) return;
  const uint8_t* font = FontTable(font_height_);
  for (size_t k = 0; k < text.size(); ++k) {
    const int cell_x = x + 8 * static_cast<int>(k);
    // The text runs rightward, so once a cell starts past the right edge the remaining ones would
    // too.
    if (cell_x >= kScreenWidth) break;
    // The cast to uint8_t keeps characters above 127 from becoming negative offsets. A glyph takes
    // one byte per row: 'A' (65) in the 14 high font starts at byte 910.
    const uint8_t* glyph = font + static_cast<size_t>(static_cast<uint8_t>(text[k])) * font_height_;
    for (int row = 0; row < font_height_; ++row) {
      const int py = y + row;
      for (int col = 0; col < 8; ++col) {
        // The highest bit is the leftmost pixel of the row.
        const bool set = (glyph[row] & (0x80 >> col)) != 0;
        const int colour = set ? foreground : background;
        if (colour >= 0) display_.SetColour(draw_page_, cell_x + col, py, colour & 15);
      }
    }
  }
}

void Machine::TextAtCell(std::string_view text, int16_t row, int16_t column, int16_t foreground, int16_t background) {
  // Rows and columns count from 1, and the row height follows the current font: row 2, column 3
  // with the 14 high font is pixel x 16, y 14.
  TextAtPixel(text, static_cast<int16_t>((column - 1) * 8), static_cast<int16_t>((row - 1) * font_height_),
              foreground, background);
}

void Machine::DrawFramedBox(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t border_colour,
                            int16_t fill_colour, int16_t border_height, int16_t border_width) {
  auto fill = [&](int ax, int ay, int bx, int by, int colour) {
    for (int y = ay; y <= by; ++y) {
      for (int x = ax; x <= bx; ++x) display_.SetColour(draw_page_, x, y, colour & 15);
    }
  };
  // The border lies outside the given corners, which are not reordered here. A negative fill
  // colour leaves the inside as it was.
  if (fill_colour >= 0) fill(x1, y1, x2, y2, fill_colour);
  const int t = border_height, w = border_width;
  if (t != 0) {
    // The top and bottom bars take in the corners, so the side bars below run only from y1 to y2.
    // With x from 10 to 20 and a width of 2, the bars span 8 to 22.
    fill(x1 - w, y1 - t, x2 + w, y1 - 1, border_colour);
    fill(x1 - w, y2 + 1, x2 + w, y2 + t, border_colour);
  }
  if (w != 0) {
    fill(x1 - w, y1, x1 - 1, y2, border_colour);
    fill(x2 + 1, y1, x2 + w, y2, border_colour);
  }
}

// ---- Screen modes ----------------------------------------------------------------------------

void Machine::SetGraphicsMode() {
  mode_ = ScreenMode::Graphics;
  display_.Clear();
  font_height_ = 14;
  draw_page_ = shown_page_ = kPage0;
  // Told last, so the hook finds the display cleared and the pages and font already reset.
  OnModeChanged();
}

void Machine::SetTextMode() {
  mode_ = ScreenMode::Text;
  OnModeChanged();
}

// ---- Keyboard and mouse --------------------------------------------------------------------

void Machine::FlushKeys() { keyboard_.Clear(); }

void Machine::NoteEmptyPoll() {
  // The first ten empty polls in a row pass no time; the eleventh and those after it do, until the
  // count is reset.
  if (++empty_polls_ > kPollsBeforeIdle) IdlePoll();
}

InputReport Machine::PollInput(int16_t mouse_in_use) {
  InputReport report;
  // At most one key is taken per poll, so typed-ahead keys come out one call at a time.
  if (auto key = keyboard_.Pop()) {
    report.character = key->character;
    report.scan = key->scan;
    // The enhanced keyboard's own cursor keys come as 224; they read like their keypad twins.
    if (report.character == 224 && report.scan != 0) report.character = 0;
  }
  // With the mouse not in use, presses are not taken from the driver and do not appear in the
  // report.
  if (mouse_in_use != 0) {
    report.left_presses = mouse_.TakePresses(0);
    report.right_presses = mouse_.TakePresses(1);
  }
  if (report.Any()) {
    empty_polls_ = 0;
  } else {
    NoteEmptyPoll();
  }
  return report;
}

std::string Machine::WaitKeyFrom(std::string_view allowed) {
  for (;;) {
    auto key = keyboard_.Pop();
    if (!key) {
      // Unlike PollInput, this idles on the very first empty look at the buffer, since the loop is
      // known to be waiting.
      ++empty_polls_;
      IdlePoll();
      continue;
    }
    empty_polls_ = 0;
    uint8_t c = key->character;
    if (c == 0) continue;
    // Letters are raised to capitals before the search, so `allowed` must hold capitals: a 'p' in
    // it would match nothing. An empty `allowed` accepts any nonzero character.
    if (c >= 'a' && c <= 'z') c = static_cast<uint8_t>(c - 32);
    if (!allowed.empty() && allowed.find(static_cast<char>(c)) == std::string_view::npos) continue;
    return std::string(1, static_cast<char>(c));
  }
}

int16_t Machine::MouseDetect() { return mouse_.Detect(); }
void Machine::MouseShow() { mouse_.Show(); }
void Machine::MouseHide() { mouse_.Hide(); }
void Machine::MouseGetPosition(int16_t& x, int16_t& y) const {
  x = mouse_.X();
  y = mouse_.Y();
}
void Machine::MouseSetPosition(int16_t x, int16_t y) {
  mouse_.SetPosition(x, y);
  OnMouseWarped();
}
void Machine::MouseConfine(int16_t x_min, int16_t y_min, int16_t x_max, int16_t y_max) {
  mouse_.Confine(x_min, y_min, x_max, y_max);
}

// ---- Clock and waits -----------------------------------------------------------------------

void Machine::WaitTickChanges(int64_t n) {
  empty_polls_ = 0;
  if (n <= 0) return;
  // The part of the tick already gone counts as a whole one: in the middle of tick 5, n = 1 sleeps
  // until tick 6 begins.
  const int64_t tick = NowCycles() / kCyclesPerTick;
  SleepUntil((tick + n) * kCyclesPerTick);
}

// The first of the 18 changes may come early, so one second here lasts more than 17 ticks and at
// most 18.
void Machine::WaitSeconds(int16_t n) { WaitTickChanges(static_cast<int64_t>(n) * 18); }
void Machine::WaitTicks(int16_t n) { WaitTickChanges(n); }

void Machine::WaitLines(int32_t n) {
  empty_polls_ = 0;
  if (n <= 0) return;
  const int64_t line_rate = static_cast<int64_t>(kLinesPerSecond);
  const int64_t line = (NowCycles() * line_rate) / kPitHz;
  // The current line is rounded down and the target cycle up, so the sleep does not aim before the
  // start of the line waited for.
  SleepUntil(((line + n) * kPitHz + line_rate - 1) / line_rate);
}

uint32_t Machine::TickCount() { return static_cast<uint32_t>(NowCycles() / kCyclesPerTick); }

double Machine::TimeOfDaySeconds() {
  const double seconds = StartTimeOfDaySeconds() + static_cast<double>(NowCycles()) / kPitHz;
  // The time wraps at midnight, 86410 seconds becoming 10, and is then cut down to a whole tick.
  const double ticks = std::floor(std::fmod(seconds, 86400.0) * kTicksPerSecond);
  return ticks / kTicksPerSecond;
}

// ---- Speaker ---------------------------------------------------------------------------------

void Machine::Tone(double freq_hz, double duration_ticks) { speaker_.Tone(NowCycles(), freq_hz, duration_ticks); }

void Machine::PlayMusic(std::string_view music_string) {
  const int64_t end = speaker_.Play(NowCycles(), music_string);
  // Only foreground music holds the game until its end; background music leaves the clock and the
  // poll count alone.
  if (speaker_.LastPlayWasForeground()) {
    empty_polls_ = 0;
    SleepUntil(end);
  }
}

// ---- Files -----------------------------------------------------------------------------------

int16_t Machine::FileExists(std::string_view file_name) {
  file_name = file_name.substr(0, 79);
  // Without a NUL, find gives npos and the whole name stays. An empty name answers 0 without
  // asking the files.
  file_name = file_name.substr(0, file_name.find('\0'));
  if (file_name.empty()) return 0;
  return files_.Exists(file_name) ? -1 : 0;
}

}  // namespace korvane
