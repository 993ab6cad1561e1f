// The yes/no questions in the notice area.
#include "view/question.h"

#include <string>

namespace korvane {

void OpenQuestion(Machine& m, Pictures& pictures) {
  // Must come before the banner is drawn, or RestoreNoticeArea would put back the banner instead
  // of the board.
  SaveNoticeArea(m, pictures);
  m.PutImage(pictures.question_banner, kNoticeX1, kNoticeY1);
}

bool WaitYesNo(Machine& m) { return m.WaitKeyFrom("YN") == "Y"; }

// Leaves banner and question on the screen; RestoreNoticeArea is left to the caller.
bool AskYesNo(Machine& m, std::string_view question) {
  m.TextAtPixel(question, kQuestionX, kQuestionY, kQuestionText, kQuestionBack);
  return WaitYesNo(m);
}

}  // namespace korvane
