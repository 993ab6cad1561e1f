// The automation mode: the script, when its input reaches the game, how a run ends, and
// what it writes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "backends/headless/automation_driver.h"
#include "backends/headless/automation_script.h"
#include "backends/headless/headless_main.h"
#include "platform/game_files.h"
#include "platform/input_waits.h"
#include "support/unplain_files.h"

namespace korvane {
namespace {

namespace fs = std::filesystem;

// A file that can't be opened gives an empty string and no exception, so a missing output shows up
// as a failed comparison in the test that reads it.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// mkdtemp replaces the X's in place, so the pattern must be a writable string, and it then holds
// the name of the new directory. The caller has to remove that directory.
fs::path TempDir() {
  std::string pattern = (fs::temp_directory_path() / "korvane-auto-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp");
  return pattern;
}

// Keys that type nothing have character 0 and are told apart by scan code alone. Letter case
// changes the character but not the scan: "a" and "A" are both 30. The keypad shares scans with
// the cursor keys (KP1 and End are both 79) and differs by its character. "\xE0" must come back as
// 224, not as a negative char, and has no scan code.
TEST(KeyFromName, NamesAndCharacters) {
  struct Case {
    const char* name;
    int character, scan;
  } cases[] = {
      {"Enter", 13, 28}, {"Esc", 27, 1},   {"Space", 32, 57}, {"Backspace", 8, 14}, {"Tab", 9, 15},
      {"Up", 0, 72},     {"Down", 0, 80},  {"Left", 0, 75},   {"Right", 0, 77},     {"Home", 0, 71},
      {"End", 0, 79},    {"PgUp", 0, 73},  {"PgDn", 0, 81},   {"Ins", 0, 82},       {"Del", 0, 83},
      {"F1", 0, 59},     {"F10", 0, 68},   {"F11", 0, 133},   {"F12", 0, 134},      {"KP0", '0', 82},
      {"KP1", '1', 79},  {"KP5", '5', 76}, {"KP9", '9', 73},  {"KPEnter", 13, 28},  {"enter", 13, 28},
      {"a", 'a', 30},    {"A", 'A', 30},   {"1", '1', 2},     {"0", '0', 11},       {"q", 'q', 16},
      {"m", 'm', 50},    {"y", 'y', 21},   {"N", 'N', 49},    {"#", '#', 4},        {"?", '?', 53},
      {"\\", '\\', 43},  {"~", '~', 41},   {"\xE0", 224, 0},
  };
  for (const auto& c : cases) {
    const auto key = KeyFromName(c.name);
    ASSERT_TRUE(key.has_value()) << c.name;
    EXPECT_EQ(key->character, c.character) << c.name;
    EXPECT_EQ(key->scan, c.scan) << c.name;
  }
  // A name is either a known key or a single character, so two letters, a function key past F12
  // and an empty name give no key.
  EXPECT_FALSE(KeyFromName("F13").has_value());
  EXPECT_FALSE(KeyFromName("ab").has_value());
  EXPECT_FALSE(KeyFromName("").has_value());
}

TEST(ParseScript, ReadsEveryCommand) {
  const auto script = ParseScript(
      "# a comment\n"
      "\n"
      "   key Enter\r\n"
      "type a b\n"
      "click right 639 349\n"
      "move 0 0\n"
      "keys-now Up 3 KP7\n"
      "idle\n"
      "wait 18\n"
      "shot one\n"
      "shot two page1\n"
      "  # indented comment\n"
      "end\n");
  ASSERT_TRUE(script.ok()) << script.error_line << ": " << script.error;
  using K = ScriptCommand::Kind;
  // One script line can make several commands: "type a b" becomes three Key commands, for a, the
  // blank and b. That is why the eleven lines that hold commands... give their kinds in this
  // longer list, where Click is at index 4.
  const std::vector<K> kinds = {K::Key,     K::Key,  K::Key,  K::Key,  K::Click, K::Move,
                                K::KeysNow, K::Idle, K::Wait, K::Shot, K::Shot,  K::End};
  ASSERT_EQ(script.commands.size(), kinds.size());
  for (size_t i = 0; i < kinds.size(); ++i) EXPECT_EQ(script.commands[i].kind, kinds[i]) << i;
  EXPECT_EQ(script.commands[0].line, 3);
  EXPECT_EQ(script.commands[2].keys[0].character, ' ');  // type keeps its blanks
  EXPECT_EQ(script.commands[3].line, 4);
  // Button 1 is the right one.
  EXPECT_EQ(script.commands[4].button, 1);
  EXPECT_EQ(script.commands[4].x, 639);
  EXPECT_EQ(script.commands[6].keys.size(), 3u);
  EXPECT_EQ(script.commands[8].ticks, 18);
  // A shot that names no source takes the shown screen.
  EXPECT_EQ(script.commands[9].shot, ShotKind::Shown);
  EXPECT_EQ(script.commands[10].shot, ShotKind::Page1);
}

// The coordinate cases sit one step outside the 640 x 350 screen: x = 640 and y = 350 are refused,
// while 639 and 349 pass in the test above. Shot names become file names in the output directory,
// so a slash in one is an error. Commands are case-sensitive, unlike key names: "Key a" is
// unknown.
TEST(ParseScript, BadLinesGiveTheirNumberAndReason) {
  struct Case {
    const char* script;
    int line;
    const char* reason_part;
  } cases[] = {
      {"idle\njump\n", 2, "unknown command \"jump\""},
      {"key Foo", 1, "unknown key \"Foo\""},
      {"key", 1, "key takes"},
      {"key a b", 1, "key takes"},
      {"type", 1, "type needs"},
      {"click middle 1 1", 1, "left or right"},
      {"click left 640 1", 1, "x must"},
      {"click left 1 350", 1, "y must"},
      {"click left 1", 1, "click takes"},
      {"move -1 0", 1, "x must"},
      {"move 1 1x", 1, "y must"},
      {"\n\nwait -1", 3, "wait takes"},
      {"wait", 1, "wait takes"},
      {"wait 1.5", 1, "wait takes"},
      {"shot", 1, "shot takes"},
      {"shot ../x", 1, "name"},
      {"shot a/b", 1, "name"},
      {"shot a page2", 1, "page2"},
      {"keys-now", 1, "keys-now takes"},
      {"keys-now a Nope", 1, "unknown key \"Nope\""},
      {"idle now", 1, "idle takes"},
      {"end 1", 1, "end takes"},
      {"Key a", 1, "unknown command"},
  };
  for (const auto& c : cases) {
    const auto script = ParseScript(c.script);
    EXPECT_EQ(script.error_line, c.line) << c.script;
    EXPECT_NE(script.error.find(c.reason_part), std::string::npos) << c.script << " -> " << script.error;
    // One bad line drops the whole script, even the good "idle" before "jump", so a caller can't
    // run the first half of it by mistake.
    EXPECT_TRUE(script.commands.empty());
  }
}

// A game stand-in that records every keystroke and click it polls, with the tick it saw it
// at, and leaves with code 5 on the Q key.
struct Recorder {
  // The position is the one read just after the poll that reported the input, which is how a mouse
  // move becomes visible here at all.
  struct Event {
    double tick;
    InputReport input;
    int16_t x, y;
  };
  std::vector<Event> events;
  // The returned program holds a pointer to this Recorder, so the Recorder must outlive the run.
  Program program() {
    return [this](Machine& m) {
      m.MouseDetect();
      for (;;) {
        const InputReport r = m.PollInput(-1);
        // Empty polls are not recorded. The loop has no exit of its own besides q: any other run
        // leaves it through the stop that the machine throws out of a call.
        if (!r.Any()) continue;
        int16_t x = 0, y = 0;
        m.MouseGetPosition(x, y);
        events.push_back({m.NowTicks(), r, x, y});
        if (r.character == 'q') return 5;
      }
    };
  }
};

// The script makes seven inputs, since "type Hi" is two keys, but six events.
TEST(RunAutomation, InputReachesTheGameAtItsWaitsForInput) {
  Recorder recorder;
  const auto run =
      RunAutomation({}, "key a\ntype Hi\nclick left 100 200\nmove 5 6\nkey Up\nkey q\n", recorder.program());
  EXPECT_EQ(run.end, RunEnd::ProgramExited) << run.status;
  EXPECT_EQ(run.exit_code, 5);
  EXPECT_EQ(run.status, "program exited with code 5");
  ASSERT_EQ(recorder.events.size(), 6u);  // the move alone is no input the poll reports
  EXPECT_EQ(recorder.events[0].input.character, 'a');
  EXPECT_EQ(recorder.events[0].input.scan, 30);
  EXPECT_EQ(recorder.events[1].input.character, 'H');
  EXPECT_EQ(recorder.events[2].input.character, 'i');
  EXPECT_EQ(recorder.events[3].input.left_presses, 1);
  EXPECT_EQ(recorder.events[3].x, 100);
  EXPECT_EQ(recorder.events[3].y, 200);
  EXPECT_EQ(recorder.events[4].input.scan, 72);
  // The Up key carries position 5, 6, which proves that the move was carried out before it
  // although no event reported it.
  EXPECT_EQ(recorder.events[4].x, 5);
  EXPECT_EQ(recorder.events[4].y, 6);
  // Each comes after the game has polled 100 ms more: one wait for input each (the move too).
  for (size_t i = 0; i < recorder.events.size(); ++i) {
    const double wait_ticks = 0.1 * kTicksPerSecond;
    // The move uses up a wait without leaving an event, so events from index 4 on come one wait
    // later. For i = 4 there are five waits before it, and Up is due after the sixth, at about 6 x
    // 1.82 = 10.9 ticks.
    const int waits_before = static_cast<int>(i) + (i >= 4 ? 1 : 0);
    EXPECT_NEAR(recorder.events[i].tick, (waits_before + 1) * wait_ticks, 0.05) << i;
  }
}

TEST(RunAutomation, KeysNowAreTypedAheadAtOnce) {
  Recorder recorder;
  const auto run = RunAutomation({}, "keys-now a b q\n", recorder.program());
  EXPECT_EQ(run.exit_code, 5) << run.status;
  ASSERT_EQ(recorder.events.size(), 3u);
  // The third key is still read at tick 0, so no wait for input passed between the keys, unlike
  // with three separate key commands.
  EXPECT_EQ(recorder.events[2].tick, 0.0);
  // The keyboard buffer holds 15: the 16th and later are lost as on the PC.
  Recorder full;
  // Of the 17 keys typed ahead, the buffer keeps 1 to 9, 0 and 1 to 5; the 6 and the first q are
  // lost. The program therefore goes on until the separate "key q", which makes 15 + 1 = 16
  // events.
  const auto overflow = RunAutomation({}, "keys-now 1 2 3 4 5 6 7 8 9 0 1 2 3 4 5 6 q\nkey q\n", full.program());
  EXPECT_EQ(full.events.size(), 16u) << overflow.status;
}

TEST(RunAutomation, AScriptThatRunsOutLetsItsLastKeyWork) {
  Recorder recorder;
  // The q is the last command, so ending the run as soon as the script is used up would give
  // ScriptEnded here instead of the program's code 5.
  const auto quits = RunAutomation({}, "wait 40\nkey q\n", recorder.program());
  EXPECT_EQ(quits.end, RunEnd::ProgramExited);
  EXPECT_EQ(quits.exit_code, 5);

  Recorder idle;
  // The Recorder does not leave on a, so here it is the script's end that stops the run, with exit
  // code 0.
  const auto ends = RunAutomation({}, "key a\n", idle.program());
  EXPECT_EQ(ends.end, RunEnd::ScriptEnded);
  EXPECT_EQ(ends.exit_code, 0);
  ASSERT_EQ(idle.events.size(), 1u);  // the key was seen before the run ended
  // rfind from position 0 is a test for a prefix; the tick itself is left open.
  EXPECT_EQ(ends.status.rfind("script ended at tick ", 0), 0u) << ends.status;
}

TEST(RunAutomation, EndStopsAtOnce) {
  bool ran = false;
  // An "end" before any wait takes effect before the program is started, so the program is never
  // called and the "key q" behind it is never used.
  const auto before = RunAutomation({}, "end\nkey q\n", [&](Machine&) {
    ran = true;
    return 9;
  });
  EXPECT_EQ(before.end, RunEnd::ScriptEnded);
  EXPECT_FALSE(ran);
  EXPECT_EQ(before.status, "script ended at tick 0.00");

  // Here "end" falls inside a single 100-second wait. The run must break off at tick 30 and not
  // when the wait is over, and the program's 9 is never returned.
  const auto later = RunAutomation({}, "wait 30\nend\n", [](Machine& m) {
    m.WaitSeconds(100);
    return 9;
  });
  EXPECT_EQ(later.end, RunEnd::ScriptEnded);
  EXPECT_EQ(later.exit_code, 0);
  EXPECT_EQ(later.status, "script ended at tick 30.00");
}

TEST(RunAutomation, WaitEndsInsideALongGameWaitAndShotsTakeTheScreenThere) {
  // The game draws a new colour at every second; the shot at tick 40 sees the second one.
  const auto run = RunAutomation({}, "wait 40\nshot mid page0\nwait 0\nshot same page0\nend\n", [](Machine& m) {
    m.SetGraphicsMode();
    for (int colour = 1; colour < 10; ++colour) {
      m.FillRect(0, 0, 639, 349, colour);
      m.WaitSeconds(1);
    }
    return 0;
  });
  ASSERT_EQ(run.end, RunEnd::ScriptEnded) << run.status;
  const Shot* mid = run.FindShot("mid");
  ASSERT_NE(mid, nullptr);
  EXPECT_EQ(mid->at_ticks, 40.0);
  // A second of waiting is 18 ticks, so colour 1 is drawn at tick 0, colour 2 at 18 and colour 3
  // at 36. At tick 40 the page is filled with 3.
  EXPECT_EQ(mid->pixels.at(0), 3);
  EXPECT_EQ(run.FindShot("same")->at_ticks, 40.0);
}

TEST(RunAutomation, TheTimeLimitEndsARunThatNeverWaitsForInput) {
  AutomationOptions options;
  options.machine.max_ticks = 500;
  const auto run = RunAutomation(options, "idle\n", [](Machine& m) {
    // The program never polls, so "idle" is never satisfied and the tick limit is what ends the
    // run. Each turn must wait, or game time would stand still and the limit would never be
    // reached.
    for (;;) m.WaitTicks(1);
    return 0;
  });
  EXPECT_EQ(run.end, RunEnd::TimeLimit);
  EXPECT_NE(run.exit_code, 0);
  EXPECT_EQ(run.end_ticks, 500.0);
  EXPECT_EQ(run.status, "game time passed 500 ticks (--max-ticks) at tick 500.00");
}

TEST(RunAutomation, ASignalEndsTheRunCleanly) {
  // The machine gets only a pointer to this value, so it has to live as long as the run.
  std::atomic<int> signal{0};
  AutomationOptions options;
  options.machine.stop_signal = &signal;
  const auto run = RunAutomation(options, "wait 1000\n", [&](Machine& m) {
    m.WaitTicks(10);
    signal = SIGTERM;  // as the handler would
    // The signal is noticed at this wait before the clock moves on, which is why the run ends at
    // tick 10 and not at 20.
    m.WaitTicks(10);
    return 0;
  });
  EXPECT_EQ(run.end, RunEnd::Signal);
  // This is the shell's convention for a process ended by a signal: 128 plus the signal number.
  EXPECT_EQ(run.exit_code, 128 + SIGTERM);
  EXPECT_EQ(run.end_ticks, 10.0);
}

TEST(RunAutomation, AProgramThatKeepsGoingAfterTheStopStillEndsTheRun) {
  // A program that catches the machine's stop and returns its own code: the reason stays.
  const auto run = RunAutomation({}, "wait 5\nend\n", [](Machine& m) {
    try {
      m.WaitSeconds(10);
    } catch (const MachineStop&) {
      // The stop is an ordinary C++ exception, so a program can swallow it. The 42 must be
      // dropped: the run already has its reason and its exit code 0.
      return 42;
    }
    return 0;
  });
  EXPECT_EQ(run.end, RunEnd::ScriptEnded);
  EXPECT_EQ(run.exit_code, 0);
}

TEST(RunAutomation, ABadScriptRunsNothing) {
  bool ran = false;
  const auto run = RunAutomation({}, "idle\nidle\nfly away\n", [&](Machine&) {
    ran = true;
    return 0;
  });
  EXPECT_FALSE(ran);
  EXPECT_EQ(run.end, RunEnd::BadScript);
  EXPECT_EQ(run.exit_code, 2);
  EXPECT_EQ(run.status, "script line 3: unknown command \"fly\"");
}

TEST(RunAutomation, AFailingProgramIsReported) {
  // An exception other than the machine's stop does not escape from RunAutomation; it becomes the
  // run's status, with exit code 1.
  const auto run = RunAutomation({}, "idle\n", [](Machine&) -> int { throw std::runtime_error("broken"); });
  EXPECT_EQ(run.end, RunEnd::ProgramFailed);
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.status.rfind("program failed: broken", 0), 0u) << run.status;
}

// Script and program take turns here. The first "idle" lets the program draw and reach its first
// key wait, then three shots are taken; Enter lets it go on to the text screen, and the second
// "idle" holds the last two shots back until that is drawn.
TEST(RunAutomation, WritesShotsTextAndTheSoundLog) {
  const fs::path out = TempDir();
  AutomationOptions options;
  options.out_dir = out / "new";  // made when missing
  const auto run = RunAutomation(options,
                                 "idle\nshot shown\nshot p0 page0\nshot p1 page1\nkey Enter\nidle\n"
                                 "shot words text\nshot screen\n",
                                 [](Machine& m) {
                                   m.SetGraphicsMode();
                                   m.FillRect(0, 0, 639, 349, 6);
                                   // Page 0 is filled with 6 and page 1 gets a single pixel of 14
                                   // in its last corner, so each shot can be traced to the page it
                                   // came from.
                                   m.Display().SetColour(kPage1, 639, 349, 14);
                                   m.Tone(200, 0.3);
                                   m.PlayMusic("MBO1L20A");
                                   m.ShowPage(kPage1);
                                   m.WaitKeyFrom("");
                                   m.SetTextMode();
                                   m.Text().Clear();
                                   // Rows and columns count from 1: row 10 is index 9 below.
                                   // Column 3 leaves two blanks and the printed text starts with
                                   // another, hence the three before KORVANE.
                                   m.Text().Locate(10, 3);
                                   m.Text().Print(" KORVANE");
                                   m.WaitKeyFrom("");
                                   return 0;
                                 });
  ASSERT_EQ(run.end, RunEnd::ScriptEnded) << run.status;
  EXPECT_TRUE(run.errors.empty());
  const fs::path dir = out / "new";

  // The shown page is page 1 here.
  EXPECT_EQ(run.FindShot("shown")->pixels.at(640 * 350 - 1), 14);
  EXPECT_EQ(run.FindShot("p0")->pixels.at(0), 6);
  EXPECT_EQ(run.FindShot("p1")->pixels.at(0), 0);

  // 640 x 350, 8 bits of a 16-colour palette whose entry 6 is brown.
  const std::string png = ReadFile(dir / "p0.png");
  // The 8-byte PNG signature and the 25-byte IHDR chunk make 33 bytes, so the fixed offsets read
  // below are inside the string.
  ASSERT_GT(png.size(), 33u);
  EXPECT_EQ(png.substr(1, 3), "PNG");
  EXPECT_EQ(png.substr(12, 4), "IHDR");
  // Width and height are big-endian 32-bit numbers at bytes 16 and 20; only their low halves are
  // read. 640 is 2 x 256 + 128 and 350 is 1 x 256 + 94. The casts keep bytes from 128 up from
  // turning negative.
  EXPECT_EQ(static_cast<uint8_t>(png[18]) * 256 + static_cast<uint8_t>(png[19]), 640);
  EXPECT_EQ(static_cast<uint8_t>(png[22]) * 256 + static_cast<uint8_t>(png[23]), 350);
  // Byte 24 is the bit depth and byte 25 the colour type, where 3 means indexed colours.
  EXPECT_EQ(png[24], 8);
  EXPECT_EQ(png[25], 3);
  const size_t plte = png.find("PLTE");
  ASSERT_NE(plte, std::string::npos);
  // The chunk's length stands just before its name, and its low byte is 16 entries x 3 bytes = 48.
  EXPECT_EQ(static_cast<uint8_t>(png[plte - 1]), 48);
  // Entry 6 starts 18 bytes into the chunk's data. The explicit length 3 is needed because the
  // colour ends in a zero byte, which would otherwise cut the string to two.
  EXPECT_EQ(png.substr(plte + 4 + 6 * 3, 3), std::string("\xAA\x55\x00", 3));
  EXPECT_TRUE(fs::exists(dir / "p1.png"));
  EXPECT_TRUE(fs::exists(dir / "shown.png"));

  // The text screen: 25 rows.
  const std::string text = ReadFile(dir / "words.txt");
  std::vector<std::string> rows;
  std::stringstream lines(text);
  for (std::string row; std::getline(lines, row);) rows.push_back(row);
  ASSERT_EQ(rows.size(), 25u);
  // The file drops the blanks at the end of a row, so an empty row is an empty line; text_rows in
  // the result keeps the full 80 columns.
  EXPECT_EQ(rows[9], "   KORVANE");
  EXPECT_EQ(rows[0], "");
  ASSERT_EQ(run.FindShot("words")->text_rows.size(), 25u);
  EXPECT_EQ(run.FindShot("words")->text_rows[9].size(), 80u);
  // In text mode the shown screen is the text screen, drawn in the 8 x 14 font.
  EXPECT_EQ(run.FindShot("screen")->pixels.size(), 640u * 350u);

  // The first column is the start in ticks. Both sounds are requested at tick 0, but the note is
  // queued behind the tone and starts at 0.30. Its length of 1.82 ticks is a tenth of a second.
  EXPECT_EQ(ReadFile(dir / "sound.log"), "0.00 tone 200 0.30\n0.30 note 220 1.82 MBO1L20A\n");
  fs::remove_all(out);
}

// sound.log is written as the sounds come: a long run keeps none of them in memory.
TEST(RunAutomation, TheSoundLogOfALongRunIsWrittenAsItGoes) {
  const fs::path out = TempDir();
  AutomationOptions options;
  options.out_dir = out;
  // The program needs 5000 x 18 = 90000 ticks, far below this limit.
  options.machine.max_ticks = int64_t{1} << 30;
  // An empty script does not cut the program short: it never asks for input and runs on to its own
  // return.
  const auto run = RunAutomation(options, "", [](Machine& m) {
    for (int i = 0; i < 5000; ++i) {
      m.Tone(200, 0.3);
      m.WaitSeconds(1);
    }
    return 0;
  });
  ASSERT_EQ(run.end, RunEnd::ProgramExited) << run.status;
  // The machine is still there after the run, so what it holds in memory can be compared with the
  // 5000 lines in the file.
  EXPECT_TRUE(run.machine->Sounds().empty());
  EXPECT_LE(run.machine->Sound().Segments().size(), 3u);
  const std::string log = ReadFile(out / "sound.log");
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 5000);
  EXPECT_EQ(log.substr(0, 39), "0.00 tone 200 0.30\n18.00 tone 200 0.30\n");
  fs::remove_all(out);
}

