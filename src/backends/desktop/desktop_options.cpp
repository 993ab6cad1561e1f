#include "backends/desktop/desktop_options.h"

#include <cstdint>
#include <iterator>
#include <optional>

#include "platform/strings.h"

namespace korvane {

std::optional<int> WholeNumber(std::string_view text, int min, int max) {
  int64_t value = 0;
  if (!ReadWholeNumber(text, min, max, value)) return std::nullopt;
  return static_cast<int>(value);
}

int SpeedStep(int percent, int direction) {
  constexpr int kSteps[] = {25, 50, 75, 100, 150, 200, 300, 400};
  if (direction > 0) {
    for (int step : kSteps)
      if (step > percent) return step;
    return kSteps[std::size(kSteps) - 1];
  }
  for (auto it = std::rbegin(kSteps); it != std::rend(kSteps); ++it)
    if (*it < percent) return *it;
  return kSteps[0];
}

std::string UsageText() {
  return "Usage: korvane [OPTION]...\n"
         "Play KORVANE: BLUE against RED and GREEN on a 16 x 11 board.\n"
         "\n"
         "Window and sound:\n"
         "  --dir DIR            game directory with the pictures, scores and saved game\n"
         "                       (default: ~/.local/share/korvane, or $XDG_DATA_HOME/korvane)\n"
         "  --aspect 4:3|square  picture shape: as on the 4:3 monitor (default) or square pixels\n"
         "  --scale N            open the window at N times 640 x 480 (default: the largest\n"
         "                       whole N that fits the desktop)\n"
         "  --fullscreen         start in fullscreen\n"
         "  --no-mouse           play with the keyboard only\n"
         "  --speaker filtered|raw\n"
         "                       speaker sound softened like a real speaker (default) or raw\n"
         "  --volume N           sound volume 0..100 (default 50)\n"
         "  --palette classic|contrast\n"
         "                       the colours: the EGA's own (default), or a set in which BLUE,\n"
         "                       RED and GREEN stay far apart for colour-blind eyes\n"
         "  --renderer auto|software|accelerated\n"
         "                       how the picture is drawn: auto (default) uses the GPU where\n"
         "                       there is one and SDL's software renderer where there is none\n"
         "  --mute               start with the sound muted\n"
         "  --no-config          neither read nor write the settings file\n"
         "                       (~/.config/korvane/korvane.conf, or $XDG_CONFIG_HOME/korvane/)\n"
         "  --speed PERCENT      run the game at 25..400 percent of its pace (default 100)\n"
         "  --record FILE        record the game to FILE (default: last-game.krec in the game\n"
         "                       directory; every game is recorded)\n"
         "  --replay FILE        watch a recording: Space pauses, + and - change the speed\n"
         "                       (1x 2x 4x 8x), Esc leaves\n"
         "  --help               show this help and leave\n"
         "  --version            show the version and leave\n"
         "\n"
         "Keys of the game, at BLUE's turn:\n"
         "  arrows, Enter        move the cursor box, place a piece (or click a square)\n"
         "  P / B                show BLUE's legal moves / the best move\n"
         "  U                    undo BLUE's last move\n"
         "  V / L                save the game / load the saved game (before BLUE's first move)\n"
         "  C                    the score board\n"
         "  S                    sound on and off\n"
         "  N / Q                new game / quit\n"
         "\n"
         "Keys of the window:\n"
         "  Alt+Enter, F11       fullscreen on and off\n"
         "  Ctrl+F5              save a screenshot in the pictures folder\n"
         "  Ctrl+F8              sound mute on and off\n"
         "  Ctrl+F11 / Ctrl+F12  slower / faster (25, 50, 75, 100, 150, 200, 300, 400 percent)\n"
         "\n"
         "Automation (no window):\n"
         "  korvane --headless --script FILE [--dir GAMEDIR] [--out OUTDIR]\n"
         "          [--clock HH:MM:SS.cc] [--no-mouse] [--max-ticks N] [--record FILE]\n"
         "  korvane --headless --replay FILE [--script S] [--out OUTDIR] [--animation OUT.gif]\n"
         "  runs the game on a virtual clock from a script of keys, clicks and snapshots, or\n"
         "  replays a recording and checks it.\n";
}

ParsedCommandLine ParseDesktopCommandLine(const std::vector<std::string>& args, const DesktopOptions& start) {
  ParsedCommandLine out;
  out.options = start;
  auto fail = [&](std::string why) {
    out.action = ParsedCommandLine::Action::Error;
    out.error = std::move(why);
    return out;
  };
  for (size_t i = 0; i < args.size(); ++i) {
    std::string name = args[i];
    std::optional<std::string> inline_value;
    if (name.rfind("--", 0) == 0) {
      if (const auto eq = name.find('='); eq != std::string::npos) {
        inline_value = name.substr(eq + 1);
        name.resize(eq);
      }
    }
    const bool takes_value = name == "--dir" || name == "--aspect" || name == "--scale" || name == "--speaker" ||
                             name == "--volume" || name == "--renderer" || name == "--palette" || name == "--speed" ||
                             name == "--record" || name == "--replay";
    std::string value;
    if (takes_value) {
      if (inline_value) {
        value = *inline_value;
      } else if (i + 1 < args.size()) {
        value = args[++i];
      } else {
        return fail("option " + name + " needs a value");
      }
    } else if (inline_value) {
      return fail("option " + name + " takes no value");
    }

    if (name == "--help" || name == "-h") {
      out.action = ParsedCommandLine::Action::Help;
      return out;
    } else if (name == "--version") {
      out.action = ParsedCommandLine::Action::Version;
      return out;
    } else if (name == "--dir") {
      if (value.empty()) return fail("option --dir needs a directory");
      out.options.game_dir = value;
    } else if (name == "--aspect") {
      if (value == "4:3" || value == "4/3" || value == "monitor") {
        out.options.aspect = Aspect::FourThree;
      } else if (value == "square" || value == "1:1") {
        out.options.aspect = Aspect::Square;
      } else {
        return fail("--aspect takes 4:3 or square, not '" + value + "'");
      }
    } else if (name == "--scale") {
      const auto n = WholeNumber(value, 1, 16);
      if (!n) return fail("--scale takes a whole number 1..16, not '" + value + "'");
      out.options.scale = *n;
    } else if (name == "--fullscreen") {
      out.options.fullscreen = true;
    } else if (name == "--no-mouse") {
      out.options.mouse = false;
    } else if (name == "--mute") {
      out.options.muted = true;
    } else if (name == "--no-config") {
      out.use_settings = false;
    } else if (name == "--speaker") {
      if (value == "filtered") {
        out.options.speaker = SpeakerModel::Filtered;
      } else if (value == "raw") {
        out.options.speaker = SpeakerModel::Raw;
      } else {
        return fail("--speaker takes filtered or raw, not '" + value + "'");
      }
    } else if (name == "--record") {
      if (value.empty()) return fail("option --record needs a file");
      out.options.record_file = value;
    } else if (name == "--replay") {
      if (value.empty()) return fail("option --replay needs a recording");
      out.options.replay_file = value;
    } else if (name == "--volume") {
      const auto n = WholeNumber(value, 0, 100);
      if (!n) return fail("--volume takes a whole number 0..100, not '" + value + "'");
      out.options.volume = *n;
    } else if (name == "--speed") {
      const auto n = WholeNumber(value, kMinSpeedPercent, kMaxSpeedPercent);
      if (!n) return fail("--speed takes a whole number 25..400 (percent), not '" + value + "'");
      out.options.speed_percent = *n;
    } else if (name == "--palette") {
      const auto palette = PaletteByName(value);
      if (!palette) return fail("--palette takes classic or contrast, not '" + value + "'");
      out.options.palette = *palette;
    } else if (name == "--renderer") {
      if (value == "auto") {
        out.options.renderer = RendererChoice::Auto;
      } else if (value == "software") {
        out.options.renderer = RendererChoice::Software;
      } else if (value == "accelerated") {
        out.options.renderer = RendererChoice::Accelerated;
      } else {
        return fail("--renderer takes auto, software or accelerated, not '" + value + "'");
      }
    } else {
      return fail("unknown option '" + args[i] + "'");
    }
  }
  return out;
}

}  // namespace korvane
