// The picture loader on any bytes: never a write outside display memory, never a crash. The
// first two bytes place the picture (off the page too).
#include "fuzz_support.h"
#include "platform/display_memory.h"
#include "platform/pcx.h"
#include "platform/types.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static korvane::DisplayMemory memory;
  if (size < 2) return 0;
  const int x = static_cast<int8_t>(data[0]) * 6, y = static_cast<int8_t>(data[1]) * 3;
  const int32_t page = (data[0] & 1) ? korvane::kPage1 : korvane::kPage0;
  const int result = korvane::DecodePcx(korvane::fuzz::Bytes(data + 2, size - 2), memory, page, x, y);
  FUZZ_CHECK(result == 0 || result == -2);
  return 0;
}
