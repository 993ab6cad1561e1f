#include "records/notices.h"

#include "view/geometry.h"
#include "view/pictures.h"
#include "view/question.h"

namespace korvane {

namespace {

constexpr std::string_view kScoreNotSaved = "SCORE NOT SAVED";

}  // namespace

void ShowFileNotice(Game& g, std::string_view text, int16_t x) {
  Machine& m = g.m;
  m.PutImage(g.pictures.question_banner, kNoticeX1, kNoticeY1);
  m.FillRect(248, 179, 381, 200, kQuestionBack);
  m.TextAtPixel(text, x, 182, kQuestionText, kQuestionBack);
  if (g.SoundOff == 0) m.Tone(300, 0.5);
  m.WaitSeconds(2);
}

void ShowScoreNotSaved(Game& g) {
  Machine& m = g.m;
  if (g.MouseInUse != 0) m.MouseHide();
  SaveNoticeArea(m, g.pictures);
  // Fifteen characters in the place of sixteen: half a cell in from each side.
  ShowFileNotice(g, kScoreNotSaved, 253);
  RestoreNoticeArea(m, g.pictures);
  if (g.MouseInUse != 0) m.MouseShow();
}

void ShowBestGameNotSaved(Game& g) {
  Machine& m = g.m;
  // Over "INPUT INITIALS -> ___" and the initials, as wide as that line.
  m.TextAtCell("   " + std::string(kScoreNotSaved) + "   ", 33, 9, kQuestionText, kQuestionBack);
  if (g.SoundOff == 0) m.Tone(300, 0.5);
  m.WaitSeconds(2);
}

}  // namespace korvane
