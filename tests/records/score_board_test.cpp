// The score-board screen and the best-game entry on the headless machine.
#include <gtest/gtest.h>

#include "records/score_file.h"
#include "records/score_record.h"
#include "records_scene.h"
#include "support/same_pixels.h"

namespace korvane::test {
namespace {

// Rows and columns count from 1 in cells of 8 by 8 pixels, so row 9 covers y 64 to 71. Blank means
// that every pixel on page 1 has colour 1, the panel's background, not colour 0.
bool RowIsBlank(const Machine& m, int row, int first_column, int columns) {
  for (int y = 8 * (row - 1); y < 8 * row; ++y)
    for (int x = 8 * (first_column - 1); x < 8 * (first_column - 1 + columns); ++x)
      if (m.Display().Colour(kPage1, x, y) != 1) return false;
  return true;
}

// Each board takes two lines, initials and best count, then BLUE, RED, GREEN and ties. The
// counters are picked for the percentages the screen derives from them.
const std::string kTable =
    "JD,45\r\n1,2,0,5\r\n"      // board 1: 1 BLUE and 2 RED wins
    "---,0\r\n0,0,0,7\r\n"      // board 2: only ties
    "ZZ,60\r\n12345,0,0,0\r\n"  // board 3: a five-digit counter
    "---,0\r\n1,13,0,0\r\n"     // board 4: 1 of 14
    "---,0\r\n1,199,0,0\r\n"    // board 5: 1 of 200
    "---,0\r\n0,0,0,0\r\n"
    "---,0\r\n0,0,0,0\r\n";

// The checks run in the callback given with the answering key, while ShowScoreBoard waits. After
// it returns, page 0 is shown again and the ShownPage check for page 1 would fail.
TEST(ScoreBoard, ShowsEveryBoardsRecordOnPageOne) {
  RecordsScene s;
  s.WriteFile("KORVANE.SCR", kTable);
  s.g.BoardNumber = 7;
  s.Give({" ", 0, [&] {
            const Machine& m = s.m;
            EXPECT_EQ(m.ShownPage(), kPage1);
            EXPECT_TRUE(TextAt(m, kPage1, "   KORVANE SCORE BOARD", 213, 14, 16, 1, 14));
            EXPECT_TRUE(TextAtCell8(m, "BOARD # 1              BOARD # 2              BOARD # 3", 10, 9, 14));
            EXPECT_TRUE(TextAtCell8(m, "BEST GAME              BEST GAME              BEST GAME", 11, 9, 12));
            EXPECT_TRUE(TextAtCell8(m, "JD: B-45", 12, 9, 12));
            EXPECT_TRUE(TextAtCell8(m, "---: B-0", 12, 32, 12));
            EXPECT_TRUE(TextAtCell8(m, "ZZ: B-60", 12, 55, 12));
            // Ties stay out of the divisor: 1 of 1 + 2 + 0 wins gives 33.3, although five ties are
            // on file. The figure is cut and not rounded, as 66.666 shows as 66.6 on the next
            // line.
            EXPECT_TRUE(TextAtCell8(m, "BLUE :1    % 33.3", 14, 9, 11));
            EXPECT_TRUE(TextAtCell8(m, "RED  :2    % 66.6", 15, 9, 11));
            EXPECT_TRUE(TextAtCell8(m, "GREEN:0    % 0", 16, 9, 11));
            EXPECT_TRUE(TextAtCell8(m, "TIES :5", 17, 9, 11));
            // With only ties the sum of wins is 0, so there is no share to compute. The text is
            // then "%0" without the blank that a computed zero has on board 1.
            EXPECT_TRUE(TextAtCell8(m, "BLUE :0    %0", 14, 32, 11));
            EXPECT_TRUE(TextAtCell8(m, "RED  :0    %0", 15, 32, 11));
            EXPECT_TRUE(TextAtCell8(m, "GREEN:0    %0", 16, 32, 11));
            EXPECT_TRUE(TextAtCell8(m, "TIES :7", 17, 32, 11));
            // The counter has room for four digits, so 12345 appears as 1234. The share still
            // comes to 100, since BLUE has all the wins.
            EXPECT_TRUE(TextAtCell8(m, "BLUE :1234 % 100", 14, 55, 11));
            // 1 of 14 is 7.142..., cut to 7.14. Board 5 gives 1 of 200, written as .5 without a
            // leading zero.
            EXPECT_TRUE(TextAtCell8(m, "BLUE :1    % 7.14", 24, 9, 11));
            EXPECT_TRUE(TextAtCell8(m, "BLUE :1    % .5", 24, 32, 11));
            EXPECT_TRUE(TextAtCell8(m, "RED  :199  % 99.5", 25, 32, 11));
            EXPECT_TRUE(TextAtCell8(m, "BOARD # 4              BOARD # 5              BOARD # 6", 20, 9, 14));
            EXPECT_TRUE(TextAtCell8(m, "BOARD # 7", 30, 32, 14));
            EXPECT_TRUE(TextAtCell8(m, "BEST GAME", 31, 32, 12));
            EXPECT_TRUE(TextAtCell8(m, "---: B-0", 32, 32, 12));
            // Board 7 is played: its label at row 29, column 32; rows 9 and 19 stay empty.
            EXPECT_TRUE(TextAtCell8(m, "Present Game", 29, 32, 15));
            EXPECT_TRUE(RowIsBlank(m, 9, 9, 60));
            EXPECT_TRUE(RowIsBlank(m, 19, 9, 60));
            EXPECT_TRUE(TextAt(m, kPage1, " < PRESS ANY KEY TO CONTINUE > ", 184, 308, 14, 15, 1));
            if (const char* docs = std::getenv("KORVANE_WRITE_DOCS"))
              s.SnapshotPage(kPage1, std::filesystem::path(docs) / "records-score-board.png");
          }});
  ShowScoreBoard(s.g);
  EXPECT_EQ(s.waits, 1);
  // The score board must hand the machine back with page 0 both shown and drawn on, and with the
  // 16-line font, or later drawing would land on the hidden page or in the wrong size.
  EXPECT_EQ(s.m.ShownPage(), kPage0);
  EXPECT_EQ(s.m.DrawPage(), kPage0);
  EXPECT_EQ(s.m.FontHeight(), 16);
  EXPECT_EQ(s.FileText("KORVANE.SCR"), kTable);  // only looked at
}

// Board 5 is in the middle row of panels, so its label belongs in row 19, just above "BOARD # 5"
// in row 20, and the label rows of the other panels stay blank.
TEST(ScoreBoard, PresentGameLabelStandsOverTheBoardPlayedAfterItsBlinks) {
  RecordsScene s;
  s.WriteFile("KORVANE.SCR", kTable);
  s.g.BoardNumber = 5;
  s.Give({" ", 0, [&] {
            EXPECT_TRUE(TextAtCell8(s.m, "Present Game", 19, 32, 15));
            EXPECT_TRUE(RowIsBlank(s.m, 9, 9, 60));
            EXPECT_TRUE(RowIsBlank(s.m, 29, 9, 60));
          }});
  // Starting on a tick boundary keeps a partly elapsed tick out of the measurement. The check
  // below is a lower bound, so time spent outside the blinks does no harm.
  const int64_t start = s.AlignToTick();
  ShowScoreBoard(s.g);
  // Four blinks of 3 + 4 ticks before the wait for a key.
  EXPECT_GE(s.m.NowCycles() - start, 28 * kCyclesPerTick);
}

// No answer is queued because no key may be asked for. Page 1 is compared as a whole, so even
// drawing that is never shown would fail the test.
TEST(ScoreBoard, WithoutAFileNothingIsShown) {
  RecordsScene s;
  std::vector<uint8_t> before, after;
  s.m.Display().CopyPage(kPage1, before);
  ShowScoreBoard(s.g);
  s.m.Display().CopyPage(kPage1, after);
  EXPECT_TRUE(SamePixels(after, before));
  EXPECT_EQ(s.waits, 0);
  EXPECT_EQ(s.m.ShownPage(), kPage0);
}

// A game BLUE won on board 3 with 45 pieces in a fresh directory, then the score board.
struct BestGameCase {
  std::string keys;
  // Board 3's first line in the file, without its line end. It keeps the blanks that pad the
  // initials to three, which `shown` does not have.
  std::string file_line;
  std::string shown;
};

// RecordResult writes the win to the file and sets NewBestGame, which makes ShowScoreBoard ask for
// initials before its usual wait. The two answers must therefore be queued in this order: the
// initials, then the key that leaves the screen.
void PlayBestGame(RecordsScene& s, const BestGameCase& c, bool look_at_entry) {
  s.g.BoardNumber = 3;
  s.g.counts = {45, 20, 10};
  s.g.result = GameResult::BlueWins;
  RecordResult(s.g);
  // Without the flag no entry would open and the queued answers would go to the wrong waits, so
  // the helper stops here.
  ASSERT_EQ(s.g.NewBestGame, 1);
  s.Give({c.keys, 0, [&s, look_at_entry] {
            const Machine& m = s.m;
            // The first drawing, with the old best, and the entry over board 7's left part.
            EXPECT_TRUE(TextAtCell8(m, "---: B-0", 12, 55, 12));
            EXPECT_TRUE(TextAtCell8(m, "YOU HAVE BEST GAME", 30, 9, 14));
            EXPECT_TRUE(TextAtCell8(m, "  FOR BOARD # 3", 31, 9, 14));
            EXPECT_TRUE(TextAtCell8(m, "INPUT INITIALS -> ___", 33, 9, 11));
            // Only one caller's case asks for the picture, so the cases do not overwrite each
            // other's file.
            if (look_at_entry) {
              if (const char* docs = std::getenv("KORVANE_WRITE_DOCS"))
                s.SnapshotPage(kPage1, std::filesystem::path(docs) / "records-best-game.png");
            }
          }});
  s.Give({" ", 0, [&s, c] {
            const Machine& m = s.m;
            const std::string file = s.FileText("KORVANE.SCR");
            // Boards 1 and 2 are untouched at 16 bytes each, so board 3 starts at byte 32. The 11
            // extra bytes are two line ends of 2 and the 7 of "1,0,0,0". The file must hold the
            // initials before the last key is pressed.
            EXPECT_EQ(file.substr(32, c.file_line.size() + 11), c.file_line + "\r\n1,0,0,0\r\n");
            EXPECT_TRUE(TextAtCell8(m, c.shown, 12, 55, 12));
            // 21 columns is the length of "INPUT INITIALS -> ___", the widest line of the entry.
            EXPECT_TRUE(RowIsBlank(m, 30, 9, 21));  // the panel was repainted
            EXPECT_TRUE(RowIsBlank(m, 33, 9, 21));
            EXPECT_TRUE(TextAtCell8(m, "Present Game", 9, 55, 15));
          }});
  ShowScoreBoard(s.g);
  EXPECT_EQ(s.g.NewBestGame, 0);
  EXPECT_TRUE(s.answers.empty());
}

TEST(BestGame, InitialsAreTakenAndStored) {
  const BestGameCase cases[] = {
      {"a1b\r", "AB ,45", "AB: B-45"},  // the digit is ignored, two letters get one blank
      {"xyz", "XYZ,45", "XYZ: B-45"},   // the third letter ends the entry by itself
      {"\r", "???,45", "???: B-45"},    // none entered
      {"_q\r", "_Q ,45", "_Q: B-45"},   // code 95 is taken like a letter
      {"k\r", "K  ,45", "K: B-45"},
  };
  for (const BestGameCase& c : cases) {
    SCOPED_TRACE(c.keys);
    // Each case needs a fresh directory: with 45 already stored as the best, the same game would
    // not be a new best and PlayBestGame would stop at its flag check.
    RecordsScene s;
    PlayBestGame(s, c, c.keys == "a1b\r");
  }
}

TEST(BestGame, AnnouncementBlinksFiveTimesWithTones) {
  RecordsScene s;
  const int64_t start = s.AlignToTick();
  PlayBestGame(s, {"\r", "???,45", "???: B-45"}, false);
  int tones = 0;
  // Frequency and length together pick out the announcement's tones among any other sounds. The
  // length is compared exactly with 0.3.
  for (const HeardSound& h : SoundsSince(s.m, start))
    if (h.freq_hz == 200 && h.duration_ticks == 0.3) ++tones;
  EXPECT_EQ(tones, 6);

  // With SoundOff set before the game is recorded, no sound at all may be heard, not just none of
  // the tones counted above.
  RecordsScene quiet;
  quiet.g.SoundOff = 1;
  const int64_t quiet_start = quiet.AlignToTick();
  PlayBestGame(quiet, {"\r", "???,45", "???: B-45"}, false);
  EXPECT_TRUE(SoundsSince(quiet.m, quiet_start).empty());
}

TEST(BestGame, KeysTypedDuringTheAnnouncementAreTheFirstInitials) {
  RecordsScene s;
  s.g.BoardNumber = 3;
  s.g.counts = {45, 20, 10};
  s.g.result = GameResult::BlueWins;
  RecordResult(s.g);
  // All four keys are in the buffer before the screen opens. The entry takes "k" and Enter; if the
  // two z were left over, they would answer the score board's wait in place of the queued blank.
  for (const char c : std::string("k\rzz")) s.m.TypeKey({static_cast<uint8_t>(c), 30});
  s.Give(" ");  // only the score board waits; the rest of the typed keys are flushed
  ShowScoreBoard(s.g);
  // One wait means that the entry found its keys ready and did not ask for more.
  EXPECT_EQ(s.waits, 1);
  EXPECT_EQ(s.FileText("KORVANE.SCR").substr(32, 8), "K  ,45\r\n");
}

}  // namespace
}  // namespace korvane::test
