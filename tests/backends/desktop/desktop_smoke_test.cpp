// The real program in a real window: started under a virtual X server, typed at with real key
// events, looked at through a screenshot of its window, and closed as a player closes it.
#include <gtest/gtest.h>
#include <png.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/png_writer.h"
#include "support/x_window.h"
#include "view/board_choice.h"

extern char** environ;

namespace {

using namespace std::chrono_literals;
using korvane::test::FindGameWindow;
using korvane::test::RunCommand;
using korvane::test::XDisplay;
using korvane::test::XWindowId;

bool OnPath(const std::string& program) {
  return std::system(("command -v " + program + " >/dev/null 2>&1").c_str()) == 0;
}

constexpr std::array<uint32_t, 16> kEga = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                                           0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                                           0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

bool IsEga(uint32_t rgb) {
  for (uint32_t c : kEga) {
    if (c == rgb) return true;
  }
  return false;
}

// The game in its window, with a fresh game directory holding the picture files; with
// `settings`, it reads and writes the settings file the environment names.
class GameWindow {
 public:
  explicit GameWindow(std::vector<std::string> extra_args = {}, bool settings = false) {
    dir_ = std::filesystem::temp_directory_path() /
           ("korvane-smoke-" + std::to_string(getpid()) + "-" + std::to_string(counter_++));
    std::filesystem::create_directories(dir_);
    const std::filesystem::path pictures = std::filesystem::path(KORVANE_BINARY_DIR) / "pictures";
    std::error_code ec;
    for (const char* f : {"KORVANE.OV0", "KORVANE.OV1", "KORVANE.OV2", "KORVANE.OV3"}) {
      std::filesystem::copy_file(pictures / f, dir_ / f, ec);
    }
    std::vector<std::string> args = {std::string(KORVANE_BINARY_DIR) + "/korvane", "--dir", dir_.string(), "--scale",
                                     "1"};
    if (!settings) args.emplace_back("--no-config");
    args.insert(args.end(), extra_args.begin(), extra_args.end());
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    if (posix_spawn(&pid_, argv[0], nullptr, nullptr, argv.data(), environ) != 0) pid_ = -1;
  }
  ~GameWindow() {
    if (pid_ > 0 && !exit_code_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  bool Started() const { return pid_ > 0; }

  // The game's window, once it is there.
  std::optional<XWindowId> FindWindow() {
    // Searched again and again: xdotool gives up when a window vanishes under it (the last
    // test's window, say).
    const auto until = std::chrono::steady_clock::now() + 10s;
    while (std::chrono::steady_clock::now() < until) {
      if (const auto w = FindGameWindow(pid_)) return w;
      if (WaitExit(50ms)) return std::nullopt;
    }
    return std::nullopt;
  }

  // The exit code, once the program has ended (waiting at most `limit`, looking every `poll`).
  std::optional<int> WaitExit(std::chrono::milliseconds limit, std::chrono::microseconds poll = 10ms) {
    if (exit_code_) return exit_code_;
    const auto until = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < until) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        exit_code_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return exit_code_;
      }
      std::this_thread::sleep_for(poll);
    }
    return std::nullopt;
  }

  pid_t Pid() const { return pid_; }

 private:
  static inline std::atomic<int> counter_ = 0;
  std::filesystem::path dir_;
  pid_t pid_ = -1;
  std::optional<int> exit_code_;
};

// The share of each colour in a screenshot.
std::map<uint32_t, double> ColourShares(const std::vector<uint32_t>& pixels) {
  std::map<uint32_t, double> shares;
  for (uint32_t p : pixels) shares[p] += 1.0 / static_cast<double>(pixels.size());
  return shares;
}

// Waits until the window shows more than one colour: the game's first picture.
std::vector<uint32_t> CaptureFirstPicture(XDisplay& x, XWindowId w, int width, int height) {
  std::vector<uint32_t> shot;
  const auto until = std::chrono::steady_clock::now() + 10s;
  while (std::chrono::steady_clock::now() < until) {
    shot = x.Capture(w, width, height);
    if (ColourShares(shot).size() > 1) break;
    std::this_thread::sleep_for(50ms);
  }
  return shot;
}

// ---- Playing: the real game in a 640 x 480 window -------------------------------------------

// A screenshot of the 640 x 480 window read in game pixels (640 x 350 at 4:3): each game pixel
// is read at the middle of the place it covers in the window.
struct GameShot {
  std::vector<uint32_t> pixels;
  uint32_t At(int x, int y) const {
    const int wx = (2 * x + 1) * 640 / (2 * 640), wy = (2 * y + 1) * 480 / (2 * 350);
    return pixels.size() == 640u * 480u ? pixels[static_cast<size_t>(wy) * 640 + wx] : 0;
  }
};

// Near an EGA colour: smoothing across a one-pixel line blends in a little of its neighbours.
bool Near(uint32_t rgb, uint32_t want, int tolerance = 60) {
  for (int shift : {16, 8, 0}) {
    const int a = static_cast<int>((rgb >> shift) & 0xFF), b = static_cast<int>((want >> shift) & 0xFF);
    if (std::abs(a - b) > tolerance) return false;
  }
  return true;
}

constexpr uint32_t kBlue = 0x0000AA, kRed = 0xAA0000, kGreen = 0x00AA00, kWhite = 0xFFFFFF, kYellow = 0xFFFF55,
                   kBlack = 0x000000;

// The board choice: the small board 3 with its pieces.
bool ShowsTheBoardChoice(const GameShot& s) {
  return Near(s.At(349, 87), kBlue, 10) && Near(s.At(358, 87), kRed, 10) && Near(s.At(367, 87), kGreen, 10) &&
         Near(s.At(358, 95), kBlue, 10);
}

// The board: the three players' panels on top.
bool ShowsTheBoard(const GameShot& s) {
  return Near(s.At(90, 28), kBlue, 10) && Near(s.At(260, 28), kRed, 10) && Near(s.At(430, 28), kGreen, 10);
}

// The "PRESS ANY KEY" banner in the middle of the board.
bool ShowsTheKeyBanner(const GameShot& s) {
  return Near(s.At(250, 190), kBlue, 10) && Near(s.At(300, 182), kBlue, 10) && Near(s.At(370, 195), kBlue, 10);
}