// The "last" shot comes after Enter is handed over but before the program acts on it. The program
// then prints and returns within the five ticks of "wait 5", and the script still carries on
// against the screen left behind, up to "end".
TEST(RunAutomation, ShotsAfterTheProgramEndedSeeTheScreenItLeft) {
  const auto run =
      RunAutomation({}, "key Enter\nshot last text\nwait 5\nshot after text\nend\nshot never\n", [](Machine& m) {
        m.WaitKeyFrom("\r");
        m.Text().Clear();
        m.Text().Print("BYE");
        return 0;
      });
  // The program returned first, so that stays the reason although the script also came to its
  // "end".
  EXPECT_EQ(run.end, RunEnd::ProgramExited);
  ASSERT_NE(run.FindShot("after"), nullptr);
  EXPECT_EQ(run.FindShot("after")->text_rows[0].substr(0, 3), "BYE");
  EXPECT_EQ(run.FindShot("last")->text_rows[0].substr(0, 3), "   ");  // before the game saw Enter
  EXPECT_EQ(run.FindShot("never"), nullptr);
}

// What the game waits for goes to input-wanted.log, a line each time it changes; the result
// keeps the same changes.
TEST(RunAutomation, WritesWhatTheGameWaitsFor) {
  const fs::path out = TempDir();
  AutomationOptions options;
  options.out_dir = out;
  const auto run = RunAutomation(options, "key Enter\nkey y\nclick left 1 1\n", [](Machine& m) {
    m.WaitKeyFrom("\r");
    m.MarkInputWanted(InputWanted::Commands(false));
    m.MarkInputWanted(InputWanted::Commands(false));  // no change
    m.WaitKeyFrom("YN");
    WaitAnyInput(m, 1);
    m.MarkInputWanted(InputWanted::Initials());
    m.WaitTicks(1);
    return 0;
  });
  ASSERT_EQ(run.end, RunEnd::ProgramExited) << run.status;
  // Each of the three waits takes 1.82 ticks and falls back to "nothing" when its input comes. A
  // mark is different: it stays until something replaces it, so "commands" passes straight to
  // "keys YN". A character that can't be printed, such as Enter, is written as its code in angle
  // brackets.
  EXPECT_EQ(ReadFile(out / "input-wanted.log"),
            "0.00 keys <13>\n1.82 nothing\n1.82 commands PBVSLUCNQ squares\n1.82 keys YN\n3.64 nothing\n"
            "3.64 any clicks\n5.46 nothing\n5.46 initials ABCDEFGHIJKLMNOPQRSTUVWXYZ\n");
  ASSERT_EQ(run.inputs_wanted.size(), 8u);
  EXPECT_EQ(run.inputs_wanted[2].what, InputWanted::Commands(false));
  // The last mark outlives the program, as nothing replaced it.
  EXPECT_EQ(run.machine->InputWantedNow(), InputWanted::Initials());
  fs::remove_all(out);
}

