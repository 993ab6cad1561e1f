// The replay in the window: the recording's steps played at the pace they were played (or
// 2, 4, 8 times faster; Space pauses), its input given at their ends, its checkpoints
// compared; the window's own keys still work, the game's keyboard and mouse are not read.
#include <cstdio>
#include <string>

#include "backends/desktop/desktop_machine.h"

namespace korvane {

namespace {
constexpr auto kLongestReplaySleep = std::chrono::milliseconds(20);
constexpr int kFastestReplay = 8;
}  // namespace

void DesktopMachine::PlayRecording(const Recording& recording) {
  replay_ = std::make_unique<ReplayState>(recording);
  start_time_of_day_ = recording.start.time_of_day_seconds;
  Mouse().installed = recording.start.mouse;
  game_now_cycles_ = 0;
  replay_->anchor_time = Clock::now();
  SetReplayPace(1, false);
}

void DesktopMachine::SetReplayPace(int speed, bool paused) {
  ReplayState& r = *replay_;
  const int64_t now_cycles = PaceNowCycles();
  {
    const std::lock_guard lock(r.pace_mutex);
    r.anchor_cycles = now_cycles;
    r.anchor_time = Clock::now();
    r.speed = speed;
    r.paused = paused;
  }
  std::string title = "KORVANE replay";
  if (r.over) {
    title += r.player.State() == RecordingPlayer::Status::Diverged ? ": diverged" : ": ended";
  } else if (paused) {
    title += ", paused (Space goes on)";
  } else if (speed > 1) {
    title += " " + std::to_string(speed) + "x";
  }
  if (video_.window) SDL_SetWindowTitle(video_.window, title.c_str());
}

bool DesktopMachine::ReplayQuiet() const {
  if (!replay_) return false;
  const std::lock_guard lock(replay_->pace_mutex);
  return replay_->paused || replay_->speed != 1;
}

DesktopMachine::Clock::time_point DesktopMachine::ReplayTimeOf(int64_t cycles) const {
  const std::lock_guard lock(replay_->pace_mutex);
  const int64_t ahead = std::max<int64_t>(0, cycles - replay_->anchor_cycles);
  const int64_t ns = (ahead / kPitHz) * 1'000'000'000 + (ahead % kPitHz) * 1'000'000'000 / kPitHz;
  return replay_->anchor_time +
         std::chrono::duration_cast<Clock::duration>(std::chrono::nanoseconds(ns / replay_->speed));
}

void DesktopMachine::HandleReplayKey(const SDL_KeyboardEvent& key) {
  ReplayState& r = *replay_;
  const SDL_Keycode k = key.keysym.sym;
  if (k == SDLK_ESCAPE) throw MachineStop{r.over ? r.exit_code : 0};
  if (key.repeat || r.over) return;
  if (k == SDLK_SPACE) {
    SetReplayPace(r.speed, !r.paused);
  } else if (k == SDLK_PLUS || k == SDLK_EQUALS || k == SDLK_KP_PLUS) {
    SetReplayPace(std::min(r.speed * 2, kFastestReplay), r.paused);
  } else if (k == SDLK_MINUS || k == SDLK_KP_MINUS) {
    SetReplayPace(std::max(r.speed / 2, 1), r.paused);
  }
}

void DesktopMachine::ReplayEnded() {
  ReplayState& r = *replay_;
  if (r.over) return;
  r.over = true;
  const bool diverged = r.player.State() == RecordingPlayer::Status::Diverged;
  r.exit_code = r.player.State() == RecordingPlayer::Status::Matched ? 0 : 3;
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
  for (;;) {
    const auto due = ReplayTimeOf(step->clock_after);
    Service(&due);
    const auto now = Clock::now();
    bool paused = false;
    {
      const std::lock_guard lock(r.pace_mutex);
      paused = r.paused;
    }
    // Pace and pause may change while it waits: when it is due is asked again each time.
    if (!paused && now >= ReplayTimeOf(step->clock_after)) break;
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
  replay_->player.OnMoment(*this, moment);
  if (replay_->player.State() == RecordingPlayer::Status::Diverged) HoldLastPicture();
}

void DesktopMachine::FinishReplay(int exit_code) {
  replay_->player.OnProgramEnded(*this, exit_code);
  HoldLastPicture();
}

}  // namespace korvane