// BLUE's turn: BLUE's panel framed in yellow, the others not.
bool BluesPanelFramed(const GameShot& s) {
  return Near(s.At(78, 20), kYellow) && Near(s.At(211, 20), kYellow) && Near(s.At(140, 8), kYellow) &&
         !Near(s.At(248, 20), kYellow) && !Near(s.At(418, 20), kYellow);
}

// The keyboard cursor, a yellow box two pixels wide, around the square at (column, row).
bool CursorBoxAt(const GameShot& s, int column, int row) {
  const int left = 43 + 34 * (column - 1), top = 58 + 24 * (row - 1);
  return Near(s.At(left - 1, top + 12), kYellow, 10) && Near(s.At(left + 33, top + 12), kYellow, 10);
}

enum class Square { Empty, Blue, Red, Green, Other };

Square SquareAt(const GameShot& s, int column, int row) {
  const uint32_t c = s.At(43 + 34 * (column - 1) + 4, 58 + 24 * (row - 1) + 12);
  if (Near(c, kWhite, 10)) return Square::Empty;
  if (Near(c, kBlue, 10)) return Square::Blue;
  if (Near(c, kRed, 10)) return Square::Red;
  if (Near(c, kGreen, 10)) return Square::Green;
  return Square::Other;
}

// A square where a BLUE piece captures: next to it a run of one rival colour closed by BLUE.
// `turned` is the first piece of that run.
struct Capture {
  int column, row;
  int turned_column, turned_row;
};

std::vector<Capture> BluesCaptures(const GameShot& s) {
  std::vector<Capture> out;
  auto on_board = [](int c, int r) { return c >= 1 && c <= 16 && r >= 1 && r <= 11; };
  for (int column = 1; column <= 16; ++column) {
    for (int row = 1; row <= 11; ++row) {
      if (SquareAt(s, column, row) != Square::Empty) continue;
      for (const auto& [dc, dr] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {1, -1}, {-1, 1}, {-1, -1}}) {
        // The game walks a diagonal only from two squares or more away from the side edges.
        if (dc != 0 && dr != 0 && (column < 3 || column > 14)) continue;
        if (!on_board(column + dc, row + dr)) continue;
        const Square rival = SquareAt(s, column + dc, row + dr);
        if (rival != Square::Red && rival != Square::Green) continue;
        int c = column + dc, r = row + dr;
        while (on_board(c, r) && SquareAt(s, c, r) == rival) c += dc, r += dr;
        if (on_board(c, r) && SquareAt(s, c, r) == Square::Blue) {
          out.push_back({column, row, column + dc, row + dr});
          break;
        }
      }
    }
  }
  return out;
}

// The game's arrow pointer with its tip at game pixel (x, y): its black left edge and white
// inside, where the board has neither.
bool PointerAt(const GameShot& s, int x, int y) {
  for (int row = 1; row <= 14; ++row) {
    if (!Near(s.At(x, y + row), kBlack, 10)) return false;
  }
  for (int row = 5; row <= 9; ++row) {
    for (int col = 1; col <= 3; ++col) {
      if (!Near(s.At(x + col, y + row), kWhite, 10)) return false;
    }
  }
  return !Near(s.At(x - 1, y + 8), kBlack, 10);
}

// One game played a little way in its own window, placed at (x, 0) on the X screen.
class Player {
 public:
  Player(std::vector<std::string> args, int x) : game_(std::move(args)), x_(x) {}

  // The game's window, moved to its place.
  ::testing::AssertionResult FindWindow() {
    if (!display_.Ready()) return ::testing::AssertionFailure() << "cannot reach the X server";
    const auto w = game_.FindWindow();
    if (!w) return ::testing::AssertionFailure() << "no window titled KORVANE appeared";
    window_ = *w;
    display_.Move(window_, x_, 0);
    return ::testing::AssertionSuccess();
  }

  // Everything up to BLUE's turn. Keys are sent again and again until the screen answers:
  // the game reads them only at its own moments.
  ::testing::AssertionResult ReachBluesTurn(std::function<bool(const GameShot&)> blue_turn) {
    if (auto found = FindWindow(); !found) return found;
    // Keys only when the screen waits for them: the game keeps what comes early in its
    // keyboard buffer, and one too many could answer the next question.
    if (!Until(ShowsTheBoardChoice, "", 1s, 30s)) return ::testing::AssertionFailure() << "no board choice";
    if (!Until(std::not_fn(ShowsTheBoardChoice), "3", 1s, 10s)) {
      return ::testing::AssertionFailure() << "the board choice did not take 3";
    }
    if (!Until([](const GameShot& s) { return ShowsTheBoard(s) && ShowsTheKeyBanner(s); }, "", 1s, 30s)) {
      return ::testing::AssertionFailure() << "board 3 was not laid out with the PRESS ANY KEY banner";
    }
    if (!Until(std::not_fn(ShowsTheKeyBanner), "space", 1s, 10s)) {
      return ::testing::AssertionFailure() << "the PRESS ANY KEY banner stayed";
    }
    if (!Until(blue_turn, "", 100ms, 40s)) return ::testing::AssertionFailure() << "BLUE's turn did not come";
    return ::testing::AssertionSuccess();
  }

  GameShot Shot() {
    GameShot shot{display_.Capture(window_, 640, 480)};
    if (shot.pixels.empty()) {
      // The window was made anew under us (or the game ended): look for it again.
      if (const auto w = game_.FindWindow()) {
        window_ = *w;
        display_.Move(window_, x_, 0);
      }
    }
    return shot;
  }

