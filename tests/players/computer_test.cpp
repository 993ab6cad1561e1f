// RED's and GREEN's turn: the scores, the choice, the shown move and its captures.
#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

#include "board/board.h"
#include "board/moves.h"
#include "players/computer.h"
#include "support/board_scene.h"

namespace korvane {
namespace {

using test::BoardScene;
using test::SoundsSince;

// Column and row steps to the eight neighbours, the four straight ones first. The order counts:
// the score cases block the first on-board neighbours met in it, so at (8,1) "two blocked" means
// (9,1) and (7,1).
constexpr int kAround[8][2] = {{1, 0}, {-1, 0}, {0, -1}, {0, 1}, {1, -1}, {1, 1}, {-1, -1}, {-1, 1}};

bool OnBoard(int c, int r) { return c >= 1 && c <= 16 && r >= 1 && r <= 11; }

// Paints the main sample point of a neighbour position; off the board that is the picture
// around the board, read through the tables' outer entries.
void SetNeighbour(BoardScene& s, int c, int r, char what) {
  if (OnBoard(c, r)) {
    s.Put(c, r, what);
  } else {
    // Here c can be 0 or 17 and r 0 or 12, so both tables need an entry on each side of the board.
    const int colour = what == '#' ? 8 : what == '7' ? 7 : 0;
    s.m.WritePixel(s.g.ColumnX()[c] + 8, s.g.RowY()[r] + 2, colour);
  }
}

TEST(AdjustedScore, EdgesPenaltiesAndBlockedNeighbours) {
  struct Case {
    const char* name;
    int column, row, captures;
    int blocked_on_board;  // how many of the on-board neighbours are blocked (first ones found)
    bool off_board_grey;   // whether the off-board probes read 7
    int expected;
  } cases[] = {
      {"column 2 row 10", 2, 10, 4, 0, false, 2},
      {"column 1 row 6, one blocked", 1, 6, 3, 1, false, 6},
      {"column 1 row 6, grey outside", 1, 6, 3, 0, true, 3 + 2 + 2},
      {"corner 16,11 plain", 16, 11, 2, 0, false, 6},
      {"corner 16,11 grey outside", 16, 11, 2, 0, true, 9},
      {"corner 16,11 one blocked", 16, 11, 2, 1, false, 7},
      {"column 1 row 2", 1, 2, 1, 0, false, 2},
      {"column 2 row 2 capturing 1", 2, 2, 1, 0, false, 1},
      {"column 2 row 2 capturing 2", 2, 2, 2, 0, false, 1},
      {"column 15 row 10 capturing 3", 15, 10, 3, 0, false, 1},
      {"column 15 capturing 1", 15, 5, 1, 0, false, 1},
      {"row 10 capturing 1", 7, 10, 1, 0, false, 1},
      {"row 10 capturing 2", 7, 10, 2, 0, false, 1},
      {"corner 1,1 capturing 1", 1, 1, 1, 0, false, 5},
      {"row 1: one blocked", 8, 1, 1, 1, false, 4},
      {"row 1: two blocked", 8, 1, 1, 2, false, 5},
      {"row 1: three blocked", 8, 1, 1, 3, false, 5},
      {"row 1: four blocked", 8, 1, 1, 4, false, 6},
      {"row 1: five blocked", 8, 1, 1, 5, false, 6},
      {"row 1: grey outside", 8, 1, 1, 0, true, 5},
      {"middle square beside blocked", 5, 5, 2, 8, false, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BoardScene s;
    int blocked = 0;
    for (const auto& step : kAround) {
      const int nc = c.column + step[0], nr = c.row + step[1];
      if (OnBoard(nc, nr)) {
        // The count goes up only for neighbours on the board, so those outside never use up the
        // quota. With 8 wanted at (5,5), all eight neighbours are blocked and the expected score
        // is still the 2 captured.
        SetNeighbour(s, nc, nr, blocked++ < c.blocked_on_board ? '#' : '.');
      } else {
        SetNeighbour(s, nc, nr, c.off_board_grey ? '7' : '0');
      }
    }
    EXPECT_EQ(AdjustedScore(s.g, c.column, c.row, c.captures), c.expected);
  }
}

// Constructing a Turn plays the whole turn, so the board, the marks and any hook must be set
// before it, and results are read after it. The clock is first brought to a tick boundary; ticks
// then holds the whole ticks the turn took.
struct Turn {
  explicit Turn(BoardScene& s, int16_t player) : scene(s) {
    s.g.CurrentPlayer = player;
    start = s.AlignToTick();
    ComputerTurn(s.g);
    ticks = (s.m.NowCycles() - start) / kCyclesPerTick;
  }
  BoardScene& scene;
  int64_t start = 0;
  int64_t ticks = 0;
};

TEST(ComputerTurn, PlaysTheLaterOfTwoEqualSquares) {
  BoardScene s;
  // (4,5) and (9,8) both capture one BLUE piece and score 1.
  s.Lay({"................", "................", "................", "................", ".....BR.........",
         "................", "................", ".........BR.....", "................", "................",
         "................"});
  Turn t(s, kRed);
  // Read() counts rows and columns from 0 while squares count from 1: row 8 is [7], and the piece
  // placed on (9,8) is character 8 of that string.
  EXPECT_EQ(s.Read()[7], "........RRR.....");
  EXPECT_EQ(s.Read()[4], ".....BR.........");
  EXPECT_EQ(s.g.MoveColumn, 9);
  EXPECT_EQ(s.g.MoveRow, 8);
}

TEST(ComputerTurn, PrefersTheHigherAdjustedScore) {
  BoardScene s;
  // (1,6) captures 1 on the edge and scores at least 3; the later (8,3) captures 2, scores 2.
  s.Lay({"................", "................", "........BBG.....", "................", "................",
         ".RG.............", "................", "................", "................", "................",
         "................"});
  // Equal scores go to the later square, so (1,6) can win here only by scoring strictly more, even
  // though (8,3) captures twice as many pieces.
  Turn t(s, kGreen);
  EXPECT_EQ(s.Read()[5], "GGG.............");
  EXPECT_EQ(s.Read()[2], "........BBG.....");
}

TEST(ComputerTurn, CapturesBlueAndTheOtherComputerAlike) {
  BoardScene s;
  // RED at (1,1): GREEN, GREEN, RED right; BLUE, RED down; BLUE, GREEN, RED diagonally (mixed).
  s.Lay({".GGR............", "BB..............", "R.G.............", "...R............"});
  // (1,1) takes two GREEN pieces up to the RED at (4,1) and one BLUE up to the RED at (1,3). The
  // diagonal run holds two colours, so (2,2) and (3,3) keep theirs.
  Turn t(s, kRed);
  const auto board = s.Read();
  EXPECT_EQ(board[0], "RRRR............");
  EXPECT_EQ(board[1], "RB..............");
  EXPECT_EQ(board[2], "R.G.............");
  EXPECT_EQ(s.g.RedCantMove, 0);
}

TEST(ComputerTurn, ShowsTheChoiceThenCapturesInTableOrder) {
  BoardScene s;
  // GREEN at (8,6): one RED right, one BLUE left, two BLUE up, one RED down-left.
  s.Lay({"................", "................", ".......G........", ".......B........", ".......B........",
         ".....GB.RGG.....", "......R.........", ".....G..........", "................", "................",
         "................"});
  // The marks go: a move clears both.
  s.g.RedCantMove = 1;
  s.g.GreenCantMove = 1;
  std::vector<int> chosen_square;  // (8,6) at each wait
  std::vector<std::pair<int, int>> order;
  std::set<std::pair<int, int>> seen;
  auto last = s.Read();
  // At each wait the board is compared with the one seen at the wait before. The chosen square, 7
  // and 5 when counted from 0, is left out because it flashes, and the set lets a captured square
  // enter the order once, at its first change.
  s.m.on_wait = [&](int64_t) {
    chosen_square.push_back(ReadCell(s.g, 8, 6));
    const auto now = s.Read();
    // Changes found at one wait are listed row by row. (8,5) can come before (8,4) only if the two
    // pieces change at separate waits.
    for (int r = 0; r < 11; ++r)
      for (int c = 0; c < 16; ++c)
        if (now[r][c] != last[r][c] && !(c == 7 && r == 5) && seen.insert({c + 1, r + 1}).second)
          order.push_back({c + 1, r + 1});
    last = now;
  };
  Turn t(s, kGreen);
  // The hook refers to local vectors that are destroyed before s, which was declared first, so it
  // is taken off once the turn is over.
  s.m.on_wait = nullptr;
  ASSERT_GE(chosen_square.size(), 9u);  // the first wait is the test's own, to a tick boundary
  const std::vector<int> flashes(chosen_square.begin() + 1, chosen_square.begin() + 9);
  EXPECT_EQ(flashes, (std::vector<int>{15, 2, 15, 2, 15, 2, 15, 2}));
  // Right, left, up from the near piece to the far one, then down-left: the order of kAround, with
  // the directions that capture nothing passed over.
  const std::vector<std::pair<int, int>> expected = {{9, 6}, {7, 6}, {8, 5}, {8, 4}, {7, 7}};
  EXPECT_EQ(order, expected);
  EXPECT_EQ(s.g.RedCantMove, 0);
  EXPECT_EQ(s.g.GreenCantMove, 0);
  // Five GREEN pieces laid, five captured and the one placed make 11.
  EXPECT_EQ(s.g.counts.green, 11);
}

TEST(ComputerTurn, TimingAndSoundsOfAMove) {
  // Both sound settings expect the same length: 52 ticks for one piece and 82 for four.
  for (int16_t sound_off : {0, 1}) {
    for (int n : {1, 4}) {
      SCOPED_TRACE(testing::Message() << "sound off " << sound_off << ", " << n << " pieces");
      BoardScene s;
      for (int k = 1; k <= n; ++k) s.Put(2 + k, 4, 'B');
      s.Put(3 + n, 4, 'R');
      s.g.SoundOff = sound_off;
      Turn t(s, kRed);
      EXPECT_EQ(ReadCell(s.g, 2, 4), 4);
      // Four flashes of 3 + 3 ticks, a second, ten ticks a piece.
      EXPECT_EQ(t.ticks, 24 + 18 + 10 * n);
      const auto heard = SoundsSince(s.m, t.start);
      if (sound_off) {
        EXPECT_TRUE(heard.empty());
        EXPECT_EQ(s.g.MusicString, "");
        continue;
      }
      ASSERT_EQ(heard.size(), static_cast<size_t>(n + 2));
      EXPECT_EQ(heard[0].freq_hz, 200);
      EXPECT_DOUBLE_EQ(heard[0].duration_ticks, 0.3);
      EXPECT_DOUBLE_EQ(heard[0].at_ticks, 24);
      for (int k = 1; k <= n; ++k) {
        EXPECT_EQ(heard[k].freq_hz, 200);
        // With n = 4 the pieces sound at ticks 45, 55, 65 and 75, each 3 ticks into its ten.
        EXPECT_DOUBLE_EQ(heard[k].at_ticks, 24 + 18 + 10 * (k - 1) + 3);
      }
      EXPECT_TRUE(heard[n + 1].is_note);
      EXPECT_EQ(heard[n + 1].music, "MBO1L20A");
      EXPECT_EQ(heard[n + 1].freq_hz, 220);
      EXPECT_DOUBLE_EQ(heard[n + 1].at_ticks, static_cast<double>(t.ticks));
    }
  }
}

TEST(ComputerTurn, MarksThePlayerThatCannotMove) {
  for (int16_t sound_off : {0, 1}) {
    SCOPED_TRACE(sound_off);
    BoardScene s;
    // Only mixed runs and runs to the edge for GREEN.
    s.Lay({".BRG............", "................", "...........RRRRR"});
    s.g.SoundOff = sound_off;
    // Set beforehand, so the check below shows that a turn without a move leaves the other
    // player's mark alone.
    s.g.RedCantMove = 1;
    const auto before = s.Read();
    Turn t(s, kGreen);
    EXPECT_EQ(s.Read(), before);
    EXPECT_EQ(s.g.GreenCantMove, 1);
    EXPECT_EQ(s.g.RedCantMove, 1);
    // 48 ticks, with sound off too. With sound on, the first three sounds come at ticks 2, 6 and
    // 10, within the first 12.
    EXPECT_EQ(t.ticks, 3 * 4 + 36);
    EXPECT_EQ(s.g.counts.red, 6);
    const auto heard = SoundsSince(s.m, t.start);
    if (sound_off) {
      EXPECT_TRUE(heard.empty());
      continue;
    }
    ASSERT_EQ(heard.size(), 4u);
    for (int k = 0; k < 3; ++k) EXPECT_DOUBLE_EQ(heard[k].at_ticks, 2 + 4 * k);
    EXPECT_EQ(heard[3].music, "MBO1L20A");
  }
  BoardScene s;
  s.g.GreenCantMove = 0;
  Turn t(s, kRed);  // an empty board: nothing to capture
  EXPECT_EQ(s.g.RedCantMove, 1);
  EXPECT_EQ(s.g.GreenCantMove, 0);
}

// The board is empty, so the indicator is drawn even in a turn without a move. Each box is sampled
// at two opposite corners: GREEN's reads 14 on its turn, the other two 4 and 1.
TEST(ComputerTurn, DrawsTheTurnIndicator) {
  BoardScene s;
  Turn t(s, kGreen);
  EXPECT_EQ(s.m.ReadPixel(418, 8), 14);
  EXPECT_EQ(s.m.ReadPixel(551, 31), 14);
  EXPECT_EQ(s.m.ReadPixel(248, 8), 4);
  EXPECT_EQ(s.m.ReadPixel(382, 31), 4);
  EXPECT_EQ(s.m.ReadPixel(78, 8), 1);
  EXPECT_EQ(s.m.ReadPixel(211, 31), 1);
}

}  // namespace
}  // namespace korvane
