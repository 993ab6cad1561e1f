// The PC the game runs on: display memory and pages, text and fonts, pictures, keyboard,
// mouse, clock and waits, speaker, files. One narrow door: the game reaches the machine only
// through this class. Two machines implement the few hooks at the bottom: the desktop one
// (a real window, paced by the real clock) and the headless one (virtual time, scripted input).
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/display_memory.h"
#include "platform/fnv1a.h"
#include "platform/game_files.h"
#include "platform/input_wanted.h"
#include "platform/keyboard.h"
#include "platform/mouse.h"
#include "platform/pcx.h"
#include "platform/random.h"
#include "platform/speaker.h"
#include "platform/text_screen.h"
#include "platform/types.h"

namespace korvane {

// The moments at which a recording checks that its replay still plays as the game was played.
enum class Moment { BlueTurn, GameEnd };

class Machine {
 public:
  explicit Machine(std::filesystem::path game_dir);
  virtual ~Machine() = default;
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  // ---- Display pages and pictures -------------------------------------------------------
  void SetDrawPage(int32_t page_offset);
  // The page is shown from the next vertical retrace; returns once the switch took effect.
  void ShowPage(int32_t page_offset);
  int32_t DrawPage() const { return draw_page_; }
  int32_t ShownPage() const { return shown_page_; }
  // 0 done, -1 the file cannot be opened, -2 not a picture file. Draws on the draw page; a
  // picture drawn takes kPictureLoadTicks of game time, as the PC's disk did.
  int LoadPicture(std::string_view file_name, int16_t x, int16_t y);
  static constexpr int16_t kPictureLoadTicks = 20;

  // ---- Board graphics: always page 0 ----------------------------------------------------
  uint8_t ReadPixel(int x, int y) const { return display_.Colour(kPage0, x, y); }
  // The pixel ReadPixel(x, y) reads, for spot = SpotOfPixel(x, y).
  static constexpr PixelSpot SpotOfPixel(int x, int y) { return DisplayMemory::SpotOf(kPage0, x, y); }
  uint8_t ReadPixelAt(PixelSpot spot) const { return display_.ColourAt(spot); }
  // Its colour as PlaneBitsOf gives it, for comparing.
  uint32_t ReadPixelPlanesAt(PixelSpot spot) const { return display_.PlaneBitsAt(spot); }
  void WritePixel(int x, int y, int colour);
  void FillRect(int x1, int y1, int x2, int y2, int colour);     // inclusive corners
  void OutlineRect(int x1, int y1, int x2, int y2, int colour);  // one pixel wide
  PieceImage CutImage(int x1, int y1, int x2, int y2) const;     // inclusive corners
  void PutImage(const PieceImage& image, int x, int y);          // replaces the block

  // ---- Text and boxes on the draw page --------------------------------------------------
  void SelectFont8x8();
  void SelectFont8x14();
  void SelectFont8x16();
  void SelectFontOfHeight(int height);  // 8 or 14 those fonts, any other the 8 x 16 one
  int FontHeight() const { return font_height_; }
  // A colour of -1 is transparent. Cells off the page are not drawn.
  void TextAtPixel(std::string_view text, int16_t x, int16_t y, int16_t foreground, int16_t background);
  void TextAtCell(std::string_view text, int16_t row, int16_t column, int16_t foreground, int16_t background);
  void DrawFramedBox(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t border_colour, int16_t fill_colour,
                     int16_t border_height, int16_t border_width);

  // ---- Screen modes and the text screen -------------------------------------------------
  void SetGraphicsMode();  // 640 x 350 x 16; the 8 x 14 font becomes current
  void SetTextMode();      // 80 x 25 colour text
  ScreenMode Mode() const { return mode_; }
  TextScreen& Text() { return text_screen_; }
  const TextScreen& Text() const { return text_screen_; }

  // ---- Keyboard and mouse ----------------------------------------------------------------
  void FlushKeys();
  InputReport PollInput(int16_t mouse_in_use);  // never waits
  std::string WaitKeyFrom(std::string_view allowed);
  int16_t MouseDetect();
  void MouseShow();
  void MouseHide();
  void MouseGetPosition(int16_t& x, int16_t& y) const;
  void MouseSetPosition(int16_t x, int16_t y);
  void MouseConfine(int16_t x_min, int16_t y_min, int16_t x_max, int16_t y_max);
  // The distance the player moved the mouse since the last call (the driver's motion counters).
  void MouseReadMotion(int16_t& dx, int16_t& dy);
  // The game's waits for the player say what they wait for as they begin, and Nothing as they
  // end; the machine is told of each change (OnInputWanted). No rule and no recording reads it.
  void MarkInputWanted(const InputWanted& what);
  const InputWanted& InputWantedNow() const { return input_wanted_; }

