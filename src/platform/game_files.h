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

// The most a file from outside may hold, by kind: the largest real file of its kind many
// times over, so that a pipe, a device or a stray big file is refused before it is read.
// (NOMOUSE needs none: only its presence counts, and it is opened, never read.)
struct LargestFile {
  // A full-screen picture packed at its worst is 225 KB; the game's own are smaller.
  static constexpr std::uintmax_t kPicture = 1u << 20;
  // Fourteen lines of at most 255 letters each: under 4 KB.
  static constexpr std::uintmax_t kScoreBoard = 64u << 10;
  // 177 numbers: under 1 KB.
  static constexpr std::uintmax_t kSavedGame = 64u << 10;
  // The longest scripts of the suite are a few KB.
  static constexpr std::uintmax_t kScript = 16u << 20;
  // Far above any game's recording (a whole game is some tens of KB).
  static constexpr std::uintmax_t kRecording = 64u << 20;
  // A settings file the game writes is a few hundred bytes; one edited by hand is not much more.
  static constexpr std::uintmax_t kSettings = 1u << 20;
};

// A file from outside read whole (os::ReadPlainFile, at most `largest` bytes) as text; nothing,
// with `why` saying the reason ("not a regular file", "larger than 1048576 bytes"), when it
// cannot: the caller names the file. `missing`, when given, tells a file that is not there at
// all from one that cannot be read.
std::optional<std::string> ReadOutsideText(const std::filesystem::path& path, std::uintmax_t largest,
                                           std::string& why, bool* missing = nullptr);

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
  // Nothing when the file is missing, not a regular file, larger than `largest` or unreadable;
  // `error` says which. A pipe or a device is refused at once, never waited on.
  std::optional<std::vector<uint8_t>> Read(std::string_view name, std::string* error = nullptr,
                                           std::uintmax_t largest = LargestFile::kPicture) const;
  // The same into `bytes`, whose room is used again (a file read at every game costs no new
  // memory); false, with `bytes` empty, where Read gives nothing.
  bool ReadInto(std::string_view name, std::vector<uint8_t>& bytes, std::string* error = nullptr,
                std::uintmax_t largest = LargestFile::kPicture) const;

  // Replaces `name` by `bytes` without a moment where no good copy exists: the bytes go to
  // `temp_name` (KORVANE.TEM, say), are flushed to disk and renamed over `name`, and the
  // directory is flushed. On any failure the old file stays as it was, the temporary file is
  // removed and `error` says why, naming `name` (the temporary file is none of the player's
  // business). Whatever an earlier run left at `temp_name` does not stand in the way: a plain
  // file or an empty directory there is removed; anything else is left alone and the bytes go
  // through a name of this run's own instead. Links are never followed.
  // The caller holds the directory lock (LockDirectory), so no other copy of the game writes
  // through `temp_name` meanwhile.
  bool ReplaceAtomically(std::string_view name, std::string_view temp_name, std::span<const uint8_t> bytes,
                         std::string* error) const;
  // The same for a file written without the lock, by any number of writers at once: the bytes
  // go through a temporary name of this writer's own (".NAME.<process>-<count>", made anew),
  // so two writers never meet there and the last rename wins whole. Leftovers of writers that
  // are gone (a process that no longer runs, or this process's number from a run before this
  // one) are removed; those of a writer that may still be writing are left alone.
  bool ReplaceAtomically(std::string_view name, std::span<const uint8_t> bytes, std::string* error) const;
  // The temporary name of `name` that the writer `process` uses for its `count`th replacement.
  static std::string WriterTemporaryName(std::string_view name, std::int64_t process, std::uint64_t count);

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
  // The steps of a replacement once `name` is known good: `create` makes the temporary file
  // and names it in `temp`.
  using MakeTemporary = std::function<os::File(std::filesystem::path& temp, std::error_code& error)>;
  bool ReplaceThrough(std::string_view name, const MakeTemporary& create, std::span<const uint8_t> bytes,
                      std::string* error) const;

  std::filesystem::path dir_;
};

}  // namespace korvane
