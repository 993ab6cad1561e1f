// Previews for looking at the pictures as the game shows them: a board in play with a notice,
// the game end and the play-again question, composed from the painted board picture.
#include "preview.h"

#include "platform/png_writer.h"
#include "tiles.h"

namespace korvane::art {

namespace {

bool Save(Canvas& c, const std::filesystem::path& path) {
  const auto pixels = c.PagePixels();
  return WriteIndexedPng(path, kScreenWidth, kScreenHeight, pixels);
}

PieceImage Cut(Canvas& c, int x1, int y1, int x2, int y2) { return c.M().CutImage(x1, y1, x2, y2); }

}  // namespace

bool WritePreviews(const std::filesystem::path& picture_dir, const std::filesystem::path& png_dir) {
  bool ok = true;
  {
    Canvas c(picture_dir);
    c.M().LoadPicture("KORVANE.OV2", 0, 0);
    PieceImage squares[16];
    for (int i = 0; i < 16; ++i) squares[i] = Cut(c, 43 + 34 * i, 58, 76 + 34 * i, 81);
    const PieceImage key_wait = Cut(c, 43, 106, 178, 129), game_end = Cut(c, 43, 82, 178, 105);
    const PieceImage question = Cut(c, 43, 130, 178, 153), again = Cut(c, 43, 154, 178, 201);
    for (int col = 0; col < 16; ++col) {
      for (int row = 0; row < 11; ++row) {
        const int v = (col * 7 + row * 3) % 11;
        const int pic = v == 0 ? 4 : v == 1 ? 1 : v == 2 ? 2 : v == 3 ? 0 : 6;
        c.M().PutImage(squares[pic], 43 + 34 * col, 58 + 24 * row);
      }
    }
    c.M().PutImage(squares[3], 43 + 34 * 2, 58 + 24 * 2);
    c.M().PutImage(squares[5], 43 + 34 * 12, 58 + 24 * 9);
    c.M().PutImage(squares[9], 43 + 34 * 13, 58 + 24 * 9);
    // The cursor box on one square, the frames of the panels (BLUE to move), the counts.
    c.Outline(43 + 34 * 4 - 1, 58 + 24 * 3 - 1, 43 + 34 * 5, 58 + 24 * 4, 14);
    c.Outline(43 + 34 * 4, 58 + 24 * 3, 43 + 34 * 5 - 1, 58 + 24 * 4 - 1, 14);
    c.Outline(78, 8, 211, 31, 14);
    c.Outline(248, 8, 382, 31, 4);
    c.Outline(418, 8, 551, 31, 2);
    c.Text("BOARD: 7", 284, 41, 8, 0, 7);
    c.Text("BLUE:  12   ", 96, 12, 16, 15, 1);
    c.Text("RED:  12   ", 267, 12, 16, 15, 4);
    c.Text("GREEN:  12   ", 436, 12, 16, 15, 2);
    c.M().PutImage(question, 247, 178);
    c.Text("SAVE GAME? (Y/N)", 251, 184, 16, 15, 5);
    ok &= Save(c, png_dir / "preview_play_notice.png");
    c.M().PutImage(game_end, 247, 154);
    c.Fill(247, 178, 381, 200, 14);
    c.Outline(247, 178, 382, 201, 0);
    c.Text("  YOU WON !!!", 254, 183, 16, 1, 14);
    c.M().PutImage(key_wait, 247, 202);
    ok &= Save(c, png_dir / "preview_game_end.png");
    c.M().PutImage(again, 247, 178);
    ok &= Save(c, png_dir / "preview_play_again.png");
  }
  return ok;
}

}  // namespace korvane::art