  // Polls the window until `done`, sending `keys` (xdotool names) every `every` meanwhile.
  bool Until(const std::function<bool(const GameShot&)>& done, const std::string& keys, std::chrono::milliseconds every,
             std::chrono::seconds limit) {
    const auto until = std::chrono::steady_clock::now() + limit;
    auto next_keys = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() < until) {
      if (done(Shot())) return true;
      if (game_.WaitExit(0ms)) return false;
      if (!keys.empty() && std::chrono::steady_clock::now() >= next_keys) {
        Keys(keys);
        next_keys = std::chrono::steady_clock::now() + every;
      }
      std::this_thread::sleep_for(50ms);
    }
    return false;
  }

  void Keys(const std::string& keys) {
    RunCommand("xdotool key --window " + std::to_string(window_) + " --delay 20 " + keys + " >/dev/null 2>&1");
  }

  // A left click at the window's point (x, y).
  void Click(int x, int y) {
    RunCommand("xdotool mousemove --window " + std::to_string(window_) + " " + std::to_string(x) + " " +
               std::to_string(y) + " click 1 >/dev/null 2>&1");
  }

  // Closes the window as a player does and gives the exit code.
  std::optional<int> Close() {
    display_.Close(window_);
    return game_.WaitExit(10s);
  }

  // Closes the window and gives how long the program took to end, in ms (-1: it did not).
  double CloseAndTime() {
    const auto before = std::chrono::steady_clock::now();
    display_.Close(window_);
    if (!game_.WaitExit(10s, 200us)) return -1;
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - before).count();
  }

  // How long `shown` holds once `keys` are sent, in ms, looking as often as the screen can
  // be read (-1: it never held, or held past `limit`).
  double TimeWhile(const std::function<bool(const GameShot&)>& shown, const std::string& keys,
                   std::chrono::seconds limit) {
    Keys(keys);
    const auto until = std::chrono::steady_clock::now() + limit;
    std::optional<std::chrono::steady_clock::time_point> from;
    while (std::chrono::steady_clock::now() < until) {
      const bool now = shown(Shot());
      const auto t = std::chrono::steady_clock::now();
      if (now && !from) from = t;
      if (!now && from) return std::chrono::duration<double, std::milli>(t - *from).count();
    }
    return -1;
  }

  XWindowId Id() const { return window_; }

 private:
  XDisplay display_{XDisplay::Errors::Ignored};
  GameWindow game_;
  int x_;
  XWindowId window_ = 0;
};

// With the keyboard: the cursor goes to a square where BLUE captures, Enter places the piece,
// and the piece stands with the captured one turned BLUE.
::testing::AssertionResult PlaceAPieceWithTheKeyboard() {
  Player p({"--no-mouse"}, 0);
  auto blue_turn = [](const GameShot& s) { return BluesPanelFramed(s) && CursorBoxAt(s, 1, 1); };
  if (auto reached = p.ReachBluesTurn(blue_turn); !reached) return reached;
  const auto captures = BluesCaptures(p.Shot());
  if (captures.empty()) return ::testing::AssertionFailure() << "no square for BLUE found on the board";
  int column = 1, row = 1;
  for (size_t k = 0; k < captures.size() && k < 3; ++k) {
    const Capture& c = captures[k];
    std::string keys;
    for (; column < c.column; ++column) keys += " Right";
    for (; column > c.column; --column) keys += " Left";
    for (; row < c.row; ++row) keys += " Down";
    for (; row > c.row; --row) keys += " Up";
    p.Keys(keys + " Return");
    const bool stands = p.Until(
        [&](const GameShot& s) {
          return SquareAt(s, c.column, c.row) == Square::Blue &&
                 SquareAt(s, c.turned_column, c.turned_row) == Square::Blue;
        },
        "", 1s, 10s);
    if (stands) {
      const auto code = p.Close();
      if (!code) return ::testing::AssertionFailure() << "closing the window did not end the program";
      if (*code != 0) return ::testing::AssertionFailure() << "exit code " << *code;
      return ::testing::AssertionSuccess();
    }
  }
  return ::testing::AssertionFailure() << "no BLUE piece stood where Enter was pressed";
}

// With the mouse: in BLUE's turn the game's arrow is drawn over the picture where the game
// put it, (300, 160).
::testing::AssertionResult ShowThePointerInBluesTurn() {
  Player p({}, 640);
  auto blue_turn = [](const GameShot& s) { return BluesPanelFramed(s) && PointerAt(s, 300, 160); };
  if (auto reached = p.ReachBluesTurn(blue_turn); !reached) return reached;
  const auto code = p.Close();
  if (!code) return ::testing::AssertionFailure() << "closing the window did not end the program";
  if (*code != 0) return ::testing::AssertionFailure() << "exit code " << *code;
  return ::testing::AssertionSuccess();
}

// The pixels of a PNG file as 0xRRGGBB, or nothing while it cannot be read whole.
std::optional<std::vector<uint32_t>> ReadPng(const std::filesystem::path& path, int* width, int* height) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return std::nullopt;
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return std::nullopt;
  std::vector<uint32_t> out(static_cast<size_t>(image.width) * image.height);
  for (size_t i = 0; i < out.size(); ++i) out[i] = (rgb[3 * i] << 16) | (rgb[3 * i + 1] << 8) | rgb[3 * i + 2];
  *width = static_cast<int>(image.width);
  *height = static_cast<int>(image.height);
  return out;
}

// The player's Ctrl+F5 screenshot of the board choice (known by `on_view`), the game started
// with `args`.
::testing::AssertionResult BoardChoiceScreenshot(const std::vector<std::string>& args, GameShot* shot,
                                                 const std::function<bool(const GameShot&)>& on_view) {
  std::string name;
  for (const auto& a : args) name += a;
  const auto folder = std::filesystem::temp_directory_path() / ("korvane-shots-" + std::to_string(getpid()) + name);
  std::filesystem::remove_all(folder);
  setenv("XDG_PICTURES_DIR", folder.c_str(), 1);
  std::vector<std::string> game_args = {"--no-mouse"};
  game_args.insert(game_args.end(), args.begin(), args.end());
  GameWindow game(game_args);
  unsetenv("XDG_PICTURES_DIR");
  XDisplay x(XDisplay::Errors::Ignored);
  if (!x.Ready()) return ::testing::AssertionFailure() << "cannot reach the X server";
  const auto w = game.FindWindow();
  if (!w) return ::testing::AssertionFailure() << "no window with " << name;
  const auto until = std::chrono::steady_clock::now() + 30s;
  while (!on_view(GameShot{x.Capture(*w, 640, 480)})) {
    if (std::chrono::steady_clock::now() > until) return ::testing::AssertionFailure() << "no board choice";
    std::this_thread::sleep_for(50ms);
  }
  RunCommand("xdotool key --window " + std::to_string(*w) + " ctrl+F5");
  while (std::chrono::steady_clock::now() < until) {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
      int width = 0, height = 0;
      if (auto pixels = ReadPng(entry.path(), &width, &height)) {
        x.Close(*w);
        game.WaitExit(5s);
        std::filesystem::remove_all(folder);
        if (width != 640 || height != 480) {
          return ::testing::AssertionFailure() << "screenshot of " << width << " x " << height;
        }
        shot->pixels = std::move(*pixels);
        return ::testing::AssertionSuccess();
      }
    }
    std::this_thread::sleep_for(50ms);
  }
  std::filesystem::remove_all(folder);
  return ::testing::AssertionFailure() << "no screenshot with " << name;
}

