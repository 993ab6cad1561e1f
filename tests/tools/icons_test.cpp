// The Windows program's icon file the build draws: an .ico of the 16, 32, 48 and 256 pixel
// icons, each entry naming its size and the place and length of its image, and each image the
// very PNG the desktop gets at that size.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace korvane {
namespace {

const std::filesystem::path kIconDir = KORVANE_BINARY_DIR "/icons";
const std::string kAppId = KORVANE_APP_ID;

std::vector<uint8_t> Bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

unsigned U16(const std::vector<uint8_t>& b, std::size_t at) { return b[at] | (b[at + 1] << 8); }
std::size_t U32(const std::vector<uint8_t>& b, std::size_t at) {
  return U16(b, at) | (static_cast<std::size_t>(U16(b, at + 2)) << 16);
}

TEST(WindowsIcon, HoldsTheDesktopsPngsAtTheShellsSizes) {
  const std::vector<uint8_t> ico = Bytes(kIconDir / (kAppId + ".ico"));
  ASSERT_GE(ico.size(), 6u);
  EXPECT_EQ(U16(ico, 0), 0u) << "reserved";
  EXPECT_EQ(U16(ico, 2), 1u) << "an icon, not a cursor";
  const int sizes[] = {16, 32, 48, 256};
  ASSERT_EQ(U16(ico, 4), std::size(sizes));
  ASSERT_GE(ico.size(), 6 + 16 * std::size(sizes));
  std::size_t next = 6 + 16 * std::size(sizes);  // the images follow the entries, one after another
  for (std::size_t i = 0; i < std::size(sizes); ++i) {
    const int size = sizes[i];
    SCOPED_TRACE("the " + std::to_string(size) + " pixel icon");
    const std::size_t entry = 6 + 16 * i;
    EXPECT_EQ(ico[entry + 0], size == 256 ? 0 : size) << "width";
    EXPECT_EQ(ico[entry + 1], size == 256 ? 0 : size) << "height";
    EXPECT_EQ(ico[entry + 2], 0) << "no palette";
    EXPECT_EQ(U16(ico, entry + 4), 1u) << "planes";
    EXPECT_EQ(U16(ico, entry + 6), 32u) << "bits a pixel";
    const std::size_t length = U32(ico, entry + 8), offset = U32(ico, entry + 12);
    EXPECT_EQ(offset, next);
    ASSERT_LE(offset + length, ico.size());
    const std::vector<uint8_t> png = Bytes(kIconDir / std::to_string(size) / (kAppId + ".png"));
    ASSERT_FALSE(png.empty());
    EXPECT_TRUE(std::vector<uint8_t>(ico.begin() + offset, ico.begin() + offset + length) == png)
        << "the image is not the desktop's PNG";
    next = offset + length;
  }
  EXPECT_EQ(next, ico.size()) << "bytes after the last image";
}

}  // namespace
}  // namespace korvane
