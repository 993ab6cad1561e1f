// The board grid: the column and row tables, the sample points, drawing and finding squares.
#include <gtest/gtest.h>

#include "board/board.h"
#include "support/board_scene.h"

namespace korvane {
namespace {

using test::BoardScene;

TEST(BoardGeometry, TablesHoldTheSquareEdges) {
  BoardScene s;
  const auto& cx = s.g.ColumnX();
  const auto& ry = s.g.RowY();
  for (int i = 1; i <= 18; ++i) EXPECT_EQ(cx[i], 43 + 34 * (i - 1)) << i;
  for (int j = 1; j <= 12; ++j) EXPECT_EQ(ry[j], 58 + 24 * (j - 1)) << j;
  EXPECT_EQ(cx[0], 0);
  EXPECT_EQ(cx[19], 0);
  EXPECT_EQ(cx[20], 0);
  EXPECT_EQ(ry[0], 0);
  for (int j = 13; j <= 20; ++j) EXPECT_EQ(ry[j], 0) << j;
}

TEST(BoardGeometry, SamplePointsReadThePixelsOfTheTables) {
  BoardScene s;
  // A screen of every colour, so that a wrong pixel shows.
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) s.m.WritePixel(x, y, (x * 5 + y * 3 + x / 7) & 15);
  }
  BoardGeometry unbuilt;  // all its table entries 0
  for (SamplePoint point : {SamplePoint::Main, SamplePoint::Side, SamplePoint::Corner}) {
    const SampleOffset at = OffsetOf(point);
    for (int column = 0; column <= 20; ++column) {
      for (int row = 0; row <= 20; ++row) {
        ASSERT_EQ(ReadCell(s.g, column, row, point),
                  s.m.ReadPixel(s.g.ColumnX()[column] + at.dx, s.g.RowY()[row] + at.dy))
            << column << "," << row;
        ASSERT_EQ(s.m.ReadPixelAt(unbuilt.SamplePixel(point, column, row)), s.m.ReadPixel(at.dx, at.dy));
      }
    }
    EXPECT_EQ(ReadCell(s.g, -1, 3, point), 0);
    EXPECT_EQ(ReadCell(s.g, 3, 21, point), 0);
  }
}

TEST(BoardGeometry, SquareAtPixelUsesStrictInequalities) {
  BoardScene s;
  struct Case {
    int x, y, column, row;
  } cases[] = {
      {43, 70, 0, 1},      // on column 1's left line: no column
      {44, 70, 1, 1},      // just inside the first square
      {586, 321, 16, 11},  // the board's last pixel
      {588, 100, 17, 2},   // the search runs on to column 17
      {77, 100, 0, 2},     // on the line between columns 1 and 2
      {100, 58, 2, 0},     // on row 1's top line
      {100, 322, 2, 0},    // below the board
      {100, 82, 2, 0},     // on the line between rows 1 and 2
      {621, 100, 0, 2},    // ColumnX(18) itself
      {0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    int16_t column = -1, row = -1;
    SquareAtPixel(s.g, c.x, c.y, column, row);
    EXPECT_EQ(column, c.column) << c.x << "," << c.y;
    EXPECT_EQ(row, c.row) << c.x << "," << c.y;
  }
  // Row 1 starts one pixel under its top line.
  int16_t column = 0, row = 0;
  SquareAtPixel(s.g, 60, 59, column, row);
  EXPECT_EQ(row, 1);
}

TEST(BoardGeometry, ClearBoardLeavesEveryPointWhite) {
  BoardScene s;
  for (int c = 1; c <= 16; ++c)
    for (int r = 1; r <= 11; ++r)
      for (SamplePoint p : {SamplePoint::Main, SamplePoint::Side, SamplePoint::Corner})
        ASSERT_EQ(ReadCell(s.g, c, r, p), 15) << c << "," << r;
}

TEST(BoardGeometry, StatePicturesReadTheirColourAtAllThreePoints) {
  BoardScene s;
  struct Case {
    Picture picture;
    int colour;
  } cases[] = {{Picture::BluePiece, 1}, {Picture::RedPiece, 4}, {Picture::GreenPiece, 2}, {Picture::Empty, 15}};
  for (const Case& c : cases) {
    DrawCell(s.g, 9, 4, c.picture);
    for (SamplePoint p : {SamplePoint::Main, SamplePoint::Side, SamplePoint::Corner})
      EXPECT_EQ(ReadCell(s.g, 9, 4, p), c.colour);
  }
  DrawCell(s.g, 9, 4, Picture::Blocked);
  EXPECT_EQ(ReadCell(s.g, 9, 4), 8);
  // No piece or blocked picture may hold white anywhere: a click would take it for empty.
  for (Picture p : {Picture::Blocked, Picture::RedPiece, Picture::GreenPiece, Picture::BluePiece})
    for (uint8_t colour : s.g.pictures.Square(p).colours) ASSERT_NE(colour, 15);
  // The empty square is white inside its outermost pixel lines.
  const PieceImage& empty = s.g.pictures.Square(Picture::Empty);
  for (int y = 1; y < empty.height - 1; ++y)
    for (int x = 1; x < empty.width - 1; ++x) ASSERT_EQ(empty.colours[y * empty.width + x], 15);
}

TEST(BoardGeometry, DrawCellReplacesTheWholeSquare) {
  BoardScene s;
  DrawCell(s.g, 3, 3, Picture::BluePiece);
  DrawCell(s.g, 3, 3, Picture::RedPiece);
  EXPECT_EQ(ReadCell(s.g, 3, 3), 4);
  const PieceImage& red = s.g.pictures.Square(Picture::RedPiece);
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 34; ++x) ASSERT_EQ(s.m.ReadPixel(111 + x, 106 + y), red.colours[y * 34 + x]);
  // The neighbours keep their own pictures.
  EXPECT_EQ(s.m.ReadPixel(110, 110), s.g.pictures.Square(Picture::Empty).colours[4 * 34 + 33]);
}

TEST(BoardGeometry, PictureForColourNamesTheFiveStates) {
  Picture p = Picture::LegalMarker;
  EXPECT_TRUE(PictureForColour(15, p));
  EXPECT_EQ(p, Picture::Empty);
  EXPECT_TRUE(PictureForColour(1, p));
  EXPECT_EQ(p, Picture::BluePiece);
  EXPECT_TRUE(PictureForColour(4, p));
  EXPECT_EQ(p, Picture::RedPiece);
  EXPECT_TRUE(PictureForColour(2, p));
  EXPECT_EQ(p, Picture::GreenPiece);
  EXPECT_TRUE(PictureForColour(8, p));
  EXPECT_EQ(p, Picture::Blocked);
  for (int colour : {0, 3, 7, 14}) EXPECT_FALSE(PictureForColour(colour, p)) << colour;
}

TEST(BoardScene, LayAndReadAgree) {
  BoardScene s;
  const test::BoardMap map = {"B..............R", "................", "..#.............", "................",
                              "........G.......", "................", "................", "................",
                              "................", "................", "G..............#"};
  s.Lay(map);
  const auto read = s.Read();
  for (int r = 0; r < 11; ++r) EXPECT_EQ(read[r], map[r]) << r + 1;
  EXPECT_EQ(ReadCell(s.g, 16, 1), 4);
  EXPECT_EQ(ReadCell(s.g, 9, 5), 2);
}

}  // namespace
}  // namespace korvane
