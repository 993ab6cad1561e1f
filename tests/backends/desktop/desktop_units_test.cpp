// The desktop machine's pure parts: keys, the command line, the missing pictures' message.
#include <gtest/gtest.h>

#include <unistd.h>
#include <algorithm>
#include <filesystem>
#include <fstream>

#include "backends/desktop/desktop_main.h"
#include "backends/desktop/desktop_options.h"
#include "backends/desktop/key_map.h"
#include "platform/types.h"

namespace korvane {
namespace {

// ---- Keys --------------------------------------------------------------------------------

struct KeyCase {
  SDL_Scancode scancode;
  // The KMOD bits go to TranslateKeyDown as one mask, so a row can combine them, as KMOD_LCTRL |
  // KMOD_RALT does.
  uint16_t mod;
  KeyTranslation::Route route;
  // The expected pair. In Ignore rows both are only filler, since the loop does not compare them.
  uint8_t character, scan;
};

// TranslateKeyDown gets its answer from the scancode and the modifier mask alone, so the table can
// drive it without a window or an event queue.
TEST(KeyMap, PressesBecomeThePcsPairs) {
  using R = KeyTranslation::Route;
  // The same key comes back under different modifiers because the scan code can change with them:
  // F1 is 59 alone and 84 with Shift, Left is 75 alone and 115 with Ctrl. Ctrl+C gives character
  // 3, while Alt+S gives character 0 and keeps the key's own 31. Right Alt keeps a key on the Text
  // route even with left Ctrl held.
  const KeyCase cases[] = {
      {SDL_SCANCODE_RETURN, KMOD_NONE, R::Keystroke, 13, 28},
      {SDL_SCANCODE_KP_ENTER, KMOD_NUM, R::Keystroke, 13, 28},
      {SDL_SCANCODE_ESCAPE, KMOD_NONE, R::Keystroke, 27, 1},
      {SDL_SCANCODE_BACKSPACE, KMOD_NONE, R::Keystroke, 8, 14},
      {SDL_SCANCODE_TAB, KMOD_NONE, R::Keystroke, 9, 15},
      {SDL_SCANCODE_SPACE, KMOD_NONE, R::Keystroke, 32, 57},
      {SDL_SCANCODE_UP, KMOD_NONE, R::Keystroke, 0, 72},
      {SDL_SCANCODE_LEFT, KMOD_NUM, R::Keystroke, 0, 75},
      {SDL_SCANCODE_RIGHT, KMOD_SHIFT, R::Keystroke, 0, 77},
      {SDL_SCANCODE_DOWN, KMOD_NONE, R::Keystroke, 0, 80},
      {SDL_SCANCODE_HOME, KMOD_NONE, R::Keystroke, 0, 71},
      {SDL_SCANCODE_END, KMOD_NONE, R::Keystroke, 0, 79},
      {SDL_SCANCODE_PAGEUP, KMOD_NONE, R::Keystroke, 0, 73},
      {SDL_SCANCODE_PAGEDOWN, KMOD_NONE, R::Keystroke, 0, 81},
      {SDL_SCANCODE_INSERT, KMOD_NONE, R::Keystroke, 0, 82},
      {SDL_SCANCODE_DELETE, KMOD_NONE, R::Keystroke, 0, 83},
      {SDL_SCANCODE_F1, KMOD_NONE, R::Keystroke, 0, 59},
      {SDL_SCANCODE_F10, KMOD_NONE, R::Keystroke, 0, 68},
      {SDL_SCANCODE_F12, KMOD_NONE, R::Keystroke, 0, 134},
      {SDL_SCANCODE_F1, KMOD_LSHIFT, R::Keystroke, 0, 84},
      {SDL_SCANCODE_LEFT, KMOD_LCTRL, R::Keystroke, 0, 115},
      // The keypad: digits with Num Lock, cursor keys without; Shift turns it round.
      {SDL_SCANCODE_KP_4, KMOD_NUM, R::Keystroke, '4', 75},
      {SDL_SCANCODE_KP_4, KMOD_NONE, R::Keystroke, 0, 75},
      {SDL_SCANCODE_KP_4, KMOD_NUM | KMOD_LSHIFT, R::Keystroke, 0, 75},
      {SDL_SCANCODE_KP_8, KMOD_NONE, R::Keystroke, 0, 72},
      {SDL_SCANCODE_KP_0, KMOD_NUM, R::Keystroke, '0', 82},
      {SDL_SCANCODE_KP_PERIOD, KMOD_NONE, R::Keystroke, 0, 83},
      {SDL_SCANCODE_KP_5, KMOD_NONE, R::Ignore, 0, 0},
      {SDL_SCANCODE_KP_PLUS, KMOD_NONE, R::Keystroke, '+', 78},
      // Characters come from the layout's text; the press gives the scan code of its place.
      {SDL_SCANCODE_A, KMOD_NONE, R::Text, 0, 30},
      {SDL_SCANCODE_Q, KMOD_CAPS, R::Text, 0, 16},
      {SDL_SCANCODE_1, KMOD_LSHIFT, R::Text, 0, 2},
      {SDL_SCANCODE_SLASH, KMOD_NONE, R::Text, 0, 53},
      {SDL_SCANCODE_Y, KMOD_RALT, R::Text, 0, 21},  // AltGr types characters
      {SDL_SCANCODE_Q, KMOD_LCTRL | KMOD_RALT, R::Text, 0, 16},
      {SDL_SCANCODE_NONUSHASH, KMOD_NONE, R::Text, 0, 43},  // beside Enter
      {SDL_SCANCODE_S, KMOD_LALT, R::Keystroke, 0, 31},
      {SDL_SCANCODE_C, KMOD_LCTRL, R::Keystroke, 3, 46},
      {SDL_SCANCODE_LSHIFT, KMOD_LSHIFT, R::Ignore, 0, 0},
  };
  for (const auto& c : cases) {
    const KeyTranslation t = TranslateKeyDown(c.scancode, c.mod);
    // Several rows share a scancode, so a failure needs both traces, this one and the mask's, to
    // point to its row.
    SCOPED_TRACE(static_cast<int>(c.scancode));
    SCOPED_TRACE(c.mod);
    EXPECT_EQ(t.route, c.route);
    // An ignored press has no pair to hand on, so only its route is checked.
    if (c.route != KeyTranslation::Route::Ignore) {
      EXPECT_EQ(t.key.character, c.character);
      EXPECT_EQ(t.key.scan, c.scan);
    }
  }
}

// Text passes through two stages: DecodeUtf8 splits the bytes into code points, then
// UnicodeToCp437 looks up each one. The bytes c3 a9 become U+00E9, which becomes 130.
TEST(KeyMap, TypedTextBecomesCodePage437) {
  // An empty list means that nothing at all comes out, not even a substitute character.
  const std::pair<const char*, std::vector<int>> cases[] = {
      {"a", {'a'}},
      {"Z", {'Z'}},
      {"7", {'7'}},
      {"\xc3\xa9", {130}},            // é
      {"\xc3\x9c", {154}},            // Ü
      {"\xc3\x9f", {225}},            // ß
      {"\xe2\x82\xac", {}},           // € is not on the PC
      {"\xc3", {}},                   // cut off
      {"a\xe2\x88\x9e", {'a', 236}},  // ∞
  };
  for (const auto& [utf8, want] : cases) {
    std::vector<int> got;
    // For the lone c3 it makes no difference here whether the decoder drops it or hands on a code
    // point without a match: both leave the list empty.
    for (char32_t c : DecodeUtf8(utf8)) {
      // A code point with no place in the code page gives no value and is skipped, while its
      // neighbours stay in order.
      if (auto pc = UnicodeToCp437(c)) got.push_back(*pc);
    }
    EXPECT_EQ(got, want) << utf8;
  }
}

// ---- Command line and pictures folder ------------------------------------------------------------

TEST(DesktopOptions, ParsesEveryOptionAndRefusesBadOnes) {
  using A = ParsedCommandLine::Action;
  // The list starts at the first option, without the program's name. Taking a vector by value lets
  // a braced list, even an empty one, be passed directly.
  auto parse = [](std::vector<std::string> a) { return ParseDesktopCommandLine(a); };
  // Both spellings are mixed on one line: the value as the next argument, and the value after an
  // equals sign.
  const auto all = parse({"--dir", "/tmp/g", "--aspect", "square", "--scale", "3", "--fullscreen", "--no-mouse",
                          "--speaker=raw", "--volume", "0", "--record", "/tmp/g/a.krec"});
  // Stops the test here on a refusal, since the options below count only for a line that parsed.
  ASSERT_EQ(all.action, A::Run);
  EXPECT_EQ(all.options.game_dir, "/tmp/g");
  EXPECT_EQ(all.options.aspect, Aspect::Square);
  EXPECT_EQ(all.options.scale, 3);
  EXPECT_TRUE(all.options.fullscreen);
  EXPECT_FALSE(all.options.mouse);
  EXPECT_EQ(all.options.speaker, SpeakerModel::Raw);
  // Zero is a real volume and must not be mistaken for an option left out, which gives 50.
  EXPECT_EQ(all.options.volume, 0);
  EXPECT_EQ(parse({"--renderer", "software"}).options.renderer, RendererChoice::Software);
  EXPECT_EQ(parse({"--renderer=accelerated"}).options.renderer, RendererChoice::Accelerated);
  EXPECT_EQ(parse({"--renderer", "auto"}).options.renderer, RendererChoice::Auto);
  EXPECT_EQ(all.options.record_file, "/tmp/g/a.krec");
  EXPECT_EQ(parse({"--replay=last-game.krec"}).options.replay_file, "last-game.krec");
  // No arguments at all is a valid start, and it shows the defaults.
  const auto plain = parse({});
  EXPECT_EQ(plain.options.renderer, RendererChoice::Auto);
  EXPECT_EQ(plain.action, A::Run);
  EXPECT_EQ(plain.options.volume, 50);
  EXPECT_EQ(plain.options.aspect, Aspect::FourThree);
  EXPECT_EQ(parse({"--help"}).action, A::Help);
  EXPECT_EQ(parse({"--version"}).action, A::Version);
  // The refusals cover numbers out of range (101, 0), a number with a tail (2x), unknown words, a
  // value missing at the end of the line or after the equals sign, a value given to a plain
  // switch, and a bare file name.
  for (const auto& bad :
       std::vector<std::vector<std::string>>{{"--frobnicate"},
                                             {"--volume", "101"},
                                             {"--volume"},
                                             {"--scale", "0"},
                                             {"--scale", "2x"},
                                             {"--aspect", "wide"},
                                             {"--speaker", "loud"},
                                             {"--renderer", "opengl"},
                                             {"--renderer"},
                                             {"--fullscreen=yes"},
                                             {"game.sav"},
                                             // The measurements live in korvane_desktop_bench, not in the game.
                                             {"--pacing-test", "5"},
                                             {"--sound-test", "5"},
                                             {"--record"},
                                             {"--replay"},
                                             {"--replay="}}) {
    // Each row needs at least one argument, because the failure message reads the first.
    EXPECT_EQ(parse(bad).action, A::Error) << bad[0];
  }
  for (const char* option : {"--dir", "--aspect", "--scale", "--fullscreen", "--no-mouse", "--speaker", "--volume",
                             "--renderer", "--palette", "--help", "--version", "--headless", "--script", "--out",
                             "--clock", "--max-ticks", "--record", "--replay", "--animation"}) {
    // A plain substring search: the option's name must appear, while the wording and order of the
    // help stay free.
    EXPECT_NE(UsageText().find(option), std::string::npos) << option;
  }
}

TEST(DesktopOptions, SpeedOptionAndItsSteps) {
  using A = ParsedCommandLine::Action;
  EXPECT_EQ(ParseDesktopCommandLine({}).options.speed_percent, 100);
  EXPECT_EQ(ParseDesktopCommandLine({"--speed", "200"}).options.speed_percent, 200);
  EXPECT_EQ(ParseDesktopCommandLine({"--speed=25"}).options.speed_percent, 25);
  // 24 and 401 lie just outside the range; 25 is accepted above.
  for (const char* bad : {"24", "401", "fast", "", "150%"}) {
    const auto cl = ParseDesktopCommandLine({"--speed", bad});
    EXPECT_EQ(cl.action, A::Error) << bad;
    // The message must name the option as well as refuse the value.
    EXPECT_NE(cl.error.find("--speed"), std::string::npos) << cl.error;
  }
  EXPECT_NE(UsageText().find("--speed"), std::string::npos);
  // The steps are 25, 50, 75, 100, 150, 200, 300 and 400, and both ends hold. A speed between
  // steps goes to the nearest step in the direction asked: 125 goes up to 150 or down to 100. From
  // 800 either direction lands on 400.
  struct Step {
    int from, direction, to;
  } steps[] = {{100, 1, 150}, {150, 1, 200}, {200, 1, 300}, {300, 1, 400}, {400, 1, 400},  {800, 1, 400}, {100, -1, 75},
               {75, -1, 50},  {50, -1, 25},  {25, -1, 25},  {125, 1, 150}, {125, -1, 100}, {800, -1, 400}};
  for (const Step& st : steps) EXPECT_EQ(SpeedStep(st.from, st.direction), st.to) << st.from << " " << st.direction;
}

TEST(DesktopOptions, ABadStartNamesTheOptionInOneLineAndPointsToTheHelp) {
  const auto cl = ParseDesktopCommandLine({"--frobnicate"});
  const std::string text = BadStartText(cl.error);
  // The whole text is compared, so a change to the parser's error or to the words BadStartText
  // puts around it fails here.
  EXPECT_EQ(text, "korvane: unknown option '--frobnicate'\nTry 'korvane --help' for more information.\n");
  EXPECT_EQ(text.find("Usage"), std::string::npos);
  // --help lists the game's own keys as well as the window's.
  for (const char* key : {"arrows, Enter", "P / B", "U ", "V / L", "C ", "S ", "N / Q", "Ctrl+F11 / Ctrl+F12"}) {
    // The keys are matched with their spacing, so regrouping them in the help means changing this
    // list too.
    EXPECT_NE(UsageText().find(key), std::string::npos) << key;
  }
}

TEST(DesktopMain, MissingPicturesNameTheFolderAndTheWayOut) {
  // The process id keeps two runs at the same time out of each other's folder.
  const auto dir = std::filesystem::temp_directory_path() / ("korvane-missing-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  // One byte is enough, as the check goes by the files being there and not by what they hold. Each
  // temporary stream closes at the end of its statement, before the folder is looked at.
  for (const char* name : {"KORVANE.OV0", "KORVANE.OV2", "KORVANE.OV3"}) std::ofstream(dir / name) << "x";
  const std::string text = MissingPicturesText(dir);
  EXPECT_NE(text.find(dir.string()), std::string::npos) << text;
  EXPECT_NE(text.find("KORVANE.OV1"), std::string::npos) << text;
  EXPECT_EQ(text.find("KORVANE.OV0"), std::string::npos) << text;
  EXPECT_NE(text.find("./play"), std::string::npos) << text;
  EXPECT_NE(text.find("--dir"), std::string::npos) << text;
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1);
  // With the fourth file added the same call must return an empty text, so the folder has to be
  // looked at afresh each time.
  std::ofstream(dir / "KORVANE.OV1") << "x";
  EXPECT_EQ(MissingPicturesText(dir), "");
  // The checks above are EXPECTs, which carry on after a failure; an ASSERT among them would
  // return early and leave the folder behind.
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace korvane
