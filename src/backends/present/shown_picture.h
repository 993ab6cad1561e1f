// What the picture on view shows, so that an unchanged machine costs nothing: the window and
// the page present again, and the animation takes a frame, only when the game changed what
// the monitor would show (the mode, the shown page or its pixels, the text screen, the mouse
// pointer) or the picture is to be drawn anew anyway.
#pragma once

#include <cstdint>

#include "platform/machine.h"

namespace korvane {

class ShownPicture {
 public:
  // `with_pointer`: the picture shows the mouse driver's pointer over the graphics screen (the
  // window and the page do; the animation shows display memory only).
  explicit ShownPicture(bool with_pointer = true) : with_pointer_(with_pointer) {}

  // Whether `m` would show something other than the picture last shown. `message`: a message
  // of the machine's own stands over the picture.
  bool Changed(const Machine& m, bool message = false) const;
  // Something is to be shown that the last present did not show.
  bool Waiting(const Machine& m, bool message = false) const { return redraw_ || Changed(m, message); }

  // The picture of `m` as it is now went on view, in display frame `frame` (-1: none counted).
  void Shown(const Machine& m, int64_t frame = -1, bool message = false);
  // A present was made in display frame `frame` already: one present a frame.
  bool PresentedIn(int64_t frame) const { return frame == frame_; }

  // Show it again at the next present, changed or not (the mode was set, the pointer moved by
  // the game, the page switched).
  void Redraw() { redraw_ = true; }
  // Show it all anew at the next chance, even within the frame of the last present (the
  // window was resized or uncovered).
  void RedrawWhole() {
    redraw_ = true;
    frame_ = -1;
  }

 private:
  bool PointerOnView(const Machine& m) const;

  bool with_pointer_ = true;
  bool redraw_ = true;
  uint64_t display_version_ = ~0ull;
  uint64_t text_version_ = ~0ull;
  ScreenMode mode_ = ScreenMode::Text;
  int32_t page_ = -1;
  bool pointer_ = false;
  int pointer_x_ = -1, pointer_y_ = -1;
  bool message_ = false;
  int64_t frame_ = -1;
};

}  // namespace korvane
