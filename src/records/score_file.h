// The score-board file KORVANE.SCR: seven boards, each with its best game (initials and
// BLUE count) and its wins by colour and ties, as 14 text lines. Pure functions over bytes.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "state/game.h"

namespace korvane {

inline constexpr std::string_view kScoreFileName = "KORVANE.SCR";
inline constexpr std::string_view kScoreTempName = "KORVANE.TEM";
// Where a file that is no score board at all is kept before a new score board replaces it.
inline constexpr std::string_view kScoreDamagedName = "KORVANE.SCR.damaged";
inline constexpr int kBoardCount = 7;

// One board's record, every field held as text exactly as read or as it will be written.
struct ScoreRecord {
  std::string initials = "---";
  std::string best = "0";
  std::string blue_wins = "0";
  std::string red_wins = "0";
  std::string green_wins = "0";
  std::string ties = "0";

  bool operator==(const ScoreRecord&) const = default;
};

// Boards 1..7 at entries 0..6.
using ScoreTable = std::array<ScoreRecord, kBoardCount>;

// The numeric value of a field: its leading number (blanks before it skipped; text that does
// not start with a number is 0, so "---" is 0), to the nearest 16-bit integer.
int16_t FieldValue(std::string_view text);

// Reads the fields of one line: blanks before a field are skipped; a field that begins with a
// double quote runs to the next one, any other to the next comma with its end blanks dropped.
std::vector<std::string> ReadFields(std::string_view line);

// Reads the whole file. What is missing (lines, fields, or a field left empty) takes its
// default; lines after the fourteenth are not read. Never fails.
ScoreTable ParseScoreFile(std::span<const uint8_t> bytes);

// What a careful read of the file found wrong, and mended.
struct ScoreFileDamage {
  std::vector<std::string> notes;  // one line for each mended line, naming the file and the line
  bool foreign = false;            // bytes, but not one line in the form of a record
};

// Reads each field by its form, for the game's own use: initials are 1 to 3 printable
// characters without a double quote (else "---"), best and counters are whole 16-bit numbers
// (a number of another form becomes its value, any other text 0), a missing field or line and
// the fields of a file that is no score board at all take their defaults, fields after a
// line's last are dropped. Never fails.
ScoreTable ReadScoreRecords(std::span<const uint8_t> bytes, ScoreFileDamage* damage = nullptr);

// The 14 lines, each ended by CR LF, nothing after the last.
std::vector<uint8_t> FormatScoreFile(const ScoreTable& table);

// The default records as the file holds them: what a missing score board starts from.
std::vector<uint8_t> DefaultScoreFile();

// Counts a finished game on `board` (1..7) with `blue_count` BLUE pieces: the board's four
// counters become their values, the one of the result plus 1 (stopping at 32767), each written
// with its sign position. True when the game is a new best game: BLUE won with more pieces
// than the stored best. Best and initials are left alone.
bool CountResult(ScoreTable& table, int board, GameResult result, int blue_count);

// Stores a best game: the count as bare digits and the initials (already 3 characters).
void StoreBestGame(ScoreTable& table, int board, int blue_count, const std::string& initials);

}  // namespace korvane
