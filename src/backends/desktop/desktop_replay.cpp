// The replay in the window: the recording's steps played at the pace they were played (or
// 2, 4, 8 times faster; Space pauses), its input given at their ends, its checkpoints
// compared; the window's own keys still work, the game's keyboard and mouse are not read.
// PgDn, End and Home steer it; its state shows in an overlay of the window's own.
#include <cstdio>
#include <string>
#include <utility>

#include "backends/desktop/desktop_machine.h"

namespace korvane {

namespace {
constexpr auto kLongestReplaySleep = std::chrono::milliseconds(20);
constexpr auto kReplayStateShown = std::chrono::seconds(2);
}  // namespace

void DesktopMachine::PlayRecording(const Recording& recording) {
  replay_ = std::make_unique<ReplayState>(recording, Clock::now());
  start_time_of_day_ = recording.start.time_of_day_seconds;
  Mouse().installed = recording.start.mouse;
  game_now_cycles_ = 0;
  SetReplayPace(1, false);
}

void DesktopMachine::RunReplayTo(int target) {
  if (target > 0) replay_->steering.RunTo(target);
}

void DesktopMachine::ShowReplayState() {
  ReplayState& r = *replay_;
  if (r.over) {
    ShowWindowMessage(ReplayEndText(r.player), Clock::duration::max());
    return;
  }
  if (r.steering.Running()) return;  // shown where it arrives
  const bool paused = r.pace.Stopped();
  ShowWindowMessage(ReplayStateText(r.recording, r.player.Passed(), paused, r.Speed()),
                    paused ? Clock::duration::max() : Clock::duration(kReplayStateShown));
}

void DesktopMachine::SetReplayPace(int speed, bool paused) {
  ReplayState& r = *replay_;
  const auto now = Clock::now();
  r.pace.SetPercent(speed * 100, now);
  r.pace.SetStopped(paused, now);
  std::string title = "KORVANE replay";
  if (r.over) {
    title += r.player.State() == RecordingPlayer::Status::Diverged ? ": diverged" : ": ended";
  } else if (paused) {
    title += ", paused (Space goes on)";
  } else if (speed > 1) {
    title += ' ';  // appended apart: GCC 12 misreads " " + std::string (-Wrestrict)
    title += std::to_string(speed) + "x";
  }
  if (video_.window) SDL_SetWindowTitle(video_.window, title.c_str());
  ShowReplayState();
}

bool DesktopMachine::ReplayQuiet() const {
  return replay_ && (replay_->pace.Stopped() || replay_->Speed() != 1 || replay_->steering.Running());
}

void DesktopMachine::HandleReplayKey(const SDL_KeyboardEvent& key) {
  ReplayState& r = *replay_;
  const SDL_Keycode k = key.keysym.sym;
  // Home acts as it is let go, once pressed in this window: the window opened again for the
  // replay played from its start may be told of the key as still down.
  if (key.type == SDL_KEYUP) {
    if (k != SDLK_HOME || !std::exchange(r.home_pressed, false) || r.over) return;
    throw ReplayRestart{SkipTarget(r.recording, r.player.Passed(), ReplaySkip::GameStart).value_or(0)};
  }
  if (k == SDLK_ESCAPE) throw MachineStop{r.over ? r.exit_code : 0};
  if (key.repeat || r.over) return;
  const bool paused = r.pace.Stopped();
  if (k == SDLK_SPACE) {
    SetReplayPace(r.Speed(), !paused);
  } else if (k == SDLK_PLUS || k == SDLK_EQUALS || k == SDLK_KP_PLUS) {
    SetReplayPace(ReplaySpeedStep(r.Speed(), 1), paused);
  } else if (k == SDLK_MINUS || k == SDLK_KP_MINUS) {
    SetReplayPace(ReplaySpeedStep(r.Speed(), -1), paused);
  } else if (k == SDLK_PAGEDOWN || k == SDLK_END) {
    const ReplaySkip skip = k == SDLK_END ? ReplaySkip::NextGameEnd : ReplaySkip::NextBlueTurn;
    r.steering.RunTo(SkipTarget(r.recording, r.player.Passed(), skip).value_or(kRunToTheEnd));
    ShowWindowMessage(ReplaySkipText(skip), Clock::duration::max());
  } else if (k == SDLK_HOME) {
    r.home_pressed = true;
  }
}

void DesktopMachine::ReplayEnded() {
  ReplayState& r = *replay_;
  if (r.over) return;
  r.over = true;
  const bool diverged = r.player.State() == RecordingPlayer::Status::Diverged;
  r.exit_code = r.player.State() == RecordingPlayer::Status::Matched ? 0 : 3;
  r.steering.Stop();
  std::printf("%s\n", r.player.Message().c_str());
  std::fflush(stdout);
  if (diverged) std::fprintf(stderr, "korvane: %s\n", r.player.Reason().c_str());
  SetReplayPace(1, true);
}

void DesktopMachine::HoldLastPicture() {
  ReplayEnded();
  for (;;) {
    Service(nullptr);
    WaitForEventUntil(Clock::now() + kLongestReplaySleep);
  }
}

void DesktopMachine::ReplayStep(bool poll, int64_t deadline_cycles) {
  ReplayState& r = *replay_;
  if (r.over) HoldLastPicture();
  const auto step = r.player.NextStep(*this, poll, deadline_cycles);
  if (!step) HoldLastPicture();
  // Run on: no pace, the window only kept alive (and shown once a frame).
  if (r.steering.Running()) Service(nullptr);
  while (!r.steering.Running()) {
    const auto due = r.pace.TimeOfCycles(step->clock_after);
    Service(&due);
    const auto now = Clock::now();
    const bool paused = r.pace.Stopped();
    // Pace and pause may change while it waits: when it is due is asked again each time.
    if (!paused && now >= r.pace.TimeOfCycles(step->clock_after)) break;
    auto until = now + kLongestReplaySleep;
    if (!paused) until = std::min(until, due);
    if (PictureWaiting() && !PresentBlocks()) until = std::min(until, NextFrameTime(now));
    WaitForEventUntil(until);
  }
  game_now_cycles_ = step->clock_after;
  if (step->input != nullptr) RecordingPlayer::Deliver(*this, *step->input);
}

void DesktopMachine::OnMoment(Moment moment) {
  if (!replay_ || replay_->over) return;
  ReplayState& r = *replay_;
  r.player.OnMoment(*this, moment);
  if (r.player.State() == RecordingPlayer::Status::Diverged) HoldLastPicture();
  if (r.steering.Passed(r.player.Passed())) {
    // Arrived: the pace takes up from here.
    r.pace.GoOnFrom(game_now_cycles_, Clock::now());
    ShowReplayState();
  }
}

void DesktopMachine::FinishReplay(int exit_code) {
  replay_->player.OnProgramEnded(*this, exit_code);
  HoldLastPicture();
}

}  // namespace korvane
