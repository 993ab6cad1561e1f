// The questions asked in the notice area: white on magenta over the question banner, answered
// with Y or N.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/machine.h"
#include "view/pictures.h"

namespace korvane {

// The colours of every question and of the notices that answer one.
inline constexpr int16_t kQuestionText = 15, kQuestionBack = 5;
// Where a question's text starts in the notice area.
inline constexpr int16_t kQuestionX = 251, kQuestionY = 183;

// Keeps the board under the notice area in the save buffer and puts the question banner there.
void OpenQuestion(Machine& m, Pictures& pictures);
// Waits for Y or N, in either case, without a time limit; true for Y.
bool WaitYesNo(Machine& m);
// Writes the question over the banner and waits for its answer; true for Y.
bool AskYesNo(Machine& m, std::string_view question);

}  // namespace korvane
