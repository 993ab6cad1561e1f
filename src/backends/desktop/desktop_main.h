// The desktop machine's entry: the game in an SDL2 window.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "platform/machine_program.h"

namespace korvane {

// Runs the program in a window with the command line's options; returns the exit code.
int RunDesktop(int argc, char** argv, const Program& program);

// When picture files are missing from the game directory: one line naming the folder and the
// way to get them; empty when all four are there.
std::string MissingPicturesText(const std::filesystem::path& game_dir);

// The same for a player with no terminal, in a message box shown once the game's own text
// screen has named the files: its title and its text; nothing when all four are there.
struct MissingPicturesBox {
  std::string title, text;
};
std::optional<MissingPicturesBox> MissingPicturesBoxText(const std::filesystem::path& game_dir);

// What a start with a bad command line prints: the fault in one line, then where help is.
std::string BadStartText(const std::string& error);

}  // namespace korvane
