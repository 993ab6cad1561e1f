// The square pictures and banners cut from the board picture, the title logo, the notice save
// buffer, and what is drawn with lines: the panel frames, the cursor box, the score-board page.
#pragma once

#include <array>

#include "platform/machine.h"
#include "view/geometry.h"

namespace korvane {

// The 16 square pictures in the order of the board picture's first row (sheet columns 1..16).
enum class Picture : int {
  Blocked = 0,
  RedPiece,
  GreenPiece,
  LegalMarker,
  BluePiece,
  BestMarker,
  Empty,
  BlueFrame1,
  BlueFrame2,
  BlueFrame3,
  RedFrame1,
  RedFrame2,
  RedFrame3,
  GreenFrame1,
  GreenFrame2,
  GreenFrame3,
};
constexpr int kSquarePictureCount = 16;

struct Pictures {
  std::array<PieceImage, kSquarePictureCount> squares;
  PieceImage game_end_banner;    // 136 x 24
  PieceImage key_wait_banner;    // 136 x 24
  PieceImage question_banner;    // 136 x 24
  PieceImage play_again_banner;  // 136 x 48
  PieceImage title_logo;         // 113 x 167
  PieceImage notice_save;        // what lies under the notice being shown

  const PieceImage& Square(Picture p) const { return squares[static_cast<int>(p)]; }
};

// Cuts the 16 square pictures and then the four banners from the board picture on page 0.
void CutPictures(Machine& m, Pictures& pictures);
// Cuts the logo, (1,1)-(113,167), from the title picture on page 0.
void CutTitleLogo(Machine& m, Pictures& pictures);

// The notice save buffer: cut a block of page 0 into it, copy it back to (x, y).
void SaveBlock(Machine& m, Pictures& pictures, int x1, int y1, int x2, int y2);
void RestoreBlock(Machine& m, const Pictures& pictures, int x, int y);
void SaveNoticeArea(Machine& m, Pictures& pictures);           // (247,178)-(382,201)
void RestoreNoticeArea(Machine& m, const Pictures& pictures);  // back to (247,178)

// The cursor box of square (column, row): outer outline, then inner; 14 draws, 0 erases.
void DrawCursorBox(Machine& m, const BoardGeometry& g, int16_t column, int16_t row, int colour);

// One score panel frame; player 1 BLUE (78,8)-(211,31), 2 RED (248,8)-(382,31),
// 3 GREEN (418,8)-(551,31).
void DrawPanelFrame(Machine& m, int player, int colour);

// The three boxes of the score-board page; page 1 must be the draw page.
void DrawScoreBoardBackground(Machine& m);

}  // namespace korvane
