#include "records/score_file.h"

#include <algorithm>
#include <cstdlib>

#include "platform/strings.h"
#include "records/number_field.h"

namespace korvane {

namespace {

constexpr size_t kMaxFieldLength = 255;

// The lines of the file: ended by CR LF, or by a lone CR or LF in a file that was edited.
std::vector<std::string_view> SplitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  size_t start = 0;
  while (start < text.size()) {
    const size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) {
      lines.push_back(text.substr(start));
      break;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
    if (text[end] == '\r' && start < text.size() && text[start] == '\n') ++start;
  }
  return lines;
}

// A field as it goes back into the file. Only a text that holds a comma (it came from a
// quoted field of an edited file) needs its quotes again to be read back as one field.
std::string FieldForFile(const std::string& text) {
  if (text.find(',') != std::string::npos) return "\"" + text + "\"";
  return text;
}

void Take(std::vector<std::string>& fields, size_t index, std::string& into) {
  if (index < fields.size() && !fields[index].empty()) into = std::move(fields[index]);
}

std::string CounterText(int value) { return NumberText(static_cast<long>(value)); }

}  // namespace

int16_t FieldValue(std::string_view text) {
  const size_t start = std::min(text.find_first_not_of(' '), text.size());
  const auto number = ReadLeadingNumber(text.substr(start));
  return number ? number->value : 0;
}

std::vector<std::string> ReadFields(std::string_view line) {
  std::vector<std::string> fields;
  size_t i = 0;
  for (;;) {
    while (i < line.size() && line[i] == ' ') ++i;
    std::string field;
    if (i < line.size() && line[i] == '"') {
      const size_t close = line.find('"', i + 1);
      const size_t end = close == std::string_view::npos ? line.size() : close;
      field = std::string(line.substr(i + 1, end - i - 1));
      // What follows the closing quote up to the comma is not part of the field.
      const size_t comma = line.find(',', end);
      i = comma == std::string_view::npos ? line.size() : comma;
    } else {
      const size_t comma = line.find(',', i);
      const size_t end = comma == std::string_view::npos ? line.size() : comma;
      field = std::string(line.substr(i, end - i));
      while (!field.empty() && field.back() == ' ') field.pop_back();
      i = end;
    }
    if (field.size() > kMaxFieldLength) field.resize(kMaxFieldLength);
    fields.push_back(std::move(field));
    if (i >= line.size()) break;
    ++i;  // the comma
  }
  return fields;
}

ScoreTable ParseScoreFile(std::span<const uint8_t> bytes) {
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  const auto lines = SplitLines(text);
  ScoreTable table;
  for (int n = 0; n < kBoardCount; ++n) {
    ScoreRecord& record = table[n];
    const size_t first = static_cast<size_t>(2 * n);
    if (first < lines.size()) {
      auto fields = ReadFields(lines[first]);
      Take(fields, 0, record.initials);
      Take(fields, 1, record.best);
    }
    if (first + 1 < lines.size()) {
      auto fields = ReadFields(lines[first + 1]);
      Take(fields, 0, record.blue_wins);
      Take(fields, 1, record.red_wins);
      Take(fields, 2, record.green_wins);
      Take(fields, 3, record.ties);
    }
  }
  return table;
}

std::vector<uint8_t> FormatScoreFile(const ScoreTable& table) {
  std::string text;
  for (const ScoreRecord& r : table) {
    text += FieldForFile(r.initials) + "," + FieldForFile(r.best) + "\r\n";
    text += FieldForFile(r.blue_wins) + "," + FieldForFile(r.red_wins) + "," + FieldForFile(r.green_wins) + "," +
            FieldForFile(r.ties) + "\r\n";
  }
  return std::vector<uint8_t>(text.begin(), text.end());
}

std::vector<uint8_t> DefaultScoreFile() { return FormatScoreFile(ScoreTable{}); }

