// Recordings: a game recorded on the headless machine replays to the same screens, sounds
// and files; damaged files are refused with their line; a cut recording says where it ended;
// a replay leaves the game directory as it found it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <map>
#include <vector>

#include "backends/headless/automation_driver.h"
#include "backends/headless/replay_machine.h"
#include "backends/replay/recorder.h"
#include "backends/replay/recording.h"
#include "backends/replay/recording_file.h"
#include "game/program_start.h"
#include "records/saved_game_file.h"

namespace korvane::test {
namespace {

namespace fs = std::filesystem;

// The same program for a recorded run and for its replay, so any difference between the two comes
// from the machine underneath and not from the code being run.
const Program kGame = [](Machine& m) { return ProgramStart(m); };

// Opened as binary so that the CR LF line ends of the game's files reach the comparisons
// unchanged. A path that cannot be opened gives an empty string, not an error.
std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A game directory with the pictures and a saved game of board 3 with one square left.
class GameDir {
 public:
  // The process number keeps test processes running side by side apart, and the counter keeps
  // apart the several directories one test uses. A directory left under the same name by an
  // earlier process is removed first, so no old file leaks in.
  GameDir() {
    dir_ = fs::temp_directory_path() /
           ("korvane-replay-test-" + std::to_string(::getpid()) + "-" + std::to_string(++count_));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    for (const char* name : {"KORVANE.OV0", "KORVANE.OV1", "KORVANE.OV2", "KORVANE.OV3"}) {
      const auto from = fs::path(KORVANE_BINARY_DIR) / "pictures" / name;
      // A build without pictures still gets a directory with a saved game. Tests that run the real
      // game must therefore ask HasPictures() and skip before they call Play.
      if (fs::exists(from)) fs::copy_file(from, dir_ / name);
    }
    SavedGame game;
    game.board_number = 3;
    for (int i = 0; i < kSquareCount; ++i) game.colours[i] = i < 100 ? 1 : i < 150 ? 4 : 2;
    // The last three squares are set by hand so that the one open move captures. Squares are
    // counted down the columns, 11 to a column: 175 = 15 * 11 + 10 is (16, 11), the open one, 174
    // is (16, 10) with 4, and 173 is (16, 9) with 1. A move at 175 thus has the 4 between itself
    // and the 1.
    game.colours[173] = 1;
    game.colours[174] = 4;
    game.colours[175] = 15;  // (16, 11): BLUE closes RED's (16, 10)
    const auto bytes = FormatSavedGame(game);
    // The stream is a temporary, destroyed at the end of this statement. That flushes and closes
    // the file before a game can read it.
    std::ofstream(dir_ / "KORVANE.SAV", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  // A test may have taken the write permission from the directory, and nothing can be removed from
  // a directory that is not writable. The owner's rights are therefore added back before the
  // removal.
  ~GameDir() {
    fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add);
    fs::remove_all(dir_);
  }
  const fs::path& Path() const { return dir_; }
  bool HasPictures() const { return fs::exists(dir_ / "KORVANE.OV2"); }
  // Name to bytes of what the directory holds. The map sorts by name, so two snapshots compare
  // equal whatever order the file system lists them in, and an added, removed or altered file
  // makes them differ.
  std::map<std::string, std::string> Contents() const {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(dir_)) files[entry.path().filename()] = ReadText(entry.path());
    return files;
  }

