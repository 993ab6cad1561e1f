/*
 * Plays a scripted player against the whole game on a headless machine, then reads back what was
 * drawn and sounded. The game directory is filled first, because the machine is built on its path;
 * the builder calls after that only queue steps. Once Run starts the program, the game drives the
 * script: a wait for input takes the front step off the queue, and a wait that finds it empty
 * throws the stop that Run turns into an exit code. The helpers at the end work on page copies and
 * the sound log.
 */
#include "support/scenario.h"

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <memory>

#include "game/program_start.h"
#include "platform/fonts.h"
#include "platform/pcx.h"
#include "platform/png_writer.h"
#include "support/test_sheet.h"

namespace korvane::test {

namespace {

// Plain stand-in pictures for a build that has not drawn the real ones: each region the game
// cuts or shows has its own colour, and the square pictures show their colour everywhere.
std::vector<uint8_t> StandInPicture(std::string_view name) {
  std::vector<uint8_t> pixels(640 * 350, 7);
  // Both corners are inside the filled area, and later fills paint over earlier ones, so the order
  // of the calls matters.
  auto fill = [&](int x1, int y1, int x2, int y2, uint8_t colour) {
    for (int y = y1; y <= y2; ++y)
      for (int x = x1; x <= x2; ++x) pixels[y * 640 + x] = colour;
  };
  if (name == "KORVANE.OV3") {
    fill(0, 0, 639, 349, 1);
    fill(1, 1, 113, 167, 14);
    fill(20, 20, 90, 140, 4);
  } else if (name == "KORVANE.OV1") {
    fill(0, 40, 639, 349, 3);
  } else if (name == "KORVANE.OV0") {
    fill(0, 0, 639, 349, 2);
    fill(100, 100, 500, 250, 15);
  } else {
    const uint8_t squares[16] = {8, 4, 2, 11, 1, 14, 15, 9, 9, 9, 12, 12, 12, 10, 10, 10};
    // Squares are 34 pixels apart and 34 wide, so they touch: c = 0 covers x 43 to 76, c = 15
    // covers 553 to 586.
    for (int c = 0; c < 16; ++c) fill(43 + 34 * c, 58, 76 + 34 * c, 81, squares[c]);
    fill(43, 82, 178, 105, 13);
    fill(43, 106, 178, 129, 3);
    fill(43, 130, 178, 153, 5);
    fill(43, 154, 178, 201, 6);
  }
  return pixels;
}

void WriteBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

GameDir::GameDir(std::string_view leave_out) {
  static std::atomic<int> counter{0};
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : "game";
  // Names of parameterized tests contain slashes. Left in, they would nest directories, and the
  // destructor would remove only the innermost.
  for (char& c : name) {
    if (c == '/') c = '_';
  }
  path_ = std::filesystem::temp_directory_path() /
          ("korvane-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + "-" + name);
  // A process id can come round again; a leftover directory of the same name would make copy_file
  // fail on the existing pictures.
  std::filesystem::remove_all(path_);
  std::filesystem::create_directories(path_);
  for (std::string_view picture : kPictureFileNames) {
    if (picture == leave_out) continue;
    const auto built = BuiltPicturesDir() / picture;
    if (std::filesystem::exists(built)) {
      std::filesystem::copy_file(built, path_ / picture);
    } else {
      const auto pixels = StandInPicture(picture);
      WriteBytes(path_ / picture, EncodePcx(640, 350, pixels));
    }
  }
}

GameDir::~GameDir() {
  std::error_code ignored;
  // The error_code form reports a failed removal without throwing, which a destructor must not do.
  std::filesystem::remove_all(path_, ignored);
}

void GameDir::Touch(std::string_view name) const { std::ofstream(path_ / std::string(name)) << "x"; }

void ScenarioMachine::OnShownPageChanged() {
  if (!record_shows) return;
  PageShown shown;
  shown.cycles = NowCycles();
  shown.page = ShownPage();
  shown.page0 = PageCopy(*this, kPage0);
  shown.page1 = PageCopy(*this, kPage1);
  shows.push_back(std::move(shown));
}

Scenario::Scenario(HeadlessOptions options, std::string_view leave_out)
    : dir_(leave_out), machine_(dir_.Path(), options) {
  // The hook holds `this`, so the scenario has to stay at one address for as long as its machine
  // runs.
  machine_.on_input_wait = [this](HeadlessMachine&) {
    ++waits;
    if (steps_.empty()) throw MachineStop{kScriptEnded};
    // The step leaves the queue before it runs, since a step from Until puts itself back at the
    // front.
    Step step = std::move(steps_.front());
    steps_.pop_front();
    step(machine_);
  };
}

Scenario& Scenario::Then(Step step) {
  steps_.push_back(std::move(step));
  return *this;
}

namespace {
// The scan codes of the keys the game's commands use, as a keyboard sends them.
uint8_t ScanOf(char c) {
  static const std::string_view row_q = "QWERTYUIOP", row_a = "ASDFGHJKL", row_z = "ZXCVBNM";
  const char upper = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
  // The scan code is the row's first code plus the place in the row: 'e' becomes 'E', place 2, so
  // 18. A character found nowhere below gives 0.
  if (auto i = row_q.find(upper); i != std::string_view::npos) return static_cast<uint8_t>(16 + i);
  if (auto i = row_a.find(upper); i != std::string_view::npos) return static_cast<uint8_t>(30 + i);
  if (auto i = row_z.find(upper); i != std::string_view::npos) return static_cast<uint8_t>(44 + i);
  if (c >= '1' && c <= '9') return static_cast<uint8_t>(2 + (c - '1'));
  if (c == '0') return 11;
  if (c == 13) return 28;
  if (c == ' ') return 57;
  return 0;
}
}  // namespace

Scenario& Scenario::Key(char character, uint8_t scan) {
  const uint8_t code = static_cast<uint8_t>(character);
  const uint8_t s = scan != 0 ? scan : ScanOf(character);
  return Then([code, s](ScenarioMachine& m) { m.TypeKey({code, s}); });
}

Scenario& Scenario::Keys(std::string_view characters) {
  for (char c : characters) Key(c);
  return *this;
}

Scenario& Scenario::Arrow(uint8_t scan) {
  return Then([scan](ScenarioMachine& m) { m.TypeKey({0, scan}); });
}

Scenario& Scenario::Click(int x, int y) {
  return Then([x, y](ScenarioMachine& m) {
    m.MovePointer(x, y);
    m.PressButton(0);
  });
}

// The repeating step needs a pointer to itself to queue itself again; `repeats_` owns it on the
// heap, so that pointer holds while the vector grows. `done` is asked first, so `step` may never
// run.
Scenario& Scenario::Until(std::function<bool(ScenarioMachine&)> done, Step step) {
  repeats_.push_back(std::make_unique<Step>());
  Step* repeat = repeats_.back().get();
  *repeat = [this, done, step, repeat](ScenarioMachine& m) {
    if (done(m)) {
      // This wait still needs an action, so the next queued step runs at once instead of at the
      // following wait.
      if (steps_.empty()) throw MachineStop{kScriptEnded};
      Step next = std::move(steps_.front());
      steps_.pop_front();
      next(m);
      return;
    }
    step(m);
    // The front keeps the repetition ahead of the steps queued after it.
    steps_.push_front(*repeat);
  };
  return Then([repeat](ScenarioMachine& m) { (*repeat)(m); });
}

int Scenario::Run() {
  try {
    // Only MachineStop is caught; other exceptions reach the test.
    return ProgramStart(machine_);
  } catch (const MachineStop& stop) {
    return stop.exit_code;
  }
}

std::vector<Sound> SoundsOf(Machine& m) {
  std::vector<Sound> sounds;
  // The reference cast throws std::bad_cast for a machine that is not headless.
  for (const SoundSegment& s : dynamic_cast<HeadlessMachine&>(m).Sounds()) {
    if (s.freq_hz == 0) continue;
    sounds.push_back({s.start_cycles, s.freq_hz, s.duration_ticks, s.is_note, s.music});
  }
  return sounds;
}

int CountTones(Machine& m, double freq_hz, double duration_ticks, int64_t from_cycles, int64_t to_cycles) {
  int n = 0;
  for (const Sound& s : SoundsOf(m)) {
    // The start range is half open, so adjoining ranges never count a tone twice. Frequency must
    // match exactly, duration to within 1e-9 ticks.
    if (!s.is_note && s.freq_hz == freq_hz && std::abs(s.duration_ticks - duration_ticks) < 1e-9 &&
        s.start_cycles >= from_cycles && s.start_cycles < to_cycles) {
      ++n;
    }
  }
  return n;
}

std::vector<uint8_t> PageCopy(const Machine& m, int32_t page) {
  std::vector<uint8_t> out;
  m.Display().CopyPage(page, out);
  return out;
}

bool ShowsTextAtPixel(const std::vector<uint8_t>& page, std::string_view text, int x0, int y0, int foreground,
                      int background, int font_height) {
  const uint8_t* font = FontTable(font_height);
  for (size_t k = 0; k < text.size(); ++k) {
    // A glyph takes `font_height` bytes, one per pixel row: at height 14, 'A' (65) starts at byte
    // 910. The uint8_t cast keeps characters above 127 from giving a negative offset.
    const uint8_t* glyph = font + static_cast<size_t>(static_cast<uint8_t>(text[k])) * font_height;
    for (int r = 0; r < font_height; ++r) {
      for (int c = 0; c < 8; ++c) {
        const int x = x0 + 8 * static_cast<int>(k) + c, y = y0 + r;
        // Pixels off the screen are not compared, so text lying wholly outside counts as shown.
        if (x < 0 || x >= 640 || y < 0 || y >= 350) continue;
        // The highest bit is the leftmost pixel. Background pixels are compared too, so a stray
        // dot within a cell fails the match.
        const int want = (glyph[r] & (0x80 >> c)) ? foreground : background;
        if (At(page, x, y) != want) return false;
      }
    }
  }
  return true;
}

bool ShowsText(const std::vector<uint8_t>& page, std::string_view text, int row, int column, int foreground,
               int background, int font_height) {
  // Rows and columns count from 1: row 25, column 1 at height 14 starts at pixel (0, 336).
  return ShowsTextAtPixel(page, text, (column - 1) * 8, (row - 1) * font_height, foreground, background, font_height);
}

void SaveDocPicture(const std::vector<uint8_t>& page, std::string_view name) {
  // Only on request: an ordinary test run leaves the source tree alone.
  if (std::getenv("KORVANE_WRITE_DOCS") == nullptr) return;
  const auto path = std::filesystem::path(KORVANE_SOURCE_DIR) / "docs" / std::string(name);
  std::filesystem::create_directories(path.parent_path());
  WriteIndexedPng(path, 640, 350, page);
}

}  // namespace korvane::test
