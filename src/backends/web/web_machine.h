// The browser machine: the game's PC in a web page. The picture is drawn on a canvas, sharp,
// at the monitor's 4:3 shape; keys and the mouse come from the page's events; the speaker plays
// through Web Audio; the clock is the page's own, and every wait gives the browser its turn
// (the game's flow is suspended and resumed around it) until its moment or the next event.
#pragma once

#include <cstdint>
#include <memory>
#include <functional>
#include <string_view>
#include <vector>

#include "backends/present/picture_layout.h"
#include "backends/present/scaled_clock.h"
#include "backends/present/shown_picture.h"
#include "backends/replay/recording_player.h"
#include "backends/replay/replay_steering.h"
#include "backends/web/web_keys.h"
#include "backends/web/web_sound.h"
#include "platform/machine.h"
#include "platform/presentation_palette.h"

namespace korvane {

struct WebOptions {
  bool mouse = true;  // ?nomouse plays with the keyboard only
  // ?palette=contrast shows the colour numbers in colours a colour-blind player tells apart.
  PaletteChoice palette = PaletteChoice::Classic;
};

class WebMachine : public Machine {
 public:
  WebMachine(std::filesystem::path game_dir, WebOptions options);

  int64_t NowCycles() override;
  int64_t WatchedCycles() override { return game_now_; }
  // The real clock in timer cycles (the pacing figures measure the waits against it).
  int64_t RealCycles() const { return Now(); }
  double StartTimeOfDaySeconds() override { return start_time_of_day_; }

  // What the page reports. `Key` says whether the press was the game's (the page then keeps
  // the browser from acting on it).
  bool Key(std::string_view code, char32_t character, WebKeyModifiers modifiers);
  void Pointer(int canvas_x, int canvas_y);  // in the canvas's device pixels
  void Button(int button, int canvas_x, int canvas_y);
  // A finger on the canvas. On the board at BLUE's turn in mouse play a first tap moves the
  // pointer to the square tapped, a second tap on that square clicks it, and a drag moves
  // the pointer along; a stray tap never places a piece. Anywhere else a touch is a click.
  enum class TouchPhase { Down, Move, Up };
  void Touch(TouchPhase phase, int canvas_x, int canvas_y);
  void Resize(int canvas_w, int canvas_h);
  // The page's events (Key does it itself) reach the game only while it waits, inside one of
  // its steps, where a recording sees what came in: one that comes while the game writes its
  // store is held until the game's next wait.
  void Deliver(std::function<void()> event);
  // What the page asks of the game's own flow (bringing in a file): done at the game's next
  // wait, on the game's side.
  void RunInGame(std::function<void()> task) { held_.push_back(std::move(task)); }
  // Gives what Deliver and RunInGame hold; true when there was some (the machine does it at
  // each wait, the program's end once more).
  bool DeliverHeld();

  // Draws the picture on the page now, changed or not.
  void Present();
  // Presents when the picture changed and a display frame has begun since the last present.
  void Service();

  // ---- A recording played in the page instead of the player's game (web_replay.cpp) ----
  // Its time of day and its mouse, its input at its moments, paced as it was played; the
  // page's keys, mouse and fingers go no further than the replay's controls.
  void PlayRecording(const Recording& recording);
  // Runs the replay on unpaced and silent to checkpoint `target` (a replay played again).
  void RunReplayTo(int target);
  // The program of a replay ended: the last checkpoint is compared, then the last picture
  // stays with how the replay ended.
  [[noreturn]] void FinishReplay(int exit_code);
  // The page's controls: pause and go on, a speed of 1, 2, 4 or 8 (or a step up or down), PgDn,
  // End and Home. Home plays the recording again from its start: the page starts anew,
  // told the checkpoint to run on to.
  enum class ReplayCommand { Pause, Speed, Faster, Slower, NextBlueTurn, NextGameEnd, GameStart };
  void SteerReplay(ReplayCommand command, int speed);

 protected:
  void SleepUntil(int64_t cycles) override;
  void IdlePoll() override;
  void OnModeChanged() override { shown_.Redraw(); }
  void OnMouseWarped() override { shown_.Redraw(); }
  void OnShownPageChanged() override;
  void OnSoundQueued(int64_t end_cycles) override;
  void OnInputWanted(const InputWanted& what) override;
  void OnMoment(Moment moment) override;

 private:
  const Palette& palette_;
  // The real clock, as the machine itself reads it. The game's clock (NowCycles) moves only in
  // the game's steps, as the window's does: a wait ends at its moment exactly, a poll at the
  // next tick or at the input that ended it, so a recording keeps what the game saw.
  int64_t Now() const;
  // A step's end `cycles`, or the real time after a stall of more than a tick (the browser
  // held the page), so that the waits after it do not race to make up for it.
  int64_t CatchUp(int64_t cycles) const;
  int64_t game_now_ = 0;
  PixelRect CurrentPictureRect() const;
  GamePoint CanvasToGame(int canvas_x, int canvas_y) const;
  // A click or tap that stands for a key where the game waits for one (a board's picture at
  // the board choice): pushes the key.
  bool ClickAsKeyPushed(int canvas_x, int canvas_y);
  // The square under a canvas point as column * 32 + row; 0 off the board.
  int SquareUnder(int canvas_x, int canvas_y) const;
  int64_t FrameIndex() const;
  // Gives the browser its turn for up to `ms` milliseconds (below zero: until an event); an
  // event of the page ends it early.
  void Yield(double ms);
  bool waiting_ = false;
  std::vector<std::function<void()>> held_;

  double start_ms_ = 0;
  // The game read the clock since the last idle poll: it may be watching the time pass.
  bool clock_read_ = true;
  double start_time_of_day_ = 0;
  int canvas_w_ = 640, canvas_h_ = 480;

  std::vector<uint8_t> page_colours_;
  std::vector<uint32_t> picture_;
  std::vector<uint8_t> rgba_;

  ShownPicture shown_;  // what the last present showed

  // The finger's play on the board: the square the pointer was put on by the last tap or drag,
  // the square the finger went down on, whether it went down on the pointer's square and
  // whether it has left that square since.
  int touched_square_ = 0;
  int down_square_ = 0;
  bool second_tap_ = false;
  bool dragged_ = false;

  WebSpeakerRenderer speaker_renderer_;

  // ---- The replay (web_replay.cpp) ----
  struct Replay {
    using Clock = ScaledClock::Clock;
    Replay(const Recording& r, Clock::time_point start) : recording(r), player(recording), pace(start) {}
    Recording recording;
    RecordingPlayer player;
    // The recording's time at 1, 2, 4 or 8 times the pace played, or stopped.
    ScaledClock pace;
    ReplaySteering steering;  // PgDn, End, Home
    bool over = false;
    int Speed() const { return pace.Percent() / 100; }
  };
  void ReplayStep(bool poll, int64_t deadline_cycles);
  // Unpaced, the page is given its turn now and then all the same, and shown what stands.
  void KeepPageAlive();
  void SetReplayPace(int speed, bool paused);
  // Tells the page where the replay stands, and shows its state over the picture.
  void ShowReplayState();
  // Silent while paused, faster than 1x or running on.
  bool ReplayQuiet() const;
  // The clock the sounds are timed by: a replay's pace, else the page's clock.
  int64_t PaceNow() const;
  void ReplayEnded();
  [[noreturn]] void HoldLastPicture();
  std::unique_ptr<Replay> replay_;
  int64_t replay_now_cycles_ = 0;  // the game clock of a replay: where its steps have brought it
  double yielded_at_ms_ = 0;
};

}  // namespace korvane
