// KORVANE.SCR on any bytes: the records read by their form fit the score board (short
// initials, numbers), write back as a clean file that reads the same with nothing to mend, and
// that one writes back byte for byte. A game counted on top stays clean.
#include "fuzz_support.h"
#include "records/score_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace korvane;
  ScoreFileDamage damage;
  ScoreTable table = ReadScoreRecords(fuzz::Bytes(data, size), &damage);
  for (const ScoreRecord& r : table) {
    FUZZ_CHECK(!r.initials.empty() && r.initials.size() <= 3);
    for (const std::string* field : {&r.best, &r.blue_wins, &r.red_wins, &r.green_wins, &r.ties}) {
      FUZZ_CHECK(!field->empty() && field->size() <= 6);
    }
  }
  const auto written = FormatScoreFile(table);
  ScoreFileDamage none;
  const ScoreTable again = ReadScoreRecords(written, &none);
  FUZZ_CHECK(none.notes.empty() && !none.foreign);
  FUZZ_CHECK(again == table);
  FUZZ_CHECK(FormatScoreFile(again) == written);

  const int board = size > 0 ? 1 + data[0] % kBoardCount : 1;
  const auto result = static_cast<GameResult>(size > 1 ? data[1] % 7 : 1);
  CountResult(table, board, result, size > 2 ? data[2] % 177 : 0);
  ScoreFileDamage counted;
  ReadScoreRecords(FormatScoreFile(table), &counted);
  FUZZ_CHECK(counted.notes.empty());
  return 0;
}
