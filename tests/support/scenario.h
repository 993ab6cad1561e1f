// Scenario helpers: a game directory with the four picture files, a headless machine that
// records every page it shows, and a queue of player actions given whenever the game waits
// for input.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "backends/headless/headless_machine.h"

namespace korvane::test {

// A temporary game directory, removed at the end of the test.
class GameDir {
 public:
  // With the picture files (all four unless one is named to leave out).
  explicit GameDir(std::string_view leave_out = "");
  ~GameDir();
  GameDir(const GameDir&) = delete;
  GameDir& operator=(const GameDir&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  void Touch(std::string_view name) const;

 private:
  std::filesystem::path path_;
};

// One page shown, with both pages as they were at that moment.
struct PageShown {
  int64_t cycles = 0;
  int32_t page = 0;
  std::vector<uint8_t> page0, page1;
  int64_t Tick() const { return cycles / kCyclesPerTick; }
  // The tick in which the game goes on: showing a page returns at the frame after the switch.
  int64_t TickAfter() const {
    const int64_t frame = (cycles * 60) / kPitHz + 1;
    return ((frame * kPitHz + 59) / 60) / kCyclesPerTick;
  }
  const std::vector<uint8_t>& Shown() const { return page == kPage0 ? page0 : page1; }
};

class ScenarioMachine : public HeadlessMachine {
 public:
  using HeadlessMachine::HeadlessMachine;
  std::vector<PageShown> shows;
  bool record_shows = true;
  // Told before every wait of the game, with the clock time the wait runs to.
  std::function<void(ScenarioMachine&, int64_t)> on_sleep;

 protected:
  void OnShownPageChanged() override;
  void SleepUntil(int64_t cycles) override {
    if (on_sleep) on_sleep(*this, cycles);
    HeadlessMachine::SleepUntil(cycles);
  }
};

// The exit code a run gives when the player has nothing more to do.
constexpr int kScriptEnded = 99;

class Scenario {
 public:
  explicit Scenario(HeadlessOptions options = {}, std::string_view leave_out = "");

  using Step = std::function<void(ScenarioMachine&)>;
  // Steps run one at a time, each when the game waits for input; then the run ends.
  Scenario& Then(Step step);
  Scenario& Key(char character, uint8_t scan = 0);
  Scenario& Keys(std::string_view characters);
  Scenario& Arrow(uint8_t scan);  // 72 up, 75 left, 77 right, 80 down
  Scenario& Click(int x, int y);
  // Runs `step` at each wait until `done` holds at a wait; then goes on with the next step.
  Scenario& Until(std::function<bool(ScenarioMachine&)> done, Step step);

  int Run();  // ProgramStart's exit code, or the code the machine stopped with

  ScenarioMachine& M() { return machine_; }
  GameDir& Dir() { return dir_; }
  int waits = 0;  // how often the game waited for input

 private:
  GameDir dir_;
  ScenarioMachine machine_;
  std::deque<Step> steps_;
  std::vector<std::unique_ptr<Step>> repeats_;
};

// Sounds in the log.
struct Sound {
  int64_t start_cycles;
  double freq_hz;
  double duration_ticks;
  bool is_note;
  std::string music;
};
std::vector<Sound> SoundsOf(Machine& m);
int CountTones(Machine& m, double freq_hz, double duration_ticks, int64_t from_cycles = 0,
               int64_t to_cycles = INT64_MAX);

// Whether `text` is drawn at text cell (row, column) in the colours given on `page` (a copy
// of a page, 640 x 350 colour numbers), with a font of `font_height`.
bool ShowsText(const std::vector<uint8_t>& page, std::string_view text, int row, int column, int foreground,
               int background, int font_height);
bool ShowsTextAtPixel(const std::vector<uint8_t>& page, std::string_view text, int x, int y, int foreground,
                      int background, int font_height);
std::vector<uint8_t> PageCopy(const Machine& m, int32_t page);
inline uint8_t At(const std::vector<uint8_t>& page, int x, int y) { return page[y * 640 + x]; }

// Writes a PNG of a page copy into docs/ of the source tree.
void SaveDocPicture(const std::vector<uint8_t>& page, std::string_view name);

}  // namespace korvane::test