  // ---- Clock and waits --------------------------------------------------------------------
  void WaitSeconds(int16_t n);  // n x 18 changes of the tick
  void WaitTicks(int16_t n);    // n changes of the tick
  void WaitLines(int32_t n);    // n display lines
  uint32_t TickCount();         // the clock tick counter
  double TimeOfDaySeconds();    // seconds since midnight, at the resolution of the tick
  double NowTicks() {
    ++clock_reads_;
    return static_cast<double>(NowCycles()) / kCyclesPerTick;
  }

  // ---- Speaker ------------------------------------------------------------------------------
  void Tone(double freq_hz, double duration_ticks);
  void PlayMusic(std::string_view music_string);  // background ("MB") returns at once

  // ---- Files and randomness ---------------------------------------------------------------
  int16_t FileExists(std::string_view file_name);  // -1 when it can be opened, else 0
  GameFiles& Files() { return files_; }
  // Why a file could not be written or was refused: one line on stderr, kept for the tests.
  void ReportError(std::string_view reason);
  // A message of the game's own, word for word, as one line on stderr (also kept for the tests).
  void PrintToStderr(std::string_view line);
  const std::vector<std::string>& ReportedErrors() const { return reported_errors_; }
  Random& Rng() { return random_; }

  // ---- Recording ----------------------------------------------------------------------------
  // The game marks its moments (BLUE's turn begins, a game ends) for the recording's checks.
  void MarkMoment(Moment moment);
  // What the games of this run were, for the name a recording is kept under: the board of
  // each as it begins, and each result as it is decided ("blue-wins"). Nothing the game reads.
  struct GameFacts {
    int first_board = 0;      // 0: no game has begun
    std::string last_result;  // empty: no game has been decided
  };
  void NoteBoard(int board) {
    if (facts_.first_board == 0) facts_.first_board = board;
  }
  void NoteResult(std::string_view result) {
    facts_.last_result = result;
    if (watcher_ != nullptr) watcher_->OnResultNoted(*this);
  }
  const GameFacts& Facts() const { return facts_; }
  // Told around every stretch of time the machine lets pass and at every moment: what comes
  // from outside in a stretch (keys, the mouse, the clock) is all the game ever consumes.
  class Watcher {
   public:
    virtual ~Watcher() = default;
    virtual void BeforeStep(Machine& /*m*/) {}
    // `poll`: an empty poll let the time pass, else a wait until `deadline_cycles`.
    virtual void AfterStep(Machine& /*m*/, bool /*poll*/, int64_t /*deadline_cycles*/) {}
    // The machine stopped the program in the middle of a stretch (window closed, signal).
    virtual void StoppedInStep(Machine& /*m*/) {}
    virtual void OnMoment(Machine& /*m*/, Moment /*moment*/) {}
    // The game read, set, confined or reset the pointer: where it stands now matters.
    virtual void OnPointerUsed(const Machine& /*m*/) {}
    // A game's result was decided (Facts() has it).
    virtual void OnResultNoted(const Machine& /*m*/) {}
  };
  void SetWatcher(Watcher* watcher) { watcher_ = watcher; }
  // A checksum of every sound the game has given so far, with its moment.
  uint64_t SoundHash() const { return sound_hash_.Value(); }

  // ---- The parts, for backends and tests ---------------------------------------------------
  DisplayMemory& Display() { return display_; }
  const DisplayMemory& Display() const { return display_; }
  KeyboardBuffer& Keyboard() { return keyboard_; }
  MouseDriver& Mouse() { return mouse_; }
  const MouseDriver& Mouse() const { return mouse_; }
  Speaker& Sound() { return speaker_; }

  // ---- What each machine provides ------------------------------------------------------------
  // The game clock, in timer cycles (65536 a tick) since the machine started.
  virtual int64_t NowCycles() = 0;
  // The same clock as a watcher reads it: not the game looking at the time (a machine that
  // sleeps until input while the game does not watch the clock tells the two apart).
  virtual int64_t WatchedCycles() { return NowCycles(); }
  // The time of day at cycle 0, in seconds since midnight.
  virtual double StartTimeOfDaySeconds() = 0;

