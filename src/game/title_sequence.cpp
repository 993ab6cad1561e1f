// What the player sees before the board: the title, the introduction, the board choice, the
// version line and the loading notice. One page is made ready while the other is on view.
#include <string>

#include "game/game_flow.h"
#include "platform/machine.h"
#include "view/board_choice.h"
#include "view/pictures.h"
#include "view/popup.h"
#include "view/sounds.h"

namespace korvane {

void TitleSequence(Game& g) {
  Machine& m = g.m;
  const int32_t page0 = g.PageOffset[0], page1 = g.PageOffset[1];

  // Blue while the title is made.
  m.SetDrawPage(page1);
  CoverPage(m, 1);
  m.SetDrawPage(page0);
  m.ShowPage(page1);

  // The title screen: the logo from the title picture and the tagline, on blue.
  m.LoadPicture("KORVANE.OV3", 0, 0);
  CutTitleLogo(m, g.pictures);
  m.FillRect(0, 0, 639, 349, 1);
  m.PutImage(g.pictures.title_logo, 250, 80);
  m.SelectFont8x14();
  m.TextAtCell(kTagline, 20, 28, 15, 1);
  m.ShowPage(page0);

  // The introduction, loaded behind the title.
  m.SetDrawPage(page1);
  m.LoadPicture("KORVANE.OV1", 0, 0);
  m.ShowPage(page1);
  m.WaitSeconds(1);

  // The board choice; keys typed before it do not count.
  m.SetDrawPage(page0);
  m.LoadPicture("KORVANE.OV0", 0, 0);
  m.ShowPage(page0);
  m.FlushKeys();
  const std::string digit = m.WaitKeyFrom(kBoardChoiceKeys);
  g.BoardNumber = static_cast<int16_t>(digit[0] - '0');

  // Back to the introduction, with the font the game plays with.
  m.SetDrawPage(page1);
  m.SelectFont8x16();
  m.ShowPage(page1);
  m.WaitTicks(10);

  // The version line grows from the left as fast as it can be drawn.
  for (size_t n = 1; n <= kVersionLine.size(); ++n) m.TextAtCell(kVersionLine.substr(0, n), 2, 10, 4, 7);
  m.WaitSeconds(2);
  m.TextAtCell(std::string(68, ' '), 2, 10, 7, 7);

  m.TextAtCell("STAND BY WHILE LOADING....", 2, 27, 1, 7);
  Click(m);  // whatever the sound switch says
}

}  // namespace korvane
