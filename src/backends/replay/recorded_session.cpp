#include "backends/replay/recorded_session.h"

#include <utility>

#include "backends/replay/recording.h"

namespace korvane {

RecordedSession::RecordedSession(Machine& m, const std::filesystem::path& game_dir, const std::tm& started,
                                 std::string program)
    : m_(m), session_(game_dir, started), recorder_(m, std::move(program)) {
  recorder_.on_game_end = [this](const Recorder& r) {
    game_ended_ = true;
    Save(r.SoFar());
  };
  // Named again with the result as soon as it is known: a session left at the question of
  // another game (a page closed, say) is kept under what it was.
  recorder_.on_result = [this](const Recorder& r) { Save(r.SoFar()); };
}

void RecordedSession::Keep(std::optional<int> exit_code) {
  if (stopped_) return;
  Save(exit_code ? recorder_.Finished(*exit_code) : recorder_.SoFar());
}

void RecordedSession::Stop() {
  if (stopped_) return;
  stopped_ = true;
  recorder_.StopHere();
  Save(recorder_.SoFar());
}

void RecordedSession::Save(const Recording& recording) {
  const std::string text = FormatRecording(recording);
  std::string error;
  if (!session_.Keep(text, m_.Facts().first_board, m_.Facts().last_result, game_ended_, &error) && complain) {
    complain(session_.Folder() / session_.InUse(), error);
  }
  if (after_keep) after_keep(text);
}

}  // namespace korvane
