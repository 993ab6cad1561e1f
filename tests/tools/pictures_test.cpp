// The four picture files the build paints: what the game reads back from them must be where
// and in the colours the game expects (sample points, probes of the surroundings, panels,
// banners, the fields the game writes or blanks), and the tool must paint the same bytes every time.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "backends/headless/headless_machine.h"

namespace korvane {
namespace {

const std::filesystem::path kPictureDir = KORVANE_BINARY_DIR "/pictures";
const std::filesystem::path kTool = KORVANE_BINARY_DIR "/tools/mkpictures/mkpictures";

constexpr int ColumnX(int c) { return (c >= 1 && c <= 18) ? 43 + 34 * (c - 1) : 0; }
constexpr int RowY(int r) { return (r >= 1 && r <= 12) ? 58 + 24 * (r - 1) : 0; }

struct Rect {
  int x1, y1, x2, y2;
};

class PictureFile : public ::testing::Test {
 protected:
  void Load(const char* name) {
    machine.SetGraphicsMode();
    machine.SetDrawPage(kPage0);
    ASSERT_EQ(machine.LoadPicture(name, 0, 0), 0) << name;
  }
  int At(int x, int y) const { return machine.ReadPixel(x, y); }
  // Every pixel of the rectangle has `colour`; reports the first that has not.
  ::testing::AssertionResult Plain(Rect r, int colour) const {
    for (int y = r.y1; y <= r.y2; ++y) {
      for (int x = r.x1; x <= r.x2; ++x) {
        if (At(x, y) != colour) {
          return ::testing::AssertionFailure()
                 << "pixel (" << x << "," << y << ") is " << At(x, y) << ", not " << colour;
        }
      }
    }
    return ::testing::AssertionSuccess();
  }
  int Count(Rect r, int colour) const {
    int n = 0;
    for (int y = r.y1; y <= r.y2; ++y) {
      for (int x = r.x1; x <= r.x2; ++x) n += At(x, y) == colour;
    }
    return n;
  }
  int Colours(Rect r) const {
    bool seen[16] = {};
    int n = 0;
    for (int y = r.y1; y <= r.y2; ++y) {
      for (int x = r.x1; x <= r.x2; ++x) {
        if (!seen[At(x, y)]) ++n;
        seen[At(x, y)] = true;
      }
    }
    return n;
  }
  std::vector<uint8_t> Block(Rect r) const {
    std::vector<uint8_t> pixels;
    for (int y = r.y1; y <= r.y2; ++y) {
      for (int x = r.x1; x <= r.x2; ++x) pixels.push_back(At(x, y));
    }
    return pixels;
  }

