// The scripted player's eyes: a look at the game's window (through the X server) for a
// square where a BLUE piece captures, printed as the window position to click (any empty
// square when it sees none). Prints nothing when it is not BLUE's turn on the board.
#include <dlfcn.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "backends/present/picture_layout.h"
#include "desktop_bench.h"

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
  void* x11 = dlopen("libX11.so.6", RTLD_NOW);
  if (!x11) return 1;
  using XDisplay = void;
  struct Attributes {
    int x, y, width, height, border_width, depth;
    void* visual;
    unsigned long root;
    int rest[32];
  };
  struct ImageHead {
    int width, height, xoffset, format;
    char* data;
    int byte_order, bitmap_unit, bitmap_bit_order, bitmap_pad, depth, bytes_per_line, bits_per_pixel;
  };
  auto open = reinterpret_cast<XDisplay* (*)(const char*)>(dlsym(x11, "XOpenDisplay"));
  auto close = reinterpret_cast<int (*)(XDisplay*)>(dlsym(x11, "XCloseDisplay"));
  auto attributes =
      reinterpret_cast<int (*)(XDisplay*, unsigned long, Attributes*)>(dlsym(x11, "XGetWindowAttributes"));
  auto get_image =
      reinterpret_cast<ImageHead* (*)(XDisplay*, unsigned long, int, int, unsigned, unsigned, unsigned long, int)>(
          dlsym(x11, "XGetImage"));
  auto destroy = reinterpret_cast<int (*)(ImageHead*)>(dlsym(x11, "XDestroyImage"));
  if (!open || !close || !attributes || !get_image || !destroy) return 1;
  XDisplay* d = open(nullptr);
  if (!d) return 1;
  Attributes a{};
  if (!attributes(d, window, &a) || a.width <= 0 || a.height <= 0) {
    close(d);
    return 1;
  }
  ImageHead* image =
      get_image(d, window, 0, 0, static_cast<unsigned>(a.width), static_cast<unsigned>(a.height), ~0ul, 2);
  if (!image || image->bits_per_pixel != 32) {
    if (image) destroy(image);
    close(d);
    return 1;
  }
  const PixelRect rect = PictureRect(a.width, a.height, 640, 350, Aspect::FourThree);
  auto at = [&](int gx, int gy) -> uint32_t {
    const GamePoint p = GameToWindow(gx, gy, rect);
    const auto* row = reinterpret_cast<const uint32_t*>(image->data + static_cast<size_t>(p.y) * image->bytes_per_line);
    return row[p.x] & 0xFFFFFF;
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
  destroy(image);
  close(d);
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