TEST(RunAutomation, NoMouseMeansNoClicks) {
  AutomationOptions options;
  options.machine.mouse = false;
  // 99 is a value that shows whether MouseDetect was called at all; without a mouse it gives 0.
  int16_t detected = 99;
  int presses = 0;
  RunAutomation(options, "click left 10 10\nidle\n", [&](Machine& m) {
    detected = m.MouseDetect();
    // The loop is left only by the machine's stop, once the script has run out. The sum would
    // catch a click that got through at any poll.
    for (;;) presses += m.PollInput(-1).left_presses;
    return 0;
  });
  EXPECT_EQ(detected, 0);
  EXPECT_EQ(presses, 0);
}

// The command line, in process.
class CommandLine : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = TempDir(); }
  void TearDown() override { fs::remove_all(dir_); }
  // The argument list is taken by value because argv needs writable strings that live through the
  // call. The program name is inserted before the pointers are collected, since an insert moves
  // the strings and would leave the pointers dangling.
  int Run(std::vector<std::string> args, const Program& program) {
    args.insert(args.begin(), "korvane");
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    return RunHeadless(static_cast<int>(argv.size()), argv.data(), program);
  }
  // The name is fixed, so a second call in the same test replaces the text of the first and
  // returns the same path. The stream is a temporary, closed at the end of its statement, so the
  // file is complete on return.
  std::string Script(const std::string& text) {
    const auto path = dir_ / "script.txt";
    std::ofstream(path) << text;
    return path.string();
  }
  fs::path dir_;
};

