// korvane.conf on any text: what it says is written by the game as a whole new file that reads
// back the same with nothing to name, and the window's lines written into it once or twice
// give the same file, which reads back with the window as it was left.
#include <fuzzer/FuzzedDataProvider.h>

#include "backends/desktop/settings_file.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace korvane;
  FuzzedDataProvider input(data, size);
  WindowState left;
  left.fullscreen = input.ConsumeBool();
  left.sized = input.ConsumeBool();
  left.width = input.ConsumeIntegralInRange(320, 16384);
  left.height = input.ConsumeIntegralInRange(240, 16384);
  left.placed = left.sized && input.ConsumeBool();
  left.x = input.ConsumeIntegralInRange(-65536, 65536);
  left.y = input.ConsumeIntegralInRange(-65536, 65536);
  const std::string text = input.ConsumeRemainingBytesAsString();

  const ParsedSettings parsed = ParseSettings(text);
  for (const SettingsFault& fault : parsed.faults) FUZZ_CHECK(fault.line >= 1 && !fault.why.empty());
  const std::string whole = SettingsText(parsed.settings);
  const ParsedSettings back = ParseSettings(whole);
  FUZZ_CHECK(back.faults.empty());
  FUZZ_CHECK(back.settings.window == parsed.settings.window || !parsed.settings.window.sized ||
             !parsed.settings.window.placed);
  FUZZ_CHECK(SettingsText(back.settings) == whole);

  const std::string once = WithLeftState(text, {.window = left});
  FUZZ_CHECK(WithLeftState(once, {.window = left}) == once);
  const WindowState read = ParseSettings(once).settings.window;
  FUZZ_CHECK(read.fullscreen == left.fullscreen);
  if (left.sized) FUZZ_CHECK(read.sized && read.width == left.width && read.height == left.height);
  if (left.placed) FUZZ_CHECK(read.placed && read.x == left.x && read.y == left.y);
  return 0;
}
