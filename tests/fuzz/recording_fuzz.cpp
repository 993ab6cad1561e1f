// A recording on any text: refused with a line and a reason, or read into a recording that
// writes out as a text which reads back to the same recording, written the same again.
#include "backends/replay/recording.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace korvane;
  const ParsedRecording parsed = ParseRecording(fuzz::Text(data, size));
  if (!parsed.recording) {
    FUZZ_CHECK(parsed.error_line >= 1 && !parsed.error.empty());
    return 0;
  }
  FUZZ_CHECK(parsed.recording->start.files.size() == kRecordedFiles.size());
  const std::string written = FormatRecording(*parsed.recording);
  const ParsedRecording again = ParseRecording(written);
  if (!again.recording) std::fprintf(stderr, "line %d: %s\n", again.error_line, again.error.c_str());
  FUZZ_CHECK(again.recording);
  FUZZ_CHECK(again.recording->start.program == parsed.recording->start.program);
  FUZZ_CHECK(again.recording->entries.size() == parsed.recording->entries.size());
  FUZZ_CHECK(again.recording->cut == parsed.recording->cut);
  FUZZ_CHECK(FormatRecording(*again.recording) == written);
  return 0;
}
