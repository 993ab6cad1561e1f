// Placeholder until the board lands.
#include "view/pictures.h"

namespace korvane {

void CutPictures(Machine&, Pictures&) {}
void CutTitleLogo(Machine&, Pictures&) {}
void SaveBlock(Machine&, Pictures&, int, int, int, int) {}
void RestoreBlock(Machine&, const Pictures&, int, int) {}
void SaveNoticeArea(Machine&, Pictures&) {}
void RestoreNoticeArea(Machine&, const Pictures&) {}
void DrawCursorBox(Machine&, const BoardGeometry&, int16_t, int16_t, int) {}
void DrawPanelFrame(Machine&, int, int) {}
void DrawScoreBoardBackground(Machine&) {}

}  // namespace korvane
