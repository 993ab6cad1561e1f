// The stored layouts hold the pieces and blocked squares each board starts with.
#include <gtest/gtest.h>

#include <array>

#include "board/layout_table.h"

namespace korvane {
namespace {

// Totals for one board as stored in the table, before any random placement adds to them.
struct StartCounts {
  int blue, red, green, blocked;
};

// Totals don't depend on the order of the squares, so this test holds whichever way the table is
// laid out; the two tests below pin positions.
TEST(LayoutTable, EachStoredBoardHoldsItsStartingPieces) {
  // Entry 0 is board 1. Boards 5 and 6 expect no pieces because the table holds just their 16
  // blocked squares; LayBoard places their pieces at random.
  const StartCounts expected[kStoredBoards] = {{8, 8, 8, 9},     {6, 6, 6, 10}, {6, 6, 6, 0},
                                               {10, 10, 10, 26}, {0, 0, 0, 16}, {0, 0, 0, 16}};
  for (int board = 0; board < kStoredBoards; ++board) {
    // The braces zero the four counters, which have no initialisers of their own, so each board's
    // sums start afresh.
    StartCounts got{};
    for (const auto& column : kLayoutTable[board])
      for (int8_t value : column) {
        // Each comparison adds 1 or 0, so a square raises at most one counter and an empty square
        // raises none.
        got.blue += value == 1;
        got.red += value == 4;
        got.green += value == 2;
        got.blocked += value == 8;
        // The totals can't see a stray value: a 3 in place of an empty square would leave all four
        // unchanged, and this check alone would fail.
        EXPECT_TRUE(value == 0 || value == 1 || value == 2 || value == 4 || value == 8);
      }
    SCOPED_TRACE(board + 1);
    EXPECT_EQ(got.blue, expected[board].blue);
    EXPECT_EQ(got.red, expected[board].red);
    EXPECT_EQ(got.green, expected[board].green);
    EXPECT_EQ(got.blocked, expected[board].blocked);
  }
}

TEST(LayoutTable, IsStoredColumnByColumn) {
  // Board 1's first record is column 1, all empty; its second is column 2.
  for (int8_t value : kLayoutTable[0][0]) EXPECT_EQ(value, 0);
  // Read from row 1 down: blocked at rows 2 and 10, with GREEN, RED, GREEN at rows 5 to 7.
  const ColumnRecord column2 = {0, 8, 0, 0, 2, 4, 2, 0, 0, 8, 0};
  EXPECT_EQ(kLayoutTable[0][1], column2);
  // Board 4's corners are blocked; board 6 row 1 is blocked at columns 4 and 13.
  EXPECT_EQ(kLayoutTable[3][0][0], 8);
  // The highest index both ways: 15 is column 16 and 10 is row 11.
  EXPECT_EQ(kLayoutTable[3][15][10], 8);
  EXPECT_EQ(kLayoutTable[5][3][0], 8);
  // Index 12 can only be a column, since rows end at index 10. The check above can't tell the axes
  // apart, because column 1, row 4 of this board is blocked too.
  EXPECT_EQ(kLayoutTable[5][12][0], 8);
  EXPECT_EQ(kLayoutTable[5][4][0], 0);
}

// Compares all 176 squares of each board, so two swapped pieces fail here though the totals still
// match.
TEST(LayoutTable, MatchesTheBoardsRowByRow) {
  // Each board as the player sees it, row 1 at the top, columns 1 to 16 left to right:
  // B BLUE, R RED, G GREEN, # blocked, . empty.
  using Picture = std::array<const char*, 11>;
  const Picture boards[kStoredBoards] = {
      {{
          // board 1
          "................",
          ".#.....#......#.",
          "................",
          "................",
          ".GBG..BRB...RGR.",
          ".R#R..G#G...B#B.",
          ".GBG..BRB...RGR.",
          "................",
          "................",
          ".#.....#......#.",
          "................",
      }},
      {{
          // board 2
          "................",
          "................",
          "..#..........#..",
          "...#........#...",
          ".....BRGBRG.....",
          ".#...GBRGBR...#.",
          ".....BRGBRG.....",
          "...#........#...",
          "..#..........#..",
          "................",
          "................",
      }},
      {{
          // board 3
          "................",
          "................",
          "..BRG...........",
          "..GBR...........",
          "..BRG...........",
          "................",
          "...........RBG..",
          "...........GRB..",
          "...........RBG..",
          "................",
          "................",
      }},
      {{
          // board 4
          "##............##",
          "##............##",
          ".....BRG.GBR....",
          "...B.RGB.RGB.R..",
          "....#.#.#.#.#...",
          "...G.........G..",
          "....#.#.#.#.#...",
          "...R.BGR.BGR.B..",
          ".....GRB.RBG....",
          "##............##",
          "##............##",
      }},
      {{
          // board 5
          ".......##.......",
          ".......##.......",
          "................",
          ".......##.......",
          ".......##.......",
          "................",
          ".......##.......",
          ".......##.......",
          "................",
          ".......##.......",
          ".......##.......",
      }},
      {{
          // board 6
          "...#........#...",
          "..#..........#..",
          ".#............#.",
          "#..............#",
          "................",
          "................",
          "................",
          "#..............#",
          ".#............#.",
          "..#..........#..",
          "...#........#...",
      }},
  };
  for (int board = 0; board < kStoredBoards; ++board)
    for (int row = 0; row < 11; ++row)
      for (int column = 0; column < 16; ++column) {
        // A '.' matches no case below and keeps this 0, the table's value for empty.
        int want = 0;
        // The pictures are indexed row first, the table column first. Board 1's 'G' at column 2,
        // row 5 is boards[0][4][1] here and kLayoutTable[0][1][4], which holds 2.
        switch (boards[board][row][column]) {
          case 'B':
            want = 1;
            break;
          case 'R':
            want = 4;
            break;
          case 'G':
            want = 2;
            break;
          case '#':
            want = 8;
            break;
        }
        EXPECT_EQ(kLayoutTable[board][column][row], want)
            << "board " << board + 1 << " column " << column + 1 << " row " << row + 1;
      }
}

}  // namespace
}  // namespace korvane
