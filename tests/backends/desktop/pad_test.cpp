// The game played with a gamepad in the real window, in this process: SDL's virtual pad is
// pressed by a player that looks at display memory between the game's steps (the board
// choice by its highlight, pieces placed with the d-pad and A, the menu's SAVE, the pad
// pulled out and another plugged in mid-game, a whole game to its end). Runs inside the
// DesktopSmoke test's virtual X server.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "backends/desktop/desktop_machine.h"
#include "game/program_start.h"
#include "records/saved_game_file.h"
#include "platform/png_writer.h"
#include "support/virtual_pad.h"
#include "support/x_window.h"
#include "view/board_choice.h"

namespace korvane {
namespace {

using namespace std::chrono_literals;
using test::VirtualPad;

bool InsideXvfb() { return std::getenv("KORVANE_SMOKE_INNER") != nullptr; }

// A game directory with the pictures, gone with the test.
struct PadGameDir {
  std::filesystem::path path;
  explicit PadGameDir(const std::string& name)
      : path(std::filesystem::temp_directory_path() / (name + "-" + std::to_string(getpid()))) {
    std::filesystem::remove_all(path);
    std::filesystem::create_directories(path);
    for (const char* f : {"KORVANE.OV0", "KORVANE.OV1", "KORVANE.OV2", "KORVANE.OV3"}) {
      std::filesystem::copy_file(std::filesystem::path(KORVANE_BINARY_DIR) / "pictures" / f, path / f);
    }
  }
  ~PadGameDir() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
};

// The score board file's bytes as text; empty when there is none.
std::string ReadScoreFileBytes(const std::filesystem::path& dir) {
  std::ifstream in(dir / "KORVANE.SCR", std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Board 3's squares, as the game draws them on page 0.
constexpr int kColumns = 16, kRows = 11;
int SquareLeft(int column) { return 43 + 34 * (column - 1); }
int SquareTop(int row) { return 58 + 24 * (row - 1); }
uint8_t SquareColour(const Machine& m, int column, int row) {
  return m.ReadPixel(SquareLeft(column) + 4, SquareTop(row) + 12);
}
constexpr uint8_t kEmpty = 15, kBlueColour = 1, kGreenColour = 2, kRedColour = 4, kYellowColour = 14;

// Whether BLUE's piece on the empty square (c, r) would capture: a run of RED's and GREEN's
// pieces closed by BLUE's, in one of the eight directions.
bool Captures(const Machine& m, int c, int r) {
  for (int dc = -1; dc <= 1; ++dc)
    for (int dr = -1; dr <= 1; ++dr) {
      if (dc == 0 && dr == 0) continue;
      int run = 0;
      for (int x = c + dc, y = r + dr; x >= 1 && x <= kColumns && y >= 1 && y <= kRows; x += dc, y += dr) {
        const uint8_t colour = m.ReadPixel(43 + 34 * (x - 1) + 4, 58 + 24 * (y - 1) + 12);
        if (colour == kRedColour || colour == kGreenColour) {
          ++run;
          continue;
        }
        if (colour == kBlueColour && run > 0) return true;
        break;
      }
    }
  return false;
}

struct Square {
  int column = 0, row = 0;
  bool operator==(const Square&) const = default;
};

// Where the yellow cursor box stands; none when it is not up.
std::optional<Square> CursorBox(const Machine& m) {
  for (int r = 1; r <= kRows; ++r)
    for (int c = 1; c <= kColumns; ++c) {
      if (m.ReadPixel(SquareLeft(c) - 1, SquareTop(r) + 12) == kYellowColour &&
          m.ReadPixel(SquareLeft(c) + 33, SquareTop(r) + 12) == kYellowColour) {
        return Square{c, r};
      }
    }
  return std::nullopt;
}

bool Wants(const Machine& m, InputWanted::Kind kind) { return m.InputWantedNow().kind == kind; }
bool AtBoardChoice(const Machine& m) {
  return Wants(m, InputWanted::Kind::KeyFrom) && m.InputWantedNow().keys == kBoardChoiceKeys;
}

// The player with the pad in their hands: between two of the game's steps it presses one
// button (let go at the next step) or moves the stick, as the script's step in hand says.
class PadPlayer : public Machine::Watcher {
 public:
  // A step of the script: it may press or look, and says whether it is done.
  using Step = std::function<bool(Machine&)>;

  explicit PadPlayer(VirtualPad& pad) : pad_(&pad) {}
  void Then(Step step) { steps_.push_back(std::move(step)); }
  bool Finished() const { return next_ >= steps_.size(); }
  size_t StepsDone() const { return next_; }
  void UsePad(VirtualPad& pad) { pad_ = &pad; }

  void Press(SDL_GameControllerButton b) {
    pad_->Button(b, true);
    held_ = b;
  }
  void Tilt(SDL_GameControllerAxis a, int16_t value) {
    pad_->Axis(a, value);
    tilted_ = a;
    tilt_ = value;
  }
  int BlueTurns() const { return blue_turns_; }
  int GamesEnded() const { return games_ended_; }

  void BeforeStep(Machine& m) override {
    if (held_ != SDL_CONTROLLER_BUTTON_INVALID || tilted_ != SDL_CONTROLLER_AXIS_INVALID) {
      // Let go once the machine has read it, before the next press.
      if (held_ != SDL_CONTROLLER_BUTTON_INVALID && !pad_->Seen(held_)) return;
      if (tilted_ != SDL_CONTROLLER_AXIS_INVALID && !pad_->Seen(tilted_, tilt_)) return;
      if (held_ != SDL_CONTROLLER_BUTTON_INVALID) pad_->Button(held_, false);
      if (tilted_ != SDL_CONTROLLER_AXIS_INVALID) pad_->Axis(tilted_, 0);
      held_ = SDL_CONTROLLER_BUTTON_INVALID;
      tilted_ = SDL_CONTROLLER_AXIS_INVALID;
      return;
    }
    if (!Finished() && steps_[next_](m)) ++next_;
  }
  void OnMoment(Machine& /*m*/, Moment moment) override {
    if (moment == Moment::BlueTurn) ++blue_turns_;
    if (moment == Moment::GameEnd) ++games_ended_;
  }

 private:
  VirtualPad* pad_;
  std::vector<Step> steps_;
  size_t next_ = 0;
  SDL_GameControllerButton held_ = SDL_CONTROLLER_BUTTON_INVALID;
  SDL_GameControllerAxis tilted_ = SDL_CONTROLLER_AXIS_INVALID;
  int16_t tilt_ = 0;
  int blue_turns_ = 0, games_ended_ = 0;
};

// The window's pixels as shown, kept in the build for docs/.
void KeepWindowPicture(const std::string& name) {
  test::XDisplay x(test::XDisplay::Errors::Ignored);
  const auto w = test::FindGameWindow(getpid());
  ASSERT_TRUE(x.Ready() && w);
  const auto size = x.Size(*w);
  ASSERT_TRUE(size);
  const auto pixels = x.Capture(*w, size->first, size->second);
  ASSERT_FALSE(pixels.empty());
  std::string error;
  EXPECT_TRUE(WriteRgbPng(std::filesystem::path(KORVANE_BINARY_DIR) / name, size->first, size->second, pixels, &error))
      << error;
}

// The machine with a pad's events read even when the window has no focus (no window manager
// here gives it one), and the watchdog that ends a script that goes nowhere.
struct PadMachine {
  explicit PadMachine(const std::filesystem::path& dir, bool mouse) {
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    DesktopOptions options;
    options.game_dir = dir;
    options.scale = 1;
    options.volume = 0;
    options.mouse = mouse;
    options.speed_percent = 400;
    // A busy server may turn a connection away for a moment (see x_window.h): tried again.
    for (int attempt = 0; !machine; ++attempt) {
      try {
        machine = std::make_unique<DesktopMachine>(options);
      } catch (const DesktopUnavailable&) {
        if (attempt == 50) throw;
        std::this_thread::sleep_for(200ms);
      }
    }
    // The virtual pad has no device file to wake the machine from its sleep until input, as a
    // real pad's has: a tick of the test's own stands in for it.
    beat_type = SDL_RegisterEvents(1);
    beat = std::thread([this] {
      for (int n = 0; !done.load(); ++n) {
        std::this_thread::sleep_for(20ms);
        SDL_Event e{};
        e.type = beat_type;
        SDL_PushEvent(&e);
        if (n == 3000) DesktopMachine::RequestStop();  // a minute: the script went nowhere
      }
    });
  }
  ~PadMachine() {
    done.store(true);
    beat.join();
  }
  // The game from its start with `player` at the pad; the program's exit code (100 and more:
  // the machine stopped it).
  int Play(Machine::Watcher& player) {
    machine->SetWatcher(&player);
    int code = -1;
    try {
      code = ProgramStart(*machine);
    } catch (const MachineStop& stop) {
      code = 100 + stop.exit_code;
    }
    machine->SetWatcher(nullptr);
    return code;
  }
  std::unique_ptr<DesktopMachine> machine;
  Uint32 beat_type = 0;
  std::atomic<bool> done{false};
  std::thread beat;
};

// A step that presses `b` once the game waits for `kind`.
PadPlayer::Step PressWhen(PadPlayer& p, InputWanted::Kind kind, SDL_GameControllerButton b) {
  return [&p, kind, b](Machine& m) {
    if (!Wants(m, kind)) return false;
    p.Press(b);
    return true;
  };
}

// Through the title and the introduction to the board choice, any button going on.
PadPlayer::Step ToTheBoardChoice(PadPlayer& p) {
  return [&p](Machine& m) {
    if (AtBoardChoice(m)) return true;
    if (Wants(m, InputWanted::Kind::AnyInput)) p.Press(SDL_CONTROLLER_BUTTON_X);
    return false;
  };
}

// At BLUE's turn: the box steered with the d-pad (or the stick) to a square where BLUE
// captures and the piece put there with A; done once BLUE's piece was read back from display
// memory there and the turn went on. `placed` is the square.
PadPlayer::Step PlaceAPiece(PadPlayer& p, Square* placed, bool by_stick = false) {
  auto target = std::make_shared<std::optional<Square>>();
  auto turns = std::make_shared<int>(-1);
  auto seen_blue = std::make_shared<bool>(false);
  auto refused = std::make_shared<std::vector<Square>>();  // where the game took no piece
  return [&p, placed, by_stick, target, turns, seen_blue, refused](Machine& m) {
    if (*target && *turns >= 0) {
      if (SquareColour(m, (*target)->column, (*target)->row) == kBlueColour) *seen_blue = true;
      if (p.BlueTurns() > *turns || p.GamesEnded() > 0) {
        *placed = **target;
        EXPECT_TRUE(*seen_blue) << "BLUE's piece was never on its square";
        return true;
      }
    }
    if (!Wants(m, InputWanted::Kind::Commands)) return false;
    const auto box = CursorBox(m);
    if (!box) {
      p.Press(SDL_CONTROLLER_BUTTON_DPAD_UP);  // the first arrow brings up the box
      return false;
    }
    if (*target && *turns >= 0 && *box == **target) {
      refused->push_back(**target);  // A was pressed here and the turn goes on
      *target = std::nullopt;
    }
    if (!*target || SquareColour(m, (*target)->column, (*target)->row) != kEmpty) {
      // The nearest empty square not tried yet, one that captures first.
      *target = std::nullopt;
      *turns = -1;
      *seen_blue = false;
      int best = 1 << 20;
      for (int r = 1; r <= kRows; ++r)
        for (int c = 1; c <= kColumns; ++c) {
          const int d =
              std::abs(c - box->column) + std::abs(r - box->row) + (SquareColour(m, c, r) == kEmpty && Captures(m, c, r) ? 0 : 1000);
          const bool tried = std::find(refused->begin(), refused->end(), Square{c, r}) != refused->end();
          if (SquareColour(m, c, r) == kEmpty && !tried && d < best) {
            best = d;
            *target = Square{c, r};
          }
        }
      if (!*target) return false;
    }
    const Square t = **target;
    if (*box == t) {
      *turns = p.BlueTurns();
      p.Press(SDL_CONTROLLER_BUTTON_A);
      return false;
    }
    if (by_stick) {
      const bool across = box->column != t.column;
      const int16_t push = (across ? t.column > box->column : t.row > box->row) ? 30000 : -30000;
      p.Tilt(across ? SDL_CONTROLLER_AXIS_LEFTX : SDL_CONTROLLER_AXIS_LEFTY, push);
    } else if (box->column != t.column) {
      p.Press(t.column > box->column ? SDL_CONTROLLER_BUTTON_DPAD_RIGHT : SDL_CONTROLLER_BUTTON_DPAD_LEFT);
    } else {
      p.Press(t.row > box->row ? SDL_CONTROLLER_BUTTON_DPAD_DOWN : SDL_CONTROLLER_BUTTON_DPAD_UP);
    }
    return false;
  };
}

TEST(DesktopSmokeInner, APadPlaysAndIsPluggedOutAndInMidGame) {
  if (!InsideXvfb()) GTEST_SKIP() << "runs inside the DesktopSmoke test's X server";
  const PadGameDir dir("korvane-pad");
  PadMachine pm(dir.path, /*mouse=*/true);
  auto pad = std::make_unique<VirtualPad>();
  ASSERT_TRUE(pad->Plugged()) << SDL_GetError();
  PadPlayer p(*pad);

  p.Then(ToTheBoardChoice(p));
  // The highlight starts on board 1: two steps right are board 3.
  p.Then(PressWhen(p, InputWanted::Kind::KeyFrom, SDL_CONTROLLER_BUTTON_DPAD_RIGHT));
  p.Then(PressWhen(p, InputWanted::Kind::KeyFrom, SDL_CONTROLLER_BUTTON_DPAD_RIGHT));
  p.Then([](Machine&) { return true; });
  p.Then([](Machine&) {
    KeepWindowPicture("pad-legend.png");  // the legend and the highlight, on view since the first press
    return true;
  });
  p.Then(PressWhen(p, InputWanted::Kind::KeyFrom, SDL_CONTROLLER_BUTTON_A));
  p.Then([&](Machine& m) {
    if (!Wants(m, InputWanted::Kind::Commands)) {
      if (Wants(m, InputWanted::Kind::AnyInput)) p.Press(SDL_CONTROLLER_BUTTON_B);  // the key-wait banner
      return false;
    }
    EXPECT_EQ(m.Facts().first_board, 3);
    EXPECT_TRUE(m.Mouse().Visible());  // mouse play: the pointer is on view
    EXPECT_FALSE(CursorBox(m));
    return true;
  });
  // The first press of the pad, A, hides the pointer and brings up the box: it places nothing.
  p.Then(PressWhen(p, InputWanted::Kind::Commands, SDL_CONTROLLER_BUTTON_A));
  p.Then([&](Machine& m) {
    if (!Wants(m, InputWanted::Kind::Commands)) return false;
    EXPECT_FALSE(m.Mouse().Visible());
    EXPECT_TRUE(CursorBox(m));
    return true;
  });
  Square first, second;
  p.Then(PlaceAPiece(p, &first));
  p.Then([&](Machine&) {
    // Pulled out in the middle of BLUE's turn, and another pad plugged in.
    pad.reset();
    return true;
  });
  p.Then([](Machine&) { return true; });  // the machine sees the pad go
  p.Then([&](Machine&) {
    pad = std::make_unique<VirtualPad>();
    EXPECT_TRUE(pad->Plugged());
    p.UsePad(*pad);
    return true;
  });
  p.Then(PlaceAPiece(p, &second, /*by_stick=*/true));
  p.Then([&](Machine&) {
    EXPECT_NE(second, first);
    return true;
  });
  // Start, and the menu's first entry, SAVE.
  p.Then(PressWhen(p, InputWanted::Kind::Commands, SDL_CONTROLLER_BUTTON_START));
  p.Then([](Machine&) { return true; });
  p.Then([](Machine&) {
    KeepWindowPicture("pad-menu.png");
    return true;
  });
  p.Then(PressWhen(p, InputWanted::Kind::Commands, SDL_CONTROLLER_BUTTON_A));
  // "SAVE GAME? (Y/N)": A is YES.
  p.Then(PressWhen(p, InputWanted::Kind::KeyFrom, SDL_CONTROLLER_BUTTON_A));
  p.Then([&](Machine& m) {
    if (Wants(m, InputWanted::Kind::AnyInput)) p.Press(SDL_CONTROLLER_BUTTON_A);
    if (!Wants(m, InputWanted::Kind::Commands)) return false;
    EXPECT_TRUE(std::filesystem::exists(dir.path / "KORVANE.SAV"));
    return true;
  });
  // Start, one up to QUIT, A, and YES.
  p.Then(PressWhen(p, InputWanted::Kind::Commands, SDL_CONTROLLER_BUTTON_START));
  p.Then(PressWhen(p, InputWanted::Kind::Commands, SDL_CONTROLLER_BUTTON_DPAD_UP));
  p.Then(PressWhen(p, InputWanted::Kind::Commands, SDL_CONTROLLER_BUTTON_A));
  p.Then(PressWhen(p, InputWanted::Kind::KeyFrom, SDL_CONTROLLER_BUTTON_A));
  p.Then([&](Machine& m) {
    if (Wants(m, InputWanted::Kind::AnyInput)) p.Press(SDL_CONTROLLER_BUTTON_X);
    return false;
  });

  EXPECT_EQ(pm.Play(p), 0);
  EXPECT_EQ(p.StepsDone(), 25u) << "the script stopped at its step " << p.StepsDone();
}

TEST(DesktopSmokeInner, AWholeGameByPadAlone) {
  if (!InsideXvfb()) GTEST_SKIP() << "runs inside the DesktopSmoke test's X server";
  const PadGameDir dir("korvane-pad-game");
  // A game of board 3 near its end, saved: BLUE everywhere but the first column, where RED's
  // and GREEN's pieces lie beside six empty squares on which BLUE captures.
  SavedGame near_end{.board_number = 3};
  for (int c = 1; c <= kColumns; ++c)
    for (int r = 1; r <= kRows; ++r) {
      int16_t colour = kBlueColour;
      if (c == 1 && r % 2 == 1) colour = kEmpty;
      if (c == 2) colour = r % 2 == 1 ? kRedColour : kGreenColour;
      near_end.colours[static_cast<size_t>((c - 1) * kRows + (r - 1))] = colour;
    }
  {
    const auto bytes = FormatSavedGame(near_end);
    std::ofstream(dir.path / "KORVANE.SAV", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  PadMachine pm(dir.path, /*mouse=*/false);
  VirtualPad pad;
  ASSERT_TRUE(pad.Plugged()) << SDL_GetError();
  PadPlayer p(pad);

  p.Then(ToTheBoardChoice(p));
  p.Then(PressWhen(p, InputWanted::Kind::KeyFrom, SDL_CONTROLLER_BUTTON_DPAD_DOWN));  // board 5
  p.Then(PressWhen(p, InputWanted::Kind::KeyFrom, SDL_CONTROLLER_BUTTON_DPAD_UP));    // board 1
  p.Then(PressWhen(p, InputWanted::Kind::KeyFrom, SDL_CONTROLLER_BUTTON_DPAD_RIGHT));
  p.Then(PressWhen(p, InputWanted::Kind::KeyFrom, SDL_CONTROLLER_BUTTON_DPAD_RIGHT));  // board 3
  p.Then(PressWhen(p, InputWanted::Kind::KeyFrom, SDL_CONTROLLER_BUTTON_A));
  p.Then([&p](Machine& m) {
    if (Wants(m, InputWanted::Kind::AnyInput)) p.Press(SDL_CONTROLLER_BUTTON_B);  // the key-wait banner
    return Wants(m, InputWanted::Kind::Commands);
  });
  // LOAD from the menu, and YES to "LOAD GAME? (Y/N)".
  p.Then(PressWhen(p, InputWanted::Kind::Commands, SDL_CONTROLLER_BUTTON_START));
  p.Then(PressWhen(p, InputWanted::Kind::Commands, SDL_CONTROLLER_BUTTON_DPAD_DOWN));
  p.Then(PressWhen(p, InputWanted::Kind::Commands, SDL_CONTROLLER_BUTTON_A));
  p.Then(PressWhen(p, InputWanted::Kind::KeyFrom, SDL_CONTROLLER_BUTTON_A));
  // BLUE's turns until the game ends: each a piece placed by the pad.
  auto placer = std::make_shared<PadPlayer::Step>();
  auto square = std::make_shared<Square>();
  *placer = PlaceAPiece(p, square.get());
  p.Then([&p, placer, square](Machine& m) {
    if (p.GamesEnded() > 0) return true;
    if (Wants(m, InputWanted::Kind::AnyInput)) {
      p.Press(SDL_CONTROLLER_BUTTON_B);
      return false;
    }
    if ((*placer)(m)) *placer = PlaceAPiece(p, square.get());
    return false;
  });
  // The end: the initials turned to "ZB" (the game is the board's best), the score board, and
  // NO to another game.
  int initials_pressed = 0;
  p.Then([&](Machine& m) {
    switch (m.InputWantedNow().kind) {
      case InputWanted::Kind::Initials: {
        // Down turns A to Z, right types it, up turns the next A to B, and A types it and ends.
        const SDL_GameControllerButton presses[] = {SDL_CONTROLLER_BUTTON_DPAD_DOWN, SDL_CONTROLLER_BUTTON_DPAD_RIGHT,
                                                    SDL_CONTROLLER_BUTTON_DPAD_UP, SDL_CONTROLLER_BUTTON_A};
        p.Press(presses[initials_pressed++ % 4]);
        return false;
      }
      case InputWanted::Kind::AnyInput:
        p.Press(SDL_CONTROLLER_BUTTON_Y);
        return false;
      case InputWanted::Kind::KeyFrom:
        p.Press(SDL_CONTROLLER_BUTTON_B);
        return false;
      default:
        return false;
    }
  });

  EXPECT_EQ(pm.Play(p), 0);
  EXPECT_EQ(p.GamesEnded(), 1);
  EXPECT_EQ(p.StepsDone(), 12u) << "the script stopped at its step " << p.StepsDone();
  EXPECT_EQ(initials_pressed, 4);
  const auto scores = ReadScoreFileBytes(dir.path);
  EXPECT_NE(scores.find("ZB"), std::string::npos) << "the initials on the score board";
}

}  // namespace
}  // namespace korvane
