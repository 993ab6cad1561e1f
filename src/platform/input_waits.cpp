// The waits for the player made of polls.
#include "platform/input_waits.h"

namespace korvane {

void DiscardPolls(Machine& m, int16_t mouse_in_use) {
  // After an input report has set empty_polls_ to 0, ten empty polls only bring it to 10, so no
  // time passes here.
  for (int i = 0; i < 10; ++i) m.PollInput(mouse_in_use);
}

InputReport WaitAnyInput(Machine& m, int16_t mouse_in_use) {
  m.MarkInputWanted(InputWanted::AnyInput(mouse_in_use != 0));
  for (;;) {
    const InputReport report = m.PollInput(mouse_in_use);
    if (report.Any()) {
      m.MarkInputWanted({});
      return report;
    }
  }
}

InputReport WaitFreshInput(Machine& m, int16_t mouse_in_use) {
  m.FlushKeys();
  // The flush drops only keys; these polls also take button presses when mouse_in_use is nonzero.
  DiscardPolls(m, mouse_in_use);
  return WaitAnyInput(m, mouse_in_use);
}

}  // namespace korvane