  HeadlessMachine machine{kPictureDir};
};

// Sheet square (c, 1) of the board picture.
Rect SheetSquare(int c) { return {43 + 34 * (c - 1), 58, 76 + 34 * (c - 1), 81}; }

TEST_F(PictureFile, BoardSurroundingsReadAsBackgroundWhereTheComputerProbes) {
  Load("KORVANE.OV2");
  // Neighbours of edge squares in columns 0 and 17 and rows 0 and 12, at their main sample points.
  for (int r = 0; r <= 12; ++r) {
    EXPECT_EQ(At(ColumnX(0) + 8, RowY(r) + 2), 7) << "column 0, row " << r;
    EXPECT_EQ(At(ColumnX(17) + 8, RowY(r) + 2), 7) << "column 17, row " << r;
  }
  for (int c = 0; c <= 17; ++c) {
    EXPECT_EQ(At(ColumnX(c) + 8, RowY(0) + 2), 7) << "row 0, column " << c;
    EXPECT_EQ(At(ColumnX(c) + 8, RowY(12) + 2), 7) << "row 12, column " << c;
  }
}

TEST_F(PictureFile, StateSquaresShowTheirColourAtEverySamplePoint) {
  Load("KORVANE.OV2");
  struct Case {
    int column;
    const char* what;
    int colour;
    bool all_three_points;
  };
  const Case cases[] = {
      {1, "blocked", 8, false},
      {2, "RED", 4, true},
      {3, "GREEN", 2, true},
      {5, "BLUE", 1, true},
  };
  for (const auto& k : cases) {
    const Rect s = SheetSquare(k.column);
    EXPECT_EQ(At(s.x1 + 8, s.y1 + 2), k.colour) << k.what << " main point";
    if (k.all_three_points) {
      EXPECT_EQ(At(s.x1 + 2, s.y1 + 8), k.colour) << k.what << " side point";
      EXPECT_EQ(At(s.x1 + 2, s.y1 + 2), k.colour) << k.what << " corner point";
    }
    // A pixel of 15 would pass the click test or the random placement's emptiness test.
    EXPECT_EQ(Count(s, 15), 0) << k.what;
  }
  // The empty square is white everywhere inside its outermost pixel lines, so a click
  // anywhere inside it finds it empty.
  const Rect e = SheetSquare(7);
  EXPECT_TRUE(Plain({e.x1 + 1, e.y1 + 1, e.x2 - 1, e.y2 - 1}, 15));
}

TEST_F(PictureFile, MarkersAndCaptureFramesDifferFromEveryState) {
  Load("KORVANE.OV2");
  const int states[] = {1, 2, 3, 5, 7};
  const int others[] = {4, 6, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  for (int o : others) {
    for (int s : states) EXPECT_NE(Block(SheetSquare(o)), Block(SheetSquare(s))) << o << " vs " << s;
  }
  // Legal-move and best-move markers plainly apart: most of their inside differs.
  const auto legal = Block(SheetSquare(4)), best = Block(SheetSquare(6));
  int differ = 0;
  for (size_t i = 0; i < legal.size(); ++i) differ += legal[i] != best[i];
  EXPECT_GT(differ, static_cast<int>(legal.size()) / 2);
  // The three frames of each colour turn the piece into view: more of its colour each time.
  const struct { int first, colour; } turns[] = {{8, 1}, {11, 4}, {14, 2}};
  for (const auto& t : turns) {
    const int f1 = Count(SheetSquare(t.first), t.colour), f2 = Count(SheetSquare(t.first + 1), t.colour),
              f3 = Count(SheetSquare(t.first + 2), t.colour);
    EXPECT_LT(0, f1) << t.colour;
    EXPECT_LT(f1, f2) << t.colour;
    EXPECT_LT(f2, f3) << t.colour;
  }
}

TEST_F(PictureFile, BannersCarryArtworkAndTheQuestionFieldIsPlain) {
  Load("KORVANE.OV2");
  const Rect game_end{43, 82, 178, 105}, key_wait{43, 106, 178, 129}, play_again{43, 154, 178, 201};
  for (Rect r : {game_end, key_wait, play_again}) EXPECT_GE(Colours(r), 3) << r.y1;
  // Copied to (247,178), where the game writes white on magenta in (248,179)-(381,200).
  EXPECT_TRUE(Plain({43 + 1, 130 + 1, 43 + 134, 130 + 22}, 5));
}

TEST_F(PictureFile, PanelsAndTheFieldsTheGameWritesOrBlanks) {
  Load("KORVANE.OV2");
  // Inside the frames the game draws; the counts are written in white on these colours.
  EXPECT_TRUE(Plain({79, 9, 210, 30}, 1));
  EXPECT_TRUE(Plain({249, 9, 381, 30}, 4));
  EXPECT_TRUE(Plain({419, 9, 550, 30}, 2));
  // "BOARD: 7" in black on grey, eight characters of the 8 x 8 font.
  EXPECT_TRUE(Plain({284, 41, 347, 48}, 7));
  // The load command's part of the legend lies wholly inside the field the game blanks.
  const Rect field{478, 336, 501, 343};
  EXPECT_GT(64 * 3 - Count(field, 7), 0) << "nothing in the load field";
  EXPECT_TRUE(Plain({477, 336, 477, 343}, 7));
  EXPECT_TRUE(Plain({502, 336, 502, 343}, 7));
  EXPECT_GT(Count({0, 336, 476, 343}, 7), 0);
}

TEST_F(PictureFile, IntroductionLeavesTheVersionLinePlain) {
  Load("KORVANE.OV1");
  EXPECT_TRUE(Plain({72, 16, 615, 31}, 7));
}

TEST_F(PictureFile, TitleLogoSitsOnBlue) {
  Load("KORVANE.OV3");
  const Rect logo{1, 1, 113, 167};
  EXPECT_GE(Colours(logo), 4);
  // Its outermost lines are blue, so it joins the blue title screen without a seam.
  EXPECT_TRUE(Plain({1, 1, 113, 1}, 1));
  EXPECT_TRUE(Plain({1, 167, 113, 167}, 1));
  EXPECT_TRUE(Plain({1, 1, 1, 167}, 1));
  EXPECT_TRUE(Plain({113, 1, 113, 167}, 1));
}

TEST_F(PictureFile, BoardChoiceIsAPicture) {
  Load("KORVANE.OV0");
  EXPECT_GE(Colours({0, 0, 639, 349}), 5);
}

TEST_F(PictureFile, EachPlayersPieceHasItsOwnShape) {
  // The pieces with their colour taken away, as a player who cannot tell the colours apart
  // sees them: each pixel black, a plain shade or a bright one. BLUE's, RED's and GREEN's
  // must differ in a good part of the dome, not in a stray pixel.
  struct Case {
    const char* file;
    const char* what;
    Rect blue, red, green;
    int least_differing;
  };
  const Case cases[] = {
      {"KORVANE.OV2", "board squares", SheetSquare(5), SheetSquare(2), SheetSquare(3), 40},
      {"KORVANE.OV3", "title pieces", {13, 136, 38, 153}, {45, 136, 70, 153}, {77, 136, 102, 153}, 20},
      {"KORVANE.OV1", "introduction border", {9, 60, 34, 77}, {9, 82, 34, 99}, {9, 104, 34, 121}, 20},
      // Board 1's pieces at columns 3 and 2 of rows 5 and 6, 8 x 6 pixels each.
      {"KORVANE.OV0", "board choice", {29, 97, 36, 102}, {20, 104, 27, 109}, {20, 97, 27, 102}, 5},
  };
  auto shade = [](int colour) { return colour == 0 ? 0 : (colour & 8) ? 2 : 1; };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    Load(k.file);
    const Rect pieces[] = {k.blue, k.red, k.green};
    const char* names[] = {"BLUE", "RED", "GREEN"};
    for (int a = 0; a < 3; ++a) {
      for (int b = a + 1; b < 3; ++b) {
        const auto pa = Block(pieces[a]), pb = Block(pieces[b]);
        ASSERT_EQ(pa.size(), pb.size());
        int differ = 0;
        for (size_t i = 0; i < pa.size(); ++i) differ += shade(pa[i]) != shade(pb[i]);
        EXPECT_GE(differ, k.least_differing) << names[a] << " vs " << names[b];
      }
    }
  }
}

std::vector<char> ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(PictureTool, PaintsTheSameBytesEveryRun) {
  const auto dir = std::filesystem::path(::testing::TempDir()) / "mkpictures_again";
  std::filesystem::remove_all(dir);
  // native(), a reference: GCC 12 misreads "..." + a temporary string (-Wrestrict).
  const std::string command = "\"" + kTool.native() + "\" \"" + dir.native() + "\"";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  for (const char* name : {"KORVANE.OV0", "KORVANE.OV1", "KORVANE.OV2", "KORVANE.OV3"}) {
    const auto built = ReadAll(kPictureDir / name);
    ASSERT_GT(built.size(), 128u) << name;
    EXPECT_EQ(built, ReadAll(dir / name)) << name;
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace korvane