// With the mouse, the system pointer left outside the window: BLUE's turn puts the game's
// pointer at the board centre and the undo puts it there again, but the system pointer stays
// where the player left it; brought over the window, the game's pointer follows it.
::testing::AssertionResult LeaveTheSystemPointerWhereThePlayerPutIt() {
  XDisplay x(XDisplay::Errors::Ignored);
  x.MovePointer(1200, 1000);
  Player p({}, 0);
  // In front and with the keyboard's focus, as on a desktop, but the pointer elsewhere.
  auto blue_turn = [&](const GameShot& s) {
    x.Focus(p.Id());
    return BluesPanelFramed(s) && PointerAt(s, 300, 160);
  };
  if (auto reached = p.ReachBluesTurn(blue_turn); !reached) return reached;
  if (x.Pointer() != std::pair{1200, 1000}) {
    return ::testing::AssertionFailure() << "BLUE's turn moved the system pointer to " << x.Pointer().first << ","
                                         << x.Pointer().second;
  }
  // The undo notice and the pointer back at the centre, twice over.
  for (int k = 0; k < 2; ++k) {
    x.Focus(p.Id());
    p.Keys("u");
    if (!p.Until([](const GameShot& s) { return !PointerAt(s, 300, 160); }, "", 1s, 10s) ||
        !p.Until([](const GameShot& s) { return PointerAt(s, 300, 160); }, "", 1s, 10s)) {
      return ::testing::AssertionFailure() << "the undo did not come back to BLUE's turn";
    }
    if (x.Pointer() != std::pair{1200, 1000}) return ::testing::AssertionFailure() << "the undo moved it";
  }
  // Over the window at game pixel (400, 200): window pixel (400, 274) at 640 x 480.
  x.MovePointer(400, 274);
  if (!p.Until([](const GameShot& s) { return PointerAt(s, 400, 200); }, "", 1s, 10s)) {
    return ::testing::AssertionFailure() << "the game's pointer did not follow the system pointer into the window";
  }
  if (p.Close() != 0) return ::testing::AssertionFailure() << "closing did not end the program with code 0";
  return ::testing::AssertionSuccess();
}

bool InsideXvfb() { return std::getenv("KORVANE_SMOKE_INNER") != nullptr; }

// ---- Run by the outer test inside the virtual X server ---------------------------------------

TEST(DesktopSmokeInner, ShowsTheGameAt43InEgaColoursAndTakesKeys) {
  if (!InsideXvfb()) GTEST_SKIP() << "runs inside the DesktopSmoke test's X server";
  XDisplay x(XDisplay::Errors::Ignored);
  ASSERT_TRUE(x.Ready()) << "cannot reach the X server";
  GameWindow game;
  ASSERT_TRUE(game.Started());
  const auto w = game.FindWindow();
  ASSERT_TRUE(w) << "no window titled KORVANE appeared";
  const auto size = x.Size(*w);
  ASSERT_TRUE(size);
  // --scale 1 opens 640 x 480: the monitor's 4:3.
  EXPECT_EQ(size->first, 640);
  EXPECT_EQ(size->second, 480);

  const auto shot = CaptureFirstPicture(x, *w, size->first, size->second);
  ASSERT_EQ(shot.size(), 640u * 480u);
  double ega_share = 0;
  int colours_seen = 0;
  for (const auto& [rgb, share] : ColourShares(shot)) {
    if (IsEga(rgb)) ega_share += share;
    if (share >= 0.001) {
      // Every colour that covers a visible area is one of the 16 (smoothing only blends edges).
      EXPECT_TRUE(IsEga(rgb) || share < 0.02) << std::hex << rgb << " covers " << share;
      if (IsEga(rgb)) ++colours_seen;
    }
  }
  EXPECT_GT(ega_share, 0.5);
  EXPECT_GE(colours_seen, 2);

  // A window of another shape keeps the picture at 4:3 between black bars: 640 x 480 in the
  // middle of 960 x 480.
  x.Resize(*w, 960, 480);
  std::vector<uint32_t> wide;
  bool bars_black = false, picture_there = false;
  const auto until = std::chrono::steady_clock::now() + 5s;
  while (std::chrono::steady_clock::now() < until && !(bars_black && picture_there)) {
    std::this_thread::sleep_for(50ms);
    const auto now_size = x.Size(*w);
    if (!now_size || now_size->first != 960) continue;
    wide = x.Capture(*w, 960, 480);
    if (wide.size() != 960u * 480u) continue;
    bars_black = picture_there = true;
    int lit = 0;
    for (int y = 0; y < 480; ++y) {
      for (int px = 0; px < 960; ++px) {
        const uint32_t c = wide[static_cast<size_t>(y) * 960 + px];
        if (px < 160 || px >= 800) {
          bars_black = bars_black && c == 0;
        } else if (c != 0) {
          ++lit;
        }
      }
    }
    picture_there = lit > 640 * 480 / 100;
  }
  EXPECT_TRUE(bars_black);
  EXPECT_TRUE(picture_there);

  // A real key press, then the window closed as a player closes it.
  ASSERT_EQ(RunCommand("xdotool key --window " + std::to_string(*w) + " space; echo $?"), "0\n");
  x.Close(*w);
  const auto code = game.WaitExit(5s);
  ASSERT_TRUE(code) << "the program did not end";
  EXPECT_EQ(*code, 0);
}

TEST(DesktopSmokeInner, ClosingTheWindowEndsWithCodeZero) {
  if (!InsideXvfb()) GTEST_SKIP() << "runs inside the DesktopSmoke test's X server";
  XDisplay x(XDisplay::Errors::Ignored);
  ASSERT_TRUE(x.Ready());
  GameWindow game;
  const auto w = game.FindWindow();
  ASSERT_TRUE(w);
  const auto size = x.Size(*w);
  ASSERT_TRUE(size);
  CaptureFirstPicture(x, *w, size->first, size->second);
  x.Close(*w);
  const auto code = game.WaitExit(5s);
  ASSERT_TRUE(code) << "closing the window did not end the program";
  EXPECT_EQ(*code, 0);
}