namespace {

bool IsPrintable(char c) { return c >= ' ' && c <= '~'; }

// A double quote could not be written back so that it reads the same; the game never enters one.
bool ValidInitials(const std::string& text) {
  return !text.empty() && text.size() <= 3 && text.find('"') == std::string::npos &&
         std::all_of(text.begin(), text.end(), IsPrintable);
}

// A number as the game writes it: an optional minus and at most five digits, in 16-bit range.
bool PlainNumber(const std::string& text) {
  const size_t digits = text.size() - (!text.empty() && text[0] == '-');
  if (digits == 0 || digits > 5) return false;
  if (!std::all_of(text.end() - static_cast<long>(digits), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return false;
  const long value = std::strtol(text.c_str(), nullptr, 10);
  return value >= -32768 && value <= 32767;
}

// A number field as the game can use it: kept as read when it is a plain number, its value
// for a number of another form ("+4", "2.5", "99999"), else 0. False when it was mended.
bool MendNumber(std::string& field) {
  if (PlainNumber(field)) return true;
  const auto number = ReadLeadingNumber(field);
  field = number && number->length == field.size() ? NumberText(static_cast<long>(number->value)) : "0";
  Strip(field);
  return false;
}

std::string LineRange(size_t first, size_t last) {
  return first == last ? "line " + std::to_string(first)
                       : "lines " + std::to_string(first) + " to " + std::to_string(last);
}

}  // namespace

ScoreTable ReadScoreRecords(std::span<const uint8_t> bytes, ScoreFileDamage* damage) {
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  const auto lines = SplitLines(text);
  const std::string file(kScoreFileName);
  ScoreTable table;
  std::vector<std::string> notes;
  bool any_record_line = false;
  for (size_t index = 0; index < lines.size() && index < 2 * kBoardCount; ++index) {
    ScoreRecord& record = table[index / 2];
    const bool first_line = index % 2 == 0;
    std::string* targets[4] = {&record.initials, &record.best, nullptr, nullptr};
    if (!first_line) {
      targets[0] = &record.blue_wins;
      targets[1] = &record.red_wins;
      targets[2] = &record.green_wins;
      targets[3] = &record.ties;
    }
    const size_t count = first_line ? 2 : 4;
    static constexpr const char* kFirstNames[] = {"initials", "best"};
    static constexpr const char* kSecondNames[] = {"BLUE wins", "RED wins", "GREEN wins", "ties"};
    auto fields = ReadFields(lines[index]);
    std::vector<std::string> mended;
    for (size_t i = 0; i < count; ++i) {
      const char* name = first_line ? kFirstNames[i] : kSecondNames[i];
      if (i >= fields.size() || fields[i].empty()) {
        mended.push_back(std::string(name) + " missing");
        continue;
      }
      std::string field = std::move(fields[i]);
      const bool initials = first_line && i == 0;
      // Blanks round the initials (only a quoted field has them before) would not read back.
      if (initials) Strip(field);
      if (initials ? !ValidInitials(field) : !MendNumber(field)) {
        mended.push_back(name);
        if (initials) continue;  // the default stays
      }
      *targets[i] = std::move(field);
    }
    if (fields.size() > count) mended.push_back("fields after the last dropped");
    if (mended.empty()) {
      any_record_line = true;
      continue;
    }
    std::string note = file + " " + LineRange(index + 1, index + 1) + " mended:";
    for (size_t k = 0; k < mended.size(); ++k) note += (k == 0 ? " " : ", ") + mended[k];
    notes.push_back(std::move(note));
  }
  const bool foreign = !bytes.empty() && !any_record_line;
  if (foreign) {
    table = ScoreTable{};
    notes = {file + " is no score board; the default records take its place"};
  } else if (lines.size() < 2 * kBoardCount) {
    notes.push_back(file + " " + LineRange(lines.size() + 1, 2 * kBoardCount) +
                    " missing; the default records take their place");
  }
  if (damage) {
    damage->notes = std::move(notes);
    damage->foreign = foreign;
  }
  return table;
}

bool CountResult(ScoreTable& table, int board, GameResult result, int blue_count) {
  if (board < 1 || board > kBoardCount) return false;
  ScoreRecord& r = table[board - 1];
  const bool new_best = FieldValue(r.best) < blue_count && result == GameResult::BlueWins;
  int blue = FieldValue(r.blue_wins), red = FieldValue(r.red_wins), green = FieldValue(r.green_wins),
      ties = FieldValue(r.ties);
  // A counter stops at the largest 16-bit value instead of turning negative.
  auto grow = [](int& counter) { counter = std::min(counter + 1, 32767); };
  switch (result) {
    case GameResult::BlueWins:
      grow(blue);
      break;
    case GameResult::RedWins:
      grow(red);
      break;
    case GameResult::GreenWins:
      grow(green);
      break;
    case GameResult::TieGame:
    case GameResult::ThreeWayTie:
    case GameResult::RedGreenTie:
      grow(ties);
      break;
    case GameResult::None:
      break;
  }
  r.blue_wins = CounterText(blue);
  r.red_wins = CounterText(red);
  r.green_wins = CounterText(green);
  r.ties = CounterText(ties);
  return new_best;
}

void StoreBestGame(ScoreTable& table, int board, int blue_count, const std::string& initials) {
  if (board < 1 || board > kBoardCount) return;
  std::string best = NumberText(static_cast<long>(blue_count));
  Strip(best);
  table[board - 1].best = best;
  table[board - 1].initials = initials;
}

}  // namespace korvane
