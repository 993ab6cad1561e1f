// The end of a game on the headless machine: the banners, the result, the wait for the player,
// the game counted in the score board.
#include <gtest/gtest.h>

#include "records/score_file.h"
#include "records_scene.h"

namespace korvane::test {
namespace {

bool SameImageAt(const Machine& m, const PieceImage& image, int x, int y) {
  for (int j = 0; j < image.height; ++j)
    for (int i = 0; i < image.width; ++i)
      if (m.ReadPixel(x + i, y + j) != image.colours[static_cast<size_t>(j) * image.width + i]) return false;
  return true;
}

// The yellow box with its black outline and the message in it.
void ExpectAnnouncement(const RecordsScene& s, std::string_view message, int colour) {
  EXPECT_TRUE(SameImageAt(s.m, s.g.pictures.game_end_banner, 247, 154));
  EXPECT_TRUE(SameImageAt(s.m, s.g.pictures.key_wait_banner, 247, 202));
  for (int x = 247; x <= 382; ++x) {
    EXPECT_EQ(s.m.ReadPixel(x, 201), 0) << x;
    EXPECT_EQ(s.m.ReadPixel(x, 178), 0) << x;
  }
  for (int y = 178; y <= 201; ++y) EXPECT_EQ(s.m.ReadPixel(382, y), 0) << y;
  EXPECT_EQ(s.m.ReadPixel(250, 181), 14);
  EXPECT_EQ(s.m.ReadPixel(380, 199), 14);
  EXPECT_TRUE(TextAt(s.m, kPage0, message, 254, 183, 16, colour, 14));
}

TEST(GameEnd, EachResultIsAnnouncedAndCounted) {
  struct Case {
    int blue, red, green;
    std::string_view message;
    int colour;
    std::string counters;  // board 1's lines afterwards
  };
  const Case cases[] = {
      {60, 40, 20, "  YOU WON !!!", 1, "???,60\r\n1,0,0,0"},
      {41, 41, 60, "  GREEN WINS ", 2, "---,0\r\n 0, 0, 1, 0"},
      {10, 50, 20, "   RED WINS ", 4, "---,0\r\n 0, 1, 0, 0"},
      {40, 40, 20, "   TIE GAME ", 0, "---,0\r\n 0, 0, 0, 1"},
      {50, 10, 50, "   TIE GAME ", 0, "---,0\r\n 0, 0, 0, 1"},
      {20, 20, 20, "THREE WAY TIE !", 0, "---,0\r\n 0, 0, 0, 1"},
      {30, 40, 40, "RED & GREEN TIE", 0, "---,0\r\n 0, 0, 0, 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.message));
    RecordsScene s;
    const auto rows = MapWithCounts(c.blue, c.red, c.green);
    s.Lay(AsMap(rows));
    ShowCounts(s.g);
    const int64_t start = s.AlignToTick();
    s.Give({" ", 0, [&] {
              ExpectAnnouncement(s, c.message, c.colour);
              // Two seconds of the banner, one of the message, before the wait begins.
              EXPECT_GE(s.m.NowCycles() - start, 54 * kCyclesPerTick);
              EXPECT_FALSE(s.Exists("KORVANE.SCR"));
            }});
    if (c.colour == 1) s.Give("\r");  // the best game's initials
    s.Give(" ");                      // the score board
    EndGame(s.g);
    EXPECT_TRUE(s.answers.empty());
    EXPECT_EQ(s.FileText("KORVANE.SCR").substr(0, c.counters.size() + 2), c.counters + "\r\n");
    // The board page is shown again, the announcement still on it.
    EXPECT_EQ(s.m.ShownPage(), kPage0);
    EXPECT_EQ(s.m.DrawPage(), kPage0);
    EXPECT_EQ(s.m.FontHeight(), 16);
    ExpectAnnouncement(s, c.message, c.colour);
  }
}

TEST(GameEnd, KeysAndClicksDuringTheBannersDoNotEndTheWait) {
  RecordsScene s;
  s.g.MouseInUse = -1;
  s.m.MouseDetect();
  const auto rows = MapWithCounts(10, 50, 20);
  s.Lay(AsMap(rows));
  ShowCounts(s.g);
  for (const char c : std::string("abcdefghijkl")) s.m.TypeKey({static_cast<uint8_t>(c), 30});
  s.m.PressButton(0);
  s.m.PressButton(1);
  bool waited = false;
  s.Give({"", 1, [&] { waited = !s.Exists("KORVANE.SCR"); }});  // a click alone ends it in mouse play
  s.Give(Answer{"", 1, {}});                                    // and the score board's wait
  EndGame(s.g);
  EXPECT_TRUE(waited);
  EXPECT_EQ(s.waits, 2);
  EXPECT_EQ(s.g.result, GameResult::RedWins);
}

TEST(GameEnd, InKeyboardPlayAClickDoesNotEndTheWait) {
  RecordsScene s;
  s.m.MouseDetect();
  const auto rows = MapWithCounts(10, 50, 20);
  s.Lay(AsMap(rows));
  ShowCounts(s.g);
  s.Give(Answer{"", 1, {}});
  s.Give({"", 0, [&] { EXPECT_FALSE(s.Exists("KORVANE.SCR")); }});
  s.Give("x");
  s.Give("y");
  EndGame(s.g);
  EXPECT_EQ(s.waits, 4);
}

}  // namespace
}  // namespace korvane::test
