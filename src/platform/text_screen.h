// The 80 x 25 text screen the program shows before graphics start and after it leaves them.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace korvane {

class TextScreen {
 public:
  static constexpr int kRows = 25;
  static constexpr int kColumns = 80;

  TextScreen() { Clear(); }
  void Clear();                        // blanks in light grey on black, cursor at the top left
  void Locate(int row, int column);    // from 1
  void Print(std::string_view text);   // at the cursor, then to the start of the next line
  char At(int row, int column) const;  // from 1
  uint8_t AttributeAt(int row, int column) const;
  std::string Row(int row) const;  // 80 characters
  int CursorRow() const { return row_; }
  int CursorColumn() const { return column_; }
  uint64_t Version() const { return version_; }

 private:
  void ScrollUp();
  std::array<std::array<uint8_t, kColumns>, kRows> chars_{};
  std::array<std::array<uint8_t, kColumns>, kRows> attrs_{};
  int row_ = 1, column_ = 1;
  uint64_t version_ = 0;
};

}  // namespace korvane
