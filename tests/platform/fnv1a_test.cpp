// The one FNV-1a of the game: the published values for bytes, and whole words folded in as the
// sounds and the checkpoints fold them (the recordings in docs/ pin what those give).
#include <gtest/gtest.h>

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/fnv1a.h"

namespace korvane {
namespace {

TEST(Fnv1a, GivesThePublishedValuesAndFoldsWordsWhole) {
  struct Case {
    std::string_view text;
    uint64_t hash;
  };
  for (const Case& c : {Case{"", 0xcbf29ce484222325ULL}, Case{"a", 0xaf63dc4c8601ec8cULL},
                        Case{"foobar", 0x85944171f73967e8ULL}}) {
    SCOPED_TRACE(c.text);
    Fnv1a text;
    text.AddText(c.text);
    EXPECT_EQ(text.Value(), c.hash);
    Fnv1a bytes;
    bytes.AddBytes(std::vector<uint8_t>(c.text.begin(), c.text.end()));
    EXPECT_EQ(bytes.Value(), c.hash);
  }
  // A word is one step, not eight bytes: its high bits count.
  Fnv1a words;
  words.Add(0x0123456789abcdefULL);
  words.Add(uint64_t{1} << 63);
  EXPECT_EQ(words.Value(), 0x8403a21257685c5aULL);
  static_assert([] {
    Fnv1a f;
    f.AddText("a");
    return f.Value();
  }() == 0xaf63dc4c8601ec8cULL);
}

}  // namespace
}  // namespace korvane
