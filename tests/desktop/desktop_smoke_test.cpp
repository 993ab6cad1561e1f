// The real program in a real window: started under a virtual X server, typed at with real key
// events, looked at through a screenshot of its window, and closed as a player closes it.
#include <gtest/gtest.h>
// After the test framework: the X headers' macros (None, Bool) clash with its names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dlfcn.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

using namespace std::chrono_literals;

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

// The few Xlib calls the test needs, loaded at run time so the test program needs no X
// library to build.
class X11 {
 public:
  X11() {
    lib_ = dlopen("libX11.so.6", RTLD_NOW);
    if (!lib_) return;
    open_ = reinterpret_cast<decltype(open_)>(dlsym(lib_, "XOpenDisplay"));
    close_ = reinterpret_cast<decltype(close_)>(dlsym(lib_, "XCloseDisplay"));
    get_image_ = reinterpret_cast<decltype(get_image_)>(dlsym(lib_, "XGetImage"));
    attributes_ = reinterpret_cast<decltype(attributes_)>(dlsym(lib_, "XGetWindowAttributes"));
    atom_ = reinterpret_cast<decltype(atom_)>(dlsym(lib_, "XInternAtom"));
    send_ = reinterpret_cast<decltype(send_)>(dlsym(lib_, "XSendEvent"));
    flush_ = reinterpret_cast<decltype(flush_)>(dlsym(lib_, "XFlush"));
    resize_ = reinterpret_cast<decltype(resize_)>(dlsym(lib_, "XResizeWindow"));
    sync_ = reinterpret_cast<decltype(sync_)>(dlsym(lib_, "XSync"));
    if (open_ && close_ && get_image_ && attributes_ && atom_ && send_ && flush_ && resize_ && sync_) {
      display_ = open_(nullptr);
    }
  }
  ~X11() {
    if (display_) close_(display_);
    if (lib_) dlclose(lib_);
  }
  bool Ready() const { return display_ != nullptr; }

  std::optional<std::pair<int, int>> Size(Window w) {
    XWindowAttributes a{};
    if (!attributes_(display_, w, &a)) return std::nullopt;
    return std::make_pair(a.width, a.height);
  }

