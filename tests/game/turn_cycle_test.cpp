// The turn cycle and BLUE's commands, played on the real program.
#include <gtest/gtest.h>

#include <set>

#include "game/game_flow.h"
#include "support/board_scene.h"
#include "support/same_pixels.h"

namespace korvane {
namespace {

using namespace korvane::test;

// BLUE can move at (3,1) capturing 1, (5,4) capturing 2 and (13,7) capturing 2; RED and GREEN
// cannot move at all, so the position is still there at BLUE's first turn.
const BoardRows kThreeMoves = {
    "BR..B...........", "....G...........", "....G...........", "................",
    "................", "................", ".............RRB", "................",
    "................", "................", "................",
};
// Nobody can capture anything.
const BoardRows kAllStuck = {
    "B.......R......G", "................", "................", "................",
    "................", "................", "................", "................",
    "................", "................", "................",
};

constexpr int64_t kTick = kCyclesPerTick;

bool BluesTurn(ScenarioMachine& m) { return YellowFrame(PageCopy(m, kPage0)) == 1; }

// Board 3, the position painted at the key-wait banner, then any key.
void StartGame(Scenario& s, const BoardRows* position = nullptr) {
  s.Key('3');
  s.Then([&s, position](ScenarioMachine& m) {
    if (position) PaintBoard(m, s.Dir().Path(), *position);
    m.TypeKey({' ', 57});
  });
}

TEST(FirstPlayerDraw, EndsOnEachPlayerAndTheTurnOrderFollows) {
  std::set<int> drawn_seen;
  for (int k = 0; k < 40 && drawn_seen.size() < 3; ++k) {
    HeadlessOptions options;
    options.start_time_of_day_seconds = 9 * 3600.0 + 13.7 * k;
    Scenario s(options);
    s.M().record_shows = false;
    std::vector<std::pair<int64_t, int>> frames;  // at every wait: the yellow frame
    s.M().on_sleep = [&](ScenarioMachine& m, int64_t cycles) {
      frames.push_back({cycles, YellowFrame(PageCopy(m, kPage0))});
    };
    int64_t key_at = 0, blue_at = 0;
    s.Key('3');
    s.Then([&](ScenarioMachine& m) {
      key_at = m.NowCycles();
      m.TypeKey({' ', 57});
    });
    s.Then([&](ScenarioMachine& m) { blue_at = m.NowCycles(); });
    s.Run();
    ASSERT_GT(blue_at, key_at);

    // The flashes: 10 to 14 clicks, 3 ticks apart, each with exactly one yellow frame.
    std::vector<int64_t> clicks;
    for (const Sound& snd : SoundsOf(s.M())) {
      if (!snd.is_note && snd.freq_hz == 100 && snd.start_cycles >= key_at && snd.start_cycles < blue_at) {
        clicks.push_back(snd.start_cycles);
      }
    }
    ASSERT_GE(clicks.size(), 10u);
    ASSERT_LE(clicks.size(), 14u);
    // The first wait counts 3 changes of the tick from within a tick, the others whole ticks.
    EXPECT_LE(clicks[1] - clicks[0], 3 * kTick);
    EXPECT_GT(clicks[1] - clicks[0], 2 * kTick);
    for (size_t i = 2; i < clicks.size(); ++i) EXPECT_EQ(clicks[i] - clicks[i - 1], 3 * kTick);
    int drawn = 0;
    for (const auto& [cycles, who] : frames) {
      if (cycles > clicks.back()) {
        drawn = who;
        break;
      }
    }
    ASSERT_GE(drawn, 1);
    drawn_seen.insert(drawn);

    // Who moved before BLUE's first wait: RED drawn, RED and GREEN; GREEN drawn, GREEN alone.
    const int computer_turns = CountNotes(s.M(), "MBO1L20A", clicks.back(), blue_at);
    EXPECT_EQ(computer_turns, drawn == 1 ? 0 : drawn == 2 ? 2 : 1) << "drawn " << drawn;
    // The frames in between show the order: RED, then GREEN, then BLUE.
    std::vector<int> order;
    for (const auto& [cycles, who] : frames) {
      if (cycles > clicks.back() + 3 * kTick && cycles <= blue_at && who > 0 &&
          (order.empty() || order.back() != who)) {
        order.push_back(who);
      }
    }
    const std::vector<int> expected_order = drawn == 2   ? std::vector<int>{2, 3}
                                            : drawn == 3 ? std::vector<int>{3}
                                                         : std::vector<int>{};
    EXPECT_EQ(order, expected_order) << "drawn " << drawn;
    EXPECT_TRUE(YellowFrame(PageCopy(s.M(), kPage0)) == 1);
  }
  EXPECT_EQ(drawn_seen.size(), 3u);
}

TEST(TurnCycle, KeyWaitBannerStandsUntilAKey) {
  Scenario s;
  bool banner_up = false;
  std::vector<uint8_t> board_before_banner;
  s.Key('3');
  s.Then([&](ScenarioMachine& m) {
    banner_up = PageHasBlock(PageCopy(m, kPage0), SheetBlock(s.Dir().Path(), 43, 106, 178, 129), 247, 178);
    EXPECT_EQ(m.ShownPage(), kPage0);
    board_before_banner = m.shows.back().page0;
    m.TypeKey({'k', 37});
  });
  s.Then([&](ScenarioMachine& m) {
    const auto now = PageCopy(m, kPage0);
    for (int c = 7; c <= 10; ++c) EXPECT_EQ(MainSample(now, c, 6), MainSample(board_before_banner, c, 6));
  });
  s.Run();
  EXPECT_TRUE(banner_up);
}

TEST(Commands, NewGameAnsweredNoThenQuitAsksQuitGame) {
  Scenario s;
  StartGame(s, &kThreeMoves);
  std::vector<uint8_t> before;
  s.Then([&](ScenarioMachine& m) {
    before = PageCopy(m, kPage0);
    m.TypeKey({'n', 49});
  });
  s.Then([&](ScenarioMachine& m) {
    const auto page = PageCopy(m, kPage0);
    EXPECT_TRUE(ShowsTextAtPixel(page, "NEW GAME? (Y/N)", 251, 183, 15, 5, 16));
    m.TypeKey({'x', 45});  // not an answer
  });
  s.Then([&](ScenarioMachine& m) {
    EXPECT_TRUE(ShowsTextAtPixel(PageCopy(m, kPage0), "NEW GAME? (Y/N)", 251, 183, 15, 5, 16));
    m.TypeKey({'N', 49});
  });
  s.Then([&](ScenarioMachine& m) {
    EXPECT_TRUE(SamePixels(PageCopy(m, kPage0), before)) << "the question left something behind";
    m.TypeKey({'Q', 16});
  });
  s.Then([&](ScenarioMachine& m) {
    EXPECT_TRUE(ShowsTextAtPixel(PageCopy(m, kPage0), "QUIT GAME? (Y/N)", 251, 183, 15, 5, 16));
    m.TypeKey({'n', 49});
  });
  s.Then([&](ScenarioMachine& m) { EXPECT_TRUE(SamePixels(PageCopy(m, kPage0), before)); });
  EXPECT_EQ(s.Run(), kScriptEnded);
}

TEST(Commands, QuitThenYesLeavesThroughTheClosingScreen) {
  Scenario s;
  StartGame(s, &kThreeMoves);
  size_t shows_before = 0;
  s.Then([&](ScenarioMachine& m) {
    shows_before = m.shows.size();
    m.TypeKey({'q', 16});
  });
  s.Then([&](ScenarioMachine& m) { m.TypeKey({'y', 21}); });
  EXPECT_EQ(s.Run(), 0);
  ScenarioMachine& m = s.M();
  ASSERT_EQ(m.shows.size(), shows_before + 2);
  const PageShown& blue = m.shows[shows_before];
  const PageShown& closing = m.shows[shows_before + 1];
  EXPECT_EQ(blue.page, kPage1);
  EXPECT_EQ(std::count(blue.page1.begin(), blue.page1.end(), 1), 640 * 350);
  EXPECT_EQ(closing.page, kPage0);
  EXPECT_TRUE(ShowsText(closing.page0, kTagline, 20, 28, 15, 1, 14));
  EXPECT_EQ(At(closing.page0, 0, 0), 1);
  EXPECT_EQ(At(closing.page0, 249, 80), 1);
  // One second of the closing screen, then black and the cleared text screen.
  EXPECT_EQ(m.NowCycles(), (closing.TickAfter() + 18) * kTick);
  const auto end_page = PageCopy(m, kPage0);
  EXPECT_EQ(std::count(end_page.begin(), end_page.end(), 0), 640 * 350);
  EXPECT_EQ(m.Mode(), ScreenMode::Text);
  for (int r = 1; r <= 25; ++r) EXPECT_EQ(m.Text().Row(r), std::string(80, ' '));
}

TEST(Commands, NewGameThenYesStartsTheTitleAgainWithTheSoundOn) {
  Scenario s;
  StartGame(s, &kThreeMoves);
  size_t shows_before = 0;
  int64_t new_game_at = 0;
  s.Then([&](ScenarioMachine& m) { m.TypeKey({'s', 31}); });  // sound off in this game
  s.Then([&](ScenarioMachine& m) {
    shows_before = m.shows.size();
    m.TypeKey({'n', 49});
  });
  s.Then([&](ScenarioMachine& m) {
    new_game_at = m.NowCycles();
    m.TypeKey({'Y', 21});
  });
  bool board_choice_again = false;
  s.Then([&](ScenarioMachine& m) {
    // The whole title sequence again, up to the board choice.
    ASSERT_EQ(m.shows.size(), shows_before + 4);
    EXPECT_EQ(std::count(m.shows[shows_before].page1.begin(), m.shows[shows_before].page1.end(), 1), 640 * 350);
    board_choice_again = m.ShownPage() == kPage0;
    m.TypeKey({'3', 4});
  });
  s.Then([&](ScenarioMachine& m) { m.TypeKey({' ', 57}); });
  s.Then([](ScenarioMachine&) {});
  s.Run();
  EXPECT_TRUE(board_choice_again);
  // The loading click and the flashes of the draw sound: the new game has the sound on.
  EXPECT_GE(CountTones(s.M(), 100, 0.1, new_game_at), 11);
}

TEST(Commands, ShowLegalMovesMarksExactlyTheLegalSquaresForThreeSeconds) {
  Scenario s;
  StartGame(s, &kThreeMoves);
  const auto marker = SheetSquares(s.Dir().Path())[3];
  std::vector<std::pair<int64_t, std::set<std::pair<int, int>>>> marked;  // at each wait
  int64_t pressed_at = 0;
  BoardRows board_before;
  s.Then([&](ScenarioMachine& m) {
    board_before = ReadBoard(PageCopy(m, kPage0));
    pressed_at = m.NowCycles();
    m.on_sleep = [&](ScenarioMachine& mm, int64_t cycles) {
      const auto page = PageCopy(mm, kPage0);
      std::set<std::pair<int, int>> squares;
      for (int c = 1; c <= 16; ++c)
        for (int r = 1; r <= 11; ++r)
          if (PageHasBlock(page, marker, ColumnX(c), RowY(r))) squares.insert({c, r});
      marked.push_back({cycles, squares});
    };
    m.TypeKey({'p', 25});
  });
  s.Then([&](ScenarioMachine& m) {
    m.on_sleep = nullptr;
    EXPECT_EQ(ReadBoard(PageCopy(m, kPage0)), board_before);
    const auto page = PageCopy(m, kPage0);
    EXPECT_EQ(At(page, ColumnX(1) - 1, RowY(1) - 1), 14);  // the cursor box is back
  });
  s.Dir().Touch("NOMOUSE");
  s.Run();
  ASSERT_FALSE(marked.empty());
  const std::set<std::pair<int, int>> legal = {{3, 1}, {5, 4}, {13, 7}};
  EXPECT_EQ(marked.front().second, legal);
  const int64_t wait_end = marked.front().first;
  EXPECT_EQ(wait_end, (pressed_at / kTick + 54) * kTick);
}

TEST(Commands, ShowBestMoveBlinksTheFirstOfTwoEqualBestMoves) {
  Scenario s;
  StartGame(s, &kThreeMoves);
  const auto best = SheetSquares(s.Dir().Path())[5];
  std::vector<std::pair<int, int>> blinks;
  int64_t pressed_at = 0;
  s.Then([&](ScenarioMachine& m) {
    pressed_at = m.NowCycles();
    m.on_sleep = [&](ScenarioMachine& mm, int64_t) {
      const auto page = PageCopy(mm, kPage0);
      for (int c = 1; c <= 16; ++c)
        for (int r = 1; r <= 11; ++r)
          if (PageHasBlock(page, best, ColumnX(c), RowY(r))) blinks.push_back({c, r});
    };
    m.TypeKey({'B', 48});
  });
  s.Then([&](ScenarioMachine& m) {
    m.on_sleep = nullptr;
    EXPECT_EQ(MainSample(PageCopy(m, kPage0), 5, 4), 15);
  });
  s.Run();
  // Three blinks of 12 ticks on and 4 off, each with the hint tone.
  EXPECT_EQ(blinks, (std::vector<std::pair<int, int>>{{5, 4}, {5, 4}, {5, 4}}));
  EXPECT_EQ(CountTones(s.M(), 100, 0.2, pressed_at), 3);
}

TEST(Commands, SoundSwitchedTwice) {
  Scenario s;
  StartGame(s, &kThreeMoves);
  std::vector<std::string> notices;
  int64_t first_at = 0, second_at = 0;
  std::vector<uint8_t> before;
  auto watch = [&](ScenarioMachine& m, int64_t) {
    const auto page = PageCopy(m, kPage0);
    if (At(page, 248, 179) != 14) return;
    if (ShowsTextAtPixel(page, "SOUND IS OFF..", 254, 183, 0, 14, 16)) notices.push_back("off");
    if (ShowsTextAtPixel(page, "SOUND IS ON..", 254, 183, 0, 14, 16)) notices.push_back("on");
  };
  s.Then([&](ScenarioMachine& m) {
    before = PageCopy(m, kPage0);
    first_at = m.NowCycles();
    m.on_sleep = watch;
    m.TypeKey({'s', 31});
  });
  s.Then([&](ScenarioMachine& m) {
    EXPECT_TRUE(SamePixels(PageCopy(m, kPage0), before));
    second_at = m.NowCycles();
    m.TypeKey({'S', 31});
  });
  s.Then([&](ScenarioMachine& m) { EXPECT_TRUE(SamePixels(PageCopy(m, kPage0), before)); });
  s.Run();
  EXPECT_EQ(notices, (std::vector<std::string>{"off", "on"}));
  EXPECT_EQ(CountTones(s.M(), 100, 0.1, first_at, second_at), 0);
  int after_first = 0;
  for (const Sound& snd : SoundsOf(s.M())) after_first += snd.start_cycles >= first_at && snd.start_cycles < second_at;
  EXPECT_EQ(after_first, 0) << "switching the sound off is silent";
  EXPECT_EQ(CountTones(s.M(), 100, 0.1, second_at), 1);
}

TEST(TurnCycle, AllThreeStuckEndsTheGame) {
  Scenario s;
  StartGame(s, &kAllStuck);
  const auto play_again = SheetBlock(s.Dir().Path(), 43, 154, 178, 201);
  auto asked = [&](ScenarioMachine& m) { return PageHasBlock(PageCopy(m, kPage0), play_again, 247, 178); };
  s.Until(asked, [](ScenarioMachine& m) { m.TypeKey({' ', 57}); });  // past the announcement
  s.Then([](ScenarioMachine& m) { m.TypeKey({'x', 45}); });          // ignored
  s.Then([&](ScenarioMachine& m) {
    EXPECT_TRUE(asked(m));
    m.TypeKey({'n', 49});
  });
  EXPECT_EQ(s.Run(), 0);
  // BLUE's pass and the game's end both sounded the end note.
  EXPECT_GE(CountNotes(s.M(), "MBO1L20A"), 4);
  EXPECT_EQ(s.M().Mode(), ScreenMode::Text);
}

TEST(KeyboardPlay, ArrowsStopAtTheEdgesAndEnterOnAPieceBeeps) {
  Scenario s;
  s.Dir().Touch("NOMOUSE");
  StartGame(s, &kThreeMoves);
  auto box_at = [](ScenarioMachine& m, int c, int r) {
    const auto page = PageCopy(m, kPage0);
    return At(page, ColumnX(c) - 1, RowY(r) - 1) == 14 && At(page, ColumnX(c), RowY(r)) == 14 &&
           At(page, ColumnX(c + 1), RowY(r + 1)) == 14;
  };
  s.Then([&](ScenarioMachine& m) {
    EXPECT_TRUE(box_at(m, 1, 1));
    m.TypeKey({0, 75});  // left, at the edge
  });
  s.Then([&](ScenarioMachine& m) {
    EXPECT_TRUE(box_at(m, 1, 1));
    m.TypeKey({0, 72});  // up, at the edge
  });
  for (int i = 0; i < 16; ++i) s.Arrow(77);  // one more than the board is wide
  s.Then([&](ScenarioMachine& m) {
    EXPECT_TRUE(box_at(m, 16, 1));
    EXPECT_EQ(At(PageCopy(m, kPage0), ColumnX(1) - 1, RowY(1) - 1), 0);  // erased in black
    m.MovePointer(300, 160);
    m.PressButton(0);  // clicks do not count in keyboard play
  });
  for (int i = 0; i < 6; ++i) s.Arrow(80);
  int64_t enter_at = 0;
  BoardRows before;
  s.Then([&](ScenarioMachine& m) {
    EXPECT_TRUE(box_at(m, 16, 7));
    before = ReadBoard(PageCopy(m, kPage0));
    enter_at = m.NowCycles();
    m.TypeKey({13, 28});  // on BLUE's own piece
  });
  s.Then([&](ScenarioMachine& m) {
    EXPECT_TRUE(box_at(m, 16, 7));
    EXPECT_EQ(ReadBoard(PageCopy(m, kPage0)), before);
    EXPECT_EQ(CountTones(m, 200, 0.1, enter_at), 1);
  });
  for (int i = 0; i < 5; ++i) s.Arrow(80);
  s.Then([&](ScenarioMachine& m) { EXPECT_TRUE(box_at(m, 16, 11)); });
  s.Run();
  EXPECT_EQ(s.M().Mouse().Visibility(), -1);
}

TEST(MousePlay, PointerSetUpAndClickOnTheLeftColumnBeeps) {
  Scenario s;
  StartGame(s, &kThreeMoves);
  int64_t click_at = 0;
  s.Then([&](ScenarioMachine& m) {
    EXPECT_TRUE(m.Mouse().Visible());
    EXPECT_EQ(m.Mouse().X(), 300);
    EXPECT_EQ(m.Mouse().Y(), 160);
    EXPECT_EQ(m.Mouse().XMin(), 44);
    EXPECT_EQ(m.Mouse().YMax(), 320);
    // No cursor box in mouse play, and an arrow does not start the keyboard's cursor on the
    // top-left square (it brings the box up under the pointer: KeysAndMouse below).
    EXPECT_NE(At(PageCopy(m, kPage0), ColumnX(1) - 1, RowY(1) - 1), 14);
    m.TypeKey({0, 77});
  });
  s.Then([&](ScenarioMachine& m) {
    EXPECT_NE(At(PageCopy(m, kPage0), ColumnX(2) - 1, RowY(1) - 1), 14);
    click_at = m.NowCycles();
    m.MovePointer(ColumnX(5), RowY(4) + 10);  // the left pixel column of an empty square
    m.PressButton(0);
  });
  s.Then([&](ScenarioMachine& m) {
    EXPECT_EQ(CountTones(m, 200, 0.1, click_at), 1);
    EXPECT_EQ(ReadBoard(PageCopy(m, kPage0)), kThreeMoves);
    m.MovePointer(ColumnX(5) + 9, RowY(4) + 3);
    m.PressButton(0);
  });
  s.Then([&](ScenarioMachine& m) {
    const BoardRows board = ReadBoard(PageCopy(m, kPage0));
    EXPECT_EQ(board[1][4], 'B');
    EXPECT_EQ(board[2][4], 'B');
    EXPECT_EQ(board[3][4], 'B');
  });
  s.Run();
}

// Every command that draws over the board hides the pointer for as long as it stands there
// and shows it again when BLUE can go on.
TEST(MousePlay, CommandsHideThePointerWhileTheyShow) {
  struct Row {
    uint8_t key, scan;
    bool asks;  // a question that waits for Y or N
  };
  const Row rows[] = {{'p', 25, false}, {'b', 48, false}, {'s', 31, false}, {'n', 49, true}, {'q', 16, true}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.key);
    Scenario s;
    StartGame(s, &kThreeMoves);
    int waits = 0, visible_waits = 0;
    s.Then([&](ScenarioMachine& m) {
      ASSERT_TRUE(m.Mouse().Visible());
      m.on_sleep = [&](ScenarioMachine& mm, int64_t) {
        ++waits;
        visible_waits += mm.Mouse().Visible();
      };
      m.TypeKey({row.key, row.scan});
    });
    if (row.asks) {
      s.Then([&](ScenarioMachine& m) {
        EXPECT_FALSE(m.Mouse().Visible());
        m.TypeKey({'n', 49});
      });
    }
    s.Then([&](ScenarioMachine& m) {
      m.on_sleep = nullptr;
      EXPECT_TRUE(m.Mouse().Visible());
    });
    EXPECT_EQ(s.Run(), kScriptEnded);
    EXPECT_EQ(visible_waits, 0);
    if (!row.asks) {
      EXPECT_GT(waits, 0);
    }
  }
}

// Pixels of the cursor box's colour anywhere on the board (its border lines included).
int BoxPixelsOnBoard(const std::vector<uint8_t>& page) {
  int n = 0;
  for (int y = RowY(1) - 1; y <= RowY(12); ++y)
    for (int x = ColumnX(1) - 1; x <= ColumnX(17); ++x) n += At(page, x, y) == 14;
  return n;
}

bool BoxAt(const std::vector<uint8_t>& page, int c, int r) {
  return At(page, ColumnX(c) - 1, RowY(r) - 1) == 14 && At(page, ColumnX(c), RowY(r)) == 14 &&
         At(page, ColumnX(c + 1), RowY(r + 1)) == 14;
}

// The keys of BLUE's turn from the top-left square, played in keyboard play and in mouse play
// (the pointer put over the top-left square, one arrow to bring up the box, then the same keys).
struct KeyedMove {
  const char* name;
  std::vector<uint8_t> scans;  // arrows; 28 is Enter
};

BoardRows PlayKeys(const KeyedMove& move, bool mouse_play, int* box_pixels_after) {
  Scenario s;
  if (!mouse_play) s.Dir().Touch("NOMOUSE");
  StartGame(s, &kThreeMoves);
  if (mouse_play) {
    s.Then([](ScenarioMachine& m) {
      EXPECT_EQ(BoxPixelsOnBoard(PageCopy(m, kPage0)), 0);
      m.MovePointer(ColumnX(1) + 12, RowY(1) + 12);
    });
    s.Arrow(80);  // brings up the box; it does not move it yet
    s.Then([](ScenarioMachine& m) {
      EXPECT_TRUE(BoxAt(PageCopy(m, kPage0), 1, 1));
      EXPECT_FALSE(m.Mouse().Visible());
      m.TypeKey({0, 80});
    });
    s.Then([](ScenarioMachine& m) {
      EXPECT_TRUE(BoxAt(PageCopy(m, kPage0), 1, 2));
      m.TypeKey({0, 72});
    });
  }
  for (uint8_t scan : move.scans) {
    if (scan == 28) {
      s.Key(13, 28);
    } else {
      s.Arrow(scan);
    }
  }
  BoardRows board;
  s.Then([&](ScenarioMachine& m) {
    const auto page = PageCopy(m, kPage0);
    board = ReadBoard(page);
    *box_pixels_after = BoxPixelsOnBoard(page);
  });
  s.Run();
  return board;
}

TEST(KeysAndMouse, ArrowsAndEnterInMousePlayPlaceAsKeyboardPlayDoes) {
  const KeyedMove moves[] = {
      {"(5,4), capturing two", {77, 77, 77, 77, 80, 80, 80, 28}},
      {"(3,1), capturing one", {77, 77, 28}},
      {"Enter on BLUE's own piece, then (3,1)", {28, 77, 77, 28}},
      {"(4,1) captures nothing, then (5,4)", {77, 77, 77, 28, 77, 80, 80, 80, 28}},
  };
  for (const KeyedMove& move : moves) {
    SCOPED_TRACE(move.name);
    int box_keyboard = 0, box_mouse = 0;
    const BoardRows keyboard = PlayKeys(move, false, &box_keyboard);
    const BoardRows mouse = PlayKeys(move, true, &box_mouse);
    EXPECT_NE(keyboard, kThreeMoves);
    EXPECT_EQ(mouse, keyboard);
    // At BLUE's next turn keyboard play starts the box on the top-left square; mouse play
    // shows the pointer and no box.
    EXPECT_GT(box_keyboard, 0);
    EXPECT_EQ(box_mouse, 0);
  }
}

TEST(KeysAndMouse, SwitchingWithinOneTurnNeverLeavesTheBoxDrawn) {
  Scenario s;
  StartGame(s, &kThreeMoves);
  s.Then([](ScenarioMachine& m) {
    ASSERT_TRUE(m.Mouse().Visible());
    EXPECT_EQ(BoxPixelsOnBoard(PageCopy(m, kPage0)), 0);
    m.TypeKey({13, 28});  // Enter with the pointer in charge: nothing
  });
  s.Then([](ScenarioMachine& m) {
    EXPECT_EQ(ReadBoard(PageCopy(m, kPage0)), kThreeMoves);
    EXPECT_EQ(BoxPixelsOnBoard(PageCopy(m, kPage0)), 0);
    m.TypeKey({0, 75});  // the pointer starts at (300,160), over (8,5)
  });
  s.Then([](ScenarioMachine& m) {
    EXPECT_TRUE(BoxAt(PageCopy(m, kPage0), 8, 5));
    EXPECT_FALSE(m.Mouse().Visible());
    m.TypeKey({0, 75});
  });
  s.Then([](ScenarioMachine& m) {
    EXPECT_TRUE(BoxAt(PageCopy(m, kPage0), 7, 5));
    m.MovePointer(ColumnX(12) + 5, RowY(9) + 5);  // the mouse moved: back to the pointer
  });
  s.Then([](ScenarioMachine& m) {
    EXPECT_EQ(BoxPixelsOnBoard(PageCopy(m, kPage0)), 0);
    EXPECT_TRUE(m.Mouse().Visible());
    m.TypeKey({'p', 25});  // a command with the pointer in charge
  });
  s.Arrow(72);
  s.Then([](ScenarioMachine& m) {
    EXPECT_TRUE(BoxAt(PageCopy(m, kPage0), 12, 9));  // under the pointer, where it went
    m.TypeKey({'p', 25});                            // the hint with the box up: the box is put back afterwards
  });
  s.Then([](ScenarioMachine& m) {
    EXPECT_TRUE(BoxAt(PageCopy(m, kPage0), 12, 9));
    EXPECT_FALSE(m.Mouse().Visible());
    m.TypeKey({0, 72});
  });
  s.Then([](ScenarioMachine& m) {
    EXPECT_TRUE(BoxAt(PageCopy(m, kPage0), 12, 8));
    // A click with the box up: the box goes, and the click plays where the pointer is.
    m.MovePointer(ColumnX(13) + 9, RowY(7) + 3);
    m.PressButton(0);
  });
  s.Then([](ScenarioMachine& m) {
    const auto page = PageCopy(m, kPage0);
    EXPECT_EQ(BoxPixelsOnBoard(page), 0);
    EXPECT_EQ(ReadBoard(page)[6], "............BBBB");
  });
  s.Run();
}

TEST(Scenario, ABoardThreeGamePlayedThroughSeveralTurns) {
  HeadlessOptions options;
  options.start_time_of_day_seconds = 15 * 3600.0 + 7;
  Scenario s(options);
  s.M().record_shows = false;
  const auto marker = SheetSquares(s.Dir().Path())[3];
  std::vector<std::pair<int, int>> hinted;
  bool watching = false;
  std::vector<int> order;
  s.M().on_sleep = [&](ScenarioMachine& m, int64_t) {
    const auto page = PageCopy(m, kPage0);
    if (watching) {
      const int who = YellowFrame(page);
      if (who > 0 && (order.empty() || order.back() != who)) order.push_back(who);
    }
    if (hinted.empty()) {
      for (int c = 1; c <= 16 && hinted.empty(); ++c)
        for (int r = 1; r <= 11 && hinted.empty(); ++r)
          if (PageHasBlock(page, marker, ColumnX(c), RowY(r))) hinted.push_back({c, r});
    }
  };
  StartGame(s);
  std::vector<BoardRows> boards;
  std::vector<uint8_t> in_play;
  for (int turn = 0; turn < 4; ++turn) {
    s.Then([&](ScenarioMachine& m) {
      watching = true;
      ASSERT_TRUE(BluesTurn(m));
      boards.push_back(ReadBoard(PageCopy(m, kPage0)));
      if (boards.size() == 3) in_play = PageCopy(m, kPage0);
      hinted.clear();
      m.TypeKey({'p', 25});
    });
    s.Then([&](ScenarioMachine& m) {
      ASSERT_FALSE(hinted.empty());
      m.MovePointer(ColumnX(hinted[0].first) + 9, RowY(hinted[0].second) + 3);
      m.PressButton(0);
    });
  }
  s.Then([&](ScenarioMachine& m) { boards.push_back(ReadBoard(PageCopy(m, kPage0))); });
  EXPECT_EQ(s.Run(), kScriptEnded);
  ASSERT_EQ(boards.size(), 5u);
  for (size_t i = 1; i < boards.size(); ++i) EXPECT_NE(boards[i], boards[i - 1]);
  // BLUE, RED, GREEN and round again, whoever began.
  ASSERT_GE(order.size(), 12u);
  EXPECT_EQ(order[0], 1);
  for (size_t i = 1; i < order.size(); ++i) EXPECT_EQ(order[i], order[i - 1] % 3 + 1) << i;
  SaveDocPicture(in_play, "game-in-play.png");
}

}  // namespace
}  // namespace korvane
