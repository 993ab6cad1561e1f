// BLUE's move: the cursor, Enter and clicks, the placement with its captures in the eight
// directions, and the withdrawal of a placement that captured nothing.
#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

#include "board/board.h"
#include "board/moves.h"
#include "support/board_scene.h"

namespace korvane {
namespace {

using test::BoardScene;
using test::HeardSound;
using test::SoundsSince;

struct Step {
  int column, row;
};
constexpr Step kSteps[8] = {{1, 0}, {-1, 0}, {0, -1}, {0, 1}, {1, -1}, {1, 1}, {-1, -1}, {-1, 1}};

// Plays BLUE at (column, row) by Enter, as the command loop hands it over.
MoveOutcome PlayAt(BoardScene& s, int column, int row) {
  s.g.MoveColumn = static_cast<int16_t>(column);
  s.g.MoveRow = static_cast<int16_t>(row);
  return HumanMoveFromKeyboard(s.g);
}

// The squares in the order they first changed, watched at every wait.
struct ChangeOrder {
  explicit ChangeOrder(BoardScene& s) : scene(s), last(s.Read()) {
    s.m.on_wait = [this](int64_t) { Look(); };
  }
  void Look() {
    const auto now = scene.Read();
    for (int r = 0; r < 11; ++r)
      for (int c = 0; c < 16; ++c)
        if (now[r][c] != last[r][c] && seen.insert({c + 1, r + 1}).second) order.push_back({c + 1, r + 1});
    last = now;
  }
  BoardScene& scene;
  std::array<std::string, 11> last;
  std::set<std::pair<int, int>> seen;
  std::vector<std::pair<int, int>> order;
};

TEST(CaptureWalk, ClosesARunInEachDirection) {
  for (int d = 0; d < 8; ++d) {
    SCOPED_TRACE(d);
    BoardScene s;
    const Step step = kSteps[d];
    // From (8,6): two RED, then BLUE; each direction on its own board.
    s.Put(8 + step.column, 6 + step.row, 'R');
    s.Put(8 + 2 * step.column, 6 + 2 * step.row, 'R');
    s.Put(8 + 3 * step.column, 6 + 3 * step.row, 'B');
    for (Direction other : kDirections) {
      const int expected = other == kDirections[d] ? 2 : 0;
      EXPECT_EQ(CaptureWalk(s.g, 8, 6, other, kBlueColour, kRedColour, kGreenColour, false), expected);
    }
    EXPECT_EQ(PlayAt(s, 8, 6), MoveOutcome::Stands);
    for (int k = 0; k <= 3; ++k) EXPECT_EQ(ReadCell(s.g, 8 + k * step.column, 6 + k * step.row), 1) << k;
    EXPECT_EQ(s.g.counts.blue, 4);
    EXPECT_EQ(s.g.counts.red, 0);
  }
}

TEST(CaptureWalk, ReadsEachDirectionAtItsSamplePoints) {
  // A run of two RED closed by BLUE, with one pixel of the first or the second RED square made
  // white: the run breaks exactly when the walk reads that pixel. Horizontal walks read the
  // side point throughout; vertical ones find the run colour at the side point and walk the
  // main point; diagonal ones read the main point throughout.
  enum Reads { SideOnly, SideThenMain, MainOnly };
  const Reads reads[8] = {SideOnly, SideOnly, SideThenMain, SideThenMain, MainOnly, MainOnly, MainOnly, MainOnly};
  for (int d = 0; d < 8; ++d) {
    for (int square = 1; square <= 2; ++square) {
      for (bool side : {false, true}) {
        SCOPED_TRACE(testing::Message() << "direction " << d << ", square " << square << (side ? " side" : " main"));
        BoardScene s;
        const Step step = kSteps[d];
        s.Put(8 + step.column, 6 + step.row, 'R');
        s.Put(8 + 2 * step.column, 6 + 2 * step.row, 'R');
        s.Put(8 + 3 * step.column, 6 + 3 * step.row, 'B');
        const int x = s.g.ColumnX()[8 + square * step.column], y = s.g.RowY()[6 + square * step.row];
        if (side) {
          s.m.WritePixel(x + 2, y + 8, 15);
        } else {
          s.m.WritePixel(x + 8, y + 2, 15);
        }
        bool read = false;
        switch (reads[d]) {
          case SideOnly:
            read = side;
            break;
          case SideThenMain:
            read = side ? square == 1 : true;
            break;
          case MainOnly:
            read = !side;
            break;
        }
        EXPECT_EQ(CaptureWalk(s.g, 8, 6, kDirections[d], kBlueColour, kRedColour, kGreenColour, false), read ? 0 : 2);
      }
    }
  }
}

TEST(CaptureWalk, RunsToTheEdgeAndBrokenRunsCaptureNothing) {
  struct Case {
    const char* name;
    test::BoardMap map;  // BLUE plays at column 1, row 1 in every case
  } cases[] = {
      {"red, green, blue", {".RGB............"}},
      {"red, empty, blue", {".R.B............"}},
      {"red, blocked, blue", {".R#B............"}},
      {"red to the edge", {".RRRRRRRRRRRRRRR"}},
      {"blue next to it", {".B.............."}},
      {"green, red, blue down", {"................", "G...............", "R...............", "B..............."}},
      {"diagonal to the edge",
       {"................", ".G..............", "..G.............", "...G............", "....G...........",
        ".....G..........", "......G.........", ".......G........", "........G.......", ".........G......",
        "..........G....."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BoardScene s;
    s.Lay(c.map);
    for (Direction d : kDirections)
      EXPECT_EQ(CaptureWalk(s.g, 1, 1, d, kBlueColour, kRedColour, kGreenColour, false), 0);
    const auto before = s.Read();
    EXPECT_EQ(PlayAt(s, 1, 1), MoveOutcome::BackToLoop);
    EXPECT_EQ(s.Read(), before);
  }
}

TEST(CaptureWalk, PreconditionsLeaveOutOnlyImpossibleDiagonals) {
  BoardScene s;
  // From column 15 an up-right run of one would need column 17: never tried.
  s.Put(16, 5, 'R');
  s.Put(14, 5, '.');
  EXPECT_EQ(CaptureWalk(s.g, 15, 6, Direction::UpRight, kBlueColour, kRedColour, kGreenColour, false), 0);
  // From column 14 it is tried: RED at (15,5), BLUE at (16,4).
  s.Put(15, 5, 'R');
  s.Put(16, 4, 'B');
  EXPECT_EQ(CaptureWalk(s.g, 14, 6, Direction::UpRight, kBlueColour, kRedColour, kGreenColour, false), 1);
  // A run that reaches the last column and ends there in BLUE is closed.
  s.Lay({"...RRRRRRRRRRRRB"});
  EXPECT_EQ(CaptureWalk(s.g, 3, 1, Direction::Right, kBlueColour, kRedColour, kGreenColour, false), 12);
}

TEST(HumanMove, CapturesSeveralDirectionsInTableOrder) {
  BoardScene s;
  // At (8,6): one RED to the right, two GREEN up, one RED down-left, one GREEN left.
  s.Lay({"................", "................", "................", ".......B........", ".......G........",
         ".....BG.RB......", "......R.........", ".....B..........", "................", "................",
         "................"});
  ChangeOrder watch(s);
  EXPECT_EQ(PlayAt(s, 8, 6), MoveOutcome::Stands);
  watch.Look();
  const std::vector<std::pair<int, int>> expected = {{8, 6}, {9, 6}, {7, 6}, {8, 5}, {7, 7}};
  EXPECT_EQ(watch.order, expected);
  EXPECT_EQ(s.Read()[5], ".....BBBBB......");
  EXPECT_EQ(s.g.CapturedFlag, 1);
}

TEST(HumanMove, CaptureTimingAndSounds) {
  for (int16_t sound_off : {0, 1}) {
    for (int n : {1, 3}) {
      SCOPED_TRACE(testing::Message() << "sound off " << sound_off << ", " << n << " pieces");
      BoardScene s;
      for (int k = 1; k <= n; ++k) s.Put(2 + k, 4, 'R');
      s.Put(3 + n, 4, 'B');
      s.g.SoundOff = sound_off;
      const int64_t start = s.AlignToTick();
      EXPECT_EQ(PlayAt(s, 2, 4), MoveOutcome::Stands);
      // One second after the placement, then three one-tick frames and seven ticks a piece.
      EXPECT_EQ(s.m.NowCycles() - start, (18 + 10 * n) * kCyclesPerTick);
      const auto heard = SoundsSince(s.m, start);
      if (sound_off) {
        EXPECT_TRUE(heard.empty());
        continue;
      }
      ASSERT_EQ(heard.size(), 1u + n);
      EXPECT_EQ(heard[0].freq_hz, 100);
      EXPECT_DOUBLE_EQ(heard[0].duration_ticks, 0.1);
      EXPECT_DOUBLE_EQ(heard[0].at_ticks, 0);
      for (int k = 1; k <= n; ++k) {
        EXPECT_EQ(heard[k].freq_hz, 200);
        EXPECT_DOUBLE_EQ(heard[k].duration_ticks, 0.3);
        EXPECT_DOUBLE_EQ(heard[k].at_ticks, 18 + 10 * (k - 1) + 3);
      }
    }
  }
}

TEST(HumanMove, WithdrawsAPlacementThatCapturedNothing) {
  for (int16_t sound_off : {0, 1}) {
    SCOPED_TRACE(sound_off);
    BoardScene s;
    s.Lay({"................", "................", "..RGB..........."});
    s.g.SoundOff = sound_off;
    s.g.CursorColumn = 2;
    s.g.CursorRow = 3;
    bool saw_blue = false;
    s.m.on_wait = [&](int64_t) { saw_blue = saw_blue || ReadCell(s.g, 2, 3) == 1; };
    const int64_t start = s.AlignToTick();
    EXPECT_EQ(PlayAt(s, 2, 3), MoveOutcome::BackToLoop);
    EXPECT_TRUE(saw_blue);  // the piece was there for the second
    EXPECT_EQ(s.m.NowCycles() - start, 18 * kCyclesPerTick);
    EXPECT_EQ(s.Read()[2], "..RGB...........");
    EXPECT_TRUE(s.m.ReadPixel(43 + 34 + 8, 58 + 48 + 2) == 15);
    EXPECT_EQ(s.g.HumanHasMoved, 1);
    EXPECT_EQ(s.g.CapturedFlag, 0);
    EXPECT_EQ(s.g.MusicString, "MBO1L8C");
    for (int y = 336; y <= 343; ++y)
      for (int x = 478; x <= 501; ++x) ASSERT_EQ(s.m.ReadPixel(x, y), 7) << x << "," << y;
    // The cursor box is back.
    EXPECT_EQ(s.m.ReadPixel(76, 105), 14);
    EXPECT_EQ(s.m.ReadPixel(77, 106), 14);
    const auto heard = SoundsSince(s.m, start);
    if (sound_off) {
      EXPECT_TRUE(heard.empty());
    } else {
      ASSERT_EQ(heard.size(), 2u);
      EXPECT_EQ(heard[0].freq_hz, 100);
      EXPECT_TRUE(heard[1].is_note);
      EXPECT_EQ(heard[1].music, "MBO1L8C");
      EXPECT_EQ(heard[1].freq_hz, 131);
      EXPECT_DOUBLE_EQ(heard[1].at_ticks, 18);
    }
  }
}

TEST(HumanMove, EveryPlacementClearsTheCaptureFlag) {
  BoardScene s;
  s.Lay({".RB.............", "................", "................", "......R........."});
  EXPECT_EQ(PlayAt(s, 1, 1), MoveOutcome::Stands);
  EXPECT_EQ(s.g.CapturedFlag, 1);
  EXPECT_EQ(PlayAt(s, 9, 9), MoveOutcome::BackToLoop);
  EXPECT_EQ(ReadCell(s.g, 9, 9), 15);
}

TEST(HumanMove, EnterOnAnOccupiedSquareOnlyBeeps) {
  for (char c : {'B', 'R', 'G', '#'}) {
    SCOPED_TRACE(c);
    BoardScene s;
    s.Put(5, 5, c);
    s.Put(6, 5, 'R');
    s.Put(7, 5, 'B');
    s.g.CursorColumn = 5;
    s.g.CursorRow = 5;
    const auto before = s.Read();
    const int64_t start = s.AlignToTick();
    EXPECT_EQ(PlayAt(s, 5, 5), MoveOutcome::BackToLoop);
    EXPECT_EQ(s.m.NowCycles(), start);
    EXPECT_EQ(s.Read(), before);
    EXPECT_EQ(s.g.HumanHasMoved, 0);
    const auto heard = SoundsSince(s.m, start);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].freq_hz, 200);
    EXPECT_DOUBLE_EQ(heard[0].duration_ticks, 0.1);
    EXPECT_EQ(s.m.ReadPixel(43 + 34 * 4 - 1, 58 + 24 * 4 + 5), 14);  // box drawn again
  }
}

TEST(HumanMove, SoundOffSilencesTheBeep) {
  BoardScene s;
  s.Put(5, 5, 'R');
  s.g.SoundOff = 1;
  const int64_t start = s.AlignToTick();
  PlayAt(s, 5, 5);
  EXPECT_TRUE(SoundsSince(s.m, start).empty());
}

TEST(MoveCursor, StopsAtTheEdgesAndRedrawsTheBox) {
  struct Case {
    int column, row, scan, to_column, to_row;
  } cases[] = {
      {1, 1, 75, 1, 1},   {1, 1, 72, 1, 1},   {16, 11, 77, 16, 11}, {16, 11, 80, 16, 11},
      {5, 5, 75, 4, 5},   {5, 5, 77, 6, 5},   {5, 5, 72, 5, 4},     {5, 5, 80, 5, 6},
      {1, 11, 80, 1, 11}, {16, 1, 72, 16, 1}, {5, 5, 71, 5, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.column << "," << c.row << " scan " << c.scan);
    BoardScene s;
    s.g.CursorColumn = static_cast<int16_t>(c.column);
    s.g.CursorRow = static_cast<int16_t>(c.row);
    DrawCursorBox(s.m, s.g.geometry, s.g.CursorColumn, s.g.CursorRow, 14);
    MoveCursor(s.g, c.scan);
    EXPECT_EQ(s.g.CursorColumn, c.to_column);
    EXPECT_EQ(s.g.CursorRow, c.to_row);
    const int x = s.g.ColumnX()[c.to_column], y = s.g.RowY()[c.to_row];
    EXPECT_EQ(s.m.ReadPixel(x, y + 5), 14);
    EXPECT_EQ(s.m.ReadPixel(x - 1, y + 5), 14);
    if (c.column != c.to_column || c.row != c.to_row) {
      // The old box is erased in black, not back to what was there; its sample points stay.
      const int ox = s.g.ColumnX()[c.column], oy = s.g.RowY()[c.row];
      const int far_x = c.to_column < c.column ? ox + 34 : ox - 1;  // the side away from the new box
      const int far_y = c.to_row < c.row ? oy + 24 : oy - 1;
      if (c.column != c.to_column) {
        EXPECT_EQ(s.m.ReadPixel(far_x, oy + 10), 0);
      }
      if (c.row != c.to_row) {
        EXPECT_EQ(s.m.ReadPixel(ox + 10, far_y), 0);
      }
      EXPECT_EQ(s.m.ReadPixel(ox + 8, oy + 2), 15);
    }
  }
}

TEST(HumanMoveMouse, PlacesOnTheSquareUnderThePointer) {
  BoardScene s;
  s.g.MouseInUse = 1;
  s.Put(6, 5, 'G');
  s.Put(7, 5, 'B');
  const int x = s.g.ColumnX()[5] + 10, y = s.g.RowY()[5] + 10;
  s.m.MovePointer(x, y);
  s.m.MouseShow();
  EXPECT_EQ(HumanMoveFromMouse(s.g), MoveOutcome::Stands);
  EXPECT_EQ(s.g.MoveColumn, 5);
  EXPECT_EQ(s.g.MoveRow, 5);
  EXPECT_EQ(s.Read()[4], "....BBB.........");
  EXPECT_FALSE(s.m.Mouse().Visible());  // the turn cycle shows it again for the next turn
}

TEST(HumanMoveMouse, RefusesClicksThatMissAnEmptySquare) {
  struct Case {
    const char* name;
    int x, y;
    bool whiten_probe;  // paint the probe pixel white to reach the square search
  } cases[] = {
      {"over a RED piece", 43 + 34 * 5 + 10, 58 + 24 * 4 + 10, false},
      {"on a square's left column", 43 + 34 * 5, 58 + 24 * 4 + 10, true},
      {"on a square's top line", 43 + 34 * 5 + 10, 58 + 24 * 4, true},
      {"off the board", 20, 20, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BoardScene s;
    s.g.MouseInUse = 1;
    s.Put(6, 5, 'R');
    s.Put(7, 5, 'R');
    s.Put(8, 5, 'B');
    if (c.whiten_probe) s.m.WritePixel(c.x - 1, c.y - 1, 15);
    s.m.MovePointer(c.x, c.y);
    s.m.MouseShow();
    const auto before = s.Read();
    const int64_t start = s.AlignToTick();
    EXPECT_EQ(HumanMoveFromMouse(s.g), MoveOutcome::BackToLoop);
    EXPECT_EQ(s.Read(), before);
    EXPECT_EQ(s.m.NowCycles(), start);
    EXPECT_TRUE(s.m.Mouse().Visible());
    const auto heard = SoundsSince(s.m, start);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].freq_hz, 200);
  }
}

TEST(HumanMoveMouse, UsesThePixelUpAndLeftOfTheHotSpot) {
  BoardScene s;
  s.g.MouseInUse = 1;
  s.Put(6, 5, 'R');
  s.Put(7, 5, 'B');
  // The hot spot lies on the empty square (5,5), but the pixel up and left of it is made dark.
  const int x = s.g.ColumnX()[5] + 12, y = s.g.RowY()[5] + 12;
  s.m.WritePixel(x - 1, y - 1, 0);
  s.m.MovePointer(x, y);
  s.m.MouseShow();
  EXPECT_EQ(HumanMoveFromMouse(s.g), MoveOutcome::BackToLoop);
  EXPECT_EQ(ReadCell(s.g, 6, 5), 4);
  // Made white again, the same click plays, and a withdrawn mouse placement shows the pointer.
  s.m.WritePixel(x - 1, y - 1, 15);
  EXPECT_EQ(HumanMoveFromMouse(s.g), MoveOutcome::Stands);
  EXPECT_EQ(ReadCell(s.g, 6, 5), 1);
  s.m.MovePointer(s.g.ColumnX()[10] + 12, s.g.RowY()[10] + 12);
  s.m.MouseShow();
  ASSERT_TRUE(s.m.Mouse().Visible());
  EXPECT_EQ(HumanMoveFromMouse(s.g), MoveOutcome::BackToLoop);
  EXPECT_TRUE(s.m.Mouse().Visible());
}

TEST(KeysInMousePlay, TheBoxComesUpOnTheSquareUnderThePointer) {
  struct Case {
    const char* name;
    int x, y, column, row;
  } cases[] = {
      {"the pointer's start", 300, 160, 8, 5},
      {"a square's top-left border pixel", 43 + 34 * 4, 58 + 24 * 3, 5, 4},
      {"the last pixel of the last square", 43 + 34 * 16 - 1, 58 + 24 * 11 - 1, 16, 11},
      {"left of the board", 20, 100, 1, 1},
      {"below the board", 300, 340, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BoardScene s;
    s.g.MouseInUse = 1;
    s.m.MovePointer(c.x, c.y);
    s.m.MouseShow();
    KeysTakeOver(s.g);
    EXPECT_TRUE(s.g.CursorBoxInUse());
    EXPECT_FALSE(s.m.Mouse().Visible());
    EXPECT_EQ(s.g.CursorColumn, c.column);
    EXPECT_EQ(s.g.CursorRow, c.row);
    const int x = s.g.ColumnX()[c.column], y = s.g.RowY()[c.row];
    EXPECT_EQ(s.m.ReadPixel(x - 1, y + 5), 14);
    EXPECT_EQ(s.m.ReadPixel(x, y + 5), 14);
    // The motion that came before does not hand the turn back to the mouse; new motion does.
    EXPECT_FALSE(MouseWasMoved(s.g));
    s.m.MovePointer(c.x + 1, c.y);
    EXPECT_TRUE(MouseWasMoved(s.g));
    MouseTakesOver(s.g);
    EXPECT_FALSE(s.g.CursorBoxInUse());
    EXPECT_TRUE(s.m.Mouse().Visible());
    EXPECT_EQ(s.m.ReadPixel(x - 1, y + 5), 0);
    EXPECT_EQ(s.m.ReadPixel(x, y + 5), 0);
  }
}

TEST(KeysInMousePlay, AWithdrawnPlacementBringsBackTheBoxAndKeepsThePointerHidden) {
  BoardScene s;
  s.g.MouseInUse = 1;
  s.Lay({"................", "................", "..RGB..........."});
  s.m.MovePointer(43 + 34 + 10, 58 + 48 + 10);  // over (2,3)
  s.m.MouseShow();
  KeysTakeOver(s.g);
  DrawCursorBox(s.m, s.g.geometry, s.g.CursorColumn, s.g.CursorRow, 0);  // as Enter does
  EXPECT_EQ(PlayAt(s, 2, 3), MoveOutcome::BackToLoop);
  EXPECT_EQ(s.Read()[2], "..RGB...........");
  EXPECT_EQ(s.m.ReadPixel(76, 105), 14);
  EXPECT_FALSE(s.m.Mouse().Visible());
  // A pointer moved by the program is no move of the player's.
  s.m.MouseSetPosition(100, 100);
  EXPECT_FALSE(MouseWasMoved(s.g));
}

}  // namespace
}  // namespace korvane
