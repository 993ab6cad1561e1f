// When the window, the page and the animation show the picture again: only when the game
// changed what the monitor shows, or a redraw was asked for.
#include <gtest/gtest.h>

#include <functional>

#include "backends/headless/headless_machine.h"
#include "backends/present/shown_picture.h"

namespace korvane {
namespace {

TEST(ShownPicture, ChangesOnlyWithWhatTheMonitorShows) {
  struct Case {
    const char* name;
    bool pointer_shown;  // before the change
    std::function<void(HeadlessMachine&)> change;
    bool changed, changed_without_pointer;
  } cases[] = {
      {"nothing", true, [](HeadlessMachine&) {}, false, false},
      {"a pixel of the shown page", true, [](HeadlessMachine& m) { m.WritePixel(10, 10, 4); }, true, true},
      {"the other page shown", true, [](HeadlessMachine& m) { m.ShowPage(kPage1); }, true, true},
      {"the text screen behind the graphics", true, [](HeadlessMachine& m) { m.Text().Print("A"); }, false, false},
      {"text mode", true, [](HeadlessMachine& m) { m.SetTextMode(); }, true, true},
      {"the pointer moved", true, [](HeadlessMachine& m) { m.MouseSetPosition(100, 100); }, true, false},
      {"the pointer hidden", true, [](HeadlessMachine& m) { m.MouseHide(); }, true, false},
      {"the pointer shown", false, [](HeadlessMachine& m) { m.MouseShow(); }, true, false},
      {"no mouse", true, [](HeadlessMachine& m) { m.Mouse().installed = false; }, true, false},
      {"a hidden pointer moved", false, [](HeadlessMachine& m) { m.MouseSetPosition(100, 100); }, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HeadlessMachine m(".");
    m.SetGraphicsMode();
    if (c.pointer_shown) m.MouseShow();
    ShownPicture with_pointer, without_pointer(false);
    with_pointer.Shown(m, 1);
    without_pointer.Shown(m);
    c.change(m);
    EXPECT_EQ(with_pointer.Changed(m), c.changed);
    EXPECT_EQ(without_pointer.Changed(m), c.changed_without_pointer);
    // What was shown next is the picture now.
    with_pointer.Shown(m, 2);
    EXPECT_FALSE(with_pointer.Changed(m));
  }
}

TEST(ShownPicture, TheTextScreenCountsInTextModeAndThePointerDoesNot) {
  HeadlessMachine m(".");
  m.SetTextMode();
  m.MouseShow();
  ShownPicture shown;
  shown.Shown(m, 1);
  m.MouseSetPosition(100, 100);
  m.WritePixel(10, 10, 4);
  EXPECT_FALSE(shown.Changed(m));
  m.Text().Print("A");
  EXPECT_TRUE(shown.Changed(m));
  shown.Shown(m, 2);
  m.SetGraphicsMode();
  EXPECT_TRUE(shown.Changed(m));
}

TEST(ShownPicture, AMessageOverThePictureAndRedrawsCountOnePresentAFrame) {
  HeadlessMachine m(".");
  m.SetGraphicsMode();
  ShownPicture shown;
  EXPECT_TRUE(shown.Waiting(m));  // nothing is on view yet
  shown.Shown(m, 5);
  EXPECT_FALSE(shown.Waiting(m));
  // The machine's own message comes and goes.
  EXPECT_TRUE(shown.Changed(m, true));
  shown.Shown(m, 6, true);
  EXPECT_FALSE(shown.Changed(m, true));
  EXPECT_TRUE(shown.Changed(m, false));
  shown.Shown(m, 7);
  // A redraw is waiting whatever changed, in the next frame; a whole one in this frame too.
  EXPECT_TRUE(shown.PresentedIn(7));
  shown.Redraw();
  EXPECT_FALSE(shown.Changed(m));
  EXPECT_TRUE(shown.Waiting(m));
  EXPECT_TRUE(shown.PresentedIn(7));
  shown.RedrawWhole();
  EXPECT_TRUE(shown.Waiting(m));
  EXPECT_FALSE(shown.PresentedIn(7));
  shown.Shown(m, 8);
  EXPECT_FALSE(shown.Waiting(m));
  EXPECT_TRUE(shown.PresentedIn(8));
}

}  // namespace
}  // namespace korvane
