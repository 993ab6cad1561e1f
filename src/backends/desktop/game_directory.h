// The player's own game directory, where the window game keeps its pictures, score board and
// saved game when no --dir is given, and the picture files it is given from the installed game.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "backends/desktop/pictures_folder.h"

namespace korvane {

// ${XDG_DATA_HOME:-~/.local/share}/korvane; none without a home.
std::optional<std::filesystem::path> DefaultGameDirectory(const EnvLookup& env);

// Where the game's own picture files are, seen from the program file: the build tree's
// pictures/ beside it, else share/korvane of the prefix it is installed in, else
// `install_dir` (where the build meant to install them). None when no place has them.
std::optional<std::filesystem::path> ShippedPicturesDir(const std::filesystem::path& program_file,
                                                        const std::filesystem::path& install_dir);

// Copies each of the four picture files that `game_dir` lacks or holds in an older copy than
// `from` (a new version of the game brings new pictures); the copy keeps the original's time,
// so a picture the player changed afterwards stays. False and `error` on a failure.
bool RefreshPictures(const std::filesystem::path& from, const std::filesystem::path& game_dir, std::string* error);

}  // namespace korvane
