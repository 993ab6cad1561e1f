// The replay in the page: the recording's steps played at the pace they were played (or 2, 4,
// 8 times faster; paused), its input given at their ends, its checkpoints compared, as in the
// window. The page's controls (web/replay.js) steer it: pause, the speed, PgDn, End and Home;
// its state shows over the picture, drawn by the page, never in display memory.
#include <emscripten.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>

#include "backends/web/web_machine.h"

namespace korvane {

// The page's side of the replay (web/replay.js): Module.korvaneReplay. JavaScript, which the
// C++ formatter must not touch.
// clang-format off
EM_JS(void, korvane_js_replay_show, (const char* text, int forever), {
  Module.korvaneReplay.show(UTF8ToString(text), forever !== 0);
});
EM_JS(void, korvane_js_replay_status, (int passed, int paused, int speed, int over, const char* message,
                                       const char* reason), {
  Module.korvaneReplay.status({ passed, paused: paused !== 0, speed, over: over !== 0,
                                message: UTF8ToString(message), reason: UTF8ToString(reason) });
});
EM_JS(void, korvane_js_replay_again, (int target), { Module.korvaneReplay.again(target); });
// clang-format on

namespace {
constexpr double kRunOnSliceMs = 50;

// The speed of the page's button: 1, 2, 4 or 8.
int ReplaySpeed(int asked) {
  int speed = 1;
  while (speed < kFastestReplay && speed * 2 <= asked) speed *= 2;
  return speed;
}
}  // namespace

void WebMachine::PlayRecording(const Recording& recording) {
  replay_ = std::make_unique<Replay>(recording, Replay::Clock::now());
  start_time_of_day_ = recording.start.time_of_day_seconds;
  Mouse().installed = recording.start.mouse;
  replay_now_cycles_ = 0;
  yielded_at_ms_ = emscripten_get_now();
  SetReplayPace(1, false);
}

void WebMachine::RunReplayTo(int target) {
  if (target <= 0) return;
  replay_->steering.RunTo(target);
  korvane_js_replay_show(ReplaySkipText(ReplaySkip::GameStart).c_str(), 1);
}

int64_t WebMachine::PaceNow() const { return replay_ ? replay_->pace.CyclesAt(Replay::Clock::now()) : game_now_; }

bool WebMachine::ReplayQuiet() const {
  return replay_ && (replay_->pace.Stopped() || replay_->Speed() != 1 || replay_->steering.Running());
}

void WebMachine::ShowReplayState() {
  Replay& r = *replay_;
  const bool paused = r.pace.Stopped();
  korvane_js_replay_status(r.player.Passed(), paused ? 1 : 0, r.Speed(), r.over ? 1 : 0, r.player.Message().c_str(),
                           r.player.Reason().c_str());
  if (r.over) {
    korvane_js_replay_show(ReplayEndText(r.player).c_str(), 1);
  } else if (!r.steering.Running()) {  // shown where it arrives
    korvane_js_replay_show(ReplayStateText(r.recording, r.player.Passed(), paused, r.Speed()).c_str(), paused ? 1 : 0);
  }
}

void WebMachine::SetReplayPace(int speed, bool paused) {
  Replay& r = *replay_;
  const auto now = Replay::Clock::now();
  r.pace.SetPercent(speed * 100, now);
  r.pace.SetStopped(paused, now);
  ShowReplayState();
}

void WebMachine::SteerReplay(ReplayCommand command, int speed) {
  if (!replay_ || replay_->over) return;
  Replay& r = *replay_;
  const bool paused = r.pace.Stopped();
  switch (command) {
    case ReplayCommand::Pause:
      return SetReplayPace(r.Speed(), !paused);
    case ReplayCommand::Speed:
      return SetReplayPace(ReplaySpeed(speed), paused);
    case ReplayCommand::Faster:
      return SetReplayPace(ReplaySpeedStep(r.Speed(), 1), paused);
    case ReplayCommand::Slower:
      return SetReplayPace(ReplaySpeedStep(r.Speed(), -1), paused);
    case ReplayCommand::NextBlueTurn:
    case ReplayCommand::NextGameEnd: {
      const ReplaySkip skip =
          command == ReplayCommand::NextGameEnd ? ReplaySkip::NextGameEnd : ReplaySkip::NextBlueTurn;
      r.steering.RunTo(SkipTarget(r.recording, r.player.Passed(), skip).value_or(kRunToTheEnd));
      korvane_js_replay_show(ReplaySkipText(skip).c_str(), 1);
      return;
    }
    case ReplayCommand::GameStart:
      // The game cannot be taken back: the page plays the recording again from its start.
      korvane_js_replay_again(SkipTarget(r.recording, r.player.Passed(), ReplaySkip::GameStart).value_or(0));
      return;
  }
}

void WebMachine::ReplayEnded() {
  Replay& r = *replay_;
  if (r.over) return;
  r.over = true;
  r.steering.Stop();
  std::printf("%s\n", r.player.Message().c_str());
  if (r.player.State() == RecordingPlayer::Status::Diverged) std::printf("korvane: %s\n", r.player.Reason().c_str());
  std::fflush(stdout);
  SetReplayPace(1, true);
}

void WebMachine::HoldLastPicture() {
  ReplayEnded();
  Present();
  for (;;) {
    Service();
    Yield(shown_.Waiting(*this) ? 1000.0 / kFramesPerSecond : -1);
  }
}

void WebMachine::KeepPageAlive() {
  const double now_ms = emscripten_get_now();
  if (now_ms - yielded_at_ms_ < kRunOnSliceMs) return;
  Service();
  Yield(0);
  yielded_at_ms_ = emscripten_get_now();
}

void WebMachine::ReplayStep(bool poll, int64_t deadline_cycles) {
  Replay& r = *replay_;
  if (r.over) HoldLastPicture();
  const auto step = r.player.NextStep(*this, poll, deadline_cycles);
  if (!step) HoldLastPicture();
  if (r.steering.Running()) KeepPageAlive();
  while (!r.steering.Running()) {
    Service();
    // Pace and pause may change while it waits (the page's controls): asked again each time.
    const auto now = Replay::Clock::now();
    const auto due = r.pace.TimeOfCycles(step->clock_after);
    if (now >= due) break;
    double ms = r.pace.Stopped() ? -1 : std::ceil(std::chrono::duration<double, std::milli>(due - now).count());
    if (shown_.Waiting(*this)) {
      const double frame_ms = 1000.0 / kFramesPerSecond;
      ms = ms < 0 ? frame_ms : std::min(ms, frame_ms);
    }
    Yield(ms);
    yielded_at_ms_ = emscripten_get_now();
  }
  replay_now_cycles_ = step->clock_after;
  if (step->input != nullptr) RecordingPlayer::Deliver(*this, *step->input);
}

void WebMachine::OnMoment(Moment moment) {
  if (!replay_ || replay_->over) return;
  Replay& r = *replay_;
  r.player.OnMoment(*this, moment);
  if (r.player.State() == RecordingPlayer::Status::Diverged) HoldLastPicture();
  if (r.steering.Passed(r.player.Passed())) {
    // Arrived: the pace takes up from here, as it was (paused or not).
    r.pace.GoOnFrom(replay_now_cycles_, Replay::Clock::now());
    ShowReplayState();
  } else {
    korvane_js_replay_status(r.player.Passed(), r.pace.Stopped() ? 1 : 0, r.Speed(), 0, "", "");
  }
}

void WebMachine::FinishReplay(int exit_code) {
  replay_->player.OnProgramEnded(*this, exit_code);
  HoldLastPicture();
}

}  // namespace korvane