TEST(DesktopSmokeInner, TermSignalEndsWithCodeZero) {
  if (!InsideXvfb()) GTEST_SKIP() << "runs inside the DesktopSmoke test's X server";
  XDisplay x(XDisplay::Errors::Ignored);
  ASSERT_TRUE(x.Ready());
  GameWindow game({"--no-mouse", "--aspect", "square"});
  const auto w = game.FindWindow();
  ASSERT_TRUE(w);
  const auto size = x.Size(*w);
  ASSERT_TRUE(size);
  EXPECT_EQ(size->first, 640);  // square pixels: 640 x 350
  EXPECT_EQ(size->second, 350);
  CaptureFirstPicture(x, *w, size->first, size->second);
  kill(game.Pid(), SIGTERM);
  const auto code = game.WaitExit(5s);
  ASSERT_TRUE(code) << "SIGTERM did not end the program";
  EXPECT_EQ(*code, 0);
}

TEST(DesktopSmokeInner, StartsAGameAndPlacesAPiece) {
  if (!InsideXvfb()) GTEST_SKIP() << "runs inside the DesktopSmoke test's X server";
  // Two games side by side at once, one on the keyboard and one with the mouse.
  auto keyboard = std::async(std::launch::async, PlaceAPieceWithTheKeyboard);
  auto mouse = std::async(std::launch::async, ShowThePointerInBluesTurn);
  EXPECT_TRUE(keyboard.get()) << "(keyboard play)";
  EXPECT_TRUE(mouse.get()) << "(mouse play)";
}

// The machine's own counts of presents, wakes and sleeps until input (KORVANE_WAIT_STATS).
struct WaitCounts {
  long long presents = -1, wakes = -1, deep_sleeps = -1;
};

WaitCounts ReadWaitCounts(const std::filesystem::path& file) {
  WaitCounts c;
  if (std::FILE* f = std::fopen(file.c_str(), "r")) {
    if (std::fscanf(f, "presents %lld wakes %lld deep_sleeps %lld", &c.presents, &c.wakes, &c.deep_sleeps) != 3) c = {};
    std::fclose(f);
  }
  return c;
}

TEST(DesktopSmokeInner, TheBoardChoiceSleepsUntilAKeyAnswersIt) {
  if (!InsideXvfb()) GTEST_SKIP() << "runs inside the DesktopSmoke test's X server";
  // At the board choice nothing changes with time: once the picture is on view and the sound
  // card closed, the window sleeps until the player does something. Over a second and a half
  // it presents nothing and hardly wakes; a key still answers.
  const auto stats = std::filesystem::temp_directory_path() / ("korvane-wait-stats-" + std::to_string(getpid()));
  std::filesystem::remove(stats);
  setenv("KORVANE_WAIT_STATS", stats.c_str(), 1);
  Player player({}, 0);
  unsetenv("KORVANE_WAIT_STATS");
  ASSERT_TRUE(player.FindWindow());
  ASSERT_TRUE(player.Until(ShowsTheBoardChoice, "", 1s, 30s)) << "no board choice";
  const auto until = std::chrono::steady_clock::now() + 20s;
  while (ReadWaitCounts(stats).deep_sleeps <= 0 && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(100ms);
  }
  std::this_thread::sleep_for(300ms);
  const WaitCounts before = ReadWaitCounts(stats);
  ASSERT_GT(before.deep_sleeps, 0) << "the window never slept until input at the board choice";
  std::this_thread::sleep_for(1500ms);
  const WaitCounts after = ReadWaitCounts(stats);
  EXPECT_EQ(after.presents, before.presents);
  EXPECT_LE(after.wakes - before.wakes, 3);
  EXPECT_TRUE(player.Until(std::not_fn(ShowsTheBoardChoice), "3", 1s, 10s)) << "the board choice did not take 3";
  EXPECT_GT(ReadWaitCounts(stats).presents, after.presents);
  std::filesystem::remove(stats);
}

// At the board choice a click on a board's picture chooses it; a click beside the boards does
// nothing. The 640 x 480 window shows the 350 lines of the picture 480/350 times as tall.
TEST(DesktopSmokeInner, AClickOnABoardsPictureChoosesIt) {
  if (!InsideXvfb()) GTEST_SKIP() << "runs inside the DesktopSmoke test's X server";
  for (const char* mouse : {"", "--no-mouse"}) {
    SCOPED_TRACE(*mouse ? mouse : "mouse play");
    std::vector<std::string> args;
    if (*mouse) args.emplace_back(mouse);
    Player p(args, 0);
    ASSERT_TRUE(p.FindWindow());
    const auto on_window = [](int y) { return y * 480 / 350; };
    ASSERT_TRUE(p.Until(ShowsTheBoardChoice, "", 1s, 30s)) << "no board choice";
    p.Click(320, on_window(20));  // the heading, above the boards
    ASSERT_FALSE(p.Until(std::not_fn(ShowsTheBoardChoice), "", 1s, 2s)) << "a click beside the boards chose one";
    const korvane::ChoicePlate board3 = korvane::ChoicePlateOf(3);
    p.Click((board3.x1 + board3.x2) / 2, on_window((board3.y1 + board3.y2) / 2));
    EXPECT_TRUE(p.Until([](const GameShot& s) { return ShowsTheBoard(s) && ShowsTheKeyBanner(s); }, "", 1s, 30s))
        << "a click on board 3's picture did not lay out a board";
    const auto code = p.Close();
    ASSERT_TRUE(code);
    EXPECT_EQ(*code, 0);
  }
}

TEST(DesktopSmokeInner, EveryRendererShowsTheSamePixels) {
  if (!InsideXvfb()) GTEST_SKIP() << "runs inside the DesktopSmoke test's X server";
  // Here the accelerated renderer is OpenGL drawn in software: a real one, all the same.
  GameShot software, accelerated;
  ASSERT_TRUE(BoardChoiceScreenshot({"--renderer", "software"}, &software, ShowsTheBoardChoice));
  ASSERT_TRUE(BoardChoiceScreenshot({"--renderer", "accelerated"}, &accelerated, ShowsTheBoardChoice));
  EXPECT_TRUE(ShowsTheBoardChoice(software));
  size_t differ = 0;
  for (size_t i = 0; i < software.pixels.size(); ++i) differ += software.pixels[i] != accelerated.pixels[i];
  EXPECT_EQ(differ, 0u) << "pixels of 640 x 480 that differ";
}

