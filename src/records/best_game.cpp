// A new best game: the announcement on the score board, the player's initials, and the
// best game stored in the score-board file.
#include "platform/machine.h"
#include "platform/strings.h"
#include "records/notices.h"
#include "records/records.h"
#include "records/score_record.h"

namespace korvane {

void EnterBestGame(Game& g) {
  Machine& m = g.m;
  m.SelectFont8x8();
  const std::string board_line = "  FOR BOARD #" + NumberText(static_cast<long>(g.BoardNumber));
  for (int i = 0; i < 5; ++i) {
    m.TextAtCell("YOU HAVE BEST GAME", 30, 9, 14, 1);
    if (g.SoundOff == 0) m.Tone(200, 0.3);
    m.TextAtCell(board_line, 31, 9, 14, 1);
    m.WaitTicks(6);
    m.TextAtCell(std::string(18, ' '), 30, 9, 1, 1);
    m.WaitTicks(3);
  }
  m.TextAtCell("YOU HAVE BEST GAME", 30, 9, 14, 1);
  if (g.SoundOff == 0) m.Tone(200, 0.3);
  m.WaitSeconds(1);

  m.TextAtCell("INPUT INITIALS -> ___", 33, 9, 11, 1);
  // Keys typed during the announcement are not flushed: they are the first initials.
  std::string initials;
  m.MarkInputWanted(InputWanted::Initials());
  for (;;) {
    const int16_t c = m.PollInput(g.MouseInUse).character;
    if (c == 13) break;
    if (c < 65 || c > 122) continue;
    std::string letter(1, static_cast<char>(c));
    UpperCaseInPlace(letter);
    initials += letter;
    m.TextAtCell(initials, 33, 27, 11, 1);
    Strip(initials);
    if (initials.size() >= 3) {
      m.MarkInputWanted({});
      m.WaitTicks(5);
      break;
    }
  }
  m.MarkInputWanted({});
  Strip(initials);
  if (initials.empty()) initials = "???";
  initials.resize(3, ' ');

  const bool stored =
      RewriteScoreFile(g, [&](ScoreTable& table) { StoreBestGame(table, g.BoardNumber, g.counts.blue, initials); });
  if (!stored) ShowBestGameNotSaved(g);
  g.NewBestGame = 0;

  const auto& x = g.ColumnX();
  const auto& y = g.RowY();
  m.DrawFramedBox(static_cast<int16_t>(x[1] + 1), static_cast<int16_t>(y[1] + 1), static_cast<int16_t>(x[17] - 2),
                  static_cast<int16_t>(y[12] - 2), 1, 1, 1, 1);
}

}  // namespace korvane
