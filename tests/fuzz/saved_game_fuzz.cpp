// KORVANE.SAV on any bytes: a file that reads as a saved game writes back as one that reads the
// same, and that one writes back byte for byte.
#include "fuzz_support.h"
#include "records/saved_game_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace korvane;
  const auto game = ParseSavedGame(fuzz::Bytes(data, size));
  if (!game) return 0;
  FUZZ_CHECK(game->board_number >= 1 && game->board_number <= 7);
  const auto written = FormatSavedGame(*game);
  const auto again = ParseSavedGame(written);
  FUZZ_CHECK(again && *again == *game);
  FUZZ_CHECK(FormatSavedGame(*again) == written);
  return 0;
}