TEST(DesktopSmokeInner, TheContrastPaletteIsWhatTheWindowAndItsScreenshotShow) {
  if (!InsideXvfb()) GTEST_SKIP() << "runs inside the DesktopSmoke test's X server";
  // The contrast palette's BLUE, RED and GREEN, where the board choice shows the small board
  // 3's pieces.
  constexpr uint32_t kContrastBlue = 0x3423A6, kContrastRed = 0xAB3600, kContrastGreen = 0x12A797;
  auto contrast_choice = [&](const GameShot& s) {
    return Near(s.At(349, 87), kContrastBlue, 10) && Near(s.At(358, 87), kContrastRed, 10) &&
           Near(s.At(367, 87), kContrastGreen, 10);
  };
  GameShot shot;
  ASSERT_TRUE(BoardChoiceScreenshot({"--palette", "contrast"}, &shot, contrast_choice));
  EXPECT_TRUE(contrast_choice(shot));
  EXPECT_FALSE(ShowsTheBoardChoice(shot));
}

TEST(DesktopSmokeInner, TheSystemPointerIsThePlayers) {
  if (!InsideXvfb()) GTEST_SKIP() << "runs inside the DesktopSmoke test's X server";
  EXPECT_TRUE(LeaveTheSystemPointerWhereThePlayerPutIt());
}

// The clock at --speed 200, then two steps down with Ctrl+F11 to 100, in one run: BLUE's
// legal-move hint stands for 3 seconds of game time, and a computer's turn is made of such
// waits, so at 200 it takes half as long.
TEST(DesktopSmokeInner, SpeedTwoHundredHalvesTheGamesWaits) {
  if (!InsideXvfb()) GTEST_SKIP() << "runs inside the DesktopSmoke test's X server";
  Player p({"--no-mouse", "--speed", "200"}, 0);
  auto blue_turn = [](const GameShot& s) { return BluesPanelFramed(s) && CursorBoxAt(s, 1, 1); };
  ASSERT_TRUE(p.ReachBluesTurn(blue_turn));
  const auto captures = BluesCaptures(p.Shot());
  ASSERT_FALSE(captures.empty());
  const Capture legal = captures[0];
  // The hint's marker: a light cyan dot in the middle of the square.
  auto hinted = [&](const GameShot& s) {
    return Near(s.At(43 + 34 * (legal.column - 1) + 17, 58 + 24 * (legal.row - 1) + 12), 0x55FFFF, 20);
  };
  const double fast_ms = p.TimeWhile(hinted, "p", 20s);
  p.Keys("ctrl+F11 ctrl+F11");
  std::this_thread::sleep_for(300ms);
  const double normal_ms = p.TimeWhile(hinted, "p", 20s);
  ASSERT_GT(fast_ms, 0);
  ASSERT_GT(normal_ms, 0);
  std::printf("hint at --speed 200: %.0f ms, at 100 after Ctrl+F11 twice: %.0f ms, ratio %.3f\n", fast_ms, normal_ms,
              normal_ms / fast_ms);
  EXPECT_NEAR(normal_ms / fast_ms, 2.0, 0.1);
  EXPECT_NEAR(normal_ms, 54 * 1000 / 18.2065, 300);  // 3 game seconds, loosely
  EXPECT_EQ(p.Close(), 0);
}

TEST(DesktopSmokeInner, ClosingTheWindowEndsTheProgramAtOnce) {
  if (!InsideXvfb()) GTEST_SKIP() << "runs inside the DesktopSmoke test's X server";
  Player p({}, 0);
  auto blue_turn = [](const GameShot& s) { return BluesPanelFramed(s) && PointerAt(s, 300, 160); };
  ASSERT_TRUE(p.ReachBluesTurn(blue_turn));
  const double ms = p.CloseAndTime();
  std::printf("closing the window to the end of the program: %.1f ms\n", ms);
  ASSERT_GE(ms, 0) << "the program did not end";
  // 100 ms is the aim; the bound leaves room for a loaded machine.
  EXPECT_LT(ms, 400);
}

TEST(DesktopSmokeInner, ATooLargeScaleOpensAWindowInsideTheScreen) {
  if (!InsideXvfb()) GTEST_SKIP() << "runs inside the DesktopSmoke test's X server";
  XDisplay x(XDisplay::Errors::Ignored);
  ASSERT_TRUE(x.Ready());
  GameWindow game({"--scale", "9"});
  const auto w = game.FindWindow();
  ASSERT_TRUE(w);
  const auto g = x.Geometry(*w);
  ASSERT_TRUE(g);
  const auto [gx, gy, gw, gh] = *g;
  // The server's screen is 1280 x 1024: scale 1 is the largest that fits.
  EXPECT_EQ(gw, 640);
  EXPECT_EQ(gh, 480);
  EXPECT_GE(gx, 0);
  EXPECT_GE(gy, 0);
  EXPECT_LE(gx + gw, 1280);
  EXPECT_LE(gy + gh, 1024);
  x.Close(*w);
  EXPECT_EQ(game.WaitExit(5s), 0);
}

// The speed and the mute set with the window's keys are in korvane.conf when the window is
// closed, and the next start begins from them; a --speed of one run is not written back.
TEST(DesktopSmokeInner, TheSpeedAndTheMuteSetByKeysAreThereAtTheNextStart) {
  if (!InsideXvfb()) GTEST_SKIP() << "runs inside the DesktopSmoke test's X server";
  const auto config = std::filesystem::temp_directory_path() / ("korvane-smoke-config-" + std::to_string(getpid()));
  std::filesystem::remove_all(config);
  const auto file = config / "korvane" / "korvane.conf";
  const auto line_of = [&](const std::string& key) {
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);)
      if (line.rfind(key + " = ", 0) == 0) return line;
    return std::string("no " + key + " line");
  };
  XDisplay x(XDisplay::Errors::Ignored);
  ASSERT_TRUE(x.Ready());
  const auto run = [&](const std::vector<std::string>& args, const std::string& keys) {
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    GameWindow game(args, true);
    unsetenv("XDG_CONFIG_HOME");
    const auto w = game.FindWindow();
    ASSERT_TRUE(w);
    CaptureFirstPicture(x, *w, 640, 480);
    if (!keys.empty()) RunCommand("xdotool key --window " + std::to_string(*w) + " --delay 50 " + keys);
    std::this_thread::sleep_for(300ms);
    x.Close(*w);
    EXPECT_EQ(game.WaitExit(5s), 0);
  };
  // 100 -> 150 -> 200, muted.
  run({}, "ctrl+F12 ctrl+F12 ctrl+F8");
  EXPECT_EQ(line_of("speed"), "speed = 200");
  EXPECT_EQ(line_of("mute"), "mute = yes");
  run({"--speed", "50"}, "");
  EXPECT_EQ(line_of("speed"), "speed = 200");
  // From the file's 200 one step down, and the sound on again.
  run({}, "ctrl+F11 ctrl+F8");
  EXPECT_EQ(line_of("speed"), "speed = 150");
  EXPECT_EQ(line_of("mute"), "mute = no");
  std::filesystem::remove_all(config);
}

