// PCX pictures: decoding onto the draw page (runs across line ends, truncated data, x off the
// byte grid, two-colour pictures, damaged files) and the writer our picture tool uses.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "backends/headless/headless_machine.h"
#include "platform/pcx.h"
#include "support/memory_bytes.h"

namespace korvane {
namespace {

using Bytes = std::vector<uint8_t>;

// A PCX header with the three fields the loader reads; the rest as a paint program leaves it.
Bytes Header(int planes, int bytes_per_line) {
  Bytes h(128, 0);
  h[0] = 10;
  h[1] = 5;
  h[2] = 1;
  h[3] = 1;
  h[65] = static_cast<uint8_t>(planes);
  h[66] = static_cast<uint8_t>(bytes_per_line & 0xFF);
  h[67] = static_cast<uint8_t>(bytes_per_line >> 8);
  return h;
}

Bytes Picture(int planes, int bytes_per_line, const Bytes& data) {
  Bytes file = Header(planes, bytes_per_line);
  // Grown first, then copied: GCC 12 misreads an insert at the end of the header (-Warray-bounds).
  const size_t header = file.size();
  file.resize(header + data.size());
  std::copy(data.begin(), data.end(), file.begin() + static_cast<std::ptrdiff_t>(header));
  return file;
}

// Data bytes: `n` copies of `value`, as literal bytes where the value allows.
void Append(Bytes& data, int n, uint8_t value) {
  while (n > 0) {
    const int run = std::min(n, 63);
    if (run == 1 && value < 0xC0) {
      data.push_back(value);
    } else {
      data.push_back(static_cast<uint8_t>(0xC0 | run));
      data.push_back(value);
    }
    n -= run;
  }
}

class PcxTest : public ::testing::Test {
 protected:
  void Paint(int colour) {
    for (int y = 0; y < kScreenHeight; ++y) {
      for (int x = 0; x < kScreenWidth; ++x) memory_.SetColour(kPage0, x, y, colour);
    }
  }
  uint8_t At(int x, int y) const { return memory_.Colour(kPage0, x, y); }
  std::vector<uint8_t> AllOfMemory() const { return test::AllOfMemory(memory_); }
  // Checks row y against a function of x giving the expected colour.
  template <typename F>
  void ExpectRow(int y, F expected) {
    for (int x = 0; x < kScreenWidth; ++x) ASSERT_EQ(At(x, y), expected(x)) << "pixel (" << x << "," << y << ")";
  }
  DisplayMemory memory_;
};

TEST_F(PcxTest, FourPlanesMakeTheColourOfEachPixel) {
  // 16 pixels: plane 0 = 0xAA 0xFF, plane 1 = 0xCC 0x00, plane 2 = 0xF0 0x0F, plane 3 = 0x00 0xFF.
  const Bytes file = Picture(4, 2, {0xAA, 0xC1, 0xFF, 0xC1, 0xCC, 0x00, 0xC1, 0xF0, 0x0F, 0x00, 0xC1, 0xFF});
  Paint(6);
  ASSERT_EQ(DecodePcx(file, memory_, kPage0, 0, 0), 0);
  const int expected[16] = {7, 6, 5, 4, 3, 2, 1, 0, 9, 9, 9, 9, 13, 13, 13, 13};
  for (int x = 0; x < 16; ++x) EXPECT_EQ(At(x, 0), expected[x]) << x;
  EXPECT_EQ(At(16, 0), 6);
  EXPECT_EQ(At(0, 1), 6);
}

TEST_F(PcxTest, TwoColourPicturesAreWhiteOnBlack) {
  for (int planes : {1, 3, 0}) {
    Paint(6);
    ASSERT_EQ(DecodePcx(Picture(planes, 2, {0xC1, 0xF0, 0x0F, 0xC2, 0x81}), memory_, kPage0, 0, 10), 0);
    ExpectRow(10, [](int x) { return x < 16 ? ((x < 4 || x >= 12) ? 15 : 0) : 6; });
    // Each decoded line is a screen row of its own.
    ExpectRow(11, [](int x) { return x < 16 ? ((x % 8 == 0 || x % 8 == 7) ? 15 : 0) : 6; });
    ExpectRow(12, [](int) { return 6; });
  }
}

TEST_F(PcxTest, DataEndingInsideARowLeavesTheRestAsItWas) {
  Bytes data;
  Append(data, 80, 0xFF);  // row 0, plane 0: all set
  Append(data, 240, 0x00);
  Append(data, 30, 0xFF);  // row 1, plane 0: the first 30 bytes only, then the file ends
  Paint(6);
  ASSERT_EQ(DecodePcx(Picture(4, 80, data), memory_, kPage0, 0, 0), 0);
  ExpectRow(0, [](int) { return 1; });
  ExpectRow(1, [](int x) { return x < 240 ? 7 : 6; });
  ExpectRow(2, [](int) { return 6; });
}

TEST_F(PcxTest, ARunGoesOnIntoTheNextPlaneLine) {
  Bytes data;
  Append(data, 70, 0x00);
  data.push_back(0xFF);  // 63 copies of 0xFF from byte 70 of plane 0's line
  data.push_back(0xFF);
  Paint(0);
  ASSERT_EQ(DecodePcx(Picture(4, 80, data), memory_, kPage0, 0, 0), 0);
  // Plane 0 bytes 70..79 and plane 1 bytes 0..52 of row 0; row 1 is not reached.
  ExpectRow(0, [](int x) { return (x >= 560 ? 1 : 0) + (x < 53 * 8 ? 2 : 0); });
  ExpectRow(1, [](int) { return 0; });
}

TEST_F(PcxTest, ARunGoesOnIntoTheNextRowOfATwoColourPicture) {
  Bytes data;
  Append(data, 70, 0x00);
  data.push_back(0xFF);
  data.push_back(0xFF);
  Paint(6);
  ASSERT_EQ(DecodePcx(Picture(1, 80, data), memory_, kPage0, 0, 0), 0);
  ExpectRow(0, [](int x) { return x >= 560 ? 15 : 0; });
  ExpectRow(1, [](int x) { return x < 53 * 8 ? 15 : 6; });
}

TEST_F(PcxTest, APictureOffTheByteGridCoversExactlyItsPixels) {
  // 80 pixels wide, two rows: colour 5 with plane 0 in stripes of four pixels.
  Bytes data;
  for (int row = 0; row < 2; ++row) {
    Append(data, 10, 0xF0);
    Append(data, 10, 0x00);
    Append(data, 10, 0xFF);
    Append(data, 10, 0x00);
  }
  for (int x0 : {4, 3, 1, 7, 560}) {
    SCOPED_TRACE("x = " + std::to_string(x0));
    Paint(6);
    ASSERT_EQ(DecodePcx(Picture(4, 10, data), memory_, kPage0, x0, 100), 0);
    for (int y : {100, 101}) {
      ExpectRow(y, [&](int x) {
        if (x < x0 || x >= x0 + 80) return 6;
        return 4 + (((x - x0) / 4) % 2 == 0 ? 1 : 0);
      });
    }
    ExpectRow(99, [](int) { return 6; });
    ExpectRow(102, [](int) { return 6; });
  }
}

TEST_F(PcxTest, ACountOfNoCopiesPlacesNothing) {
  Paint(6);
  ASSERT_EQ(DecodePcx(Picture(1, 2, {0xC0, 0xAA, 0xC1, 0xFF, 0x00}), memory_, kPage0, 0, 0), 0);
  ExpectRow(0, [](int x) { return x < 8 ? 15 : (x < 16 ? 0 : 6); });
}

TEST_F(PcxTest, ACountWithoutItsDataByteEndsThePicture) {
  Paint(6);
  ASSERT_EQ(DecodePcx(Picture(1, 2, {0xC1, 0xFF, 0xC5}), memory_, kPage0, 0, 0), 0);
  ExpectRow(0, [](int x) { return x < 8 ? 15 : 6; });
}

TEST_F(PcxTest, FilesThatAreNoPicturesAreRefusedAndDrawNothing) {
  struct Case {
    const char* name;
    Bytes file;
  };
  Bytes wrong_mark = Picture(4, 80, Bytes(400, 0xFF));
  wrong_mark[0] = 11;
  Bytes short_header = Header(4, 80);
  short_header.resize(127);
  const std::vector<Case> cases = {
      {"first byte not 10", wrong_mark}, {"127 bytes", short_header}, {"one byte", {10}}, {"empty", {}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Paint(6);
    const auto before = AllOfMemory();
    EXPECT_EQ(DecodePcx(c.file, memory_, kPage0, 0, 0), -2);
    EXPECT_EQ(AllOfMemory(), before);
  }
}

TEST_F(PcxTest, AHeaderWithoutDataIsAnEmptyPicture) {
  Paint(6);
  const auto before = AllOfMemory();
  EXPECT_EQ(DecodePcx(Header(4, 80), memory_, kPage0, 0, 0), 0);
  EXPECT_EQ(DecodePcx(Picture(4, 0, Bytes(100, 0xFF)), memory_, kPage0, 0, 0), 0);
  EXPECT_EQ(AllOfMemory(), before);
}

// Whatever the header and the file's length say, the loader writes display memory only: a
// picture too wide runs on into the next lines, one too long runs on below the page, and
// nothing goes past the end of the planes. (The sanitizer build checks the last part.)
TEST_F(PcxTest, PicturesTooWideOrTooLongStayInDisplayMemory) {
  struct Case {
    const char* name;
    int planes, bytes_per_line;
    int32_t page;
    int x, y;
    int data_bytes;
  };
  const Case cases[] = {
      {"wide", 4, 65535, kPage0, 0, 0, 300000},
      {"long", 4, 80, kPage1, 0, 0, 1000 * 320},
      {"long two-colour", 1, 80, kPage1, 0, 300, 5000 * 80},
      {"at the page's corner", 4, 80, kPage1, 639, 349, 3200},
      {"far off", 4, 80, kPage0, -30000, -30000, 3200},
      {"far off the other way", 1, 300, kPage1, 32767, 32767, 3200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    memory_.Clear();
    Bytes data;
    Append(data, c.data_bytes, 0x5A);
    EXPECT_EQ(DecodePcx(Picture(c.planes, c.bytes_per_line, data), memory_, c.page, c.x, c.y), 0);
  }
  // A long picture on page 1 fills memory down to its last byte, and no further.
  memory_.Clear();
  Bytes data;
  Append(data, 5000 * 80, 0xFF);
  DecodePcx(Picture(1, 80, data), memory_, kPage1, 0, 0);
  EXPECT_EQ(memory_.PlaneByte(kPlaneBytes - 1, 3), 0xFF);
  EXPECT_EQ(memory_.PlaneByte(kPage1 - 1, 0), 0);
}

// A picture kept decoded leaves, every time it is put, what decoding it afresh leaves: whole
// and cut-short data, runs over line ends, two-colour pictures, every alignment, both pages and
// the ends of memory.
TEST_F(PcxTest, AKeptPictureLeavesWhatDecodingItLeaves) {
  uint32_t seed = 12345;
  auto next = [&seed] { return seed = seed * 1103515245u + 12345u, static_cast<uint8_t>(seed >> 16); };
  std::vector<Bytes> files;
  for (int planes : {4, 1}) {
    for (int bytes_per_line : {3, 80, 83}) {
      for (int lines : {1, 5, 9}) {
        Bytes data;
        for (int i = 0; i < lines * bytes_per_line; ++i) {
          const uint8_t value = next();
          if (value < 0x30)
            Append(data, 1 + value % 70, next());  // runs, some past a line's end
          else
            Append(data, 1, value);
        }
        files.push_back(Picture(planes, bytes_per_line, data));
        files.push_back(Picture(planes, bytes_per_line, Bytes(data.begin(), data.begin() + data.size() / 2)));
        if (data.back() >= 0xC0 || data.size() < 2) continue;
        Bytes dangling = data;
        dangling.push_back(0xC5);  // a count with no data byte
        files.push_back(Picture(planes, bytes_per_line, dangling));
      }
    }
  }
  files.push_back({1, 2, 3});
  files.push_back(Header(4, 0));
  struct Place {
    int32_t page;
    int x, y;
  };
  const Place places[] = {{kPage0, 0, 0}, {kPage0, 3, 10}, {kPage0, -9, -2}, {kPage1, 639, 349}, {kPage1, 5, 408}};
  PcxMemo memo;
  DisplayMemory fresh;
  for (int pass = 0; pass < 2; ++pass) {  // the second pass finds most pictures kept
    for (std::size_t f = 0; f < files.size(); ++f) {
      for (const Place& at : places) {
        SCOPED_TRACE("file " + std::to_string(f) + " at " + std::to_string(at.x) + "," + std::to_string(at.y));
        for (int c = 0; c < 16; ++c) {
          const int y = (c * 37 + static_cast<int>(f)) % kScreenHeight;
          memory_.FillRect(at.page, 0, y, kScreenWidth - 1, y + 20, c);
          fresh.FillRect(at.page, 0, y, kScreenWidth - 1, y + 20, c);
        }
        ASSERT_EQ(memo.Decode(files[f], memory_, at.page, at.x, at.y), DecodePcx(files[f], fresh, at.page, at.x, at.y));
        ASSERT_EQ(test::AllOfMemory(memory_), test::AllOfMemory(fresh));
      }
    }
  }
}

// ---- Loading from the game directory ---------------------------------------------------------

class LoadPictureTest : public ::testing::Test {
 protected:
  LoadPictureTest()
      : dir_(std::filesystem::temp_directory_path() /
             ("korvane-pcx-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name())),
        m_((std::filesystem::create_directories(dir_), dir_)) {
    m_.SetGraphicsMode();
  }
  ~LoadPictureTest() override { std::filesystem::remove_all(dir_); }
  void Write(const std::string& name, const Bytes& bytes) {
    std::ofstream(dir_ / name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  }
  std::filesystem::path dir_;
  HeadlessMachine m_;
};

TEST_F(LoadPictureTest, LoadsOntoTheDrawPage) {
  Write("KORVANE.OV3", Picture(1, 2, {0xFF, 0xFF}));
  m_.SetDrawPage(kPage1);
  EXPECT_EQ(m_.LoadPicture("KORVANE.OV3", 0, 0), 0);
  EXPECT_EQ(m_.Display().Colour(kPage1, 15, 0), 15);
  EXPECT_EQ(m_.ReadPixel(15, 0), 0);
}

TEST_F(LoadPictureTest, AMissingFileGivesMinusOneAndDrawsNothing) {
  EXPECT_EQ(m_.LoadPicture("KORVANE.OV1", 0, 0), -1);
  Write("BAD.PCX", {1, 2, 3});
  EXPECT_EQ(m_.LoadPicture("BAD.PCX", 0, 0), -2);
  std::vector<uint8_t> page;
  m_.Display().CopyPage(kPage0, page);
  for (uint8_t colour : page) ASSERT_EQ(colour, 0);
}

TEST_F(LoadPictureTest, APictureDrawnTakesTheDiskTimeAfterItIsDrawn) {
  Write("KORVANE.OV3", Picture(1, 2, {0xFF, 0xFF}));
  Write("BAD.PCX", {1, 2, 3});
  // The refused files take no time.
  EXPECT_EQ(m_.LoadPicture("KORVANE.OV1", 0, 0), -1);
  EXPECT_EQ(m_.LoadPicture("BAD.PCX", 0, 0), -2);
  EXPECT_EQ(m_.NowCycles(), 0);
  int seen_during_wait = -1;
  m_.SetAlarm(1);
  m_.on_alarm = [&](HeadlessMachine& m) { seen_during_wait = m.ReadPixel(15, 0); };
  EXPECT_EQ(m_.LoadPicture("KORVANE.OV3", 0, 0), 0);
  EXPECT_EQ(seen_during_wait, 15);
  EXPECT_EQ(m_.NowCycles(), 20 * kCyclesPerTick);
  EXPECT_EQ(Machine::kPictureLoadTicks, 20);
}

TEST_F(LoadPictureTest, OnlyTheFirst127CharactersOfTheNameCount) {
  const std::string name127 = std::string(123, 'P') + ".PCX";
  Write(name127, Picture(1, 2, {0xFF, 0xFF}));
  EXPECT_EQ(m_.LoadPicture(name127 + "EXTRA", 0, 0), 0);
  EXPECT_EQ(m_.ReadPixel(15, 0), 15);
  const std::string name128 = std::string(124, 'Q') + ".PCX";  // cut to 127, which is not there
  Write(name128, Picture(1, 2, {0xFF, 0xFF}));
  EXPECT_EQ(m_.LoadPicture(name128, 0, 0), -1);
}

TEST_F(LoadPictureTest, AChangedFileIsSeenAtTheNextLoad) {
  Write("KORVANE.OV2", Picture(1, 2, {0xC1, 0xFF, 0x00}));
  ASSERT_EQ(m_.LoadPicture("KORVANE.OV2", 0, 0), 0);
  EXPECT_EQ(m_.ReadPixel(0, 0), 15);
  EXPECT_EQ(m_.ReadPixel(8, 0), 0);
  Write("KORVANE.OV2", Picture(1, 2, {0x00, 0xC1, 0xFF}));
  ASSERT_EQ(m_.LoadPicture("KORVANE.OV2", 0, 0), 0);
  EXPECT_EQ(m_.ReadPixel(0, 0), 0);
  EXPECT_EQ(m_.ReadPixel(8, 0), 15);
  std::filesystem::remove(dir_ / "KORVANE.OV2");
  EXPECT_EQ(m_.LoadPicture("KORVANE.OV2", 0, 0), -1);
}

// ---- The writer ---------------------------------------------------------------------------

std::vector<uint8_t> TestPicture(int width, int height) {
  std::vector<uint8_t> colours(static_cast<size_t>(width) * height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // Long runs, short runs and single pixels, like a drawn picture.
      const int band = (y / 24 + x / 34) % 16;
      colours[static_cast<size_t>(y) * width + x] = static_cast<uint8_t>((x % 34 < 30) ? band : (x * y) & 15);
    }
  }
  return colours;
}

TEST(PcxWriter, WhatItWritesDecodesToTheSamePicture) {
  struct Case {
    int width, height, x, y;
  };
  const Case cases[] = {{640, 350, 0, 0}, {34, 24, 101, 7}, {20, 3, 0, 0}, {1, 1, 5, 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    const auto colours = TestPicture(c.width, c.height);
    const Bytes file = EncodePcx(c.width, c.height, colours);
    DisplayMemory memory;
    ASSERT_EQ(DecodePcx(file, memory, kPage0, c.x, c.y), 0);
    for (int y = 0; y < c.height; ++y) {
      for (int x = 0; x < c.width; ++x) {
        ASSERT_EQ(memory.Colour(kPage0, c.x + x, c.y + y), colours[static_cast<size_t>(y) * c.width + x])
            << x << "," << y;
      }
    }
  }
}

TEST(PcxWriter, TheSamePictureGivesTheSameBytes) {
  const auto colours = TestPicture(640, 350);
  EXPECT_EQ(EncodePcx(640, 350, colours), EncodePcx(640, 350, colours));
  // A tiny picture, byte for byte: 16 pixels of colour 0, then a row of colour 1 with four
  // pixels of 0; its plane-0 bytes 0xC3 and 0xFF look like counts and go out as runs of one.
  std::vector<uint8_t> tiny(32, 0);
  for (int x = 16; x < 32; ++x) tiny[x] = 1;
  for (int x : {18, 19, 20, 21}) tiny[x] = 0;
  const Bytes file = EncodePcx(16, 2, tiny);
  ASSERT_EQ(file.size(), 128u + 18);
  EXPECT_EQ(file[0], 10);
  EXPECT_EQ(file[65], 4);
  EXPECT_EQ(file[66], 2);
  EXPECT_EQ(file[67], 0);
  EXPECT_EQ(file[8], 15);  // the picture's last column and row
  EXPECT_EQ(file[10], 1);
  const Bytes expected = {0xC2, 0x00, 0xC2, 0x00, 0xC2, 0x00, 0xC2, 0x00,               // row 0
                          0xC1, 0xC3, 0xC1, 0xFF, 0xC2, 0x00, 0xC2, 0x00, 0xC2, 0x00};  // row 1
  EXPECT_EQ(Bytes(file.begin() + 128, file.end()), expected);
}

}  // namespace
}  // namespace korvane
