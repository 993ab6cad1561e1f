/*
 * Keeps characters and their attributes in two grids of equal shape, with a cursor counted from 1
 * over arrays counted from 0. Print writes at the cursor, scrolls when it passes the last row and
 * ends on a new line. Clear and Print raise the version; moving the cursor with Locate does not.
 */
#include "platform/text_screen.h"

namespace korvane {

void TextScreen::Clear() {
  for (auto& row : chars_) row.fill(' ');
  for (auto& row : attrs_) row.fill(0x07);
  row_ = column_ = 1;
  ++version_;
}

void TextScreen::Locate(int row, int column) {
  if (row >= 1 && row <= kRows) row_ = row;
  if (column >= 1 && column <= kColumns) column_ = column;
}

void TextScreen::ScrollUp() {
  for (int r = 0; r + 1 < kRows; ++r) {
    chars_[r] = chars_[r + 1];
    attrs_[r] = attrs_[r + 1];
  }
  chars_[kRows - 1].fill(' ');
  attrs_[kRows - 1].fill(0x07);
}

void TextScreen::Print(std::string_view text) {
  for (char c : text) {
    // The wrap waits for the next character, so exactly 80 characters from column 1 move the
    // cursor down one row, not two.
    if (column_ > kColumns) {
      column_ = 1;
      if (++row_ > kRows) {
        ScrollUp();
        row_ = kRows;
      }
    }
    chars_[row_ - 1][column_ - 1] = static_cast<uint8_t>(c);
    attrs_[row_ - 1][column_ - 1] = 0x07;
    ++column_;
  }
  column_ = 1;
  if (++row_ > kRows) {
    ScrollUp();
    row_ = kRows;
  }
  ++version_;
}

char TextScreen::At(int row, int column) const {
  if (row < 1 || row > kRows || column < 1 || column > kColumns) return ' ';
  return static_cast<char>(chars_[row - 1][column - 1]);
}

uint8_t TextScreen::AttributeAt(int row, int column) const {
  if (row < 1 || row > kRows || column < 1 || column > kColumns) return 0x07;
  return attrs_[row - 1][column - 1];
}

std::string TextScreen::Row(int row) const {
  std::string out;
  for (int c = 1; c <= kColumns; ++c) out += At(row, c);
  return out;
}

}  // namespace korvane
