// The automation script parser on any text: a good script or one error with its line.
#include "backends/headless/automation_script.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const korvane::ParsedScript script = korvane::ParseScript(korvane::fuzz::Text(data, size));
  FUZZ_CHECK(script.ok() == script.error.empty());
  int line = 0;
  for (const korvane::ScriptCommand& command : script.commands) {
    FUZZ_CHECK(command.line >= line);
    line = command.line;
  }
  return 0;
}
