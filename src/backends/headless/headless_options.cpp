// The automation mode's options, read from the command line.
#include "backends/headless/headless_options.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "backends/headless/automation_script.h"
#include "platform/path_text.h"
#include "platform/strings.h"
#include "platform/types.h"

namespace korvane {

namespace {

// "HH:MM:SS.cc" (the hundredths may be left out) as seconds since midnight.
bool ReadClock(std::string_view text, double& seconds) {
  int64_t h = 0, m = 0, s = 0, cc = 0;
  // The length is 8 without hundredths and 11 with them. It must be checked first, because the
  // next line indexes the text at fixed places.
  if (text.size() != 8 && text.size() != 11) return false;
  if (text[2] != ':' || text[5] != ':' || (text.size() == 11 && text[8] != '.')) return false;
  if (!ReadWholeNumber(text.substr(0, 2), 0, 23, h) || !ReadWholeNumber(text.substr(3, 2), 0, 59, m) ||
      !ReadWholeNumber(text.substr(6, 2), 0, 59, s) ||
      (text.size() == 11 && !ReadWholeNumber(text.substr(9, 2), 0, 99, cc))) {
    return false;
  }
  // "01:02:03.50" gives 3600 + 120 + 3 = 3723, plus 50 / 100, so 3723.5. The caller's value is
  // written only here, so a text that is refused leaves it as it was.
  seconds = static_cast<double>(h * 3600 + m * 60 + s) + static_cast<double>(cc) / 100.0;
  return true;
}

}  // namespace

std::string HeadlessUsageText() {
  return "usage: korvane --headless --script FILE [--dir GAMEDIR] [--out OUTDIR] [--clock HH:MM:SS.cc]\n"
         "                [--no-mouse] [--max-ticks N] [--record FILE.krec] [--animation OUT.gif]\n"
         "       korvane --headless --replay FILE.krec [--script FILE] [--dir GAMEDIR] [--out OUTDIR]\n"
         "                [--max-ticks N] [--animation OUT.gif]\n";
}

HeadlessCommandLine ParseHeadlessCommandLine(const std::vector<std::string>& args) {
  HeadlessCommandLine cl;
  AutomationOptions& options = cl.options;
  options.out_dir = ".";
  options.print_status = true;
  // Returns a copy of the result with the action set to Error; the options read before the mistake
  // stay in it.
  auto fail = [&](std::string why) {
    cl.action = HeadlessCommandLine::Action::Error;
    cl.error = std::move(why);
    return cl;
  };
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    std::string v;
    // Takes the next argument whatever it looks like and moves `i` past it, so the loop does not
    // read it as an option: `--script --out` names a script called "--out". At the end of the line
    // it returns false and leaves `out` alone.
    auto value = [&](std::string& out) {
      if (i + 1 >= args.size()) return false;
      out = args[++i];
      return true;
    };
    if (arg == "--headless") {
      continue;
    } else if (arg == "--help" || arg == "-h") {
      // Help ends the reading at once, so mistakes after it go unnoticed, while one before it has
      // already been returned as the error.
      cl.action = HeadlessCommandLine::Action::Help;
      return cl;
    } else if (arg == "--script") {
      if (!value(cl.script_file)) return fail("--script needs a file");
    } else if (arg == "--replay") {
      if (!value(cl.replay_file)) return fail("--replay needs a recording");
    } else if (arg == "--record") {
      if (!value(v) || v.empty()) return fail("--record needs a file");
      options.record_to = PathFromText(v);
    } else if (arg == "--animation") {
      if (!value(v) || v.empty()) return fail("--animation needs a file");
      options.animation = PathFromText(v);
    } else if (arg == "--dir") {
      if (!value(v)) return fail("--dir needs a directory");
      options.game_dir = PathFromText(v);
    } else if (arg == "--out") {
      if (!value(v)) return fail("--out needs a directory");
      options.out_dir = PathFromText(v);
      // Set only when the directory was named, since out_dir has a default and cannot tell the two
      // cases apart.
      options.keep_replay_files = true;
    } else if (arg == "--clock") {
      if (!value(v) || !ReadClock(v, options.machine.start_time_of_day_seconds)) {
        return fail("--clock needs a time of day HH:MM:SS.cc");
      }
    } else if (arg == "--no-mouse") {
      options.machine.mouse = false;
    } else if (arg == "--max-ticks") {
      int64_t n = 0;
      // The upper limit keeps the tick count times kCyclesPerTick within int64_t. Zero is refused
      // as well.
      if (!value(v) || !ReadWholeNumber(v, 1, INT64_MAX / kCyclesPerTick, n)) {
        return fail("--max-ticks needs a number of ticks");
      }
      options.machine.max_ticks = n;
    } else {
      return fail("unknown option " + arg);
    }
  }
  // Checked after the loop, so the order of the two options does not matter.
  if (!options.record_to.empty() && !options.animation.empty()) {
    return fail("--record and --animation go in separate runs (replay the recording for the animation)");
  }
  // An empty file name counts as none given: `--script ""` without a replay ends here.
  if (cl.script_file.empty() && cl.replay_file.empty()) return fail("the automation mode needs --script FILE");
  if (options.out_dir.empty()) options.out_dir = ".";
  return cl;
}

}  // namespace korvane
