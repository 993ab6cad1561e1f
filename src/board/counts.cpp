// The piece counts in the three score panels with the board line under them, and the
// blinking notices over a panel when a player cannot move.
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>

#include "board/board.h"
#include "board/moves.h"
#include "platform/machine.h"
#include "state/board_order.h"
#include "view/pictures.h"
#include "view/sounds.h"

namespace korvane {

namespace {

// A panel's line in a buffer of its own: the label, the count as the game writes numbers (its
// sign position, a blank or "-", and the digits) and `blanks` blanks, so that a turn's lines
// cost no strings.
class CountLine {
 public:
  CountLine(std::string_view label, int16_t count, int blanks) {
    label.copy(text_, label.size());
    size_ = label.size();
    text_[size_++] = count < 0 ? '-' : ' ';
    const int magnitude = count < 0 ? -count : count;
    size_ = static_cast<size_t>(std::to_chars(text_ + size_, std::end(text_), magnitude).ptr - text_);
    for (int k = 0; k < blanks; ++k) text_[size_++] = ' ';
  }
  std::string_view Text() const { return {text_, size_}; }

 private:
  char text_[24] = {};  // the longest label, a sign, five digits and three blanks fit
  size_t size_ = 0;
};

}  // namespace

void ShowCounts(Game& g) {
  PieceCounts counts;
  ForEachSquare([&](int column, int row) {
    // Counted without a branch: the colours of the squares follow no pattern a guess could learn.
    const uint32_t colour = ReadCellPlanes(g, column, row, SamplePoint::Main);
    counts.blue = static_cast<int16_t>(counts.blue + (colour == PlaneBitsOf(kBlueColour)));
    counts.red = static_cast<int16_t>(counts.red + (colour == PlaneBitsOf(kRedColour)));
    counts.green = static_cast<int16_t>(counts.green + (colour == PlaneBitsOf(kGreenColour)));
  });
  g.counts = counts;

  g.m.SelectFont8x8();
  g.m.TextAtPixel(CountLine("BOARD:", g.BoardNumber, 0).Text(), 284, 41, 0, 7);
  // The three trailing blanks wipe the digits of a longer earlier count.
  g.m.SelectFont8x16();
  g.m.TextAtPixel(CountLine("BLUE: ", counts.blue, 3).Text(), 96, 12, 15, kBlueColour);
  g.m.TextAtPixel(CountLine("RED: ", counts.red, 3).Text(), 267, 12, 15, kRedColour);
  g.m.TextAtPixel(CountLine("GREEN: ", counts.green, 3).Text(), 436, 12, 15, kGreenColour);
}

void HumanCannotMoveNotice(Game& g) {
  const std::string text = "YOU CAN'T MOVE";
  SaveBlock(g.m, g.pictures, 80, 10, 210, 29);
  g.m.FillRect(80, 10, 210, 29, kBlueColour);
  for (int k = 0; k < 5; ++k) {
    g.m.TextAtPixel(text, 91, 12, 15, kBlueColour);
    g.m.WaitTicks(3);
    if (g.SoundOff == 0) CaptureClick(g.m);
    g.m.TextAtPixel(std::string(14, ' '), 91, 12, kBlueColour, kBlueColour);
    g.m.WaitTicks(3);
  }
  g.m.TextAtPixel(text, 91, 12, 15, kBlueColour);
  g.m.WaitSeconds(2);
  RestoreBlock(g.m, g.pictures, 80, 10);
}

void ComputerCannotMoveNotice(Game& g) {
  struct Panel {
    int colour, x1, y1, x2, y2, text_x, text_y;
  };
  constexpr Panel kRedPanel = {kRedColour, 250, 10, 380, 29, 260, 12};
  constexpr Panel kGreenPanel = {kGreenColour, 420, 10, 549, 29, 429, 12};
  if (g.CurrentPlayer != kRed && g.CurrentPlayer != kGreen) return;
  const Panel& p = g.CurrentPlayer == kRed ? kRedPanel : kGreenPanel;
  const int16_t colour = static_cast<int16_t>(p.colour);
  const auto x = static_cast<int16_t>(p.text_x), y = static_cast<int16_t>(p.text_y);
  const std::string text = " CAN'T MOVE";

  SaveBlock(g.m, g.pictures, p.x1, p.y1, p.x2, p.y2);
  g.m.FillRect(p.x1, p.y1, p.x2, p.y2, colour);
  for (int k = 0; k < 3; ++k) {
    g.m.TextAtPixel(text, x, y, 15, colour);
    g.m.WaitTicks(2);
    if (g.SoundOff == 0) CaptureClick(g.m);
    g.m.TextAtPixel(std::string(13, ' '), x, y, colour, colour);
    g.m.WaitTicks(2);
  }
  g.m.TextAtPixel(text, x, y, 15, colour);
  g.m.WaitSeconds(2);
  RestoreBlock(g.m, g.pictures, p.x1, p.y1);
}

}  // namespace korvane
