// A score board or a saved game the player brings in from outside (the page's files menu):
// read as the game reads its own, and put in place of the stored one only when the game's
// readers find it whole.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/game_files.h"

namespace korvane {

// The most a file of that name may hold; nothing for a name that cannot be brought in.
std::optional<std::uintmax_t> LargestBroughtIn(std::string_view name);

// Why `bytes` cannot be the game's file `name` ("it is no saved game: ..."); empty when they
// can: the score board read with no line mended, the saved game read as the load reads it.
std::string RefusalOf(std::string_view name, std::span<const uint8_t> bytes);

// Reads `from` (at most LargestBroughtIn(name) bytes, a plain file only) and, when the game
// would take it as it is, replaces `name` in `files` by its bytes, safely. False with
// `message` saying why not; the stored file is then as it was. True with `message` saying
// what was brought in. `once_taken`, when given, is called when the file is found whole, just
// before it replaces the stored one.
bool BringIn(const GameFiles& files, std::string_view name, const std::filesystem::path& from, std::string& message,
             const std::function<void()>& once_taken = nullptr);

}  // namespace korvane
