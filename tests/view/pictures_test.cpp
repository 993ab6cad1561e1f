// The pictures cut from the board picture and what is drawn with lines over the board.
#include <gtest/gtest.h>

#include "backends/headless/headless_machine.h"
#include "support/test_sheet.h"
#include "view/pictures.h"

namespace korvane {
namespace {

// Checks the picture code by painting a known test sheet on a headless machine, running a cutting
// or drawing call and reading single pixels back. Each test builds its own Screen, so nothing
// drawn in one carries over to the next. The directory has to be declared before the machine,
// because members are built in that order and the machine's constructor takes its path.
struct Screen {
  Screen() : m(dir.Path()) {
    m.SetGraphicsMode();
    test::PaintTestSheet(m);
    // Both tables are filled from index 1: column 3 starts at 43 + 34 * 2 = 111 and row 4 at 58 +
    // 24 * 3 = 130.
    for (int i = 1; i <= 18; ++i) geometry.ColumnX[i] = static_cast<int16_t>(43 + 34 * (i - 1));
    for (int j = 1; j <= 12; ++j) geometry.RowY[j] = static_cast<int16_t>(58 + 24 * (j - 1));
  }
  // An image without pixels would match anywhere, so the tests check width and height as well.
  bool SameBlock(const PieceImage& image, int x, int y) const {
    for (int row = 0; row < image.height; ++row)
      for (int col = 0; col < image.width; ++col)
        if (m.ReadPixel(x + col, y + row) != image.colours[row * image.width + col]) return false;
    return true;
  }
  test::TempGameDir dir;
  HeadlessMachine m;
  BoardGeometry geometry;
};

TEST(CutPictures, TakesTheSheetRowAndBannersInOrder) {
  Screen s;
  Pictures p;
  CutPictures(s.m, p);
  for (int k = 0; k < kSquarePictureCount; ++k) {
    EXPECT_EQ(p.squares[k].width, 34);
    EXPECT_EQ(p.squares[k].height, 24);
    EXPECT_TRUE(s.SameBlock(p.squares[k], 43 + 34 * k, 58)) << k;
  }
  // Index 2 * 34 + 8 = 76 is row 2, column 8 of a 34-pixel-wide picture stored row by row.
  EXPECT_EQ(p.Square(Picture::BluePiece).colours[2 * 34 + 8], 1);  // sheet column 5
  EXPECT_EQ(p.Square(Picture::Empty).colours[2 * 34 + 8], 15);     // sheet column 7
  // Each banner starts where the one above it ends: 82 + 24 = 106, 106 + 24 = 130, 130 + 24 = 154.
  struct Banner {
    const PieceImage* image;
    int y, height;
  } banners[] = {{&p.game_end_banner, 82, 24},
                 {&p.key_wait_banner, 106, 24},
                 {&p.question_banner, 130, 24},
                 {&p.play_again_banner, 154, 48}};
  for (const Banner& b : banners) {
    EXPECT_EQ(b.image->width, 136);
    EXPECT_EQ(b.image->height, b.height);
    EXPECT_TRUE(s.SameBlock(*b.image, 43, b.y)) << b.y;
  }
}

TEST(CursorBox, DrawsTwoOutlinesAndErasesToBlack) {
  Screen s;
  Pictures p;
  CutPictures(s.m, p);
  // Pieces fill the neighbouring squares too, because the outer outline falls on them at x = 110
  // and x = 145.
  for (int c = 1; c <= 16; ++c) s.m.PutImage(p.Square(Picture::BluePiece), 43 + 34 * (c - 1), 130);
  DrawCursorBox(s.m, s.geometry, 3, 4, 14);  // square (111,130)-(144,153)
  for (int x = 110; x <= 145; ++x) {
    EXPECT_EQ(s.m.ReadPixel(x, 129), 14);  // outer, one pixel outside
    EXPECT_EQ(s.m.ReadPixel(x, 154), 14);
  }
  for (int y = 129; y <= 154; ++y) {
    EXPECT_EQ(s.m.ReadPixel(110, y), 14);
    EXPECT_EQ(s.m.ReadPixel(145, y), 14);
  }
  for (int x = 111; x <= 144; ++x) {
    EXPECT_EQ(s.m.ReadPixel(x, 130), 14);  // inner, the square's own edge
    EXPECT_EQ(s.m.ReadPixel(x, 153), 14);
  }
  for (int y = 130; y <= 153; ++y) {
    EXPECT_EQ(s.m.ReadPixel(111, y), 14);
    EXPECT_EQ(s.m.ReadPixel(144, y), 14);
  }
  // The sample points and the rest of the inside keep the piece.
  EXPECT_EQ(s.m.ReadPixel(119, 132), 1);
  EXPECT_EQ(s.m.ReadPixel(113, 138), 1);
  EXPECT_EQ(s.m.ReadPixel(113, 132), 1);
  EXPECT_EQ(s.m.ReadPixel(112, 131), 1);

  // Erasing paints both outlines black and does not bring back the piece pixels under them, not
  // even those of the neighbouring square at x = 110.
  DrawCursorBox(s.m, s.geometry, 3, 4, 0);
  EXPECT_EQ(s.m.ReadPixel(110, 140), 0);
  EXPECT_EQ(s.m.ReadPixel(111, 140), 0);
  EXPECT_EQ(s.m.ReadPixel(130, 130), 0);
  EXPECT_EQ(s.m.ReadPixel(145, 154), 0);
  EXPECT_EQ(s.m.ReadPixel(119, 132), 1);
  EXPECT_EQ(s.m.ReadPixel(112, 131), 1);
}

TEST(PanelFrames, OutlineEachPlayersPanel) {
  Screen s;
  // The corners are inclusive and the widths differ: 211 - 78 + 1 = 134, but 382 - 248 + 1 = 135.
  struct Case {
    int player, x1, y1, x2, y2;
  } cases[] = {{1, 78, 8, 211, 31}, {2, 248, 8, 382, 31}, {3, 418, 8, 551, 31}};
  for (const Case& c : cases) {
    DrawPanelFrame(s.m, c.player, 14);
    EXPECT_EQ(s.m.ReadPixel(c.x1, c.y1), 14);
    EXPECT_EQ(s.m.ReadPixel(c.x2, c.y2), 14);
    EXPECT_EQ(s.m.ReadPixel(c.x1, (c.y1 + c.y2) / 2), 14);
    EXPECT_EQ(s.m.ReadPixel((c.x1 + c.x2) / 2, c.y2), 14);
    EXPECT_NE(s.m.ReadPixel(c.x1 + 1, c.y1 + 1), 14);  // one pixel wide, not filled
    EXPECT_NE(s.m.ReadPixel(c.x2 + 1, c.y2), 14);
  }
}

TEST(ScoreBoardBackground, PaintsPageOneOnly) {
  Screen s;
  s.m.SetDrawPage(kPage1);
  DrawScoreBoardBackground(s.m);
  // ReadPixel takes no page, so page 0 is selected again for the last check; Colour is told its
  // page.
  s.m.SetDrawPage(kPage0);
  const DisplayMemory& d = s.m.Display();
  // Points lie on both sides of the edges: colour 14 reaches from (44,7) to (585,34), with black
  // at (43,6) and (586,35).
  struct Probe {
    int x, y, colour;
  } probes[] = {{43, 58, 1},   {586, 321, 1}, {300, 200, 1}, {43, 6, 0},  {586, 35, 0}, {44, 7, 14},
                {585, 34, 14}, {300, 20, 14}, {42, 20, 0},   {43, 20, 0}, {300, 36, 0}, {300, 322, 0}};
  for (const Probe& p : probes) EXPECT_EQ(d.Colour(kPage1, p.x, p.y), p.colour) << p.x << "," << p.y;
  EXPECT_EQ(s.m.ReadPixel(300, 200), 7);  // page 0 untouched
}

TEST(NoticeSave, PutsBackOnlyTheLastSavedBlock) {
  Screen s;
  Pictures p;
  SaveNoticeArea(s.m, p);
  const PieceImage before = p.notice_save;
  EXPECT_EQ(before.width, 136);
  EXPECT_EQ(before.height, 24);
  s.m.FillRect(247, 178, 382, 201, 5);
  RestoreNoticeArea(s.m, p);
  EXPECT_TRUE(s.SameBlock(before, 247, 178));

  // A second save over a notice still up brings back the notice, not the board.
  s.m.FillRect(247, 178, 382, 201, 5);
  // There is one slot, so this save replaces the board pixels kept by the first one.
  SaveNoticeArea(s.m, p);
  s.m.FillRect(247, 178, 382, 201, 3);
  RestoreNoticeArea(s.m, p);
  EXPECT_EQ(s.m.ReadPixel(300, 190), 5);

  // RestoreBlock gets the upper-left corner alone, so the size must come from what SaveBlock kept
  // in p.
  SaveBlock(s.m, p, 80, 10, 210, 29);
  s.m.FillRect(80, 10, 210, 29, 0);
  RestoreBlock(s.m, p, 80, 10);
  EXPECT_EQ(s.m.ReadPixel(100, 20), 1);
}

}  // namespace
}  // namespace korvane
