// The machine's screen: pages, pictures, board graphics, text and boxes, screen modes.
#include "platform/machine.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/fonts.h"
#include "platform/pcx.h"

namespace korvane {

Machine::Machine(std::filesystem::path game_dir) : files_(std::move(game_dir)) {
  // A wait for another copy's directory lock keeps the machine alive: the window answers, and
  // a signal or a closed window ends the program at once.
  files_.while_waiting_for_lock = [this] { SleepUntil(NowCycles()); };
}

// ---- Display pages and pictures ---------------------------------------------------------

void Machine::SetDrawPage(int32_t page_offset) { draw_page_ = page_offset; }

void Machine::SleepUntilFrameBoundary() {
  const int64_t now = NowCycles();
  const int64_t frame = (now * 60) / kPitHz + 1;
  PassTimeUntil((frame * kPitHz + 59) / 60);
}

// Wait for a retrace to begin (at once when one begins right now), switch the display start
// as it ends, and return when the next retrace begins: the caller resumes on the new page.
void Machine::ShowPage(int32_t page_offset) {
  empty_polls_ = 0;
  const int64_t now = NowCycles();
  const int64_t frame = (now * 60) / kPitHz;
  if (now != (frame * kPitHz + 59) / 60) SleepUntilFrameBoundary();
  shown_page_ = page_offset;
  OnShownPageChanged();
  SleepUntilFrameBoundary();
}

int Machine::LoadPicture(std::string_view file_name, int16_t x, int16_t y) {
  if (!files_.ReadInto(file_name.substr(0, 127), picture_file_)) return -1;
  const int result = pictures_.Decode(picture_file_, display_, draw_page_, x, y);
  // Reading a picture from the PC's disk kept what was on view there for a while, and the
  // title sequence counts on it: a picture drawn takes the game that long here too.
  if (result == 0) WaitTicks(kPictureLoadTicks);
  return result;
}

// ---- Board graphics ------------------------------------------------------------------------

void Machine::WritePixel(int x, int y, int colour) { display_.SetColour(kPage0, x, y, colour & 15); }

void Machine::FillRect(int x1, int y1, int x2, int y2, int colour) {
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  display_.FillRect(kPage0, x1, y1, x2, y2, colour & 15);
}

void Machine::OutlineRect(int x1, int y1, int x2, int y2, int colour) {
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  display_.OutlineRect(kPage0, x1, y1, x2, y2, colour & 15);
}

PieceImage Machine::CutImage(int x1, int y1, int x2, int y2) const {
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  PieceImage image;
  image.width = static_cast<int16_t>(std::min(x2 - x1 + 1, kScreenWidth));
  image.height = static_cast<int16_t>(std::min(y2 - y1 + 1, kScreenHeight));
  std::vector<uint8_t> colours(static_cast<size_t>(image.width) * image.height);
  for (int y = 0; y < image.height; ++y) {
    display_.ReadColours(kPage0, x1, y1 + y, &colours[static_cast<size_t>(y) * image.width], image.width);
  }
  image.colours = std::move(colours);
  return image;
}

[[gnu::always_inline]] inline const PlacedPicture& Machine::Placed(const PieceImage& image, int shift) {
  // Open addressing: a few neighbouring places are tried for this picture at this alignment.
  const auto key = (static_cast<uint64_t>(reinterpret_cast<std::uintptr_t>(&image)) + static_cast<uint64_t>(shift)) *
                   0x9E3779B97F4A7C15ULL;
  const size_t home = static_cast<size_t>(key >> 56);
  static_assert(std::tuple_size_v<decltype(placed_)> == 256);
  PlacedCopy& at_home = placed_[home];
  // The stamp tells the colours are the ones it was made from, without reading them.
  if (at_home.stamp == image.colours.Stamp() && at_home.Holds(image, shift)) return at_home.placed;
  return PlaceAgain(image, shift, home);
}

const PlacedPicture& Machine::PlaceAgain(const PieceImage& image, int shift, size_t home) {
  PlacedCopy* copy = &placed_[home];
  for (size_t i = 0; i < 8; ++i) {
    PlacedCopy& candidate = placed_[(home + i) % placed_.size()];
    if (candidate.image == nullptr || (candidate.image == &image && candidate.shift == shift)) {
      copy = &candidate;
      break;
    }
  }
  const uint64_t stamp = image.colours.Stamp();
  if (copy->stamp == stamp && copy->Holds(image, shift)) return copy->placed;
  // A picture cut again from the same pixels (every game cuts its squares afresh) has a new
  // stamp: its colours are compared once, and the new stamp is taken when they are the same.
  const std::vector<uint8_t>& colours = image.colours;
  if (!copy->Holds(image, shift) || copy->colours != colours) {
    copy->image = &image;
    copy->width = image.width;
    copy->height = image.height;
    copy->shift = static_cast<int16_t>(shift);
    copy->colours = colours;
    copy->placed = PlacePicture(image, shift);
  }
  copy->stamp = stamp;
  return copy->placed;
}

void Machine::PutImage(const PieceImage& image, int x, int y) {
  // A picture without pixels, or with fewer colours than its size needs, is made ready as an
  // empty one, which puts nothing.
  display_.PutPlaced(kPage0, Placed(image, x & 7), x, y);
}

// ---- Text and boxes ------------------------------------------------------------------------

void Machine::SelectFont8x8() {
  if (mode_ == ScreenMode::Graphics) font_height_ = 8;
}
void Machine::SelectFont8x14() {
  if (mode_ == ScreenMode::Graphics) font_height_ = 14;
}
void Machine::SelectFont8x16() {
  if (mode_ == ScreenMode::Graphics) font_height_ = 16;
}
void Machine::SelectFontOfHeight(int height) {
  if (height == 8) {
    SelectFont8x8();
  } else if (height == 14) {
    SelectFont8x14();
  } else {
    SelectFont8x16();
  }
}

void Machine::TextAtPixel(std::string_view text, int16_t x, int16_t y, int16_t foreground, int16_t background) {
  if (text.empty() || (foreground < 0 && background < 0)) return;
  const uint8_t* font = FontTable(font_height_);
  const int on = foreground < 0 ? -1 : (foreground & 15);
  const int off = background < 0 ? -1 : (background & 15);
  // Only the cells that reach the page: those left of it end before pixel 0, and the text stops
  // at the first cell that starts past its right edge.
  const int first = x <= -8 ? -x / 8 : 0;
  const int last = x >= kScreenWidth ? 0 : static_cast<int>(std::min<size_t>(text.size(), (kScreenWidth - x + 7) / 8));
  if (first >= last) return;
  // The glyphs one after the other, each its rows in 16 bytes of its own, drawn in one go.
  const int count = last - first;
  const int height = font_height_;
  alignas(16) uint8_t patterns[(kScreenWidth / 8 + 1) * 16];
  const auto* codes = reinterpret_cast<const uint8_t*>(text.data()) + first;
  uint8_t* slot = patterns;
  if (height == 16) {
    for (int k = 0; k < count; ++k, slot += 16) std::memcpy(slot, font + codes[k] * 16, 16);
  } else if (height == 14) {
    for (int k = 0; k < count; ++k, slot += 16) {
      std::memcpy(slot, font + codes[k] * 14, 14);
      std::memset(slot + 14, 0, 2);
    }
  } else {
    for (int k = 0; k < count; ++k, slot += 16) {
      std::memcpy(slot, font + codes[k] * height, 8);
      std::memset(slot + 8, 0, 8);
    }
  }
  display_.DrawPatternRows(draw_page_, x + 8 * first, y, patterns, count, height, 1, 16, on, off);
}

void Machine::TextAtCell(std::string_view text, int16_t row, int16_t column, int16_t foreground, int16_t background) {
  TextAtPixel(text, static_cast<int16_t>((column - 1) * 8), static_cast<int16_t>((row - 1) * font_height_), foreground,
              background);
}

void Machine::DrawFramedBox(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t border_colour, int16_t fill_colour,
                            int16_t border_height, int16_t border_width) {
  // Only the page's own pixels can change, so a huge box costs no more than the screen.
  auto fill = [&](int ax, int ay, int bx, int by, int colour) {
    display_.FillRect(draw_page_, ax, ay, bx, by, colour & 15);
  };
  if (fill_colour >= 0) fill(x1, y1, x2, y2, fill_colour);
  const int t = border_height, w = border_width;
  if (t != 0) {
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
  OnModeChanged();
}

void Machine::SetTextMode() {
  mode_ = ScreenMode::Text;
  OnModeChanged();
}

}  // namespace korvane
