// The scripted player's eyes: a look at the game's window (through the X server) for a
// square where a BLUE piece captures, printed as the window position to click (any empty
// square when it sees none). Prints nothing when it is not BLUE's turn on the board.
#include <array>
#include <cstdio>
#include <cstdlib>
#include <tuple>
#include <vector>

#include "backends/present/picture_layout.h"
#include "desktop_bench.h"
#include "support/x_window.h"

namespace korvane {

namespace {

enum class Square { Empty, Blue, Red, Green, Other };

bool Near(uint32_t rgb, uint32_t want) {
  for (int shift : {16, 8, 0}) {
    const int a = static_cast<int>((rgb >> shift) & 0xFF), b = static_cast<int>((want >> shift) & 0xFF);
    if (std::abs(a - b) > 10) return false;
  }
  return true;
}

}  // namespace

int RunMoveFinder(unsigned long window) {
  std::vector<uint32_t> pixels;
  int width = 0, height = 0;
  {
    test::XDisplay x;
    const auto size = x.Ready() ? x.Size(window) : std::nullopt;
    if (!size || size->first <= 0 || size->second <= 0) return 1;
    std::tie(width, height) = *size;
    pixels = x.Capture(window, width, height);
    if (pixels.empty()) return 1;
  }
  const PixelRect rect = PictureRect(width, height, 640, 350, Aspect::FourThree);
  auto at = [&](int gx, int gy) -> uint32_t {
    const GamePoint p = GameToWindow(gx, gy, rect);
    return pixels[static_cast<size_t>(p.y) * static_cast<size_t>(width) + static_cast<size_t>(p.x)];
  };
  auto square = [&](int column, int row) {
    const uint32_t c = at(43 + 34 * (column - 1) + 4, 58 + 24 * (row - 1) + 12);
    if (Near(c, 0xFFFFFF)) return Square::Empty;
    if (Near(c, 0x0000AA)) return Square::Blue;
    if (Near(c, 0xAA0000)) return Square::Red;
    if (Near(c, 0x00AA00)) return Square::Green;
    return Square::Other;
  };
  // The board with BLUE's panel framed in yellow: BLUE's turn.
  const bool blues_turn = Near(at(90, 28), 0x0000AA) && Near(at(78, 20), 0xFFFF55) && Near(at(211, 20), 0xFFFF55);
  std::array<std::array<Square, 12>, 17> board{};
  for (int c = 1; c <= 16 && blues_turn; ++c) {
    for (int r = 1; r <= 11; ++r) board[c][r] = square(c, r);
  }
  if (!blues_turn) return 0;
  auto on_board = [](int c, int r) { return c >= 1 && c <= 16 && r >= 1 && r <= 11; };
  std::vector<std::pair<int, int>> moves;
  for (int column = 1; column <= 16; ++column) {
    for (int row = 1; row <= 11; ++row) {
      if (board[column][row] != Square::Empty) continue;
      for (const auto& [dc, dr] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {1, -1}, {-1, 1}, {-1, -1}}) {
        if (dc != 0 && dr != 0 && (column < 3 || column > 14)) continue;  // the game's diagonals
        if (!on_board(column + dc, row + dr)) continue;
        const Square rival = board[column + dc][row + dr];
        if (rival != Square::Red && rival != Square::Green) continue;
        int c = column + dc, r = row + dr;
        while (on_board(c, r) && board[c][r] == rival) c += dc, r += dr;
        if (on_board(c, r) && board[c][r] == Square::Blue) {
          moves.emplace_back(column, row);
          break;
        }
      }
    }
  }
  // None seen (the game's own walk may find one the look above misses): any empty square, the
  // game takes back a piece that captures nothing.
  for (int column = 1; column <= 16 && moves.empty(); ++column) {
    for (int row = 1; row <= 11; ++row) {
      if (board[column][row] == Square::Empty) moves.emplace_back(column, row);
    }
  }
  if (moves.empty()) return 0;
  const auto [column, row] = moves[static_cast<size_t>(std::rand()) % moves.size()];
  const GamePoint p = GameToWindow(43 + 34 * (column - 1) + 17, 58 + 24 * (row - 1) + 12, rect);
  std::printf("%d %d\n", p.x, p.y);
  return 0;
}

}  // namespace korvane
