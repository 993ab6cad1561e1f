// Counting a finished game in the score-board file, and every rewrite of that file: the new
// file is written beside the old one and renamed over it, under the game directory's lock so
// that two copies of the game in one directory never lose each other's results.
#include "records/score_record.h"

#include "platform/machine.h"
#include "records/records.h"

namespace korvane {

bool CreateDefaultScoreFile(Game& g) {
  Machine& m = g.m;
  if (m.FileExists(kScoreFileName) != 0) return true;
  if (m.Files().Present(kScoreFileName)) {
    // There but unreadable: defaults written over it would lose every record in it.
    m.ReportError("the score board cannot be read, so it was left as it is");
    return false;
  }
  const auto bytes = DefaultScoreFile();
  std::string error;
  if (!m.Files().ReplaceAtomically(kScoreFileName, kScoreTempName, bytes, &error)) {
    m.ReportError("the score board could not be created: " + error);
    return false;
  }
  return true;
}

std::optional<ScoreTable> ReadScoreFile(Game& g) {
  const auto bytes = g.m.Files().Read(kScoreFileName);
  if (!bytes) return std::nullopt;
  return ParseScoreFile(*bytes);
}

namespace {

// The rewrite itself; the caller holds the directory lock.
bool RewriteLocked(Game& g, const std::function<void(ScoreTable&)>& change) {
  Machine& m = g.m;
  ScoreTable table;
  if (m.FileExists(kScoreFileName) != 0) {
    const auto read = ReadScoreFile(g);
    if (!read) {
      // Writing defaults over a file that is there but unreadable would lose its records.
      m.ReportError("the score board could not be read, so it was not changed");
      return false;
    }
    table = *read;
  } else if (m.Files().Present(kScoreFileName)) {
    m.ReportError("the score board cannot be read, so it was not changed");
    return false;
  }
  change(table);
  const auto bytes = FormatScoreFile(table);
  std::string error;
  if (!m.Files().ReplaceAtomically(kScoreFileName, kScoreTempName, bytes, &error)) {
    m.ReportError("the score board was not changed: " + error);
    return false;
  }
  return true;
}

}  // namespace

bool RewriteScoreFile(Game& g, const std::function<void(ScoreTable&)>& change) {
  const DirectoryLock lock = g.m.Files().LockDirectory();
  return RewriteLocked(g, change);
}

void RecordResult(Game& g) {
  const DirectoryLock lock = g.m.Files().LockDirectory();
  CreateDefaultScoreFile(g);
  g.NewBestGame = 0;
  bool new_best = false;
  const bool stored = RewriteLocked(g, [&](ScoreTable& table) {
    new_best = CountResult(table, g.BoardNumber, g.result, g.counts.blue);
  });
  // A best game that could not be counted is not asked for either.
  if (stored && new_best) g.NewBestGame = 1;
}

}  // namespace korvane
