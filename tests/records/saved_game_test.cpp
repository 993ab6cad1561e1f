// Saving, loading and undoing on the headless machine.
#include <gtest/gtest.h>

#include "records/saved_game_file.h"
#include "records/score_file.h"
#include "records_scene.h"
#include "support/same_pixels.h"

namespace korvane::test {
namespace {

// Drives SaveGame, LoadGame, TakeSnapshot and UndoMove on a RecordsScene, with a real file in the
// scene's own directory. A test lays a position, queues the player's answers, makes the call and
// then compares the board, the file, the sounds, the clock or the pixels. Answers must be queued
// before the call, because a wait that finds none stops the machine. Notices stand only during
// timed waits, so a hook on those waits has to look for them while the call runs.
const BoardMap kPositionA = {"B..............G", "................", "..R.............", "................",
                             "........#.......", "......BRGB......", "................", "................",
                             "....RRR.........", "................", "G..............B"};
// The two positions differ in their BLUE counts, 4 in the first and 9 here, so a count alone tells
// which of them lies on the board.
const BoardMap kPositionB = {"BBB............G", "................", "..R.............", ".......G........",
                             "........#.......", "......BRGB......", "................", "..........R.....",
                             "....BBB.........", "................", "G..............B"};

// Gives a map the type that Read() returns, so the two compare directly and a test can alter
// single squares of what it expects.
std::array<std::string, 11> Rows(const BoardMap& map) {
  std::array<std::string, 11> rows;
  for (int i = 0; i < 11; ++i) rows[i] = map[i];
  return rows;
}

SavedGame SavedGameOf(const BoardMap& map, int board) {
  SavedGame game;
  game.board_number = static_cast<int16_t>(board);
  for (int column = 1; column <= 16; ++column)
    for (int row = 1; row <= 11; ++row) {
      const char c = map[row - 1][column - 1];
      // The map is indexed by row first, the saved game by column first: the '#' in column 9, row
      // 5 lands at 8 * 11 + 4 = 92 with colour 8. Whatever is no piece and no '#' becomes 15, an
      // empty square.
      game.colours[(column - 1) * 11 + row - 1] = c == 'B' ? 1 : c == 'R' ? 4 : c == 'G' ? 2 : c == '#' ? 8 : 15;
    }
  return game;
}

std::string BytesText(const std::vector<uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

// Looks for a text at every timed wait; true once it was seen.
struct NoticeWatch {
  // The hook keeps a pointer to this object, so the watch must stay where it was built and end
  // before its scene does. It takes the machine's only timed-wait hook, so a second watch on the
  // same scene would replace the first.
  NoticeWatch(RecordsScene& s, std::string text, int x, int y, int height, int fg = 15, int bg = 5) : scene(s) {
    s.m.on_timed_wait = [this, text, x, y, height, fg, bg] {
      if (TextAt(scene.m, kPage0, text, x, y, height, fg, bg)) seen = true;
    };
  }
  ~NoticeWatch() { scene.m.on_timed_wait = nullptr; }
  RecordsScene& scene;
  bool seen = false;
};

int CountTones(Machine& m, int64_t since, double freq_hz, double duration_ticks) {
  int n = 0;
  // A sound counts only if both its pitch and its length match exactly; the comparison adds 1 or
  // 0.
  for (const HeardSound& h : SoundsSince(m, since)) n += h.freq_hz == freq_hz && h.duration_ticks == duration_ticks;
  return n;
}

// Cut before and after a call, this box shows whether the squares under a question or notice were
// put back.
PieceImage NoticeArea(const Machine& m) { return m.CutImage(247, 178, 382, 201); }

TEST(SaveGame, AnsweredNoWritesNothing) {
  RecordsScene s;
  s.Lay(kPositionA);
  const PieceImage before = NoticeArea(s.m);
  // The "x" is no answer and must be passed over; the "n" after it shows that small letters count
  // too.
  s.Give({"xn", 0, [&] { EXPECT_TRUE(TextAt(s.m, kPage0, "SAVE GAME? (Y/N)", 251, 183, 16, 15, 5)); }});
  SaveGame(s.g);
  EXPECT_FALSE(s.Exists("KORVANE.SAV"));
  EXPECT_EQ(s.Read(), Rows(kPositionA));
  EXPECT_TRUE(SamePixels(NoticeArea(s.m), before));
}

TEST(SaveGame, KnownPositionIsSavedWithTheSquaresUnderTheQuestion) {
  RecordsScene s;
  s.g.BoardNumber = 3;
  s.Lay(kPositionA);
  const PieceImage before = NoticeArea(s.m);
  // The time is measured from a tick, so that the 36 ticks checked below, about two seconds of
  // notice, do not begin with a part of one.
  const int64_t start = s.AlignToTick();
  s.Give("y");
  NoticeWatch notice(s, "  GAME SAVED... ", 249, 182, 16);
  SaveGame(s.g);
  EXPECT_TRUE(notice.seen);
  // The question stood on the screen just before the save, yet the file must hold the squares of
  // the position and nothing of the question.
  EXPECT_EQ(BytesText(FormatSavedGame(SavedGameOf(kPositionA, 3))), s.FileText("KORVANE.SAV"));
  EXPECT_EQ(s.FileText("KORVANE.SAV").substr(0, 5), " 3 \r\n");
  EXPECT_FALSE(s.Exists("KORVANE.SVT"));
  EXPECT_EQ(CountTones(s.m, start, 300, 0.5), 1);
  EXPECT_GE(s.m.NowCycles() - start, 36 * kCyclesPerTick);
  EXPECT_TRUE(SamePixels(NoticeArea(s.m), before));
  EXPECT_TRUE(s.m.ReportedErrors().empty());
}

TEST(SaveGame, ASecondSaveReplacesTheFirstAndLoadGivesTheSameBytes) {
  RecordsScene s;
  s.g.BoardNumber = 2;
  s.Lay(kPositionA);
  s.Give("Y");
  SaveGame(s.g);
  s.Lay(kPositionB);
  s.Give("Y");
  SaveGame(s.g);
  const std::string saved = s.FileText("KORVANE.SAV");
  EXPECT_EQ(saved, BytesText(FormatSavedGame(SavedGameOf(kPositionB, 2))));

  // A different position and board number are set first, so that only the load can bring back the
  // second save. Saving once more then shows that nothing was lost on the way through the board.
  s.Lay(kPositionA);
  s.g.BoardNumber = 6;
  s.Give("Y");
  LoadGame(s.g);
  EXPECT_EQ(s.Read(), Rows(kPositionB));
  EXPECT_EQ(s.g.BoardNumber, 2);
  s.Give("Y");
  SaveGame(s.g);
  EXPECT_EQ(s.FileText("KORVANE.SAV"), saved);
}

TEST(SaveGame, InMousePlayThePointerIsHiddenMeanwhile) {
  RecordsScene s;
  s.g.MouseInUse = -1;
  s.m.MouseDetect();
  s.m.MouseShow();
  bool hidden = false;
  // The look runs while the question waits for its key, the one moment at which the hidden pointer
  // can be seen from here.
  s.Give({"Y", 0, [&] { hidden = !s.m.Mouse().Visible(); }});
  SaveGame(s.g);
  EXPECT_TRUE(hidden);
  EXPECT_TRUE(s.m.Mouse().Visible());
}

TEST(LoadGame, WithNoFileTellsSoAndStillCountsAndScans) {
  RecordsScene s;
  s.Lay(kPositionA);
  // No scan of this position gives 99, so any other number afterwards shows that the legal moves
  // were scanned again.
  s.g.legal_moves.count = 99;
  const int64_t start = s.AlignToTick();
  NoticeWatch notice(s, "NO GAME SAVED...", 251, 183, 16);
  LoadGame(s.g);
  EXPECT_TRUE(notice.seen);
  // No answer is queued either: with no file there must be no question, only the notice of about
  // one second.
  EXPECT_EQ(s.waits, 0);
  EXPECT_EQ(CountTones(s.m, start, 300, 0.3), 1);
  EXPECT_GE(s.m.NowCycles() - start, 18 * kCyclesPerTick);
  EXPECT_LT(s.m.NowCycles() - start, 20 * kCyclesPerTick);
  EXPECT_EQ(s.Read(), Rows(kPositionA));
  EXPECT_EQ(s.g.counts.blue, 4);
  EXPECT_EQ(s.g.counts.red, 5);
  EXPECT_NE(s.g.legal_moves.count, 99);
}

TEST(LoadGame, AfterTheFirstPlacementItIsRefusedInTheSmallFont) {
  RecordsScene s;
  s.Lay(kPositionA);
  s.Give("Y");
  SaveGame(s.g);
  s.Lay(kPositionB);
  s.g.HumanHasMoved = 1;
  const int64_t start = s.AlignToTick();
  bool seen = false;
  // The refusal has two lines, and NoticeWatch looks for one text, so this hook asks for both
  // within the same wait.
  s.m.on_timed_wait = [&] {
    seen = seen || (TextAt(s.m, kPage0, "  ONLY CAN LOAD", 250, 182, 8, 15, 5) &&
                    TextAt(s.m, kPage0, "  ON FIRST TURN", 250, 191, 8, 15, 5));
  };
  const int waits_before = s.waits;
  LoadGame(s.g);
  EXPECT_TRUE(seen);
  EXPECT_EQ(s.waits, waits_before);
  EXPECT_GE(s.m.NowCycles() - start, 36 * kCyclesPerTick);
  // The small font serves the refusal only; 16 must be selected again for the texts that follow.
  EXPECT_EQ(s.m.FontHeight(), 16);
  EXPECT_EQ(s.Read(), Rows(kPositionB));
}

TEST(LoadGame, ABoardTwoSaveLoadedOnBoardFiveCountsForBoardTwo) {
  RecordsScene s;
  s.g.BoardNumber = 2;
  s.Lay(kPositionA);
  s.Give("Y");
  SaveGame(s.g);

  s.g.BoardNumber = 5;
  s.Lay(kPositionB);
  s.g.CursorColumn = 9;
  s.g.CursorRow = 4;
  DrawCursorBox(s.m, s.g.geometry, 9, 4, 14);
  // The "l" is passed over like any key that is neither yes nor no.
  s.Give({"lY", 0, [&] { EXPECT_TRUE(TextAt(s.m, kPage0, "LOAD GAME? (Y/N)", 251, 183, 16, 15, 5)); }});
  LoadGame(s.g);
  EXPECT_EQ(s.g.BoardNumber, 2);
  EXPECT_EQ(s.Read(), Rows(kPositionA));
  EXPECT_TRUE(TextAt(s.m, kPage0, "BOARD: 2", 284, 41, 8, 0, 7));
  // The cursor starts again on the top-left square; the old box is gone.
  EXPECT_EQ(s.g.CursorColumn, 1);
  EXPECT_EQ(s.g.CursorRow, 1);
  EXPECT_EQ(s.m.ReadPixel(42, 57), 14);
  EXPECT_NE(s.m.ReadPixel(s.g.ColumnX()[9] - 1, s.g.RowY()[4] - 1), 14);

  s.g.result = GameResult::RedWins;
  RecordResult(s.g);
  // Board 1's two lines fill the first 16 bytes. The next 20 are board 2's: 7 for its best game
  // and 13 for its counters, where the second one, RED's, is now 1. Had the number stayed 5, these
  // bytes would show no win.
  EXPECT_EQ(s.FileText("KORVANE.SCR").substr(16, 20), "---,0\r\n 0, 1, 0, 0\r\n");
}

TEST(LoadGame, AnsweredNoLeavesTheBoard) {
  RecordsScene s;
  s.Lay(kPositionA);
  s.Give("Y");
  SaveGame(s.g);
  s.Lay(kPositionB);
  s.Give("N");
  LoadGame(s.g);
  EXPECT_EQ(s.Read(), Rows(kPositionB));
  EXPECT_EQ(s.g.counts.blue, 9);
}

TEST(LoadGame, DamagedFilesAreRefusedBeforeAnythingIsDrawn) {
  const std::string good = BytesText(FormatSavedGame(SavedGameOf(kPositionA, 4)));
  const std::pair<std::string, std::string> cases[] = {
      {"empty", ""},
      {"short", good.substr(0, good.size() - 20)},
      {"a word", good.substr(0, 40) + " oops " + good.substr(40)},
      {"board 9", " 9 " + good.substr(3)},
      {"board 0", " 0 " + good.substr(3)},
      {"binary", std::string("\x89PNG\r\n\x1a\n\0\0", 10)},
  };
  for (const auto& [name, bytes] : cases) {
    SCOPED_TRACE(name);
    RecordsScene s;
    s.g.BoardNumber = 6;
    s.Lay(kPositionB);
    s.WriteFile("KORVANE.SAV", bytes);
    // A refused load still redraws the counts, so the panel must show them before the picture is
    // taken or the comparison would fail.
    ShowCounts(s.g);
    const PieceImage board_before = s.m.CutImage(0, 0, 639, 349);
    s.Give("Y");
    NoticeWatch notice(s, "NO GAME SAVED...", 251, 183, 16);
    LoadGame(s.g);
    EXPECT_TRUE(notice.seen);
    EXPECT_EQ(s.g.BoardNumber, 6);
    EXPECT_EQ(s.Read(), Rows(kPositionB));
    // Not a pixel changed but the counts panel's redraw, which shows the same.
    EXPECT_TRUE(SamePixels(s.m.CutImage(0, 0, 639, 349), board_before));
    // Unlike a refusal by the player, a damaged file is also reported as an error, and the file
    // itself stays as it was.
    EXPECT_FALSE(s.m.ReportedErrors().empty());
    EXPECT_EQ(s.FileText("KORVANE.SAV"), bytes);
  }
}

TEST(LoadGame, ASquareNumberThatIsNoColourLeavesItsSquare) {
  RecordsScene s;
  SavedGame saved = SavedGameOf(kPositionA, 1);
  saved.colours[0] = 3;    // column 1, row 1: kPositionB has BLUE there
  saved.colours[11] = 99;  // column 2, row 1
  s.WriteFile("KORVANE.SAV", BytesText(FormatSavedGame(saved)));
  s.Lay(kPositionB);
  s.Give("Y");
  LoadGame(s.g);
  // Column 2, row 1 is the telling square: the first position has it empty and the second has BLUE
  // there, so BLUE remains only if 99 was skipped. Column 3 is empty again because its saved 15
  // was drawn.
  auto expected = Rows(kPositionA);
  expected[0][0] = 'B';
  expected[0][1] = 'B';
  EXPECT_EQ(s.Read(), expected);
}

// The undo snapshot as BLUE's turns take it: at the 1st, 3rd, 5th ... turn.
void BlueTurnStarts(RecordsScene& s) {
  // From 0 the phase goes to 1 and a snapshot is taken; the next turn makes it 2, which falls back
  // to 0 with none taken; the third makes it 1 again.
  ++s.g.SnapshotPhase;
  if (s.g.SnapshotPhase == 1) TakeSnapshot(s.g);
  if (s.g.SnapshotPhase >= 2) s.g.SnapshotPhase = 0;
}

TEST(Undo, OnTheFirstSecondAndThirdTurns) {
  RecordsScene s;
  s.Lay(kPositionA);
  BlueTurnStarts(s);  // first turn
  const int64_t start = s.AlignToTick();
  {
    // The inner block ends the watch, and with it the hook, before the later undos run.
    NoticeWatch notice(s, "MOVE IS UNDONE..", 251, 184, 16);
    UndoMove(s.g);
    EXPECT_TRUE(notice.seen);
  }
  EXPECT_EQ(s.Read(), Rows(kPositionA));
  EXPECT_EQ(CountTones(s.m, start, 300, 0.3), 1);
  EXPECT_GE(s.m.NowCycles() - start, 36 * kCyclesPerTick);

  s.Lay(kPositionB);  // BLUE's move and the computers' replies
  BlueTurnStarts(s);  // second turn: no new snapshot
  ShowCounts(s.g);
  // The snapshot is still the first turn's, so this undo goes back past the second turn's start.
  // It is not used up, and a second undo gives the same board.
  UndoMove(s.g);
  EXPECT_EQ(s.Read(), Rows(kPositionA));
  EXPECT_EQ(s.g.counts.blue, 4);
  UndoMove(s.g);  // again: nothing changes
  EXPECT_EQ(s.Read(), Rows(kPositionA));

  s.Lay(kPositionB);
  BlueTurnStarts(s);  // third turn: a new snapshot of this position
  UndoMove(s.g);
  EXPECT_EQ(s.Read(), Rows(kPositionB));
  EXPECT_EQ(s.g.counts.blue, 9);
}

TEST(Undo, AfterALoadTheBoardReturnsButTheBoardNumberStays) {
  RecordsScene s;
  s.g.BoardNumber = 2;
  s.Lay(kPositionB);
  s.Give("Y");
  SaveGame(s.g);
  s.g.BoardNumber = 5;
  s.Lay(kPositionA);
  BlueTurnStarts(s);
  s.Give("Y");
  LoadGame(s.g);
  // The snapshot taken before the load outlives it and brings back the squares, but not the 5 that
  // the load replaced with 2.
  UndoMove(s.g);
  EXPECT_EQ(s.Read(), Rows(kPositionA));
  EXPECT_EQ(s.g.BoardNumber, 2);
}

TEST(Undo, InMousePlayThePointerIsPlacedAgain) {
  RecordsScene s;
  s.g.MouseInUse = -1;
  s.m.MouseDetect();
  s.m.MouseShow();
  // A place away from the expected (300, 160), so the checks below can pass only if the undo moves
  // the pointer.
  s.m.MouseSetPosition(500, 300);
  s.Lay(kPositionA);
  BlueTurnStarts(s);
  UndoMove(s.g);
  EXPECT_EQ(s.m.Mouse().X(), 300);
  EXPECT_EQ(s.m.Mouse().Y(), 160);
  EXPECT_EQ(s.m.Mouse().XMin(), 44);
  EXPECT_EQ(s.m.Mouse().YMin(), 59);
  EXPECT_EQ(s.m.Mouse().XMax(), 584);
  EXPECT_EQ(s.m.Mouse().YMax(), 320);
  EXPECT_TRUE(s.m.Mouse().Visible());
}

}  // namespace
}  // namespace korvane::test
