// The program's start and the title sequence, run as the player sees them.
#include <gtest/gtest.h>

#include "game/game_flow.h"
#include "platform/pcx.h"
#include "support/scenario.h"

namespace korvane {
namespace {

using test::At;
using test::PageCopy;
using test::Scenario;
using test::ScenarioMachine;
using test::ShowsText;

// The picture file as the game would show it on an empty page.
std::vector<uint8_t> Picture(Scenario& s, std::string_view name) {
  HeadlessMachine scratch(s.Dir().Path());
  scratch.SetGraphicsMode();
  scratch.LoadPicture(name, 0, 0);
  return PageCopy(scratch, kPage0);
}

class MissingPicture : public ::testing::TestWithParam<const char*> {};

TEST_P(MissingPicture, TextMessageSevenSecondsAndExitCodeOne) {
  Scenario s({}, GetParam());
  std::string row_during_wait;
  int64_t wait_end = -1;
  bool graphics_seen = false;
  s.M().on_sleep = [&](ScenarioMachine& m, int64_t cycles) {
    row_during_wait = m.Text().Row(10);
    wait_end = cycles;
    graphics_seen |= m.Mode() == ScreenMode::Graphics;
  };
  ::testing::internal::CaptureStderr();
  const int code = s.Run();
  const std::string err = ::testing::internal::GetCapturedStderr();

  EXPECT_EQ(code, 1);
  EXPECT_EQ(row_during_wait, "  " + std::string(kMissingFilesMessage) + std::string(80 - 67, ' '));
  EXPECT_EQ(kMissingFilesMessage.size(), 65u);
  EXPECT_EQ(wait_end, 7 * 18 * kCyclesPerTick);
  EXPECT_EQ(s.M().NowCycles(), 7 * 18 * kCyclesPerTick);
  EXPECT_FALSE(graphics_seen);
  EXPECT_EQ(s.M().Mode(), ScreenMode::Text);
  for (int r = 1; r <= 25; ++r) EXPECT_EQ(s.M().Text().Row(r), std::string(80, ' ')) << r;
  EXPECT_EQ(err, std::string(kMissingFilesMessage) + "\n");
  EXPECT_EQ(s.waits, 0);
}

INSTANTIATE_TEST_SUITE_P(EachFile, MissingPicture,
                         ::testing::Values("KORVANE.OV0", "KORVANE.OV1", "KORVANE.OV2", "KORVANE.OV3"));

TEST(TitleSequence, ScreensAndTheirTiming) {
  Scenario s;
  std::vector<int64_t> version_line_shown;  // waits during which the whole version line stands
  s.M().on_sleep = [&](ScenarioMachine& m, int64_t cycles) {
    if (ShowsText(PageCopy(m, kPage1), kVersionLine, 2, 10, 4, 7, 16)) version_line_shown.push_back(cycles);
  };
  s.Key('3');
  s.Run();
  const auto& shows = s.M().shows;
  ASSERT_GE(shows.size(), 6u);

  // Blue page 1, then the title on page 0: the logo from the title picture and the tagline.
  EXPECT_EQ(shows[0].page, kPage1);
  EXPECT_EQ(std::count(shows[0].page1.begin(), shows[0].page1.end(), 1), 640 * 350);
  EXPECT_EQ(shows[1].page, kPage0);
  const auto title_picture = Picture(s, "KORVANE.OV3");
  bool logo_ok = true;
  for (int y = 0; y < 167; ++y)
    for (int x = 0; x < 113; ++x) logo_ok &= At(shows[1].page0, 250 + x, 80 + y) == At(title_picture, 1 + x, 1 + y);
  EXPECT_TRUE(logo_ok);
  EXPECT_EQ(At(shows[1].page0, 0, 0), 1);
  EXPECT_EQ(At(shows[1].page0, 639, 349), 1);
  EXPECT_TRUE(ShowsText(shows[1].page0, kTagline, 20, 28, 15, 1, 14));
  EXPECT_EQ(kTagline.front(), '"');
  EXPECT_EQ(kTagline.back(), '"');

  // The title stays on view while the introduction loads behind it; the introduction stays
  // for one second and while the board choice loads. Each picture drawn takes 20 ticks.
  constexpr int64_t kLoad = Machine::kPictureLoadTicks;
  EXPECT_EQ(shows[2].page, kPage1);
  EXPECT_TRUE(shows[2].page1 == Picture(s, "KORVANE.OV1"));
  EXPECT_EQ(shows[2].Tick(), shows[1].TickAfter() + kLoad);
  EXPECT_EQ(shows[3].page, kPage0);
  EXPECT_TRUE(shows[3].page0 == Picture(s, "KORVANE.OV0"));
  EXPECT_EQ(shows[3].Tick(), shows[2].TickAfter() + 18 + kLoad);
  EXPECT_EQ(shows[0].Tick(), 0);
  EXPECT_EQ(shows[1].Tick(), kLoad);

  // After the choice: the introduction again, 10 ticks, the version line for 2 seconds.
  EXPECT_EQ(shows[4].page, kPage1);
  ASSERT_EQ(version_line_shown.size(), 1u);
  EXPECT_EQ(version_line_shown[0], (shows[4].TickAfter() + 10 + 36) * kCyclesPerTick);
  EXPECT_EQ(kVersionLine.size(), 62u);
  EXPECT_NE(kVersionLine.find("KORVANE"), std::string_view::npos);
  EXPECT_NE(kVersionLine.find("1.1"), std::string_view::npos);
  EXPECT_TRUE(kVersionLine.ends_with("VERSION 1.1   APRIL 1991"));

  // The loading notice over 68 blanks of colour 7, with its click at once.
  const auto& intro = shows[5].page1;  // page 1 as it was when the board came into view
  EXPECT_TRUE(ShowsText(intro, std::string(17, ' '), 2, 10, 7, 7, 16));
  EXPECT_TRUE(ShowsText(intro, "STAND BY WHILE LOADING....", 2, 27, 1, 7, 16));
  EXPECT_TRUE(ShowsText(intro, std::string(25, ' '), 2, 53, 7, 7, 16));
  EXPECT_EQ(shows[5].page, kPage0);
  const auto sounds = test::SoundsOf(s.M());
  ASSERT_FALSE(sounds.empty());
  EXPECT_EQ(sounds[0].freq_hz, 100);
  EXPECT_DOUBLE_EQ(sounds[0].duration_ticks, 0.1);
  EXPECT_EQ(sounds[0].start_cycles, version_line_shown[0]);
  // The notice stands while the board picture loads.
  EXPECT_EQ(shows[5].Tick(), sounds[0].start_cycles / kCyclesPerTick + kLoad);

  test::SaveDocPicture(shows[1].page0, "game-title.png");
  test::SaveDocPicture(shows[3].page0, "game-board-choice.png");
}

TEST(TitleSequence, KeysBeforeTheBoardChoiceAreNotTheChoice) {
  Scenario s;
  s.M().TypeKey({'5', 6});  // before the program starts
  bool typed_during_title = false;
  s.M().on_sleep = [&](ScenarioMachine& m, int64_t) {
    if (!typed_during_title && m.shows.size() == 3) {  // the introduction is on view
      m.TypeKey({'6', 7});
      typed_during_title = true;
    }
  };
  int32_t shown_at_first_wait = -1;
  size_t shows_at_first_wait = 0;
  s.Then([&](ScenarioMachine& m) {
    shown_at_first_wait = m.ShownPage();
    shows_at_first_wait = m.shows.size();
    m.TypeKey({'x', 45});  // not a board: ignored
  });
  s.Then([&](ScenarioMachine& m) {
    EXPECT_EQ(m.shows.size(), 4u) << "a key other than 1 to 7 was taken";
    m.TypeKey({'3', 4});
  });
  s.Run();
  EXPECT_TRUE(typed_during_title);
  EXPECT_EQ(shown_at_first_wait, kPage0);
  EXPECT_EQ(shows_at_first_wait, 4u);  // the board choice is the last page shown
  EXPECT_GT(s.M().shows.size(), 4u);   // the choice was taken
}

}  // namespace
}  // namespace korvane