TEST_F(CommandLine, BadOptionsStopBeforeAnythingRuns) {
  bool ran = false;
  const Program program = [&](Machine&) {
    ran = true;
    return 0;
  };
  const std::string script = Script("idle\n");
  const std::vector<std::vector<std::string>> bad = {
      {"--headless"},
      {"--headless", "--script"},
      {"--headless", "--script", (dir_ / "missing").string()},
      {"--headless", "--script", dir_.string()},
      {"--headless", "--script", script, "--clock", "25:00:00.00"},
      {"--headless", "--script", script, "--clock", "12:00"},
      {"--headless", "--script", script, "--clock", "12:00:00.5"},
      {"--headless", "--script", script, "--max-ticks", "0"},
      {"--headless", "--script", script, "--max-ticks", "ten"},
      {"--headless", "--script", script, "--dir", (dir_ / "nowhere").string()},
      {"--headless", "--script", script, "--colour"},
      {"--headless", "--script", Script("idle\nkey Nope\n")},
      {"--headless", "--replay"},
      {"--headless", "--replay", (dir_ / "missing.krec").string()},
      {"--headless", "--replay", Script("KORVANE RECORDING 1\nprogram korvane 1.1\n")},
      {"--headless", "--script", script, "--record", (dir_ / "a.krec").string(), "--animation", "a.gif"},
  };
  for (const auto& args : bad) {
    EXPECT_EQ(Run(args, program), 2) << args.back();
    EXPECT_FALSE(ran) << args.back();
  }
}