// ---- Fullscreen and back --------------------------------------------------------------------

// Debian's openbox managing the test's X server for as long as this lives, once it has started.
class WindowManager {
 public:
  WindowManager() {
    const auto ready = std::filesystem::temp_directory_path() / ("korvane-wm-" + std::to_string(getpid()));
    std::filesystem::remove(ready);
    std::vector<std::string> args = {"openbox", "--sm-disable", "--startup", "touch " + ready.string()};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    if (posix_spawnp(&pid_, "openbox", nullptr, nullptr, argv.data(), environ) != 0) pid_ = -1;
    const auto until = std::chrono::steady_clock::now() + 10s;
    while (pid_ > 0 && !std::filesystem::exists(ready) && std::chrono::steady_clock::now() < until) {
      std::this_thread::sleep_for(50ms);
    }
    running_ = std::filesystem::exists(ready);
    std::filesystem::remove(ready);
  }
  ~WindowManager() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  bool Running() const { return running_; }

 private:
  pid_t pid_ = -1;
  bool running_ = false;
};

// Fullscreen on and off again, by F11 and by Alt+Enter: the window is back at its size with the
// whole picture in it, pixel for pixel as before, whatever the window manager (or none) did.
::testing::AssertionResult FullscreenAndBack(XDisplay& x, const char* with) {
  GameWindow game({"--no-mouse"});
  const auto w = game.FindWindow();
  if (!w) return ::testing::AssertionFailure() << "no window";
  const auto shot = [&] { return GameShot{x.Capture(*w, 640, 480)}; };
  const auto until_seen = [&](const std::function<bool()>& done) {
    const auto until = std::chrono::steady_clock::now() + 10s;
    while (!done()) {
      if (std::chrono::steady_clock::now() > until) return false;
      std::this_thread::sleep_for(50ms);
    }
    return true;
  };
  if (!until_seen([&] { return ShowsTheBoardChoice(shot()); }))
    return ::testing::AssertionFailure() << "no board choice";
  const std::vector<uint32_t> before = shot().pixels;
  for (const char* key : {"F11", "alt+Return"}) {
    RunCommand("xdotool key --window " + std::to_string(*w) + " " + key);
    if (!until_seen([&] { return x.Size(*w) == std::pair{1280, 1024}; })) {
      return ::testing::AssertionFailure() << key << " did not make the window fill the screen";
    }
    RunCommand("xdotool key --window " + std::to_string(*w) + " " + key);
    std::vector<uint32_t> after;
    const bool back = until_seen([&] {
      if (x.Size(*w) != std::pair{640, 480}) return false;
      after = shot().pixels;
      return after == before;
    });
    if (!back) {
      std::string error;
      const auto file = std::filesystem::path(KORVANE_BINARY_DIR) / (std::string("fullscreen-back-") + with + ".png");
      if (after.size() == before.size()) korvane::WriteRgbPng(file, 640, 480, after, &error);
      const auto size = x.Size(*w);
      return ::testing::AssertionFailure()
             << key << " again: the window is " << (size ? size->first : 0) << " x " << (size ? size->second : 0)
             << " and does not show the picture it showed (" << file.string() << ")";
    }
  }
  x.Close(*w);
  if (game.WaitExit(5s) != 0) return ::testing::AssertionFailure() << "closing did not end the program with code 0";
  return ::testing::AssertionSuccess();
}

TEST(DesktopSmokeInner, LeavingFullscreenGivesTheWholePictureBackWithAndWithoutAWindowManager) {
  if (!InsideXvfb()) GTEST_SKIP() << "runs inside the DesktopSmoke test's X server";
  XDisplay x(XDisplay::Errors::Ignored);
  ASSERT_TRUE(x.Ready());
  EXPECT_TRUE(FullscreenAndBack(x, "no-window-manager")) << "(no window manager)";
  ASSERT_TRUE(OnPath("openbox")) << "openbox is not installed (scripts/setup.sh test installs it)";
  const WindowManager openbox;
  ASSERT_TRUE(openbox.Running()) << "openbox did not start";
  EXPECT_TRUE(FullscreenAndBack(x, "openbox")) << "(openbox)";
}

// ---- The start, frame by frame ---------------------------------------------------------------

enum class Screen { Cover, Title, Intro, Choice, Notice, Board, Other };

Screen Classify(const GameShot& s) {
  const auto count_in = [&](int x1, int y1, int x2, int y2, uint32_t colour) {
    int n = 0;
    for (int y = y1; y <= y2; ++y)
      for (int x = x1; x <= x2; ++x) n += Near(s.At(x, y), colour, 10);
    return n;
  };
  constexpr uint32_t kGrey = 0xAAAAAA;
  if (ShowsTheBoard(s)) return Screen::Board;
  if (ShowsTheBoardChoice(s)) return Screen::Choice;
  if (Near(s.At(5, 5), kBlue, 10) && Near(s.At(634, 344), kBlue, 10)) {
    // The title: the logo and the tagline on blue; the cover before it is blue all over.
    return count_in(216, 266, 440, 279, kWhite) > 50 ? Screen::Title : Screen::Cover;
  }
  if (Near(s.At(5, 20), kGrey, 10)) {
    // The loading notice in blue on the grey top line, the version line gone.
    if (count_in(208, 18, 415, 29, kBlue) > 50 && count_in(80, 18, 200, 29, kRed) == 0) return Screen::Notice;
    return Screen::Intro;
  }
  return Screen::Other;
}

