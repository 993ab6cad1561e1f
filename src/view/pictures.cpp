// The square pictures and banners cut from the board picture, the title logo, the notice
// save buffer, and the few things drawn with lines: panel frames, cursor box, score-board page.
#include "view/pictures.h"

namespace korvane {

namespace {

// The board picture's sheet: row 1 of the board holds the 16 square pictures, columns 1 to 4
// of rows 2 to 6 the banners.
constexpr int kSheetX = 43, kSheetY = 58, kSquareWidth = 34, kSquareHeight = 24;
constexpr int kBannerX1 = 43, kBannerX2 = 178;

struct PanelFrame {
  int x1, y1, x2, y2;
};
constexpr PanelFrame kPanelFrames[3] = {{78, 8, 211, 31}, {248, 8, 382, 31}, {418, 8, 551, 31}};

}  // namespace

void CutPictures(Machine& m, Pictures& pictures) {
  for (int k = 0; k < kSquarePictureCount; ++k) {
    const int x = kSheetX + kSquareWidth * k;
    pictures.squares[k] = m.CutImage(x, kSheetY, x + kSquareWidth - 1, kSheetY + kSquareHeight - 1);
  }
  pictures.game_end_banner = m.CutImage(kBannerX1, 82, kBannerX2, 105);
  pictures.key_wait_banner = m.CutImage(kBannerX1, 106, kBannerX2, 129);
  pictures.question_banner = m.CutImage(kBannerX1, 130, kBannerX2, 153);
  pictures.play_again_banner = m.CutImage(kBannerX1, 154, kBannerX2, 201);
}

void CutTitleLogo(Machine& m, Pictures& pictures) { pictures.title_logo = m.CutImage(1, 1, 113, 167); }

void SaveBlock(Machine& m, Pictures& pictures, int x1, int y1, int x2, int y2) {
  pictures.notice_save = m.CutImage(x1, y1, x2, y2);
}

void RestoreBlock(Machine& m, const Pictures& pictures, int x, int y) { m.PutImage(pictures.notice_save, x, y); }

void SaveNoticeArea(Machine& m, Pictures& pictures) {
  SaveBlock(m, pictures, kNoticeX1, kNoticeY1, kNoticeX2, kNoticeY2);
}

void RestoreNoticeArea(Machine& m, const Pictures& pictures) { RestoreBlock(m, pictures, kNoticeX1, kNoticeY1); }

void DrawCursorBox(Machine& m, const BoardGeometry& g, int16_t column, int16_t row, int colour) {
  if (column < 1 || column > 16 || row < 1 || row > 11) return;
  const int left = g.ColumnX[column], right = g.ColumnX[column + 1];
  const int top = g.RowY[row], bottom = g.RowY[row + 1];
  m.OutlineRect(left - 1, top - 1, right, bottom, colour);  // one pixel outside the square
  m.OutlineRect(left, top, right - 1, bottom - 1, colour);  // the square's own edge
}

void DrawPanelFrame(Machine& m, int player, int colour) {
  if (player < 1 || player > 3) return;
  const PanelFrame& f = kPanelFrames[player - 1];
  m.OutlineRect(f.x1, f.y1, f.x2, f.y2, colour);
}

void DrawScoreBoardBackground(Machine& m) {
  // The board's area in blue, then the counts strip in yellow inside a black line; the
  // rectangles are the board's edges, ColumnX(1) = 43 to ColumnX(17) = 587 and RowY(1) = 58
  // to RowY(12) = 322, pulled in by the borders.
  m.DrawFramedBox(44, 59, 585, 320, 1, 1, 1, 1);
  m.DrawFramedBox(44, 7, 585, 34, 0, 0, 1, 1);
  m.DrawFramedBox(45, 8, 584, 33, 14, 14, 1, 1);
}

}  // namespace korvane
