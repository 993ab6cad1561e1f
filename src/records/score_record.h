// Reading and rewriting the score-board file in the game directory.
#pragma once

#include <functional>
#include <optional>

#include "records/score_file.h"
#include "state/game.h"

namespace korvane {

// The seven records as the file holds them; nothing when there is no readable file.
std::optional<ScoreTable> ReadScoreFile(Game& g);

// Reads the file (the default records when there is none), lets `change` change the records
// and puts the new file in place of the old one, all under the game directory's lock. On a
// failure the old file stays, the reason is reported and the result is false.
bool RewriteScoreFile(Game& g, const std::function<void(ScoreTable&)>& change);

}  // namespace korvane
