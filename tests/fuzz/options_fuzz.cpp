// The window's and the automation mode's command lines on any words: an error that says what
// was wrong, or options within their ranges; parsing the same words again changes nothing.
#include <string>
#include <vector>

#include "backends/desktop/desktop_options.h"
#include "backends/headless/headless_options.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace korvane;
  // One argument a line, as a shell would hand them over.
  std::vector<std::string> args;
  const std::string_view text = fuzz::Text(data, size);
  for (size_t at = 0; at < text.size();) {
    const size_t nl = std::min(text.find('\n', at), text.size());
    args.emplace_back(text.substr(at, nl - at));
    at = nl + 1;
  }

  const ParsedCommandLine desktop = ParseDesktopCommandLine(args);
  FUZZ_CHECK((desktop.action == ParsedCommandLine::Action::Error) == !desktop.error.empty());
  if (desktop.action == ParsedCommandLine::Action::Run) {
    const DesktopOptions& o = desktop.options;
    FUZZ_CHECK(o.scale >= 0 && o.scale <= 16);
    FUZZ_CHECK(o.volume >= 0 && o.volume <= 100);
    FUZZ_CHECK(o.speed_percent >= kMinSpeedPercent && o.speed_percent <= kMaxSpeedPercent);
    const ParsedCommandLine again = ParseDesktopCommandLine(args, o);
    FUZZ_CHECK(again.action == desktop.action);
    FUZZ_CHECK(again.options.scale == o.scale && again.options.volume == o.volume &&
               again.options.game_dir == o.game_dir && again.options.replay_file == o.replay_file);
  }

  const HeadlessCommandLine headless = ParseHeadlessCommandLine(args);
  FUZZ_CHECK((headless.action == HeadlessCommandLine::Action::Error) == !headless.error.empty());
  if (headless.action == HeadlessCommandLine::Action::Run) {
    const HeadlessOptions& m = headless.options.machine;
    FUZZ_CHECK(m.max_ticks >= 1 && m.max_ticks <= INT64_MAX / kCyclesPerTick);
    FUZZ_CHECK(m.start_time_of_day_seconds >= 0 && m.start_time_of_day_seconds < 86400);
  }
  return 0;
}
