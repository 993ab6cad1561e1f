/*
 * Holds a pointer inside a confining rectangle on a 640 by 350 screen and gathers presses and
 * motion until they are queried. A backend's reports come in through OnMove and OnPress. Moves end
 * in SetPosition, which does the confining.
 */
#include "platform/mouse.h"

#include <algorithm>

namespace korvane {

int16_t MouseDriver::Detect() {
  if (!installed) return 0;
  visibility_ = -1;
  x_min_ = 0;
  y_min_ = 0;
  x_max_ = 639;
  y_max_ = 349;
  x_ = 320;
  y_ = 175;
  presses_[0] = presses_[1] = 0;
  motion_x_ = motion_y_ = 0;
  return button_report;
}

void MouseDriver::SetPosition(int x, int y) {
  x_ = static_cast<int16_t>(std::clamp(x, static_cast<int>(x_min_), static_cast<int>(x_max_)));
  y_ = static_cast<int16_t>(std::clamp(y, static_cast<int>(y_min_), static_cast<int>(y_max_)));
}

void MouseDriver::Confine(int x_min, int y_min, int x_max, int y_max) {
  // The driver sorts the limits and keeps them on the screen.
  x_min_ = static_cast<int16_t>(std::clamp(std::min(x_min, x_max), 0, 639));
  x_max_ = static_cast<int16_t>(std::clamp(std::max(x_min, x_max), 0, 639));
  y_min_ = static_cast<int16_t>(std::clamp(std::min(y_min, y_max), 0, 349));
  y_max_ = static_cast<int16_t>(std::clamp(std::max(y_min, y_max), 0, 349));
  // Brings the pointer inside the new limits at once, without counting it as motion.
  SetPosition(x_, y_);
}

void MouseDriver::TakeMotion(int16_t& dx, int16_t& dy) {
  // What does not fit 16 bits is lost with the reset: 40000 waiting gives 32767, and the next
  // query 0.
  dx = static_cast<int16_t>(std::clamp(motion_x_, -32768, 32767));
  dy = static_cast<int16_t>(std::clamp(motion_y_, -32768, 32767));
  motion_x_ = motion_y_ = 0;
}

void MouseDriver::AddMotion(int32_t dx, int32_t dy) {
  motion_x_ = std::clamp(motion_x_ + dx, -1000000, 1000000);
  motion_y_ = std::clamp(motion_y_ + dy, -1000000, 1000000);
}

void MouseDriver::OnMove(int x, int y) {
  // Counted before the confinement: pushing against its edge is moving the mouse too.
  if (installed) AddMotion(x - x_, y - y_);
  SetPosition(x, y);
}

void MouseDriver::OnPress(int button) {
  if (!installed || button < 0 || button > 1) return;
  // Stops at the top of int16_t, so a count left unqueried does not turn negative.
  if (presses_[button] < 32767) ++presses_[button];
}

}  // namespace korvane