  // The window's pixels as 0xRRGGBB, row by row.
  std::vector<uint32_t> Capture(Window w, int width, int height) {
    std::vector<uint32_t> out;
    XImage* image = get_image_(display_, w, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height),
                               AllPlanes, ZPixmap);
    if (!image) return out;
    out.reserve(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) out.push_back(static_cast<uint32_t>(XGetPixel(image, x, y)) & 0xFFFFFF);
    }
    XDestroyImage(image);
    return out;
  }

  void Resize(Window w, int width, int height) {
    resize_(display_, w, static_cast<unsigned>(width), static_cast<unsigned>(height));
    sync_(display_, False);
  }

  // What a window manager sends when the player clicks the window's close button.
  void Close(Window w) {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.message_type = atom_(display_, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(atom_(display_, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    send_(display_, w, False, NoEventMask, &e);
    flush_(display_);
  }

 private:
  void* lib_ = nullptr;
  Display* display_ = nullptr;
  Display* (*open_)(const char*) = nullptr;
  int (*close_)(Display*) = nullptr;
  XImage* (*get_image_)(Display*, Drawable, int, int, unsigned, unsigned, unsigned long, int) = nullptr;
  Status (*attributes_)(Display*, Window, XWindowAttributes*) = nullptr;
  Atom (*atom_)(Display*, const char*, Bool) = nullptr;
  Status (*send_)(Display*, Window, Bool, long, XEvent*) = nullptr;
  int (*flush_)(Display*) = nullptr;
  int (*resize_)(Display*, Window, unsigned, unsigned) = nullptr;
  int (*sync_)(Display*, Bool) = nullptr;
};

std::string RunCommand(const std::string& command, int* status = nullptr) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (!p) return out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  const int rc = pclose(p);
  if (status) *status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  return out;
}

// The game in its window, with a fresh game directory holding the picture files.
class GameWindow {
 public:
  explicit GameWindow(std::vector<std::string> extra_args = {}) {
    dir_ = std::filesystem::temp_directory_path() / ("korvane-smoke-" + std::to_string(getpid()) + "-" +
                                                     std::to_string(counter_++));
    std::filesystem::create_directories(dir_);
    const std::filesystem::path pictures = std::filesystem::path(KORVANE_BINARY_DIR) / "pictures";
    std::error_code ec;
    for (const char* f : {"KORVANE.OV0", "KORVANE.OV1", "KORVANE.OV2", "KORVANE.OV3"}) {
      std::filesystem::copy_file(pictures / f, dir_ / f, ec);
    }
    std::vector<std::string> args = {std::string(KORVANE_BINARY_DIR) + "/korvane", "--dir", dir_.string(),
                                     "--scale", "1"};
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
  std::optional<Window> FindWindow() {
    // Searched again and again: xdotool gives up when a window vanishes under it (the last
    // test's window, say).
    const auto until = std::chrono::steady_clock::now() + 10s;
    while (std::chrono::steady_clock::now() < until) {
      const std::string out = RunCommand("xdotool search --onlyvisible --pid " + std::to_string(pid_) +
                                         " --name '^KORVANE$' 2>/dev/null | head -n 1");
      if (!out.empty()) return static_cast<Window>(std::stoul(out));
      if (WaitExit(50ms)) return std::nullopt;
    }
    return std::nullopt;
  }

  // The exit code, once the program has ended (waiting at most `limit`).
  std::optional<int> WaitExit(std::chrono::milliseconds limit) {
    if (exit_code_) return exit_code_;
    const auto until = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < until) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        exit_code_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return exit_code_;
      }
      std::this_thread::sleep_for(10ms);
    }
    return std::nullopt;
  }

  pid_t Pid() const { return pid_; }

 private:
  static inline int counter_ = 0;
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
std::vector<uint32_t> CaptureFirstPicture(X11& x, Window w, int width, int height) {
  std::vector<uint32_t> shot;
  const auto until = std::chrono::steady_clock::now() + 10s;
  while (std::chrono::steady_clock::now() < until) {
    shot = x.Capture(w, width, height);
    if (ColourShares(shot).size() > 1) break;
    std::this_thread::sleep_for(50ms);
  }
  return shot;
}

bool InsideXvfb() { return std::getenv("KORVANE_SMOKE_INNER") != nullptr; }

// ---- Run by the outer test inside the virtual X server ---------------------------------------

TEST(DesktopSmokeInner, ShowsTheGameAt43InEgaColoursAndTakesKeys) {
  if (!InsideXvfb()) GTEST_SKIP() << "runs inside the DesktopSmoke test's X server";
  X11 x;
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

  // A real key press: the game goes on (the test screen leaves with exit code 0); then the
  // window is closed as a player closes it.
  ASSERT_EQ(RunCommand("xdotool key --window " + std::to_string(*w) + " space; echo $?"), "0\n");
  if (!game.WaitExit(1500ms)) x.Close(*w);
  const auto code = game.WaitExit(5s);
  ASSERT_TRUE(code) << "the program did not end";
  EXPECT_EQ(*code, 0);
}

TEST(DesktopSmokeInner, ClosingTheWindowEndsWithCodeZero) {
  if (!InsideXvfb()) GTEST_SKIP() << "runs inside the DesktopSmoke test's X server";
  X11 x;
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
  X11 x;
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

// ---- The test CTest runs: the inner tests under a virtual X server ---------------------------

TEST(DesktopSmoke, RealWindowUnderXvfb) {
  if (InsideXvfb()) GTEST_SKIP() << "this is the inner run";
  if (!OnPath("xvfb-run") || !OnPath("xdotool")) GTEST_SKIP() << "xvfb-run or xdotool is not installed";
  const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  int status = -1;
  const std::string out = RunCommand("xvfb-run -a -s '-screen 0 1280x1024x24' env KORVANE_SMOKE_INNER=1 SDL_AUDIODRIVER=dummy '" +
                                  self + "' --gtest_filter='DesktopSmokeInner.*' 2>&1",
                              &status);
  EXPECT_EQ(status, 0) << out;
  EXPECT_NE(out.find("[  PASSED  ] 3 tests"), std::string::npos) << out;
  EXPECT_EQ(out.find("SKIPPED"), std::string::npos) << out;
}

}  // namespace