// Frames every 50 ms from the moment the window is there: the title and the loading notice
// each stand for a second (on the PC the disk kept them there while the next picture loaded).
TEST(DesktopSmokeInner, TheTitleAndTheLoadingNoticeStandForASecond) {
  if (!InsideXvfb()) GTEST_SKIP() << "runs inside the DesktopSmoke test's X server";
  XDisplay x(XDisplay::Errors::Ignored);
  ASSERT_TRUE(x.Ready());
  const auto launch = std::chrono::steady_clock::now();
  GameWindow game;
  const auto w = game.FindWindow();
  ASSERT_TRUE(w);
  x.Move(*w, 0, 0);
  struct Frame {
    double at_ms;
    Screen screen;
    std::vector<uint32_t> pixels;
  };
  std::vector<Frame> frames;
  // The board choice is on view while its picture still loads, and the game reads the digit only
  // after that: on a busy machine a digit typed too soon is flushed, so it is typed again each
  // second for as long as the choice stands.
  double chose_at_ms = -1;
  auto next = std::chrono::steady_clock::now();
  while (std::chrono::steady_clock::now() - launch < 30s) {
    GameShot shot{x.Capture(*w, 640, 480)};
    const double at = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - launch).count();
    const Screen screen = shot.pixels.size() == 640u * 480u ? Classify(shot) : Screen::Other;
    frames.push_back({at, screen, std::move(shot.pixels)});
    if (screen == Screen::Choice && (chose_at_ms < 0 || at - chose_at_ms >= 1000)) {
      RunCommand("xdotool key --window " + std::to_string(*w) + " 3");
      chose_at_ms = at;
    }
    if (screen == Screen::Board) break;
    next += 50ms;
    std::this_thread::sleep_until(next);
  }
  // How long each screen stood: from its first frame to the first frame of the next one.
  auto on_view_ms = [&](Screen which) {
    double first = -1, after = -1;
    for (const Frame& f : frames) {
      if (f.screen == which && first < 0) first = f.at_ms;
      if (first >= 0 && f.screen != which && after < 0) after = f.at_ms;
    }
    return first < 0 || after < 0 ? -1.0 : after - first;
  };
  const double title_ms = on_view_ms(Screen::Title), notice_ms = on_view_ms(Screen::Notice);
  std::printf("%zu frames; title on view %.0f ms, loading notice %.0f ms\n", frames.size(), title_ms, notice_ms);
  // One frame's slack for the 50 ms between frames.
  EXPECT_GE(title_ms, 1000 - 50);
  EXPECT_GE(notice_ms, 1000 - 50);
  ASSERT_EQ(frames.back().screen, Screen::Board);

  // A contact sheet for the docs: the first frame of each screen, in order, at half size.
  std::vector<const Frame*> picked;
  for (const Frame& f : frames) {
    if (f.pixels.size() != 640u * 480u || f.screen == Screen::Other) continue;
    if (std::none_of(picked.begin(), picked.end(), [&](const Frame* p) { return p->screen == f.screen; })) {
      picked.push_back(&f);
    }
  }
  if (picked.size() > 6) picked.resize(6);
  std::vector<uint32_t> sheet(static_cast<size_t>(960) * 480, 0x202020);
  for (size_t k = 0; k < picked.size(); ++k) {
    const int ox = static_cast<int>(k % 3) * 320, oy = static_cast<int>(k / 3) * 240;
    for (int y = 0; y < 240; ++y)
      for (int xx = 0; xx < 320; ++xx) {
        sheet[static_cast<size_t>(oy + y) * 960 + ox + xx] =
            picked[k]->pixels[static_cast<size_t>(2 * y) * 640 + 2 * xx];
      }
  }
  std::string error;
  // Written into the build; docs/desktop-start-frames.png is a copy of it.
  EXPECT_TRUE(korvane::WriteRgbPng(std::filesystem::path(KORVANE_BINARY_DIR) / "desktop-start-frames.png", 960, 480,
                                   sheet, &error))
      << error;
  x.Close(*w);
  EXPECT_EQ(game.WaitExit(5s), 0);
}

// ---- The test CTest runs: the inner tests under a virtual X server ---------------------------

// GCC says it builds with the address sanitizer by __SANITIZE_ADDRESS__, clang by a feature.
#if defined(__SANITIZE_ADDRESS__)
#define KORVANE_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KORVANE_ADDRESS_SANITIZER 1
#endif
#endif

#ifdef KORVANE_ADDRESS_SANITIZER
// The sanitizer build: the inner processes get the suppression of SDL's D-Bus leak (see
// lsan.supp), and draw with SDL's software renderer. Mesa's GL driver keeps pointers to its
// memory in its own data, which SDL unloads before the leak check runs: what it holds would be
// reported as leaked, and that is no fault of the game's.
const std::string kInnerSanitizerEnv = " LSAN_OPTIONS=suppressions=" KORVANE_SOURCE_DIR
                                       "/tests/backends/desktop/lsan.supp SDL_RENDER_DRIVER=software "
                                       "SDL_FRAMEBUFFER_ACCELERATION=0";
#else
const std::string kInnerSanitizerEnv;
#endif

TEST(DesktopSmoke, RealWindowUnderXvfb) {
  if (InsideXvfb()) GTEST_SKIP() << "this is the inner run";
  if (!OnPath("xvfb-run") || !OnPath("xdotool")) GTEST_SKIP() << "xvfb-run or xdotool is not installed";
  const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  int status = -1;
  // -noreset: an X server resets when its last client leaves, and a window opened while it does
  // is refused ("x11 not available"); between two cases no client is left.
  const std::string out =
      RunCommand("xvfb-run -a -s '-screen 0 1280x1024x24 -noreset' env KORVANE_SMOKE_INNER=1 SDL_AUDIODRIVER=dummy" +
                     kInnerSanitizerEnv + " '" + self + "' --gtest_filter='DesktopSmokeInner.*' 2>&1",
                 &status);
  EXPECT_EQ(status, 0) << out;
  EXPECT_NE(out.find("[  PASSED  ] 20 tests"), std::string::npos) << out;
  EXPECT_EQ(out.find("SKIPPED"), std::string::npos) << out;
}

}  // namespace
