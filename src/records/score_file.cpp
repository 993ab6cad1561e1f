#include "records/score_file.h"

#include <algorithm>
#include <cmath>

#include "platform/strings.h"

namespace korvane {

namespace {

constexpr size_t kMaxFieldLength = 255;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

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
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  const size_t start = i;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
  const size_t digits_start = i;
  while (i < text.size() && IsDigit(text[i])) ++i;
  bool any_digit = i > digits_start;
  if (i < text.size() && text[i] == '.') {
    ++i;
    const size_t fraction_start = i;
    while (i < text.size() && IsDigit(text[i])) ++i;
    any_digit = any_digit || i > fraction_start;
  }
  if (!any_digit) return 0;
  const double value = std::strtod(std::string(text.substr(start, i - start)).c_str(), nullptr);
  const double rounded = std::nearbyint(std::clamp(value, -32768.0, 32767.0));
  return static_cast<int16_t>(rounded);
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

bool CountResult(ScoreTable& table, int board, GameResult result, int blue_count) {
  if (board < 1 || board > kBoardCount) return false;
  ScoreRecord& r = table[board - 1];
  const bool new_best = FieldValue(r.best) < blue_count && result == GameResult::BlueWins;
  int blue = FieldValue(r.blue_wins), red = FieldValue(r.red_wins), green = FieldValue(r.green_wins),
      ties = FieldValue(r.ties);
  // A counter stops at the largest 16-bit value instead of turning negative.
  auto grow = [](int& counter) { counter = std::min(counter + 1, 32767); };
  switch (result) {
    case GameResult::BlueWins: grow(blue); break;
    case GameResult::RedWins: grow(red); break;
    case GameResult::GreenWins: grow(green); break;
    case GameResult::TieGame:
    case GameResult::ThreeWayTie:
    case GameResult::RedGreenTie: grow(ties); break;
    case GameResult::None: break;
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
