// The game directory and the files the game keeps there.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/os.h"

namespace korvane {

// The game's four picture files, which its directory must hold (the tool in tools/mkpictures
// draws them).
inline constexpr std::string_view kPictureFileNames[] = {"KORVANE.OV0", "KORVANE.OV1", "KORVANE.OV2", "KORVANE.OV3"};

// The steps of a replacement, in their order; a test can make one of them fail.
enum class ReplaceStep { Create, Write, Flush, Close, Rename };

// An advisory lock on the game directory itself (it survives the renames that replace the
// files inside, and creates no file). Held until destroyed; two copies of the game in the
// same directory take turns.
using DirectoryLock = os::DirectoryLock;

class GameFiles {
 public:
  explicit GameFiles(std::filesystem::path dir) : dir_(std::move(dir)) {}

  const std::filesystem::path& Dir() const { return dir_; }
  // The path of a file of the game directory. Only a plain file name is accepted; anything
  // with a directory part names no file.
  std::optional<std::filesystem::path> PathOf(std::string_view name) const;

  bool Exists(std::string_view name) const;  // can be opened for reading
  // Something stands under that name, readable or not: a rewrite must not replace it blindly.
  bool Present(std::string_view name) const;
  // Nothing when the file is missing, not a plain file or unreadable; `error` says which.
  std::optional<std::vector<uint8_t>> Read(std::string_view name, std::string* error = nullptr) const;
  // The same into `bytes`, whose room is used again (a file read at every game costs no new
  // memory); false, with `bytes` empty, where Read gives nothing.
  bool ReadInto(std::string_view name, std::vector<uint8_t>& bytes, std::string* error = nullptr) const;

  // Replaces `name` by `bytes` without a moment where no good copy exists: the bytes go to
  // `temp_name` (KORVANE.TEM, say), are flushed to disk and renamed over `name`, and the
  // directory is flushed. On any failure the old file stays as it was, the temporary file is
  // removed and `error` says why, naming `name` (the temporary file is none of the player's
  // business). Whatever an earlier run left at `temp_name` does not stand in the way: a plain
  // file or an empty directory there is removed; anything else is left alone and the bytes go
  // through a name of this run's own instead. Links are never followed.
  bool ReplaceAtomically(std::string_view name, std::string_view temp_name, std::span<const uint8_t> bytes,
                         std::string* error) const;

  // Keeps the file `name` as it is now under `aside_name` as well (a hard link where the file
  // system has them, else a copy of `bytes`), so that a rewrite of `name` does not lose it.
  // Never replaces anything already at `aside_name`.
  bool KeepAside(std::string_view name, std::string_view aside_name, std::span<const uint8_t> bytes,
                 std::string* error) const;

  // Waits for the directory lock, at most `lock_wait`, calling `while_waiting_for_lock` between
  // tries (a machine keeps its window alive there, and a stop request ends the wait by an
  // exception). An unlocked DirectoryLock when the wait ran out or the directory cannot be
  // opened; `error` says which.
  DirectoryLock LockDirectory(std::string* error = nullptr) const;

  std::chrono::milliseconds lock_wait{3000};
  std::function<void()> while_waiting_for_lock;

  // For fault tests: asked before each step of a replacement; false makes that step fail.
  std::function<bool(ReplaceStep)> before_replace_step;
  // Asked at the end of every replacement, once the new file stands in the directory: a
  // machine whose game directory lives in a store of its own (the browser's) writes the store
  // here. False, with `error` set, makes the replacement fail (the new file stays in the
  // directory, the store keeps the old one).
  std::function<bool(std::string* error)> flush_store;

 private:
  std::filesystem::path dir_;
};

}  // namespace korvane
