// The end of a game: the banners, the result in the yellow box, the wait for the player,
// then the game is counted and the score board shown.
#include "platform/input_waits.h"
#include "platform/machine.h"
#include "records/records.h"
#include "view/pictures.h"

namespace korvane {

GameResult DecideResult(const PieceCounts& counts) {
  const int b = counts.blue, r = counts.red, gr = counts.green;
  if (gr < b && r < b) return GameResult::BlueWins;
  if (b < gr && r < gr) return GameResult::GreenWins;
  if (b < r && gr < r) return GameResult::RedWins;
  // The highest count is shared; a later test overrides an earlier one.
  GameResult tie = GameResult::None;
  if (r == b || gr == b) tie = GameResult::TieGame;
  if (r == b && gr == b) tie = GameResult::ThreeWayTie;
  if (r > b && gr == r) tie = GameResult::RedGreenTie;
  return tie;
}

ResultMessage MessageFor(GameResult result) {
  switch (result) {
    case GameResult::BlueWins:
      return {"  YOU WON !!!", 1};
    case GameResult::GreenWins:
      return {"  GREEN WINS ", 2};
    case GameResult::RedWins:
      return {"   RED WINS ", 4};
    case GameResult::TieGame:
      return {"   TIE GAME ", 0};
    case GameResult::ThreeWayTie:
      return {"THREE WAY TIE !", 0};
    case GameResult::RedGreenTie:
      return {"RED & GREEN TIE", 0};
    case GameResult::None:
      break;
  }
  return {"", 0};
}

std::string_view ResultWord(GameResult result) {
  switch (result) {
    case GameResult::BlueWins:
      return "blue-wins";
    case GameResult::GreenWins:
      return "green-wins";
    case GameResult::RedWins:
      return "red-wins";
    case GameResult::TieGame:
      return "tie";
    case GameResult::ThreeWayTie:
      return "three-way-tie";
    case GameResult::RedGreenTie:
      return "red-green-tie";
    case GameResult::None:
      break;
  }
  return "";
}

void EndGame(Game& g) {
  Machine& m = g.m;
  const auto& x = g.ColumnX();
  const auto& y = g.RowY();
  g.result = GameResult::None;
  m.MarkMoment(Moment::GameEnd);

  m.PutImage(g.pictures.game_end_banner, x[7], y[5]);
  m.WaitSeconds(2);

  m.FillRect(x[7], y[6], x[11] - 2, y[7] - 2, 14);
  m.OutlineRect(x[7], y[6], x[11] - 1, y[7] - 1, 0);

  g.result = DecideResult(g.counts);
  m.NoteResult(ResultWord(g.result));
  const ResultMessage message = MessageFor(g.result);
  m.TextAtPixel(message.text, static_cast<int16_t>(x[7] + 7), static_cast<int16_t>(y[6] + 5), message.colour, 14);
  m.WaitSeconds(1);

  m.PutImage(g.pictures.key_wait_banner, x[7], y[7]);

  // Keys and clicks made while the banners came up do not end the wait.
  WaitFreshInput(m, g.MouseInUse);

  RecordResult(g);
  ShowScoreBoard(g);
}

}  // namespace korvane
