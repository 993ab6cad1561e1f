// The piece counts in the score panels and the can't-move notices over them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/board.h"
#include "board/moves.h"
#include "platform/fonts.h"
#include "support/board_scene.h"
#include "support/same_pixels.h"

namespace korvane {
namespace {

using test::BoardScene;
using test::SamePixels;
using test::SoundsSince;

// Whether the block at (x, y) of page 0 equals the same block of another machine.
bool SameBlock(const Machine& a, const Machine& b, int x1, int y1, int x2, int y2) {
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x)
      if (a.ReadPixel(x, y) != b.ReadPixel(x, y)) return false;
  return true;
}

// Fills column by column, top to bottom, from (1,1): first the blue pieces, then red, then green,
// then empty squares. A later count is only touched once the ones before it have run out. With 10,
// 12 and 100 the last of the 122 pieces lands on column 12, row 1.
void FillWith(BoardScene& s, int blue, int red, int green) {
  for (int c = 1; c <= 16; ++c)
    for (int r = 1; r <= 11; ++r) {
      const char piece = blue-- > 0 ? 'B' : red-- > 0 ? 'R' : green-- > 0 ? 'G' : '.';
      s.Put(c, r, piece);
    }
}

TEST(ShowCounts, CountsFromTheScreenAndWritesThePanels) {
  BoardScene s;
  FillWith(s, 10, 12, 100);
  // This square lies past the 122 filled ones, so the blocked square replaces an empty one and
  // must leave all three counts as they are.
  s.Put(16, 11, '#');
  s.g.BoardNumber = 7;
  DrawCursorBox(s.m, s.g.geometry, 1, 1, 14);  // a square under the cursor still counts
  ShowCounts(s.g);
  EXPECT_EQ(s.g.counts.blue, 10);
  EXPECT_EQ(s.g.counts.red, 12);
  EXPECT_EQ(s.g.counts.green, 100);
  // The board number is written in the 8-line font and the counts in the 16-line one; the taller
  // must be the one left selected.
  EXPECT_EQ(s.m.FontHeight(), 16);

  // Drawn exactly as these texts would be.
  BoardScene want;
  want.m.SelectFont8x8();
  want.m.TextAtPixel("BOARD: 7", 284, 41, 0, 7);
  want.m.SelectFont8x16();
  want.m.TextAtPixel("BLUE:  10   ", 96, 12, 15, 1);
  want.m.TextAtPixel("RED:  12   ", 267, 12, 15, 4);
  want.m.TextAtPixel("GREEN:  100   ", 436, 12, 15, 2);
  // Each block spans the text's length times 8 pixels, trailing blanks included: 8 characters from
  // x 284 end at 347.
  EXPECT_TRUE(SameBlock(s.m, want.m, 284, 41, 284 + 8 * 8 - 1, 48));
  EXPECT_TRUE(SameBlock(s.m, want.m, 96, 12, 96 + 12 * 8 - 1, 27));
  EXPECT_TRUE(SameBlock(s.m, want.m, 267, 12, 267 + 11 * 8 - 1, 27));
  EXPECT_TRUE(SameBlock(s.m, want.m, 436, 12, 436 + 14 * 8 - 1, 27));
  EXPECT_EQ(s.m.ReadPixel(551, 20), want.m.ReadPixel(551, 20));  // a three-digit count fits
}

TEST(ShowCounts, LeavesNoStaleDigitWhenACountFallsToOneDigit) {
  BoardScene s;
  FillWith(s, 10, 0, 0);
  ShowCounts(s.g);
  // (1,1) is the first square FillWith made blue, so the count drops from 10 to 9. The text gets
  // one character shorter, and its first trailing blank has to cover the old 0.
  s.Put(1, 1, '.');
  ShowCounts(s.g);
  EXPECT_EQ(s.g.counts.blue, 9);
  BoardScene want;
  want.m.SelectFont8x16();
  want.m.TextAtPixel("BLUE:  9   ", 96, 12, 15, 1);
  EXPECT_TRUE(SameBlock(s.m, want.m, 96, 12, 96 + 11 * 8 - 1, 27));
  // The twelfth cell, where the second digit's blank went, holds nothing white.
  for (int y = 12; y <= 27; ++y)
    for (int x = 184; x < 192; ++x) ASSERT_NE(s.m.ReadPixel(x, y), 15) << x << "," << y;

  // A count of 0: the label, a blank, the digit and three blanks.
  s.Lay({});
  ShowCounts(s.g);
  want.m.TextAtPixel("BLUE:  0   ", 96, 12, 15, 1);
  EXPECT_TRUE(SameBlock(s.m, want.m, 96, 12, 96 + 11 * 8 - 1, 27));
}

// The texts show white only once the build carries real fonts.
bool FontHasGlyphs() {
  // A character takes 16 bytes, one for each pixel line, so one non-zero byte from 'Y' * 16 on
  // proves a glyph.
  for (int k = 0; k < 16; ++k)
    if (kFont8x16['Y' * 16 + k] != 0) return true;
  return false;
}

// The corners are inclusive. A blink is one shown and one plain half, each half_blink_ticks long.
struct NoticeCase {
  const char* name;
  int16_t player;  // 1 BLUE's notice, 2 RED, 3 GREEN
  int x1, y1, x2, y2, colour, blinks, half_blink_ticks;
};

void RunNotice(BoardScene& s, int16_t player) {
  if (player == kBlue) {
    HumanCannotMoveNotice(s.g);
  } else {
    // The computer's notice serves two players and picks its panel by CurrentPlayer, so this must
    // be set before the call.
    s.g.CurrentPlayer = player;
    ComputerCannotMoveNotice(s.g);
  }
}

TEST(CannotMoveNotices, BlinkOverThePanelAndPutItBack) {
  const NoticeCase cases[] = {{"BLUE", kBlue, 80, 10, 210, 29, 1, 5, 3},
                              {"RED", kRed, 250, 10, 380, 29, 4, 3, 2},
                              {"GREEN", kGreen, 420, 10, 549, 29, 2, 3, 2}};
  for (const NoticeCase& c : cases) {
    for (int16_t sound_off : {0, 1}) {
      SCOPED_TRACE(testing::Message() << c.name << ", sound off " << sound_off);
      BoardScene s;
      s.Lay({"RGB"});
      ShowCounts(s.g);
      s.g.SoundOff = sound_off;
      std::vector<uint8_t> before, after;
      s.m.Display().CopyPage(kPage0, before);

      // At every wait: is the text shown, and is the block otherwise the player's colour?
      std::vector<bool> text_shown;
      bool block_plain = true;
      const int64_t start = s.AlignToTick();
      // Samples the screen as it stands during each wait. White counts as text; any other pixel in
      // the block must have the player's colour, in the plain halves too.
      s.m.on_wait = [&](int64_t) {
        bool white = false;
        for (int y = c.y1; y <= c.y2; ++y)
          for (int x = c.x1; x <= c.x2; ++x) {
            const int colour = s.m.ReadPixel(x, y);
            white = white || colour == 15;
            block_plain = block_plain && (colour == 15 || colour == c.colour);
          }
        text_shown.push_back(white);
      };
      RunNotice(s, c.player);
      const int64_t ticks = (s.m.NowCycles() - start) / kCyclesPerTick;
      // Ending on a tick boundary means the division above dropped no remainder.
      EXPECT_EQ(s.m.NowCycles() % kCyclesPerTick, 0);
      // BLUE: 5 * 2 * 3 + 36 = 66 ticks; RED and GREEN: 3 * 2 * 2 + 36 = 48.
      EXPECT_EQ(ticks, c.blinks * 2 * c.half_blink_ticks + 36);
      EXPECT_TRUE(block_plain);
      std::vector<bool> expected_shown;
      for (int k = 0; k < c.blinks; ++k) {
        expected_shown.push_back(FontHasGlyphs());
        expected_shown.push_back(false);
      }
      // After the blinks the text stays up for the last 36 ticks in a single wait, so BLUE gives
      // 11 samples and the others 7.
      expected_shown.push_back(FontHasGlyphs());
      EXPECT_EQ(text_shown, expected_shown);

      // The whole page is compared, so a stray pixel outside the panel fails as well.
      s.m.Display().CopyPage(kPage0, after);
      EXPECT_TRUE(SamePixels(after, before));

      const auto heard = SoundsSince(s.m, start);
      if (sound_off) {
        EXPECT_TRUE(heard.empty());
        continue;
      }
      ASSERT_EQ(heard.size(), static_cast<size_t>(c.blinks));
      for (int k = 0; k < c.blinks; ++k) {
        EXPECT_EQ(heard[k].freq_hz, 200);
        EXPECT_DOUBLE_EQ(heard[k].duration_ticks, 0.3);
        // Each beep falls where the text goes off: at ticks 3, 9, 15, 21 and 27 for BLUE, 2, 6 and
        // 10 for the others.
        EXPECT_DOUBLE_EQ(heard[k].at_ticks, c.half_blink_ticks * (2 * k + 1));
      }
    }
  }
}

TEST(CannotMoveNotices, WriteTheirTexts) {
  BoardScene s;
  s.m.SelectFont8x16();
  std::vector<uint8_t> shown;
  s.m.on_wait = [&](int64_t) {
    // Only the first wait is kept, when the text is up; later waits would overwrite it with a
    // plain block.
    if (shown.empty()) s.m.Display().CopyPage(kPage0, shown);
  };
  HumanCannotMoveNotice(s.g);
  BoardScene want;
  want.m.FillRect(80, 10, 210, 29, 1);
  want.m.SelectFont8x16();
  want.m.TextAtPixel("YOU CAN'T MOVE", 91, 12, 15, 1);
  std::vector<uint8_t> expected;
  want.m.Display().CopyPage(kPage0, expected);
  for (int y = 10; y <= 29; ++y)
    for (int x = 80; x <= 210; ++x) ASSERT_EQ(shown[y * 640 + x], expected[y * 640 + x]) << x << "," << y;

  // Emptying the copy lets the hook take the first wait of the next notice.
  shown.clear();
  s.g.CurrentPlayer = kGreen;
  ComputerCannotMoveNotice(s.g);
  // BLUE's block is still on this page, but only GREEN's rectangle is compared below.
  want.m.FillRect(420, 10, 549, 29, 2);
  want.m.TextAtPixel(" CAN'T MOVE", 429, 12, 15, 2);
  want.m.Display().CopyPage(kPage0, expected);
  for (int y = 10; y <= 29; ++y)
    for (int x = 420; x <= 549; ++x) ASSERT_EQ(shown[y * 640 + x], expected[y * 640 + x]) << x << "," << y;
}

}  // namespace
}  // namespace korvane
