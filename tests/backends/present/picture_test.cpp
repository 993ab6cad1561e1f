// The picture in the window and on the page: its place and shape between black bars, the
// whole-number enlargement that keeps it sharp, the mouse mapping, the pointer drawn over it,
// and the sharp scaling that every renderer shows alike.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "backends/present/picture_layout.h"
#include "backends/present/screen_picture.h"
#include "backends/present/sharp_scaler.h"

namespace korvane {
namespace {

// ---- Its place in the window -----------------------------------------------------------------

TEST(PictureLayout, KeepsTheShapeBetweenBlackBars) {
  struct Case {
    int w, h, sw, sh;
    Aspect aspect;
    PixelRect want;
  };
  const Case cases[] = {
      {640, 480, 640, 350, Aspect::FourThree, {0, 0, 640, 480}},
      {1280, 960, 640, 350, Aspect::FourThree, {0, 0, 1280, 960}},
      {1920, 1080, 640, 350, Aspect::FourThree, {240, 0, 1440, 1080}},  // bars left and right
      {800, 800, 640, 350, Aspect::FourThree, {0, 100, 800, 600}},      // bars above and below
      {640, 480, 640, 400, Aspect::FourThree, {0, 0, 640, 480}},        // text fills 4:3 too
      {640, 350, 640, 350, Aspect::Square, {0, 0, 640, 350}},
      {640, 480, 640, 350, Aspect::Square, {0, 65, 640, 350}},
      {1280, 700, 640, 400, Aspect::Square, {80, 0, 1120, 700}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PictureRect(c.w, c.h, c.sw, c.sh, c.aspect), c.want) << c.w << "x" << c.h;
  }
}

TEST(PictureLayout, SharpScalingEnlargesByWholeNumbersThenOnlyShrinks) {
  struct Case {
    PixelRect rect;
    SharpFactors want;
  };
  const Case cases[] = {
      {{0, 0, 640, 350}, {1, 1}},     {{0, 0, 640, 480}, {1, 2}}, {{0, 0, 1280, 960}, {2, 3}},
      {{240, 0, 1440, 1080}, {3, 4}}, {{0, 0, 320, 240}, {1, 1}},
  };
  for (const auto& c : cases) {
    const SharpFactors f = SharpScaleFactors(c.rect, 640, 350);
    EXPECT_EQ(f, c.want) << c.rect.w << "x" << c.rect.h;
    EXPECT_GE(640 * f.x, std::min(c.rect.w, 640 * f.x));
    EXPECT_GE(350 * f.y, c.rect.h > 350 ? c.rect.h : 0);
  }
  EXPECT_EQ(SharpScaleFactors({0, 0, 20000, 20000}, 640, 350, 4096), (SharpFactors{6, 11}));
}

TEST(PictureLayout, WindowSizes) {
  EXPECT_EQ(WindowForScale(1, Aspect::FourThree), (WindowSize{640, 480}));
  EXPECT_EQ(WindowForScale(2, Aspect::FourThree), (WindowSize{1280, 960}));
  EXPECT_EQ(WindowForScale(3, Aspect::Square), (WindowSize{1920, 1050}));
  EXPECT_EQ(DefaultScale(1920, 1040, Aspect::FourThree), 2);
  EXPECT_EQ(DefaultScale(1280, 1024, Aspect::FourThree), 1);  // no room for the frame at 2
  EXPECT_EQ(DefaultScale(3840, 2120, Aspect::FourThree), 4);
  EXPECT_EQ(DefaultScale(800, 600, Aspect::FourThree), 1);
  EXPECT_EQ(DefaultScale(300, 200, Aspect::FourThree), 1);  // never below 1
}

TEST(PictureLayout, WindowPositionsMapToGamePixelsAndClamp) {
  const PixelRect letterboxed{240, 0, 1440, 1080};  // 1920 x 1080 at 4:3
  struct Case {
    int wx, wy;
    GamePoint want;
  };
  const Case cases[] = {
      {240, 0, {0, 0}},     {1679, 1079, {639, 349}}, {0, 500, {0, 162}},  // left bar: column 0
      {1900, -5, {639, 0}}, {960, 540, {320, 175}},   {241, 2, {0, 0}},   {243, 4, {1, 1}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(WindowToGame(c.wx, c.wy, letterboxed), c.want) << c.wx << "," << c.wy;
  }
  // Setting the pointer and reading it back gives the same pixel, at every size at least as
  // big as the game's screen.
  for (const PixelRect& r :
       {PixelRect{0, 0, 640, 480}, PixelRect{0, 0, 1280, 960}, letterboxed, PixelRect{0, 65, 640, 350}}) {
    for (int x = 0; x < 640; x += 7) {
      for (int y = 0; y < 350; y += 5) {
        const GamePoint w = GameToWindow(x, y, r);
        ASSERT_EQ(WindowToGame(w.x, w.y, r), (GamePoint{x, y})) << r.w << "x" << r.h;
      }
    }
  }
}

TEST(ScreenPicture, PointerIsAWhiteArrowWithABlackOutlineAndItsTipAtTheHotSpot) {
  std::vector<uint32_t> picture(640 * 350, EgaArgb(1));
  DrawPointer(picture, 640, 350, 100, 50);
  auto at = [&](int x, int y) { return picture[static_cast<size_t>(y) * 640 + x]; };
  EXPECT_EQ(at(100, 50), EgaArgb(0));  // the tip
  EXPECT_EQ(at(99, 50), EgaArgb(1));
  EXPECT_EQ(at(100, 49), EgaArgb(1));
  EXPECT_EQ(at(102, 55), EgaArgb(15));  // inside
  EXPECT_EQ(at(111, 61), EgaArgb(0));   // the outline's right end
  // Near the corner the parts off the screen are left out.
  DrawPointer(picture, 640, 350, 635, 340);
  EXPECT_EQ(at(635, 340), EgaArgb(0));
  EXPECT_EQ(EgaArgb(6), 0xFFAA5500u);  // brown
  EXPECT_EQ(EgaArgb(8), 0xFF555555u);
}

TEST(PictureLayout, TheWindowFitsTheUsableDesktop) {
  struct Case {
    const char* name;
    int scale;
    PixelRect usable;
    Aspect aspect;
    int want_scale;
    bool reduced;
  } cases[] = {
      {"the default on a 1280 x 1024 screen", 0, {0, 0, 1280, 1024}, Aspect::FourThree, 1, false},
      {"scale 1 fits", 1, {0, 0, 1280, 1024}, Aspect::FourThree, 1, false},
      {"scale 9 is cut", 9, {0, 0, 1280, 1024}, Aspect::FourThree, 1, true},
      {"scale 3 on a 4K desktop below a panel", 3, {0, 40, 3840, 2120}, Aspect::FourThree, 3, false},
      {"scale 5 on a 4K desktop is cut to 4", 5, {0, 40, 3840, 2120}, Aspect::FourThree, 4, true},
      {"square pixels, second monitor", 4, {1920, 0, 1920, 1080}, Aspect::Square, 2, true},
      {"a desktop smaller than scale 1", 1, {0, 0, 600, 400}, Aspect::FourThree, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const WindowPlacement p = PlaceWindow(c.scale, c.usable, c.aspect);
    EXPECT_EQ(p.scale, c.want_scale);
    EXPECT_EQ(p.reduced, c.reduced);
    EXPECT_GE(p.rect.x, c.usable.x);
    EXPECT_GE(p.rect.y, c.usable.y);
    EXPECT_LE(p.rect.x + p.rect.w, c.usable.x + c.usable.w);
    EXPECT_LE(p.rect.y + p.rect.h, c.usable.y + c.usable.h);
    const WindowSize full = WindowForScale(p.scale, c.aspect);
    if (c.usable.w >= full.w + 32 && c.usable.h >= full.h + 48) {
      EXPECT_EQ(p.rect.w, full.w);
      EXPECT_EQ(p.rect.h, full.h);
    } else {
      EXPECT_NEAR(static_cast<double>(p.rect.w) / p.rect.h, static_cast<double>(full.w) / full.h, 0.01);
    }
  }
}

// ---- Sharp scaling ---------------------------------------------------------------------------

// A whole picture from `scaler` (configured) of `source`.
std::vector<uint32_t> ScaleWhole(SharpScaler& scaler, const std::vector<uint32_t>& source) {
  std::vector<uint32_t> out(static_cast<size_t>(scaler.Width()) * scaler.Height(), 0);
  const auto rows = scaler.Changed(source, true);
  scaler.Scale(source, rows, out.data() + static_cast<size_t>(rows.first) * scaler.Width(), scaler.Width());
  return out;
}

std::vector<uint32_t> RandomEgaPicture(int w, int h, unsigned seed) {
  std::mt19937 random(seed);
  std::vector<uint32_t> picture(static_cast<size_t>(w) * h);
  for (auto& p : picture) p = EgaArgb(static_cast<int>(random() % 16));
  return picture;
}

uint8_t Channel(uint32_t c, int shift) { return static_cast<uint8_t>((c >> shift) & 0xFF); }

TEST(SharpScaler, WholeScalesAreBlocksOfTheSourcePixels) {
  const auto source = RandomEgaPicture(640, 350, 1);
  SharpScaler scaler;
  // Square pixels at scale 2: 1280 x 700, each game pixel a block of 2 x 2.
  scaler.Configure(640, 350, 2, 2, 1280, 700);
  const auto out = ScaleWhole(scaler, source);
  for (int y = 0; y < 700; ++y) {
    for (int x = 0; x < 1280; ++x) {
      ASSERT_EQ(out[static_cast<size_t>(y) * 1280 + x], source[static_cast<size_t>(y / 2) * 640 + x / 2])
          << x << "," << y;
    }
  }
}

TEST(SharpScaler, At43EveryPixelIsItsGamePixelOrABlendOfTwoNeighboursAtAnEdge) {
  const auto source = RandomEgaPicture(640, 350, 2);
  SharpScaler scaler;
  const PixelRect rect = PictureRect(1280, 960, 640, 350, Aspect::FourThree);
  const SharpFactors f = SharpScaleFactors(rect, 640, 350);
  scaler.Configure(640, 350, f.x, f.y, rect.w, rect.h);
  const auto out = ScaleWhole(scaler, source);
  int blended_rows = 0;
  for (int y = 0; y < rect.h; ++y) {
    // The game rows this window row lies on, by the middle of the row.
    const double game_y = (y + 0.5) * 350.0 / rect.h;
    const int above = std::max(0, static_cast<int>(game_y) - 1);
    bool blended = false;
    for (int x = 0; x < rect.w; ++x) {
      const uint32_t got = out[static_cast<size_t>(y) * rect.w + x];
      const int gx = x / 2;  // 1280 wide: two window pixels a game pixel
      bool between = false;
      for (int gy = above; gy <= std::min(349, above + 2) && !between; ++gy) {
        for (int gy2 = gy; gy2 <= std::min(349, gy + 1) && !between; ++gy2) {
          const uint32_t a = source[static_cast<size_t>(gy) * 640 + gx],
                         b = source[static_cast<size_t>(gy2) * 640 + gx];
          bool inside = true;
          for (int shift : {16, 8, 0}) {
            const int lo = std::min(Channel(a, shift), Channel(b, shift)),
                      hi = std::max(Channel(a, shift), Channel(b, shift));
            inside = inside && Channel(got, shift) >= lo && Channel(got, shift) <= hi;
          }
          between = inside;
          if (inside && got != a && got != b) blended = true;
        }
      }
      ASSERT_TRUE(between) << x << "," << y;
    }
    blended_rows += blended;
  }
  // 350 rows drawn into 960: the most rows are whole game rows, a blend only where two meet.
  EXPECT_GT(blended_rows, 0);
  EXPECT_LT(blended_rows, 350);
}

TEST(SharpScaler, OnlyTheRowsAChangeReachesAreMadeAgainAndTheyMatchAWholePicture) {
  auto source = RandomEgaPicture(640, 350, 3);
  SharpScaler scaler;
  scaler.Configure(640, 350, 2, 1, 1280, 960);
  std::vector<uint32_t> window = ScaleWhole(scaler, source);
  EXPECT_TRUE(scaler.Changed(source, false).Empty()) << "nothing changed";
  // A square of the board changes: rows 58..81.
  for (int y = 58; y < 82; ++y) {
    for (int x = 43; x < 77; ++x) source[static_cast<size_t>(y) * 640 + x] = EgaArgb(4);
  }
  const auto rows = scaler.Changed(source, false);
  ASSERT_FALSE(rows.Empty());
  EXPECT_LE(rows.first, 58 * 960 / 350);
  EXPECT_GE(rows.end, 82 * 960 / 350);
  EXPECT_LT(rows.end - rows.first, 100) << "a change of 24 rows remakes about 66";
  scaler.Scale(source, rows, window.data() + static_cast<size_t>(rows.first) * 1280, 1280);
  SharpScaler fresh;
  fresh.Configure(640, 350, 2, 1, 1280, 960);
  EXPECT_EQ(window, ScaleWhole(fresh, source));
  // A new size makes the next picture whole.
  scaler.Configure(640, 350, 2, 1, 1280, 900);
  const auto after_resize = scaler.Changed(source, false);
  EXPECT_EQ(after_resize.first, 0);
  EXPECT_EQ(after_resize.end, 900);
}

}  // namespace
}  // namespace korvane