// A script that is a pipe, a device, a directory or far too large is refused at once, named,
// with the reason; nothing runs.
TEST_F(CommandLine, ASpecialFileForAScriptIsRefusedAtOnce) {
  bool ran = false;
  const Program program = [&](Machine&) {
    ran = true;
    return 0;
  };
  const fs::path path = dir_ / "script.txt";
  const auto specials = SpecialFiles(LargestFile::kScript);
  // Each kind is made at the same path in turn, with the index choosing the same entry as in the
  // list, so that its reason can be compared.
  for (std::size_t i = 0; i < specials.size(); ++i) {
    SCOPED_TRACE(specials[i].what);
    ASSERT_TRUE(MakeSpecialFile(path, i, LargestFile::kScript));
    ::testing::internal::CaptureStderr();
    const int code = Run({"--headless", "--script", path.string()}, program);
    // This ends the capture, which has to happen before the next round starts a new one.
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(code, 2);
    // Comparing the whole output also proves that nothing else was printed.
    EXPECT_EQ(said, "korvane: cannot read the script " + path.string() + ": " + specials[i].reason + "\n");
  }
  EXPECT_FALSE(ran);
}

TEST_F(CommandLine, RunsWithTheGivenClockDirectoryAndOutput) {
  std::ofstream(dir_ / "NOMOUSE") << "";
  int16_t exists = 0;
  const Program program = [&](Machine& m) {
    exists = m.FileExists("NOMOUSE");
    m.Tone(100, 0.1);
    // 06:30 is 23400 seconds; adding 1 and dividing by 60 gives 390 after truncation, and the
    // extra second keeps a time slightly under the minute from giving 389. The remainder, 134,
    // fits an exit code.
    return static_cast<int>((m.TimeOfDaySeconds() + 1) / 60) % 256;  // 06:30 is minute 390
  };
  const std::string out = (dir_ / "out").string();
  EXPECT_EQ(Run({"--headless", "--script", Script("# nothing to do\n"), "--dir", dir_.string(), "--out", out, "--clock",
                 "06:30:00.00", "--no-mouse"},
                program),
            390 % 256);
  // FileExists answers -1 for yes, and finds the bare name only because --dir points at the
  // directory that holds it.
  EXPECT_EQ(exists, -1);
  EXPECT_EQ(ReadFile(fs::path(out) / "sound.log"), "0.00 tone 100 0.10\n");
}

}  // namespace
}  // namespace korvane
