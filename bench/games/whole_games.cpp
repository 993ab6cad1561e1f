// Whole games on the headless machine, one after the other, as fast as one core plays them:
// the title sequence with board 3 chosen, the draw for the first player, every turn (BLUE
// takes its best capture by a click), the game end, the score board and "play again".
//
//   korvane_games [--games N] [--board D] [--dir GAMEDIR] [--out OUTDIR]
//
// GAMEDIR holds the four pictures (default: a fresh directory with the ones the build made);
// the score board is kept there, so put it on a RAM disk for speed figures (the default is
// under /dev/shm where there is one). With --out, every sound goes to OUTDIR/sound.log as it
// is queued, as in the automation mode. Prints the games played, the real time and the games
// a second.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

#include "backends/headless/automation_driver.h"
#include "backends/headless/headless_machine.h"
#include "game/game_flow.h"
#include "platform/fnv1a.h"
#include "platform/game_files.h"

namespace korvane {
namespace {

namespace fs = std::filesystem;

struct Options {
  long games = 100;
  char board = '3';
  fs::path game_dir;
  fs::path out_dir;
};

// The player at the keyboard and the mouse, asked at every wait for input: the board digit and
// Y (the board choice takes the one, the play-again question the other, the initials take Y,
// every "press a key" either), and a click on BLUE's best capture of the game's own list of
// BLUE's moves (made at the start of BLUE's turn; at other waits a click does no harm).
class Player {
 public:
  Player(HeadlessMachine& m, char board) : m_(m), board_(board) {}
  void Play(const Game* game) { game_ = game; }

  void OnInputWait() {
    m_.TypeKey(*KeyFromName(std::string_view(&board_, 1)));
    m_.TypeKey(*KeyFromName("Y"));
    if (game_ == nullptr) return;
    const LegalMoveList& moves = game_->legal_moves;
    int best = 0;
    for (int i = 1; i <= moves.count; ++i) {
      if (best == 0 || moves.flips[i] > moves.flips[best]) best = i;
    }
    if (best == 0) return;
    m_.MovePointer(game_->ColumnX()[moves.column[best]] + 17, game_->RowY()[moves.row[best]] + 12);
    m_.PressButton(0);
  }

 private:
  HeadlessMachine& m_;
  char board_;
  const Game* game_ = nullptr;
};

int Usage() {
  std::fprintf(stderr, "usage: korvane_games [--games N] [--board D] [--dir GAMEDIR] [--out OUTDIR]\n");
  return 2;
}

fs::path FreshGameDir() {
  const fs::path base = fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
  const fs::path dir = base / ("korvane-games-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  for (const std::string_view name : kPictureFileNames) {
    fs::copy_file(fs::path(KORVANE_BINARY_DIR) / "pictures" / name, dir / name, fs::copy_options::overwrite_existing);
  }
  return dir;
}

}  // namespace
}  // namespace korvane

int main(int argc, char** argv) {
  using namespace korvane;
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (i + 1 >= argc) return Usage();
    const char* value = argv[++i];
    if (arg == "--games")
      options.games = std::atol(value);
    else if (arg == "--board" && value[0] >= '1' && value[0] <= '7' && value[1] == 0)
      options.board = value[0];
    else if (arg == "--dir")
      options.game_dir = value;
    else if (arg == "--out")
      options.out_dir = value;
    else
      return Usage();
  }
  if (options.games < 1) return Usage();
  const bool own_dir = options.game_dir.empty();
  if (own_dir) options.game_dir = FreshGameDir();

  HeadlessOptions machine_options;
  machine_options.max_ticks = int64_t{1} << 40;  // any number of games of virtual time
  HeadlessMachine m(options.game_dir, machine_options);
  m.KeepSounds(false);
  std::ofstream sound_log;
  if (!options.out_dir.empty()) {
    fs::create_directories(options.out_dir);
    sound_log.open(options.out_dir / "sound.log", std::ios::binary | std::ios::trunc);
    m.on_sound = [&](const SoundSegment& s) { sound_log << SoundLogLine(s) << '\n'; };
  }
  Player player(m, options.board);
  m.on_input_wait = [&](HeadlessMachine&) { player.OnInputWait(); };

  long played = 0;
  const auto start = std::chrono::steady_clock::now();
  try {
    m.SetGraphicsMode();
    while (played < options.games) {
      Game game(m);
      player.Play(&game);
      if (GameStart(game) != GameEnd::NewGame) break;
      ++played;
    }
  } catch (const MachineStop& stop) {
    std::fprintf(stderr, "korvane_games: the machine stopped (exit code %d) after %ld games\n", stop.exit_code, played);
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("%ld games in %.3f s: %.1f games a second, %.1f game hours of virtual time\n", played, seconds,
              played / seconds, m.NowTicks() / kTicksPerSecond / 3600);
  // The same games leave the same screen, bit for bit, whatever the drawing code: a checksum
  // of both pages to compare builds by.
  Fnv1a checksum;
  std::vector<uint8_t> pixels;
  for (const int32_t page : {kPage0, kPage1}) {
    m.Display().CopyPage(page, pixels);
    checksum.AddBytes(pixels);
  }
  std::printf("pages' checksum %016llx after %.2f ticks\n", static_cast<unsigned long long>(checksum.Value()),
              m.NowTicks());
  if (own_dir) fs::remove_all(options.game_dir);
  return played == options.games ? 0 : 1;
}
