// The score-board screen on the second display page: each board's best game, its wins by
// colour with their shares, and its ties; the "Present Game" label over the board played.
#include "platform/input_waits.h"
#include "platform/machine.h"
#include "platform/strings.h"
#include "records/records.h"
#include "records/score_record.h"

namespace korvane {

namespace {

constexpr int16_t kPanelColour = 1;

struct Group {
  int16_t base_row;
  int first_board;
  int last_board;
};
// A block fills base_row to base_row + 8, so groups ten rows apart keep one free row between them:
// 9 to 17, then 19 to 27.
constexpr Group kGroups[] = {{9, 1, 3}, {19, 4, 6}, {29, 7, 7}};

// Boards 1 to 3 and 4 to 6 start at columns 9, 32 and 55; board 7, alone in its group, takes the
// middle one.
int16_t BlockColumn(int board) { return board == 7 ? 32 : static_cast<int16_t>(9 + 23 * ((board - 1) % 3)); }

// The rows of a block that are drawn block by block: the text of each board after the blanks
// that bring it to its block column, the rightmost block first.
void DrawBlockRow(Machine& m, const Group& group, int16_t row, int16_t colour,
                  const std::function<std::string(int)>& text_of) {
  // Every text starts at column 9, so its leading blanks wipe whatever stands to its left. Going
  // from right to left, board 3 is drawn behind 46 blanks, board 2 behind 23 and board 1 behind
  // none, and each survives.
  for (int board = group.last_board; board >= group.first_board; --board) {
    const std::string blanks(static_cast<size_t>(BlockColumn(board) - 9), ' ');
    m.TextAtCell(blanks + text_of(board), row, 9, colour, kPanelColour);
  }
}

void DrawPresentGameLabel(Game& g) {
  // A board outside 1..7 has no group or block, so no label is drawn.
  if (g.BoardNumber < 1 || g.BoardNumber > kBoardCount) return;
  const int16_t row = kGroups[g.BoardNumber <= 3 ? 0 : g.BoardNumber <= 6 ? 1 : 2].base_row;
  g.m.TextAtCell("Present Game", row, BlockColumn(g.BoardNumber), 15, kPanelColour);
}

void DrawTable(Game& g, const ScoreTable& table) {
  Machine& m = g.m;
  m.SelectFont8x16();
  m.TextAtPixel("   KORVANE SCORE BOARD", g.ColumnX()[6], 14, 1, 14);
  m.SelectFont8x8();
  for (const Group& group : kGroups) {
    const int16_t r = group.base_row;
    if (g.BoardNumber >= group.first_board && g.BoardNumber <= group.last_board) DrawPresentGameLabel(g);
    std::string board_line, best_line;
    for (int board = group.first_board; board <= group.last_board; ++board) {
      const size_t column = static_cast<size_t>(BlockColumn(board) - 9);
      // These two lines are built whole, left to right: padding to length 23 puts the second
      // board's text at screen column 32.
      board_line.resize(column, ' ');
      best_line.resize(column, ' ');
      board_line += "BOARD #" + NumberText(static_cast<long>(board));
      best_line += "BEST GAME";
    }
    m.TextAtCell(board_line, static_cast<int16_t>(r + 1), 9, 14, kPanelColour);
    m.TextAtCell(best_line, static_cast<int16_t>(r + 2), 9, 12, kPanelColour);

    auto record = [&](int board) -> const ScoreRecord& { return table[board - 1]; };
    // Ties are left out, so the three percentages are shares of the won games only.
    auto total = [&](int board) {
      const ScoreRecord& s = record(board);
      return FieldValue(s.blue_wins) + FieldValue(s.red_wins) + FieldValue(s.green_wins);
    };
    DrawBlockRow(m, group, static_cast<int16_t>(r + 3), 12,
                 [&](int board) { return record(board).initials + ": B-" + record(board).best; });
    DrawBlockRow(m, group, static_cast<int16_t>(r + 5), 11, [&](int board) {
      return "BLUE :" + CountText(record(board).blue_wins) + " %" +
             PercentageText(FieldValue(record(board).blue_wins), total(board));
    });
    DrawBlockRow(m, group, static_cast<int16_t>(r + 6), 11, [&](int board) {
      return "RED  :" + CountText(record(board).red_wins) + " %" +
             PercentageText(FieldValue(record(board).red_wins), total(board));
    });
    DrawBlockRow(m, group, static_cast<int16_t>(r + 7), 11, [&](int board) {
      return "GREEN:" + CountText(record(board).green_wins) + " %" +
             PercentageText(FieldValue(record(board).green_wins), total(board));
    });
    DrawBlockRow(m, group, static_cast<int16_t>(r + 8), 11, [&](int board) { return "TIES :" + record(board).ties; });
  }
}

void BlinkPresentGameLabel(Game& g) {
  Machine& m = g.m;
  // Sixty blanks from column 9 reach column 68, enough to cover the label even in the rightmost
  // block, where it ends at 66. Each round ends with the label drawn, so it stays after the last.
  const std::string blanks(60, ' ');
  for (int i = 0; i < 4; ++i) {
    for (const Group& group : kGroups) m.TextAtCell(blanks, group.base_row, 9, kPanelColour, kPanelColour);
    m.WaitTicks(3);
    DrawPresentGameLabel(g);
    m.WaitTicks(4);
  }
}

}  // namespace

std::string PercentageText(int wins, int total) {
  // A board without wins would otherwise divide by zero.
  if (total == 0) return "0";
  return NumberText(static_cast<double>(wins) * 100.0 / static_cast<double>(total)).substr(0, 5);
}

std::string CountText(const std::string& field) {
  std::string text = field;
  // Pads or cuts to exactly four characters, which keeps the " %" after it in one column.
  text.resize(4, ' ');
  return text;
}

void ShowScoreBoard(Game& g) {
  Machine& m = g.m;
  bool shown = false;
  // Another pass comes only while NewBestGame is nonzero, after EnterBestGame has run.
  for (;;) {
    if (m.FileExists(kScoreFileName) == 0) {
      if (!shown) return;  // no score board yet: nothing is drawn
      // Page 1 is already on display if the file vanishes after a first pass, so this leaves the
      // loop instead of returning: the code below must still bring back page 0 and the font.
      break;
    }
    m.SetDrawPage(kPage1);
    const auto table = ReadScoreFile(g);
    // A file that is present but cannot be read is shown as default records; nothing is written
    // here.
    DrawTable(g, table.value_or(ScoreTable{}));
    m.ShowPage(kPage1);
    shown = true;
    BlinkPresentGameLabel(g);
    m.SelectFont8x14();
    if (g.NewBestGame == 0) break;
    // The entry stores the best game and clears the panel; the table is drawn again with it.
    EnterBestGame(g);
  }

  m.TextAtCell(" < PRESS ANY KEY TO CONTINUE > ", 23, 24, 15, kPanelColour);
  WaitFreshInput(m, g.MouseInUse);
  DiscardPolls(m, g.MouseInUse);

  // The page drawn on and the page displayed are set separately, so both must go back to 0.
  m.SetDrawPage(kPage0);
  m.ShowPage(kPage0);
  m.SelectFont8x16();
}

}  // namespace korvane
