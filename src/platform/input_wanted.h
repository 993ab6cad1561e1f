// What the game waits for from the player, as a plain fact for the machine: a key from a
// set, a command at BLUE's turn, the initials, any key, or nothing while the game is busy.
// No rule reads it; a machine may use it to offer the right keys on a touch screen, to map a
// gamepad, or to sleep until input when nothing on screen can change.
#pragma once

#include <string>
#include <string_view>

namespace korvane {

struct InputWanted {
  enum class Kind {
    Nothing,   // the game is busy: the computers' turns, animations, notices, files
    KeyFrom,   // one of `keys` (the board digits, Y and N)
    Commands,  // BLUE's turn: a command key, or a square chosen (see `squares`)
    Initials,  // the best game's initials: up to three letters, Enter ends them early (the
               // entry also takes the six signs between Z and a, as the game always did)
    AnyInput,  // any key (and any mouse button when `clicks`): "press any key"; stays last
  };
  Kind kind = Kind::Nothing;
  // The characters that answer, as the game compares them (a letter counts in either case).
  std::string keys;
  // The cursor keys move the box over the squares and Enter places BLUE's piece there; with
  // `clicks`, a click on a square places it too.
  bool squares = false;
  bool clicks = false;  // a press of a mouse button counts

  bool operator==(const InputWanted&) const = default;

  static InputWanted KeyFrom(std::string_view keys) { return {Kind::KeyFrom, std::string(keys), false, false}; }
  // The command keys in the order the command loop tries them.
  static constexpr std::string_view kCommandKeys = "PBVSLUCNQ";
  static InputWanted Commands(bool clicks) { return {Kind::Commands, std::string(kCommandKeys), true, clicks}; }
  static InputWanted Initials() { return {Kind::Initials, "ABCDEFGHIJKLMNOPQRSTUVWXYZ", false, false}; }
  static InputWanted AnyInput(bool clicks) { return {Kind::AnyInput, "", false, clicks}; }
};

}  // namespace korvane
