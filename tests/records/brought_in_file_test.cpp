// A score board or a saved game brought in from outside: taken only when the game's readers
// find it whole, and then byte for byte; refused with the reason otherwise, the stored file
// left as it was.
#include "records/brought_in_file.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "records/saved_game_file.h"
#include "records/score_file.h"
#include "support/private_folder.h"

namespace korvane {
namespace {

std::string Text(const std::vector<uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

std::string GoodScoreBoard() {
  ScoreTable table;
  CountResult(table, 3, GameResult::BlueWins, 120);
  StoreBestGame(table, 3, 120, "KOR");
  return Text(FormatScoreFile(table));
}

// The text begins with a five-byte line holding the board number; the cases below cut it off with
// substr(5) and put another number in its place.
std::string GoodSavedGame() {
  SavedGame game;
  game.board_number = 5;
  game.colours.fill(1);
  game.colours[175] = 4;
  return Text(FormatSavedGame(game));
}

// The first `lines` lines of `text`, each with its line end.
std::string FirstLines(const std::string& text, int lines) {
  size_t at = 0;
  // The text must hold at least that many line ends: without one, find gives npos, and adding 1
  // wraps that to 0, so the next round would begin at the start again.
  for (int i = 0; i < lines; ++i) at = text.find('\n', at) + 1;
  return text.substr(0, at);
}

// Each test gets a game folder with both files stored and a folder beside it to bring files in
// from. The stored texts are kept as members so that the files can be compared with them after a
// refusal.
class BroughtInFile : public PrivateFolderTest {
 protected:
  BroughtInFile() : PrivateFolderTest("korvane-brought-in-") {}
  void SetUp() override {
    PrivateFolderTest::SetUp();
    std::filesystem::create_directories(dir_ / "game");
    std::filesystem::create_directories(dir_ / "outside");
    Write(dir_ / "game" / "KORVANE.SCR", stored_scores);
    Write(dir_ / "game" / "KORVANE.SAV", stored_save);
  }
  static void Write(const std::filesystem::path& path, const std::string& text) {
    // Binary mode keeps the line ends as given on any platform, and the unnamed stream closes at
    // the end of the statement, so the file is complete before anything reads it.
    std::ofstream(path, std::ios::binary) << text;
  }
  static std::string Read(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  std::vector<std::string> GameFolder() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir_ / "game"))
      names.push_back(e.path().filename().string());
    // A directory iterator gives names in no fixed order, so they are sorted before being compared
    // with a list.
    std::sort(names.begin(), names.end());
    return names;
  }

  const std::string stored_scores = FirstLines(Text(DefaultScoreFile()), 14);
  const std::string stored_save = GoodSavedGame();
};

TEST_F(BroughtInFile, AFileTheGameReadsWholeTakesThePlaceOfTheStoredOneByteForByte) {
  const struct {
    std::string name, text;
  } cases[] = {{"KORVANE.SCR", GoodScoreBoard()}, {"KORVANE.SAV", " 3 \r\n" + GoodSavedGame().substr(5)}};
  // The saved game brought in has board number 3 where the stored one has 5, so an untouched
  // stored file would fail the comparison.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Write(dir_ / "outside" / "download (1)", c.text);
    std::string message;
    EXPECT_TRUE(BringIn(GameFiles(dir_ / "game"), c.name, dir_ / "outside" / "download (1)", message)) << message;
    EXPECT_EQ(message, c.name + " brought in");
    EXPECT_EQ(Read(dir_ / "game" / c.name), c.text);
    EXPECT_EQ(RefusalOf(c.name, std::vector<uint8_t>(c.text.begin(), c.text.end())), "");
  }
  EXPECT_EQ(GameFolder(), (std::vector<std::string>{"KORVANE.SAV", "KORVANE.SCR"}));
}

TEST_F(BroughtInFile, ADamagedOrForeignFileIsRefusedWithItsReasonAndTheStoredOneKept) {
  const std::string good_scores = GoodScoreBoard();
  std::string bad_best = good_scores;
  bad_best.replace(bad_best.find("KOR,120"), 7, "KOR,1x0");
  // In the oversized case the added spaces alone are 65536 bytes, so the score board before them
  // takes the file over the limit whatever its own length.
  const struct {
    std::string name, text, says;
  } cases[] = {
      {"KORVANE.SCR", "", "it is a damaged score board (lines 1 to 14 missing)"},
      {"KORVANE.SCR", "PK\x03\x04 a zip file\r\n", "it is no score board"},
      {"KORVANE.SCR", FirstLines(good_scores, 10), "it is a damaged score board (lines 11 to 14 missing)"},
      {"KORVANE.SCR", bad_best, "it is a damaged score board (line 5: best)"},
      {"KORVANE.SCR", good_scores + std::string(64 << 10, ' '), "the file cannot be read (larger than 65536 bytes)"},
      {"KORVANE.SAV", "", "it is no saved game"},
      {"KORVANE.SAV", " 9 \r\n" + GoodSavedGame().substr(5), "it is no saved game"},
      {"KORVANE.SAV", GoodSavedGame().substr(0, 200), "it is no saved game"},
      {"KORVANE.SAV", GoodScoreBoard(), "it is no saved game"},
      {"KORVANE.OV0", GoodSavedGame(), "only the score board and the saved game can be brought in"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name + " saying " + c.says);
    Write(dir_ / "outside" / "file", c.text);
    std::string message;
    EXPECT_FALSE(BringIn(GameFiles(dir_ / "game"), c.name, dir_ / "outside" / "file", message));
    // Searching back from position 0 can match only at the beginning, so the message may go on
    // after the reason.
    EXPECT_EQ(message.rfind(c.name + " not brought in: " + c.says, 0), 0u) << message;
    // Both stored files are checked in every case, not just the one asked for.
    EXPECT_EQ(Read(dir_ / "game" / "KORVANE.SCR"), stored_scores);
    EXPECT_EQ(Read(dir_ / "game" / "KORVANE.SAV"), stored_save);
    EXPECT_EQ(GameFolder(), (std::vector<std::string>{"KORVANE.SAV", "KORVANE.SCR"}));
  }
  std::string message;
  EXPECT_FALSE(BringIn(GameFiles(dir_ / "game"), "KORVANE.SAV", dir_ / "outside" / "not there", message));
  EXPECT_NE(message.find("the file cannot be read"), std::string::npos) << message;
}

}  // namespace
}  // namespace korvane
