// The mouse driver's state and services, with the standard driver's rules.
#pragma once

#include <cstdint>

namespace korvane {

class MouseDriver {
 public:
  // Whether a driver with a mouse is there at all, and what it reports (-1: two buttons).
  bool installed = true;
  int16_t button_report = -1;

  // The driver's services.
  int16_t Detect();  // resets the driver; 0 when there is no mouse
  void Show() {
    if (visibility_ < 0) ++visibility_;
  }
  void Hide() { --visibility_; }
  bool Visible() const { return visibility_ == 0; }
  int Visibility() const { return visibility_; }
  int16_t X() const { return x_; }
  int16_t Y() const { return y_; }
  void SetPosition(int x, int y);  // kept inside the confining rectangle
  void Confine(int x_min, int y_min, int x_max, int y_max);
  // 0 left, 1 right: the count since the last query, reset. Polled all the time: inline.
  int16_t TakePresses(int button) {
    if (button < 0 || button > 1) return 0;
    const int16_t n = presses_[button];
    presses_[button] = 0;
    return n;
  }
  int16_t Presses(int button) const { return button == 0 || button == 1 ? presses_[button] : 0; }
  // How far the mouse itself moved since the last query, in pixels (a move the program makes
  // with SetPosition does not count); reset.
  void TakeMotion(int16_t& dx, int16_t& dy);
  // The motion not yet queried, and motion given back as it was (a replay's).
  int32_t MotionX() const { return motion_x_; }
  int32_t MotionY() const { return motion_y_; }
  void AddMotion(int32_t dx, int32_t dy);

  // What the hardware side (a backend) reports.
  void OnMove(int x, int y);
  void OnPress(int button);

  int16_t XMin() const { return x_min_; }
  int16_t YMin() const { return y_min_; }
  int16_t XMax() const { return x_max_; }
  int16_t YMax() const { return y_max_; }

 private:
  int visibility_ = -1;
  int16_t x_ = 320, y_ = 175;
  int16_t x_min_ = 0, y_min_ = 0, x_max_ = 639, y_max_ = 349;
  int16_t presses_[2] = {0, 0};
  int32_t motion_x_ = 0, motion_y_ = 0;
};

}  // namespace korvane
