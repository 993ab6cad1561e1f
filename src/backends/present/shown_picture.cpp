/*
 * Keeps a snapshot of version counters, mode, page and pointer, taken by Shown and compared by
 * Changed, so no pixels need comparing.
 */
#include "backends/present/shown_picture.h"

namespace korvane {

bool ShownPicture::PointerOnView(const Machine& m) const {
  return with_pointer_ && m.Mouse().installed && m.Mouse().Visible();
}

bool ShownPicture::Changed(const Machine& m, bool message) const {
  if (m.Mode() != mode_ || message != message_) return true;
  // The page and the pointer are left out here, as the text picture shows neither.
  if (m.Mode() == ScreenMode::Text) return m.Text().Version() != text_version_;
  if (m.Display().Version() != display_version_ || m.ShownPage() != page_) return true;
  const bool pointer = PointerOnView(m);
  if (pointer != pointer_) return true;
  // A pointer that is not on view may move without causing a present.
  return pointer && (m.Mouse().X() != pointer_x_ || m.Mouse().Y() != pointer_y_);
}

void ShownPicture::Shown(const Machine& m, int64_t frame, bool message) {
  redraw_ = false;
  mode_ = m.Mode();
  display_version_ = m.Display().Version();
  text_version_ = m.Text().Version();
  page_ = m.ShownPage();
  // The pointer is drawn on the graphics screen only.
  pointer_ = m.Mode() == ScreenMode::Graphics && PointerOnView(m);
  pointer_x_ = m.Mouse().X();
  pointer_y_ = m.Mouse().Y();
  message_ = message;
  frame_ = frame;
}

}  // namespace korvane
