// Framed text windows: five frame styles of box-drawing characters, a title set into the top
// edge, and an "explosion" that opens the window from its centre.
#include "view/popup.h"

#include <algorithm>
#include <array>

#include "platform/strings.h"

namespace korvane {

namespace {

// The box-drawing characters of each style: top-left, top, top-right, side, bottom-left,
// bottom, bottom-right (style 0 is all blanks).
struct FrameChars {
  char top_left, top, top_right, side, bottom_left, bottom, bottom_right;
};
constexpr auto C = [](int code) { return static_cast<char>(code); };
const std::array<FrameChars, 5> kFrames = {{
    {' ', ' ', ' ', ' ', ' ', ' ', ' '},
    {C(218), C(196), C(191), C(179), C(192), C(196), C(217)},
    {C(201), C(205), C(187), C(186), C(200), C(205), C(188)},
    {C(214), C(196), C(183), C(186), C(211), C(196), C(189)},
    {C(213), C(205), C(184), C(179), C(212), C(205), C(190)},
}};

struct Window {
  int16_t top, left, bottom, right;
};

// Draws the frame and the blank interior once for `w`, in the style and colours given.
void DrawWindowOnce(Machine& m, const Window& w, int16_t style, int16_t foreground, int16_t background,
                    int16_t title_colour, const std::string& title) {
  const FrameChars& f = kFrames[style];
  const int width = w.right >= w.left ? w.right - w.left + 1 : 0;  // a reversed window is only its frame
  const int16_t column = static_cast<int16_t>(w.left - 1);

  std::string top_line = f.top_left + std::string(width, f.top) + f.top_right;
  const std::string middle_line = f.side + std::string(width, ' ') + f.side;
  const std::string bottom_line = f.bottom_left + std::string(width, f.bottom) + f.bottom_right;

  bool redraw_title = false;
  const int line_length = width + 2;
  if (!title.empty() && static_cast<int>(title.size()) <= line_length - 5) {
    top_line.replace(1, title.size() + 2, "[" + title + "]");
    redraw_title = title_colour != -1;
  }

  m.TextAtCell(top_line, static_cast<int16_t>(w.top - 1), column, foreground, background);
  if (redraw_title) {
    int16_t title_foreground = title_colour;
    int16_t title_background = background;
    if (title_colour >= 33) SplitAttribute(title_colour, title_foreground, title_background);
    m.TextAtCell(title, static_cast<int16_t>(w.top - 1), static_cast<int16_t>(w.left + 1), title_foreground,
                 title_background);
  }
  for (int row = w.top; row <= w.bottom; ++row) {
    m.TextAtCell(middle_line, static_cast<int16_t>(row), column, foreground, background);
  }
  m.TextAtCell(bottom_line, static_cast<int16_t>(w.bottom + 1), column, foreground, background);
}

// The game never asks for a shadow; when one is asked for it is one cell wide, right of the
// frame and under it, in a shade character.
void DrawShadow(Machine& m, const Window& w, int16_t foreground, int16_t background) {
  const std::string shade(1, C(177));
  for (int row = w.top; row <= w.bottom + 2; ++row) {
    m.TextAtCell(shade, static_cast<int16_t>(row), static_cast<int16_t>(w.right + 2), foreground, background);
  }
  const std::string bottom(static_cast<size_t>(std::max(0, w.right - w.left + 3)), C(177));
  m.TextAtCell(bottom, static_cast<int16_t>(w.bottom + 2), w.left, foreground, background);
}

}  // namespace

void PopUpWindow(Machine& m, int16_t& top, int16_t& left, int16_t& bottom, int16_t& right, int16_t& style,
                 int16_t& foreground, int16_t& background, int16_t& explode, int16_t& shadow,
                 int16_t& shadow_foreground, int16_t& shadow_background, int16_t& title_colour, std::string& title) {
  if (style < 0 || style > 4) style = 0;
  const Window target{top, left, bottom, right};

  if (explode == 0) {
    DrawWindowOnce(m, target, style, foreground, background, title_colour, title);
  } else {
    const int16_t h = static_cast<int16_t>((right - left + 1) / 2);
    const int16_t v = static_cast<int16_t>((bottom - top + 1) / 2);
    Window w{static_cast<int16_t>(top + v), static_cast<int16_t>(left + h), static_cast<int16_t>(bottom - v),
             static_cast<int16_t>(right - h)};
    for (;;) {
      const Window before = w;
      if (w.left > target.left) w.left = static_cast<int16_t>(w.left - 3 < target.left ? target.left : w.left - 3);
      if (w.right < target.right) {
        w.right = static_cast<int16_t>(w.right + 3 > target.right ? target.right : w.right + 3);
      }
      if (w.top > target.top) --w.top;
      if (w.bottom < target.bottom) ++w.bottom;
      DrawWindowOnce(m, w, style, foreground, background, title_colour, title);
      m.WaitLines(explode);
      const bool reached =
          w.top == target.top && w.left == target.left && w.bottom == target.bottom && w.right == target.right;
      // A window given with its sides reversed can never be reached: stop once nothing moves.
      const bool stuck =
          w.top == before.top && w.left == before.left && w.bottom == before.bottom && w.right == before.right;
      if (reached || stuck) break;
    }
  }
  if (shadow != 0) DrawShadow(m, target, shadow_foreground, shadow_background);

  title.clear();
  explode = 0;
  shadow = 0;
}

void CoverPage(Machine& m, int16_t colour) {
  int16_t top = 1, left = 1, bottom = 24, right = 79, style = 0, foreground = colour, background = colour;
  int16_t explode = 0, shadow = 0, shadow_foreground = 0, shadow_background = 0, title_colour = -1;
  std::string title;
  PopUpWindow(m, top, left, bottom, right, style, foreground, background, explode, shadow, shadow_foreground,
              shadow_background, title_colour, title);
}

}  // namespace korvane
