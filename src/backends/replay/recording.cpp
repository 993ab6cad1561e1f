// The recording's text: written record by record, read back line by line with every field
// checked, so that a damaged or foreign file is refused before anything is played.
#include "backends/replay/recording.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>

#include "platform/strings.h"

namespace korvane {

namespace {

constexpr std::string_view kMagic = "KORVANE RECORDING";
constexpr int64_t kMaxCount = int64_t{1} << 40;
constexpr int64_t kMaxCycles = int64_t{1} << 52;
// The limit for one recorded file's own bytes; in hexadecimal its line is twice as long.
constexpr size_t kMaxFileBytes = 1 << 20;

// These words are part of the format: ParseRecording compares with the same three, so both places
// change together.
const char* CheckName(CheckKind kind) {
  switch (kind) {
    case CheckKind::BlueTurn:
      return "blue";
    case CheckKind::GameEnd:
      return "end";
    case CheckKind::Last:
      return "last";
  }
  return "last";
}

// The longest line, a motion with two numbers of 11 characters, takes 32 bytes with its closing
// zero and fits the buffer.
void AppendInput(std::string& out, const InputEvent& e) {
  char buffer[48];
  switch (e.kind) {
    case InputEvent::Kind::Key:
      std::snprintf(buffer, sizeof buffer, "key %d %d\n", e.key.character, e.key.scan);
      break;
    case InputEvent::Kind::Move:
      std::snprintf(buffer, sizeof buffer, "move %d %d\n", e.x, e.y);
      break;
    case InputEvent::Kind::Press:
      std::snprintf(buffer, sizeof buffer, "press %s\n", e.button == 0 ? "left" : "right");
      break;
    case InputEvent::Kind::Motion:
      std::snprintf(buffer, sizeof buffer, "motion %d %d\n", e.x, e.y);
      break;
  }
  out += buffer;
}

// A number of a recording: at most 20 characters, so no padding hides a huge one.
bool ReadNumber(std::string_view text, int64_t lo, int64_t hi, int64_t& value) {
  return text.size() <= 20 && ReadWholeNumber(text, lo, hi, value);
}

// Takes lower case only, as FormatRecording writes it; -1 for anything else, capital letters
// included.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

// Writes the header in the fixed order in which ParseRecording expects it: magic, program, mouse,
// clock, files. A change to a line's form here needs the same change there.
std::string FormatRecording(const Recording& recording) {
  std::string out;
  char buffer[96];
  // The length is passed along because a string_view does not promise a closing zero.
  std::snprintf(buffer, sizeof buffer, "%.*s %d\n", static_cast<int>(kMagic.size()), kMagic.data(), kRecordingVersion);
  out += buffer;
  out += "program " + recording.start.program + "\n";
  out += recording.start.mouse ? "mouse yes\n" : "mouse no\n";
  // 17 significant digits are enough for a double to be read back as exactly the same value.
  std::snprintf(buffer, sizeof buffer, "clock %.17g\n", recording.start.time_of_day_seconds);
  out += buffer;
  static constexpr char kHex[] = "0123456789abcdef";
  for (const auto& file : recording.start.files) {
    out += "file " + file.name;
    // An absent file and an empty one are kept apart: the first is written as "absent", the second
    // as the count 0 with no digits after it. A file of the two bytes 10 and 255 becomes "2 0aff".
    if (!file.bytes) {
      out += " absent\n";
      continue;
    }
    out += ' ';  // appended apart: GCC 12 misreads " " + std::string (-Wrestrict)
    out += std::to_string(file.bytes->size());
    if (!file.bytes->empty()) out += ' ';
    for (const uint8_t b : *file.bytes) {
      out += kHex[b >> 4];
      out += kHex[b & 15];
    }
    out += '\n';
  }
  for (const auto& e : recording.entries) {
    switch (e.kind) {
      case RecordEntry::Kind::Wait:
        // A negative `cycles` marks waits that ended at their deadline, and the count is enough
        // for them. A wait with a clock is written without a count, since it stands for a single
        // wait.
        if (e.cycles < 0) {
          std::snprintf(buffer, sizeof buffer, "wait %lld\n", static_cast<long long>(e.count));
        } else {
          std::snprintf(buffer, sizeof buffer, "wait-to %lld\n", static_cast<long long>(e.cycles));
        }
        break;
      case RecordEntry::Kind::Poll:
        std::snprintf(buffer, sizeof buffer, "poll %lld %lld\n", static_cast<long long>(e.count),
                      static_cast<long long>(e.cycles));
        break;
      case RecordEntry::Kind::Check:
        // The checksum is padded to 16 digits because the parser refuses any other length.
        std::snprintf(buffer, sizeof buffer, "check %s %lld %016llx\n", CheckName(e.check),
                      static_cast<long long>(e.cycles), static_cast<unsigned long long>(e.checksum));
        break;
      case RecordEntry::Kind::End:
        if (e.program_exited) {
          std::snprintf(buffer, sizeof buffer, "end exit %d\n", e.exit_code);
        } else {
          std::snprintf(buffer, sizeof buffer, "end cut\n");
        }
        break;
    }
    out += buffer;
    // Input follows its entry's line; that position alone tells the reader which wait or poll it
    // belongs to.
    for (const auto& input : e.input) AppendInput(out, input);
  }
  return out;
}

// Goes line by line through the states of `expect`. A header line is handled inside the switch and
// ends in `continue`; once Body is reached, lines pass on to the records below. The first fault
// returns through `fail`, and the recording is handed over only at the very end, so a caller never
// gets half of one.
ParsedRecording ParseRecording(std::string_view text) {
  ParsedRecording result;
  int line_number = 0;
  // Moves `result` out, so it may be called only as the value of a return.
  auto fail = [&](std::string why) {
    result.recording.reset();
    result.error_line = line_number;
    result.error = std::move(why);
    return std::move(result);
  };
  Recording recording;
  // The header's lines, in their order.
  enum class Expect { Magic, Program, Mouse, Clock, Files, Body } expect = Expect::Magic;
  size_t next_file = 0;
  bool ended = false;
  size_t pos = 0;
  while (pos < text.size()) {
    ++line_number;
    const size_t newline = text.find('\n', pos);
    // A last line without its newline is refused because a shortened number can still look right:
    // "wait 123" broken off after the 2 would read as 12 waits.
    if (newline == std::string_view::npos) return fail("the line is cut short: the file ends in the middle of it");
    std::string_view line = text.substr(pos, newline - pos);
    pos = newline + 1;
    // Lines ending in CR LF are accepted too.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    for (const char c : line) {
      const auto u = static_cast<unsigned char>(c);
      // Tabs are refused here as well, so blanks are what separates the fields.
      if (u < 0x20 || u >= 0x7f) return fail("not text: this is no KORVANE recording");
    }
    const auto w = Words(line);
    // Lines of blanks only are empty lines too.
    if (expect != Expect::Magic && (w.empty() || line.front() == '#')) continue;
    auto bad = [&](std::string_view what) {
      return fail("bad " + std::string(what) + " record: " + std::string(line));
    };

    switch (expect) {
      case Expect::Magic: {
        int64_t version = 0;
        // Three words: the two of the magic and the version. A version that is no number, or is
        // above 1000000, counts as a foreign file.
        if (!line.starts_with(kMagic) || w.size() != 3 || !ReadNumber(w[2], 0, 1'000'000, version)) {
          return fail("not a KORVANE recording (it does not begin with \"KORVANE RECORDING 1\")");
        }
        // Asked before the lower bound so that each case gets its own message: version 2 is called
        // newer, version 0 unknown.
        if (version > kRecordingVersion) {
          return fail("made by a newer KORVANE (recording version " + std::to_string(version) +
                      "; this one reads version " + std::to_string(kRecordingVersion) + ")");
        }
        if (version < 1) return fail("unknown recording version " + std::to_string(version));
        expect = Expect::Program;
        continue;
      }
      case Expect::Program:
        if (w.size() < 2 || w[0] != "program") return fail("the program line is missing");
        // The name is all of the line after the word and its blank, blanks of its own kept.
        recording.start.program =
            std::string(line.substr(static_cast<size_t>(w[0].data() - line.data()) + w[0].size() + 1));
        expect = Expect::Mouse;
        continue;
      case Expect::Mouse:
        if (w.size() != 2 || w[0] != "mouse" || (w[1] != "yes" && w[1] != "no"))
          return fail("the mouse line is missing");
        recording.start.mouse = w[1] == "yes";
        expect = Expect::Clock;
        continue;
      case Expect::Clock: {
        if (w.size() != 2 || w[0] != "clock") return fail("the clock line is missing");
        double seconds = -1;
        const auto [end, ec] = std::from_chars(w[1].data(), w[1].data() + w[1].size(), seconds);
        // The whole field must be used up, so "12.5x" is refused. The isfinite test is needed for
        // a NaN, which would pass both range comparisons because each is false for it.
        if (ec != std::errc() || end != w[1].data() + w[1].size() || !std::isfinite(seconds) || seconds < 0 ||
            seconds >= 86400) {
          return fail("the time of day is not a number of seconds from 0 to 86400");
        }
        recording.start.time_of_day_seconds = seconds;
        expect = Expect::Files;
        continue;
      }
      case Expect::Files: {
        // `next_file` stays inside the array: the record of the last name moves `expect` on to
        // Body.
        const std::string_view want = kRecordedFiles[next_file];
        if (w.size() < 3 || w[0] != "file" || w[1] != want)
          return fail("the file record of " + std::string(want) + " is missing");
        RecordedFile file{std::string(want), std::nullopt};
        if (w.size() == 3 && w[2] == "absent") {
          // nothing there
        } else {
          int64_t size = 0;
          // The count is checked against its limit before memory is reserved for it.
          if (!ReadNumber(w[2], 0, kMaxFileBytes, size)) return bad("file");
          // With three words there are no digits, which fits only the count 0. A count of 2 needs
          // exactly 4 digits.
          const std::string_view hex = w.size() == 4 ? w[3] : std::string_view();
          if (w.size() > 4 || hex.size() != static_cast<size_t>(size) * 2) {
            return fail("the bytes of " + file.name + " do not match their count");
          }
          std::vector<uint8_t> bytes;
          bytes.reserve(static_cast<size_t>(size));
          for (size_t i = 0; i < hex.size(); i += 2) {
            // The length was found to be twice the count, so it is even and i + 1 stays inside.
            const int hi = HexDigit(hex[i]), lo = HexDigit(hex[i + 1]);
            if (hi < 0 || lo < 0) return fail("the bytes of " + file.name + " are not hexadecimal");
            bytes.push_back(static_cast<uint8_t>(hi * 16 + lo));
          }
          file.bytes = std::move(bytes);
        }
        recording.start.files.push_back(std::move(file));
        if (++next_file == kRecordedFiles.size()) expect = Expect::Body;
        continue;
      }
      case Expect::Body:
        break;
    }

    // Blank lines and comments may still follow the end line, as they were skipped above; a second
    // end line may not.
    if (ended) return fail("a record after the end line");
    auto& entries = recording.entries;
    RecordEntry e;
    e.line = line_number;
    int64_t a = 0, b = 0;
    if (w[0] == "wait") {
      // The count starts at 1. `cycles` keeps its default of -1, which marks waits that ended at
      // their deadline.
      if (w.size() != 2 || !ReadNumber(w[1], 1, kMaxCount, a)) return bad("wait");
      e.kind = RecordEntry::Kind::Wait;
      e.count = a;
    } else if (w[0] == "wait-to") {
      if (w.size() != 2 || !ReadNumber(w[1], 0, kMaxCycles, a)) return bad("wait-to");
      e.kind = RecordEntry::Kind::Wait;
      // `count` keeps its default of 1, as a wait with its own clock is single.
      e.cycles = a;
    } else if (w[0] == "poll") {
      if (w.size() != 3 || !ReadNumber(w[1], 1, kMaxCount, a) || !ReadNumber(w[2], 0, kMaxCycles, b))
        return bad("poll");
      e.kind = RecordEntry::Kind::Poll;
      e.count = a;
      e.cycles = b;
    } else if (w[0] == "check") {
      if (w.size() != 4 || !ReadNumber(w[2], 0, kMaxCycles, a) || w[3].size() != 16) return bad("check");
      e.kind = RecordEntry::Kind::Check;
      if (w[1] == "blue") {
        e.check = CheckKind::BlueTurn;
      } else if (w[1] == "end") {
        e.check = CheckKind::GameEnd;
      } else if (w[1] == "last") {
        e.check = CheckKind::Last;
      } else {
        return bad("check");
      }
      e.cycles = a;
      for (const char c : w[3]) {
        const int d = HexDigit(c);
        if (d < 0) return bad("check");
        // Each digit moves the earlier ones up by 4 bits; 16 digits fill the 64 bits exactly and
        // none is pushed out.
        e.checksum = e.checksum * 16 + static_cast<uint64_t>(d);
      }
    } else if (w[0] == "end") {
      e.kind = RecordEntry::Kind::End;
      if (w.size() == 2 && w[1] == "cut") {
        e.program_exited = false;
      } else if (w.size() == 3 && w[1] == "exit" && ReadNumber(w[2], 0, 255, a)) {
        e.program_exited = true;
        e.exit_code = static_cast<int>(a);
      } else {
        return bad("end");
      }
      ended = true;
    } else if (w[0] == "key" || w[0] == "move" || w[0] == "press" || w[0] == "motion") {
      // Input is added to the entry before it, so a wait or poll must come directly ahead, with
      // only other input lines in between. After a check it is refused.
      if (entries.empty() ||
          (entries.back().kind != RecordEntry::Kind::Wait && entries.back().kind != RecordEntry::Kind::Poll)) {
        return fail("input that came in no wait or poll: " + std::string(line));
      }
      InputEvent input;
      if (w[0] == "key") {
        if (w.size() != 3 || !ReadNumber(w[1], 0, 255, a) || !ReadNumber(w[2], 0, 255, b)) return bad("key");
        input.kind = InputEvent::Kind::Key;
        input.key = {static_cast<uint8_t>(a), static_cast<uint8_t>(b)};
      } else if (w[0] == "move") {
        // The pointer must lie on the screen, so the largest x is kScreenWidth - 1.
        if (w.size() != 3 || !ReadNumber(w[1], 0, kScreenWidth - 1, a) || !ReadNumber(w[2], 0, kScreenHeight - 1, b)) {
          return bad("move");
        }
        input.kind = InputEvent::Kind::Move;
        input.x = static_cast<int>(a);
        input.y = static_cast<int>(b);
      } else if (w[0] == "motion") {
        // Motion is a distance and not a place, so it may be negative and may exceed the screen.
        if (w.size() != 3 || !ReadNumber(w[1], -2000000, 2000000, a) || !ReadNumber(w[2], -2000000, 2000000, b)) {
          return bad("motion");
        }
        input.kind = InputEvent::Kind::Motion;
        input.x = static_cast<int>(a);
        input.y = static_cast<int>(b);
      } else {
        if (w.size() != 2 || (w[1] != "left" && w[1] != "right")) return bad("press");
        input.kind = InputEvent::Kind::Press;
        input.button = w[1] == "left" ? 0 : 1;
      }
      entries.back().input.push_back(input);
      // Input makes no entry of its own, so the push_back below is passed by.
      continue;
    } else {
      return fail("unknown record: " + std::string(line));
    }
    entries.push_back(std::move(e));
  }
  if (expect != Expect::Body) {
    ++line_number;
    return fail("the recording ends before its start is complete");
  }
  // A text that stops after a whole line, with its header complete, is still accepted and marked
  // as cut. The record "end cut" is something else: it is a proper end and leaves this false.
  recording.cut = !ended;
  recording.last_line = line_number;
  result.recording = std::move(recording);
  return result;
}

}  // namespace korvane
