// How long the board's rules take on a crowded mid-game board: BLUE's legal-move scan and the
// evaluation of one computer turn (every empty square walked in eight directions, the scores
// adjusted), both reading single pixels of display memory as the game does.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "backends/headless/headless_machine.h"
#include "board/board.h"
#include "board/moves.h"
#include "players/computer.h"

namespace korvane {
namespace {

// A stand-in sheet: each square picture filled with its colour inside a black grid line.
void PaintSheet(Machine& m) {
  m.FillRect(0, 0, 639, 349, 7);
  const int inside[16] = {8, 4, 2, 15, 1, 15, 15, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  for (int k = 0; k < 16; ++k) {
    const int x = 43 + 34 * k;
    m.FillRect(x, 58, x + 33, 81, inside[k]);
    m.OutlineRect(x, 58, x + 33, 81, 0);
  }
}

// 149 pieces and 6 blocked squares, 21 squares still empty, in a fixed pattern that
// leaves long runs for the walks.
struct CrowdedBoard {
  CrowdedBoard() : m(std::filesystem::temp_directory_path(), Options()), g(m) {
    m.SetGraphicsMode();
    PaintSheet(m);
    BuildBoardGeometry(g);
    CutPictures(m, g.pictures);
    ClearBoard(g);
    const Picture pieces[3] = {Picture::BluePiece, Picture::RedPiece, Picture::GreenPiece};
    for (int c = 1; c <= 16; ++c)
      for (int r = 1; r <= 11; ++r) {
        const int k = (c * 7 + r * 5 + (c * r) % 3) % 9;
        if (k == 0 || (k == 4 && c % 3 == 0) || (c == 8 && r % 3 == 0)) continue;  // empty
        if ((c * 13 + r * 11) % 22 == 0) {
          DrawCell(g, c, r, Picture::Blocked);
          continue;
        }
        DrawCell(g, c, r, pieces[(c + 2 * r + (r % 2) * c) % 3]);
      }
    g.CurrentPlayer = kRed;
    g.SoundOff = 1;
  }
  static HeadlessOptions Options() {
    HeadlessOptions options;
    options.max_ticks = int64_t{1} << 40;  // many thousand turns of virtual time
    return options;
  }
  HeadlessMachine m;
  Game g;
};

void BM_ScanLegalMoves(benchmark::State& state) {
  CrowdedBoard b;
  for (auto _ : state) {
    ScanLegalMoves(b.g);
    benchmark::DoNotOptimize(b.g.legal_moves.count);
  }
  int empty = 0;
  for (int c = 1; c <= 16; ++c)
    for (int r = 1; r <= 11; ++r) empty += ReadCell(b.g, c, r) == kEmptyColour;
  state.counters["empty"] = empty;
  state.counters["legal"] = b.g.legal_moves.count;
}
BENCHMARK(BM_ScanLegalMoves);

void BM_ComputerEvaluation(benchmark::State& state) {
  CrowdedBoard b;
  int16_t column = 0, row = 0;
  bool found = false;
  for (auto _ : state) {
    found = ChooseComputerMove(b.g, column, row);
    benchmark::DoNotOptimize(column);
  }
  state.counters["found"] = found;
}
BENCHMARK(BM_ComputerEvaluation);

// The whole turn on the headless machine (its waits take no real time): evaluation, flashes,
// captures, counts. The board is put back between turns.
void BM_ComputerTurnHeadless(benchmark::State& state) {
  CrowdedBoard b;
  const PieceImage board = b.m.CutImage(43, 58, 586, 321);
  for (auto _ : state) {
    ComputerTurn(b.g);
    state.PauseTiming();
    b.m.PutImage(board, 43, 58);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_ComputerTurnHeadless);

}  // namespace
}  // namespace korvane