 protected:
  // Let time pass until the clock reaches `cycles`, keeping the machine alive meanwhile.
  virtual void SleepUntil(int64_t cycles) = 0;
  // A poll found no input: let a little time pass (the desktop sleeps until the next event or
  // frame, the headless machine moves its clock and may deliver scripted input).
  virtual void IdlePoll() = 0;
  // Told when something the player sees changed outside display memory.
  virtual void OnModeChanged() {}
  virtual void OnMouseWarped() {}
  virtual void OnShownPageChanged() {}
  // Told when a sound was queued on the speaker; it ends at clock time `end_cycles`.
  virtual void OnSoundQueued(int64_t /*end_cycles*/) {}
  // Told at each of the game's moments (a replay checks itself there).
  virtual void OnMoment(Moment /*moment*/) {}
  // Told when what the game waits for changed: a wait for the player began (or ended, with
  // Kind::Nothing). Time does not pass here and the game reads nothing back.
  virtual void OnInputWanted(const InputWanted& /*what*/) {}
  // The game waits for the player and does nothing else: it polls again and again without
  // looking at the clock or waiting in between, so the ticks that pass change nothing it does
  // until input comes (read in IdlePoll; the idle poll before this one was alike).
  bool OnlyPolling() const { return only_polling_; }

 private:
  // Every stretch of time passes through these two, so a watcher sees each one.
  void PassTimeUntil(int64_t cycles);
  void PassIdleTime();
  void NoteSound(uint64_t what, int64_t end_cycles);
  void WaitTickChanges(int64_t n);
  void NoteEmptyPoll();
  // A loop that polls more often than this in a row is waiting for input; fewer polls (the
  // game discards up to ten typed-ahead keys that way) take no time, as on the PC.
  static constexpr int kPollsBeforeIdle = 10;
  void WriteStderr(std::string_view prefix, std::string_view text);
  void SleepUntilFrameBoundary();
  const PlacedPicture& Placed(const PieceImage& image, int shift);
  const PlacedPicture& PlaceAgain(const PieceImage& image, int shift, size_t home);

  // The square pictures and banners are put thousands of times a game at a few alignments:
  // each is made ready once and used again while its colours keep their stamp.
  struct PlacedCopy {
    const PieceImage* image = nullptr;
    int16_t width = 0, height = 0;
    int16_t shift = 0;             // the alignment asked for (a picture that cannot be placed has none)
    uint64_t stamp = 0;            // of the colours it was made from, when last put
    std::vector<uint8_t> colours;  // what it was made from
    PlacedPicture placed;

    // Made from this image, at this alignment and size (its colours aside).
    bool Holds(const PieceImage& of, int at_shift) const {
      return image == &of && shift == at_shift && width == of.width && height == of.height;
    }
  };
  std::array<PlacedCopy, 256> placed_{};

  DisplayMemory display_;
  PcxMemo pictures_;
  std::vector<uint8_t> picture_file_;  // the last picture file read, its room used again
  TextScreen text_screen_;
  KeyboardBuffer keyboard_;
  MouseDriver mouse_;
  Speaker speaker_;
  GameFiles files_;
  Random random_;
  ScreenMode mode_ = ScreenMode::Text;
  int32_t draw_page_ = kPage0;
  int32_t shown_page_ = kPage0;
  int font_height_ = 14;
  int empty_polls_ = 0;
  // The game's looks at the clock and its waits, counted, and their count at the last idle poll.
  uint64_t clock_reads_ = 0;
  uint64_t clock_reads_at_poll_ = ~0ull;
  bool only_polling_ = false;
  InputWanted input_wanted_;
  std::vector<std::string> reported_errors_;
  GameFacts facts_;
  Watcher* watcher_ = nullptr;
  Fnv1a sound_hash_;
};

// A loop waiting for input polls thousands of times a turn: inline.
inline void Machine::NoteEmptyPoll() {
  if (++empty_polls_ > kPollsBeforeIdle) PassIdleTime();
}

inline InputReport Machine::PollInput(int16_t mouse_in_use) {
  InputReport report;
  if (auto key = keyboard_.Pop()) {
    report.character = key->character;
    report.scan = key->scan;
    // The enhanced keyboard's own cursor keys come as 224; they read like their keypad twins.
    if (report.character == 224 && report.scan != 0) report.character = 0;
  }
  if (mouse_in_use != 0) {
    report.left_presses = mouse_.TakePresses(0);
    report.right_presses = mouse_.TakePresses(1);
  }
  if (report.Any()) {
    empty_polls_ = 0;
  } else {
    NoteEmptyPoll();
  }
  return report;
}

}  // namespace korvane