 private:
  fs::path dir_;
  static inline int count_ = 0;
};

// A finished run with the score board and saved game as its machine saw them at the end. An empty
// string means the file could not be read, which the tests take as "not written".
struct Played {
  AutomationResult run;
  std::string scr, sav;
};

// Without a replay the script is played and recorded; with one, the recording supplies the game's
// input and the script goes on after it. The start time is fixed, 9:17:03.25 or 33423.25 seconds,
// so that no run depends on the real clock. The replays here leave `mouse` at true, even for the
// game recorded without one.
Played Play(const fs::path& dir, std::string_view script, const Recording* replay, bool mouse = true) {
  AutomationOptions options;
  options.game_dir = dir;
  options.machine.mouse = mouse;
  options.machine.start_time_of_day_seconds = 9 * 3600 + 17 * 60 + 3.25;
  options.record = replay == nullptr;
  options.replay = replay;
  Played p{RunAutomation(options, script, kGame), {}, {}};
  // Read through the machine and not from `dir`, because a replay writes its files into a
  // directory of its own. Reading `dir` would give the files from before the replay.
  auto& files = p.run.machine->Files();
  if (auto b = files.Read("KORVANE.SCR")) p.scr.assign(b->begin(), b->end());
  if (auto b = files.Read("KORVANE.SAV")) p.sav.assign(b->begin(), b->end());
  return p;
}

// Recorded, written as text, read back and replayed.
Recording ThroughText(const Recording& recording) {
  // EXPECT and not ASSERT, since ASSERT can return only from a void function. On a failed parse
  // the caller gets an empty Recording, so the test carries on to report its failure instead of
  // reading an empty optional.
  ParsedRecording parsed = ParseRecording(FormatRecording(recording));
  EXPECT_TRUE(parsed.recording) << "line " << parsed.error_line << ": " << parsed.error;
  return parsed.recording ? *parsed.recording : Recording{};
}

// Needs the saved game that GameDir writes: with one square open, a single click ends the game,
// and the keys after it go through the end screens. Started on another position, the same script
// would not reach a game end.
constexpr std::string_view kGameToItsEnd =
    "key 3\nkey Enter\nkey L\nkey Y\nclick left 570 310\nidle\nkey Enter\ntype ab\nkey Enter\nidle\n"
    "key Enter\nidle\nkey N\n";
// Keyboard play on the random standard board: Enter along the rows until moves capture, the
// sound switched off, a save, an undo, quitting refused.
std::string KeyboardBoardSeven() {
  std::string script = "key 7\nkey Enter\n";
  for (int i = 0; i < 30; ++i) script += "key Right\nkey Enter\n";
  // The save comes before the undo, so KORVANE.SAV holds the position from before the move was
  // taken back. Nothing in this script uses the mouse, which lets the game be played with `mouse`
  // false.
  script += "key S\nkey V\nkey Y\nwait 30\nkey U\nwait 30\n";
  for (int i = 0; i < 12; ++i) script += "key Down\nkey Enter\n";
  return script + "key Q\nkey N\nwait 30\n";
}

// The game is recorded from its script, sent through the text form and replayed with an empty
// script, so that the second run has the recording alone to go by. Then what the two runs left
// behind is compared: page 0, the text rows, the sounds, both files and the exit code.
TEST(Replay, PlaysTheRecordedGameAgainBitForBit) {
  struct Case {
    const char* name;
    std::string script;
    bool mouse;
    bool game_end;
  };
  for (const Case& c : {Case{"board 3 to the score board, with the mouse", std::string(kGameToItsEnd), true, true},
                        Case{"board 7 with the keyboard, a save and an undo", KeyboardBoardSeven(), false, false}}) {
    SCOPED_TRACE(c.name);
    GameDir dir;
    if (!dir.HasPictures()) GTEST_SKIP() << "the build made no pictures";
    const Played played = Play(dir.Path(), c.script, nullptr, c.mouse);
    ASSERT_TRUE(played.run.recording);
    GameDir fresh;  // the played game changed the first directory's files
    const Recording recording = ThroughText(*played.run.recording);
    const Played again = Play(fresh.Path(), "", &recording);

    EXPECT_EQ(again.run.replay, RecordingPlayer::Status::Matched) << again.run.replay_message;
    ASSERT_TRUE(again.run.replay_message.starts_with("replay matched ")) << again.run.replay_message;
    // "replay matched " is 15 characters long, so for "replay matched 55 checkpoints" the number
    // 55 is read from position 15. The ASSERT above must come first: std::stoi throws when it
    // finds no number there.
    EXPECT_GE(std::stoi(again.run.replay_message.substr(15)), 3);
    std::vector<uint8_t> page_a, page_b;
    played.run.machine->Display().CopyPage(kPage0, page_a);
    again.run.machine->Display().CopyPage(kPage0, page_b);
    EXPECT_EQ(page_a, page_b);
    for (int row = 1; row <= TextScreen::kRows; ++row) {
      EXPECT_EQ(played.run.machine->Text().Row(row), again.run.machine->Text().Row(row));
    }
    std::vector<std::string> sound_a, sound_b;
    for (const auto& s : played.run.machine->Sounds()) sound_a.push_back(SoundLogLine(s));
    for (const auto& s : again.run.machine->Sounds()) sound_b.push_back(SoundLogLine(s));
    // Two empty sound logs would also be equal. Asking for more than 10 lines makes sure the
    // comparison below has something to compare.
    EXPECT_GT(sound_a.size(), 10u);
    EXPECT_EQ(sound_a, sound_b);
    // GameDir writes no KORVANE.SCR, so the file exists after the run just when the game wrote it,
    // which it must do at a game end and not otherwise.
    EXPECT_EQ(played.scr.empty(), !c.game_end);
    if (!c.game_end) {
      // The directory began with a save of board 3. A save that starts with board 7 can therefore
      // only have been written during this game.
      EXPECT_TRUE(played.sav.starts_with(" 7 ")) << "no save of board 7";
    }
    EXPECT_EQ(played.scr, again.scr);
    EXPECT_EQ(played.sav, again.sav);
    EXPECT_EQ(played.run.exit_code, again.run.exit_code);
  }
}

// The whole game in the README, made by an earlier build, still plays as it was recorded.
TEST(Replay, TheGameInTheDocsPlaysAsRecorded) {
  GameDir dir;
  if (!dir.HasPictures()) GTEST_SKIP() << "the build made no pictures";
  const LoadedRecording loaded = LoadRecording(fs::path(KORVANE_SOURCE_DIR) / "docs" / "board3-game.krec");
  ASSERT_TRUE(loaded.recording) << loaded.error;
  // The replay is handed over as a pointer into `loaded`, which has to outlive the call.
  const Played again = Play(dir.Path(), "", &*loaded.recording);
  EXPECT_EQ(again.run.replay, RecordingPlayer::Status::Matched) << again.run.replay_message;
}

// The recording in the docs, made by an earlier build, still plays to its every checkpoint;
// its values are pinned here so that the file cannot quietly be made again. The checksums
// fold in the screens, the files and the sounds: a change of their hash shows at once.
TEST(Replay, TheDocsGameOfBoardThreeStillMatchesItsCheckpoints) {
  const LoadedRecording loaded = LoadRecording(fs::path(KORVANE_SOURCE_DIR) / "docs" / "board3-game.krec");
  ASSERT_TRUE(loaded.recording) << loaded.error;
  std::vector<uint64_t> checksums;
  for (const RecordEntry& e : loaded.recording->entries) {
    // Checks are gathered in file order, so index i is checkpoint i + 1: checksums[53] is the
    // 54th. The count is asserted before any index is used, and the values are pinned before the
    // question of pictures, so a build without pictures checks them too.
    if (e.kind == RecordEntry::Kind::Check) checksums.push_back(e.checksum);
  }
  ASSERT_EQ(checksums.size(), 55u);
  EXPECT_EQ(checksums[0], 0x1ea34ec96dd4ff68ULL);   // BLUE's first turn
  EXPECT_EQ(checksums[1], 0x4bffceade081a95fULL);   // and the next
  EXPECT_EQ(checksums[53], 0xe532af6c9bae41b0ULL);  // the game end
  EXPECT_EQ(checksums[54], 0x9cd065142bad277eULL);  // where the window was closed
  GameDir dir;
  if (!dir.HasPictures()) GTEST_SKIP() << "the build made no pictures";
  const Played again = Play(dir.Path(), "", &*loaded.recording);
  EXPECT_EQ(again.run.replay, RecordingPlayer::Status::Matched);
  EXPECT_EQ(again.run.replay_message, "replay matched 55 checkpoints");
}

// A recording made here, as text, to damage.
std::string SmallRecordingText() {
  // The tests below count on the lines this text comes out as: 1 the heading, 2 program, 3 mouse,
  // 4 clock, 5 to 7 the three files, 8 the wait, 9 the poll, 10 its key, 11 the check, 12 the end.
  // Adding or moving an entry shifts the line numbers they expect.
  Recording r;
  r.start.program = "korvane 1.1";
  r.start.time_of_day_seconds = 43200;
  for (auto name : kRecordedFiles) r.start.files.push_back({std::string(name), std::nullopt});
  // Four bytes, written out as "4 41420d0a"; the damage test looks for that very text. The other
  // two files keep nullopt, which stands for a file that was absent at the start.
  r.start.files[0].bytes = std::vector<uint8_t>{'A', 'B', '\r', '\n'};
  RecordEntry wait;
  RecordEntry poll;
  poll.kind = RecordEntry::Kind::Poll;
  poll.count = 100;
  poll.cycles = 1193;
  poll.input.push_back({InputEvent::Kind::Key, {51, 4}});
  RecordEntry check;
  check.kind = RecordEntry::Kind::Check;
  check.cycles = 65536;
  check.checksum = 0x0123456789abcdefULL;
  RecordEntry end;
  end.kind = RecordEntry::Kind::End;
  end.program_exited = true;
  r.entries = {wait, poll, check, end};
  return FormatRecording(r);
}

TEST(Replay, RefusesDamagedOrForeignRecordingsWithTheLineAndTheReason) {
  const std::string good = SmallRecordingText();
  // The undamaged text has to parse first. Otherwise the refusals below could come from the text
  // itself and not from the damage done to it.
  ASSERT_TRUE(ParseRecording(good).recording) << good;
  // Damages a fresh copy of the good text at the first place `from` occurs. A `from` that is not
  // found fails the test by itself, so a change in the format cannot quietly leave a case
  // undamaged.
  auto replace = [&](std::string_view from, std::string_view to) {
    std::string text = good;
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
  };
  struct Case {
    const char* name;
    std::string text;
    int line;
    std::string_view reason;
  };
  const Case cases[] = {
      {"truncated in a line", good.substr(0, good.size() - 4), 12, "cut short"},
      {"truncated in the start", good.substr(0, good.find("file KORVANE.SAV")), 6, "before its start is complete"},
      {"a changed step", replace("poll 100 1193", "poll 100 11x3"), 9, "bad poll record"},
      {"a changed file", replace("4 41420d0a", "5 41420d0a"), 5, "do not match their count"},
      {"an unknown record", replace("key 51 4", "jump 51 4"), 10, "unknown record"},
      {"a future version", replace("RECORDING 1", "RECORDING 2"), 1, "newer KORVANE"},
      {"another file's name", replace("file NOMOUSE", "file ../../.bashrc"), 7, "NOMOUSE is missing"},
      {"binary junk", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\n", 17), 1, "not text"},
      {"a foreign text", "# a script\nkey 3\n", 1, "not a KORVANE recording"},
      {"an empty file", "", 1, "before its start is complete"},
      {"records after the end", good + "wait 1\n", 13, "after the end"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ParsedRecording parsed = ParseRecording(c.text);
    EXPECT_FALSE(parsed.recording);
    EXPECT_EQ(parsed.error_line, c.line) << parsed.error;
    EXPECT_NE(parsed.error.find(c.reason), std::string::npos) << parsed.error;
  }
}

// A recording that cannot be opened is named with the system's reason.
TEST(Replay, AFileThatCannotBeOpenedIsNamedWithTheReason) {
  const fs::path dir = fs::temp_directory_path() / ("korvane-unreadable-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "a-folder.krec");
  std::ofstream(dir / "locked.krec") << SmallRecordingText();
  fs::permissions(dir / "locked.krec", fs::perms::none);
  struct Case {
    fs::path path;
    std::string_view reason;
  };
  std::vector<Case> cases = {
      {dir / "missing.krec", "No such file or directory"},
      {dir / "a-folder.krec", "Is a directory"},
      {dir / "missing" / "x.krec", "No such file or directory"},
  };
  // Root reads any file, whatever its permissions say.
  if (::geteuid() != 0) cases.push_back({dir / "locked.krec", "Permission denied"});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path.string());
    const LoadedRecording loaded = LoadRecording(c.path);
    EXPECT_FALSE(loaded.recording);
    // The whole message is compared, path included. It carries no line number, since the failure
    // is in opening or reading the file and not in its text.
    EXPECT_EQ(loaded.error, "cannot read the recording " + c.path.string() + ": " + std::string(c.reason));
  }
  fs::permissions(dir / "locked.krec", fs::perms::owner_all);
  fs::remove_all(dir);
}

TEST(Replay, BlankLinesAreSkippedLikeEmptyOnes) {
  // The start of a file a fuzzer made: its last line is a single blank.
  const std::string blank_after_start =
      "KORVANE RECORDING 1\nprogram k\nmouse yes\nclock 0\nfile KORVANE.SCR absent\n"
      "file KORVANE.SAV absent\nfile NOMOUSE absent\n \n";
  const ParsedRecording started = ParseRecording(blank_after_start);
  ASSERT_TRUE(started.recording) << "line " << started.error_line << ": " << started.error;
  EXPECT_TRUE(started.recording->entries.empty());
  // A start without any steps is a valid recording, but with no end record it counts as cut.
  EXPECT_TRUE(started.recording->cut);

  // Lines of blanks between every two lines of a recording change nothing it says.
  const std::string good = SmallRecordingText();
  std::string spaced;
  // Copies the text line by line and puts a line of blanks after all but the first: n = 1 adds two
  // blanks and CR LF, n = 2 three blanks and LF, n = 3 one blank and CR LF. The loop needs `good`
  // to end with a newline, as `at` would otherwise wrap round to 0 and start again.
  for (size_t at = 0, n = 0; at < good.size(); ++n) {
    const size_t nl = good.find('\n', at);
    spaced += good.substr(at, nl + 1 - at);
    if (n > 0) spaced += std::string(1 + n % 3, ' ') + (n % 2 ? "\r\n" : "\n");
    at = nl + 1;
  }
  const ParsedRecording parsed = ParseRecording(spaced);
  ASSERT_TRUE(parsed.recording) << "line " << parsed.error_line << ": " << parsed.error;
  EXPECT_EQ(FormatRecording(*parsed.recording), good);
}

TEST(Replay, TheProgramIsTheRestOfItsLine) {
  // Several of these are pieces of the keyword "program" itself, such as "ogr" and "r", and would
  // suffer if the keyword were stripped by its letters instead of its length. The others check
  // that blanks before and after the name survive.
  for (const char* program : {"korvane 1.1", "ogr", "program", "r", "gram x", "  two blanks before", "after  "}) {
    SCOPED_TRACE(program);
    Recording r = *ParseRecording(SmallRecordingText()).recording;
    r.start.program = program;
    const ParsedRecording once = ParseRecording(FormatRecording(r));
    ASSERT_TRUE(once.recording) << once.error;
    EXPECT_EQ(once.recording->start.program, program);
    const ParsedRecording twice = ParseRecording(FormatRecording(*once.recording));
    ASSERT_TRUE(twice.recording) << twice.error;
    EXPECT_EQ(twice.recording->start.program, program);
  }
}

// A damaged recording whose steps let no time pass, or take the clock further than any game
// goes, played by a program that polls on and on (as the game does while it waits for a key):
// the replay ends, and says where the file is damaged.
TEST(Replay, StepsThatLetNoTimePassOrTooMuchEndAsADamagedRecording) {
  const auto dir = std::filesystem::temp_directory_path() / ("korvane-still-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string start =
      "KORVANE RECORDING 1\nprogram k\nmouse yes\nclock 0\nfile KORVANE.SCR absent\n"
      "file KORVANE.SAV absent\nfile NOMOUSE absent\nwait 11\n";
  struct Case {
    const char* name;
    std::string steps;
    int line;
    std::string_view reason;
  };
  std::string many_lines;
  for (int i = 0; i < 12000; ++i) many_lines += "poll 1 0\n";
  const Case cases[] = {
      {"one record of many empty polls", "poll 1099511627776 0\n", 9, "no time"},
      {"a line for each", many_lines, 9, "no time"},
      {"after a poll that took time", "poll 3 1193\npoll 1099511627776 0\n", 10, "no time"},
      {"polls that take the clock years ahead", "poll 1 1193\npoll 30 4503599627370496\n", 10, "past the latest"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Recording recording = *ParseRecording(start + c.steps).recording;
    const Program program = [](Machine& m) {
      // Eleven waits use up the "wait 11" of the start, so the polls that follow meet the damaged
      // steps. The polling is bounded: if the replay did not stop it, the program would return and
      // the test would fail instead of hanging.
      for (int i = 0; i < 11; ++i) m.WaitTicks(1);
      for (int i = 0; i < 3'000'000; ++i) m.PollInput(0);
      return 0;
    };
    AutomationOptions options;
    options.game_dir = dir;
    options.replay = &recording;
    const AutomationResult run = RunAutomation(options, "", program);
    EXPECT_EQ(run.end, RunEnd::ReplayDiverged) << run.status;
    EXPECT_EQ(run.exit_code, ReplayMachine::kDivergedExitCode);
    // The cast holds because options.replay is set: the run's machine is then a ReplayMachine.
    const std::string reason = static_cast<ReplayMachine&>(*run.machine).Player().Reason();
    EXPECT_NE(reason.find(c.reason), std::string::npos) << reason;
    EXPECT_NE(reason.find("(line " + std::to_string(c.line) + ")"), std::string::npos) << reason;
    // The eleven waits bring the clock to tick 11. Ending below 12 shows that the damaged step was
    // refused before it could move the clock on, even the one that asks for 2^52 cycles.
    EXPECT_LT(run.end_ticks, 12);
  }
  std::filesystem::remove_all(dir);
}

// The largest limit the command line takes, with the recording's length added for a replay.
TEST(Replay, TheLargestTimeLimitLetsTheReplayPlay) {
  const auto dir = std::filesystem::temp_directory_path() / ("korvane-limit-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const Recording recording = *ParseRecording(
                                   "KORVANE RECORDING 1\nprogram k\nmouse yes\nclock 0\nfile KORVANE.SCR absent\n"
                                   "file KORVANE.SAV absent\nfile NOMOUSE absent\nwait-to 6000000\nwait 3\n")
                                   .recording;
  AutomationOptions options;
  options.game_dir = dir;
  options.replay = &recording;
  // The largest number of ticks that still fits 64 bits when turned into cycles. The recording is
  // over six million ticks long, so adding its length to this limit must not overflow, or the run
  // could end as TimeLimit before the replay is through.
  options.machine.max_ticks = INT64_MAX / kCyclesPerTick;
  const AutomationResult run = RunAutomation(options, "", [](Machine& m) {
    for (int i = 0; i < 4; ++i) m.WaitTicks(1);
    return 0;
  });
  // The recording has no end record, so Cut is what playing it to its last step gives.
  EXPECT_EQ(run.replay, RecordingPlayer::Status::Cut) << run.status;
  EXPECT_NE(run.end, RunEnd::TimeLimit) << run.status;
  std::filesystem::remove_all(dir);
}

TEST(Replay, TellsWhereItDivergedOrWhereACutRecordingEnded) {
  GameDir dir;
  if (!dir.HasPictures()) GTEST_SKIP() << "the build made no pictures";
  const Played played = Play(dir.Path(), kGameToItsEnd, nullptr);
  ASSERT_TRUE(played.run.recording);
  const std::string text = FormatRecording(*played.run.recording);
  // The second checkpoint with another checksum; the recording broken off after a line.
  const size_t first = text.find("\ncheck blue ");
  // Both searches stop at the newline before the word, so starting at first + 1 passes over the
  // check already found.
  const size_t second = text.find("\ncheck ", first + 1);
  ASSERT_NE(second, std::string::npos);
  std::string changed = text;
  // Starting at second + 1 skips the newline in front of the check and finds the one that ends its
  // line; the character before it is the last digit of the checksum. Swapping it for another digit
  // keeps the line readable, so the replay fails on the comparison and not the parser on the text.
  const size_t sum = text.find('\n', second + 1) - 1;
  changed[sum] = changed[sum] == '0' ? '1' : '0';
  // The newline at `second` is kept, so the text breaks off after a whole line and the number of
  // newlines is the number of its last line, the one the message must name.
  const std::string cut = text.substr(0, second + 1);
  const int cut_lines = static_cast<int>(std::count(cut.begin(), cut.end(), '\n'));

  const Recording diverging = *ParseRecording(changed).recording;
  GameDir fresh;
  const Played a = Play(fresh.Path(), "", &diverging);
  EXPECT_EQ(a.run.end, RunEnd::ReplayDiverged);
  EXPECT_EQ(a.run.exit_code, 3);
  EXPECT_TRUE(a.run.status.starts_with("replay diverged at tick ")) << a.run.status;
  EXPECT_TRUE(a.run.status.ends_with(" (checkpoint 2)")) << a.run.status;

  const Recording cut_off = *ParseRecording(cut).recording;
  GameDir fresh2;
  const Played b = Play(fresh2.Path(), "shot where page0\n", &cut_off);
  EXPECT_EQ(b.run.replay, RecordingPlayer::Status::Cut);
  EXPECT_EQ(b.run.exit_code, 3);
  EXPECT_NE(b.run.replay_message.find("cut off after line " + std::to_string(cut_lines)), std::string::npos)
      << b.run.replay_message;
  EXPECT_NE(b.run.replay_message.find("1 checkpoints matched"), std::string::npos) << b.run.replay_message;
  EXPECT_TRUE(b.run.FindShot("where"));  // the script went on from where the recording ended
}

TEST(Replay, NeverChangesAFileOfTheGameDirectory) {
  for (const bool read_only : {false, true}) {
    SCOPED_TRACE(read_only ? "read-only directory" : "writable directory");
    GameDir dir;
    if (!dir.HasPictures()) GTEST_SKIP() << "the build made no pictures";
    const Played played = Play(dir.Path(), kGameToItsEnd, nullptr);
    ASSERT_TRUE(played.run.recording);
    // Written after the recorded game and before the snapshot, so the directory's score board
    // differs from the one the replay produces. A replay that wrote to the directory would show in
    // the comparison.
    std::ofstream(dir.Path() / "KORVANE.SCR", std::ios::binary) << "the player's own\r\n";
    const auto before = dir.Contents();
    // Read and execute stay, as the replay still has to list the directory and open the pictures.
    if (read_only) fs::permissions(dir.Path(), fs::perms::owner_read | fs::perms::owner_exec);
    {
      const Played again = Play(dir.Path(), "", &*played.run.recording);
      EXPECT_EQ(again.run.replay, RecordingPlayer::Status::Matched) << again.run.replay_message;
      EXPECT_EQ(again.scr, played.scr);  // the replay's own score board, from the recorded one
      // The replay's own directory must not lie inside the game directory either, where it would
      // fail to be created once that is read-only.
      EXPECT_NE(again.run.replay_files->Dir().parent_path(), dir.Path());
    }
    fs::permissions(dir.Path(), fs::perms::owner_all, fs::perm_options::add);
    // Compared after the block above has destroyed the replay's run, so whatever its clean-up does
    // is covered as well.
    EXPECT_EQ(dir.Contents(), before);
  }
}

}  // namespace
}  // namespace korvane::test

namespace korvane::test {
namespace {

// The mouse's motion is read by the game apart from the pointer: moves pushed against the
// confining rectangle count in full, and moves the game never looked at add up.
TEST(Replay, GivesTheMouseMotionAsTheGameReadIt) {
  const auto dir = std::filesystem::temp_directory_path() / ("korvane-motion-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::vector<std::array<int16_t, 4>> seen;  // motion and position at each read
  // The program appends to `seen` in both runs, so the list is copied to `played` and cleared in
  // between. Each of the four rounds marks a moment, polls, and only then reads, so the two
  // pointer moves made while it polls fall into one reading.
  const Program program = [&seen](Machine& m) {
    m.MouseDetect();
    m.MouseConfine(100, 100, 200, 200);
    for (int read = 0; read < 4; ++read) {
      m.MarkMoment(Moment::BlueTurn);
      for (int i = 0; i < 250; ++i) m.PollInput(-1);  // two waits for input
      int16_t dx = 0, dy = 0, x = 0, y = 0;
      m.MouseReadMotion(dx, dy);
      m.MouseGetPosition(x, y);
      seen.push_back({dx, dy, x, y});
    }
    return 0;
  };
  std::vector<std::array<int16_t, 4>> played;
  Recording recording;
  {
    HeadlessMachine m(dir);
    Recorder recorder(m, "korvane 1.1");
    int wait = 0;
    m.on_input_wait = [&](HeadlessMachine& machine) {
      static constexpr int kMoves[][2] = {{50, 50}, {300, 120}, {150, 150}, {639, 349}, {0, 0}, {160, 170}};
      // Four reads with two waits each make eight moves, so the list of six starts over: the last
      // read sees the first two moves again.
      const auto& move = kMoves[wait++ % 6];
      machine.MovePointer(move[0], move[1]);
    };
    // The program runs while the argument is worked out, so the recorder gets the exit code after
    // the last input has been recorded.
    recording = ThroughText(recorder.Finished(program(m)));
    played = seen;
  }
  seen.clear();
  {
    ReplayMachine m(dir, {}, recording);
    // The replay is told of the program's end before its state is asked, since the recording's end
    // has to be compared too.
    m.ProgramEnded(program(m));
    EXPECT_EQ(m.Player().State(), RecordingPlayer::Status::Matched) << m.Player().Reason();
  }
  EXPECT_EQ(seen, played);
  // Before the first two reads the pointer is sent to x 300 and then x 639, and both times it is
  // held at 200. The positions therefore differ by 0, while the motion must not: it includes the
  // part pushed against the edge.
  EXPECT_NE(played[1][0], played[1][2] - played[0][2]);  // the clamped part counted
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace korvane::test
