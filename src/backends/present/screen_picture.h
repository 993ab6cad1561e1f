// The picture the monitor shows: the shown page in the EGA colours or the 80 x 25 text screen,
// with the mouse pointer on top (the driver draws it over the picture, never into the page).
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/display_memory.h"
#include "platform/presentation_palette.h"
#include "platform/text_screen.h"

namespace korvane {

constexpr int kTextPictureWidth = 640;   // 80 columns of 8 pixels
constexpr int kTextPictureHeight = 400;  // 25 rows of 16 pixels

// 0xFFRRGGBB for colour number 0..15, in the EGA's colours or in `palette`'s.
uint32_t EgaArgb(int colour);
uint32_t PaletteArgb(const Palette& palette, int colour);

// The page's 640 x 350 pixels as 0xFFRRGGBB, row by row, in the colours of `palette`.
void ComposeGraphics(const DisplayMemory& display, int32_t page, std::vector<uint8_t>& scratch,
                     std::vector<uint32_t>& argb, const Palette& palette = PresentationPalette(PaletteChoice::Classic));
// The text screen's 640 x 400 pixels in the 8 x 16 font, the attribute's colours.
void ComposeText(const TextScreen& text, std::vector<uint32_t>& argb,
                 const Palette& palette = PresentationPalette(PaletteChoice::Classic));

// The pointer's size and shape: '.' clear, 'B' black outline, 'W' white; the hot spot is the
// tip at the top left.
constexpr int kPointerWidth = 12;
constexpr int kPointerHeight = 19;
extern const char* const kPointerShape[kPointerHeight];

// Draws the pointer with its tip at (x, y); the parts off the picture are not drawn.
void DrawPointer(std::vector<uint32_t>& argb, int width, int height, int x, int y);

// The picture's 0xFFRRGGBB pixels as bytes R, G, B, A (a canvas takes them so).
void ArgbToRgba(const std::vector<uint32_t>& argb, std::vector<uint8_t>& rgba);

// Draws `text` (code page 437) in the 8 x 16 font with its top left at (x, y): the letters'
// pixels in `colour`, the rest left as it is; the parts off the picture are not drawn.
void DrawFontText(std::vector<uint32_t>& argb, int width, int height, int x, int y, std::string_view text,
                  uint32_t colour);

}  // namespace korvane
