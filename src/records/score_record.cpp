// Counting a finished game in the score-board file, and every rewrite of that file: the new
// file is written beside the old one and renamed over it, under the game directory's lock so
// that two copies of the game in one directory never lose each other's results.
#include "records/score_record.h"

#include "platform/machine.h"
#include "records/notices.h"
#include "records/records.h"

namespace korvane {

namespace {

const std::string kScoreFile(kScoreFileName);

// "the score board KORVANE.SCR was not changed: " and why.
void ReportNotChanged(Machine& m, const std::string& reason) {
  m.ReportError("the score board " + kScoreFile + " was not changed: " + reason);
}

// The rewrite itself; the caller holds the directory lock. No file yet: the default records,
// written once.
bool RewriteLocked(Game& g, const std::function<void(ScoreTable&)>& change) {
  Machine& m = g.m;
  ScoreTable table;
  if (m.Files().Present(kScoreFileName)) {
    std::string why;
    const auto bytes = m.Files().Read(kScoreFileName, &why, LargestFile::kScoreBoard);
    if (!bytes) {
      // Defaults written over a file that is there but unreadable would lose its records.
      ReportNotChanged(m, "cannot read it: " + why);
      return false;
    }
    ScoreFileDamage damage;
    table = ReadScoreRecords(*bytes, &damage);
    if (damage.foreign && !m.Files().KeepAside(kScoreFileName, kScoreDamagedName, *bytes, &why)) {
      ReportNotChanged(m, "it is no score board, and " + why);
      return false;
    }
    for (const std::string& note : damage.notes) m.ReportError(note);
    if (damage.foreign) m.ReportError("the old " + kScoreFile + " is kept as " + std::string(kScoreDamagedName));
  }
  change(table);
  const auto bytes = FormatScoreFile(table);
  std::string error;
  if (!m.Files().ReplaceAtomically(kScoreFileName, kScoreTempName, bytes, &error)) {
    ReportNotChanged(m, error);
    return false;
  }
  return true;
}

}  // namespace

std::optional<ScoreTable> ReadScoreFile(Game& g) {
  const auto bytes = g.m.Files().Read(kScoreFileName, nullptr, LargestFile::kScoreBoard);
  if (!bytes) return std::nullopt;
  return ReadScoreRecords(*bytes);
}

bool RewriteScoreFile(Game& g, const std::function<void(ScoreTable&)>& change) {
  std::string why;
  const DirectoryLock lock = g.m.Files().LockDirectory(&why);
  if (!lock.Held()) {
    ReportNotChanged(g.m, why);
    return false;
  }
  return RewriteLocked(g, change);
}

void RecordResult(Game& g) {
  g.NewBestGame = 0;
  bool new_best = false;
  const bool stored = RewriteScoreFile(
      g, [&](ScoreTable& table) { new_best = CountResult(table, g.BoardNumber, g.result, g.counts.blue); });
  if (!stored) {
    ShowScoreNotSaved(g);
    return;
  }
  // A best game that could not be counted is not asked for either.
  if (new_best) g.NewBestGame = 1;
}

}  // namespace korvane
