#include "platform/game_files.h"

#include "platform/path_text.h"

#include <atomic>
#include <charconv>
#include <system_error>
#include <thread>

namespace korvane {

namespace {

// A name Windows keeps for a device in every folder (NUL, CON, COM1 ...), with or without an
// extension ("NUL.SCR" is NUL too) and whatever its case.
bool IsDeviceName(std::string_view name) {
  std::string base(name.substr(0, name.find('.')));
  while (!base.empty() && base.back() == ' ') base.pop_back();
  for (char& c : base) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  for (const char* device : {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"}) {
    if (base == device) return true;
  }
  return base.size() == 4 && (base.starts_with("COM") || base.starts_with("LPT")) && base[3] >= '0' &&
         base[3] <= '9';
}

}  // namespace

std::optional<std::filesystem::path> GameFiles::PathOf(std::string_view name) const {
  // A plain name of this folder on every system: no folder part (/ or \), no drive or
  // alternate stream (:), no device.
  static constexpr std::string_view kNeverInAName("/\\:\0", 4);
  if (name.empty() || name == "." || name == ".." || name.find_first_of(kNeverInAName) != std::string_view::npos ||
      IsDeviceName(name)) {
    return std::nullopt;
  }
  return dir_ / PathFromText(name);
}

namespace {

// Opens a file of the game directory for reading. Only a regular file will do: a directory, a
// pipe or a device is no picture, score board or saved game, and reading one could hang. Not
// open, with `why`, when there is no such file.
os::File OpenForReading(const std::filesystem::path& path, std::string& why) {
  std::error_code ec;
  os::File file = os::OpenPlainFile(path, nullptr, ec);
  if (!file.IsOpen()) why = ec ? ec.message() : "not a regular file";
  return file;
}

std::error_code InjectedFault() { return std::make_error_code(std::errc::io_error); }

}  // namespace

bool GameFiles::Exists(std::string_view name) const {
  const auto path = PathOf(name);
  std::string why;
  return path && OpenForReading(*path, why).IsOpen();
}

bool GameFiles::Present(std::string_view name) const {
  const auto path = PathOf(name);
  std::error_code ec;
  return path && std::filesystem::exists(std::filesystem::symlink_status(*path, ec));
}

std::optional<std::string> ReadOutsideText(const std::filesystem::path& path, std::uintmax_t largest,
                                           std::string& why, bool* missing) {
  std::vector<uint8_t> bytes;
  if (missing) *missing = false;
  if (!os::ReadPlainFile(path, largest, bytes, why)) {
    std::error_code ec;
    if (missing && std::filesystem::status(path, ec).type() == std::filesystem::file_type::not_found) {
      *missing = true;
    }
    return std::nullopt;
  }
  return std::string(bytes.begin(), bytes.end());
}

std::optional<std::vector<uint8_t>> GameFiles::Read(std::string_view name, std::string* error,
                                                    std::uintmax_t largest) const {
  std::vector<uint8_t> bytes;
  if (!ReadInto(name, bytes, error, largest)) return std::nullopt;
  return bytes;
}

bool GameFiles::ReadInto(std::string_view name, std::vector<uint8_t>& bytes, std::string* error,
                         std::uintmax_t largest) const {
  const auto path = PathOf(name);
  std::string why = "not a file name";
  if (path && os::ReadPlainFile(*path, largest, bytes, why)) return true;
  if (error) *error = why;
  bytes.clear();
  return false;
}

DirectoryLock GameFiles::LockDirectory(std::string* error) const {
  std::error_code ec;
  DirectoryLock lock(dir_, ec);  // closed on every way out, an exception from the wait too
  if (!lock.Opened()) {
    if (error) *error = "cannot open the game directory: " + ec.message();
    return DirectoryLock();
  }
  // Another copy of the game holds the lock only while it writes a file. One that holds it
  // much longer is stuck (or is not the game at all): the wait ends rather than hang with it.
  const auto deadline = std::chrono::steady_clock::now() + lock_wait;
  for (;;) {
    switch (lock.TryTake(ec)) {
      case DirectoryLock::Try::Taken:
        return lock;
      case DirectoryLock::Try::Failed:
        if (error) *error = "cannot lock the game directory: " + ec.message();
        return DirectoryLock();
      case DirectoryLock::Try::Busy:
        break;
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      if (error) *error = "another program held the game directory locked";
      return DirectoryLock();
    }
    if (while_waiting_for_lock) while_waiting_for_lock();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

namespace {

// Makes room at the temporary name for a new file: an earlier run's file (or a link, which is
// removed itself, never what it points to) and an empty directory go; anything else stays.
void ClearLeftover(const std::filesystem::path& temp) {
  std::error_code ec;
  const auto type = std::filesystem::symlink_status(temp, ec).type();
  if (type == std::filesystem::file_type::regular || type == std::filesystem::file_type::symlink ||
      type == std::filesystem::file_type::directory) {
    std::filesystem::remove(temp, ec);  // a directory only when it is empty
  }
}

// A new file at `temp` for writing, never through a link and never one that was already there;
// when the name is still taken, a name of this run's own beside it. Not open, with `error`,
// when neither.
os::File CreateTemporary(std::filesystem::path& temp, std::error_code& error) {
  ClearLeftover(temp);
  os::File file = os::CreateExclusive(temp, error);
  if (file.IsOpen() || error != std::errc::file_exists) return file;
  const std::filesystem::path taken = temp;
  for (int attempt = 0; attempt < 100 && !file.IsOpen(); ++attempt) {
    temp = taken;
    temp += '.';  // appended apart: GCC 12 misreads "." + std::string (-Wrestrict)
    temp += std::to_string(os::ProcessId()) + "-" + std::to_string(attempt);
    error.clear();
    file = os::CreateExclusive(temp, error);
    if (!file.IsOpen() && error != std::errc::file_exists) break;
  }
  return file;
}

}  // namespace

bool GameFiles::KeepAside(std::string_view name, std::string_view aside_name, std::span<const uint8_t> bytes,
                          std::string* error) const {
  const auto path = PathOf(name);
  const auto aside = PathOf(aside_name);
  std::error_code ec;
  auto fail = [&](const std::string& what) {
    if (error) *error = what + ": " + ec.message();
    return false;
  };
  if (!path || !aside) {
    ec = std::make_error_code(std::errc::invalid_argument);
    return fail("bad file name");
  }
  const std::string cannot = "cannot keep a copy as " + std::string(aside_name);
  if (os::LinkAside(*path, *aside, ec)) return true;
  if (ec == std::errc::file_exists) return fail(cannot);
  // A file system without hard links: a copy will do.
  ec.clear();
  os::File copy = os::CreateExclusive(*aside, ec);
  if (!copy.IsOpen()) return fail(cannot);
  const bool whole = copy.Write(bytes, ec) && copy.Flush(ec);
  std::error_code ignored;
  copy.Close(ignored);
  if (!whole) {
    std::filesystem::remove(*aside, ignored);
    return fail(cannot);
  }
  return true;
}

bool GameFiles::ReplaceAtomically(std::string_view name, std::string_view temp_name, std::span<const uint8_t> bytes,
                                  std::string* error) const {
  const auto temp = PathOf(temp_name);
  if (!temp) {
    if (error) *error = "bad file name: " + std::make_error_code(std::errc::invalid_argument).message();
    return false;
  }
  return ReplaceThrough(
      name, [&](std::filesystem::path& at, std::error_code& ec) { return CreateTemporary(at = *temp, ec); }, bytes,
      error);
}

namespace {

// When this process began, less a margin: what a writer of this process's number left before
// that was left by a run before this one. The system stamps a file's time from a coarser clock
// (some milliseconds behind), so a file this process makes at once may seem older than the
// process itself; the margin keeps it.
const std::filesystem::file_time_type kProcessStart =
    std::filesystem::file_time_type::clock::now() - std::chrono::seconds(2);

// Each replacement of this process takes the next count, whichever thread makes it.
std::atomic<std::uint64_t> g_replacements{0};

// The process and count in a writer's temporary name of `name`, nothing for any other name.
std::optional<std::pair<std::int64_t, std::uint64_t>> WriterOf(std::string_view name, std::string_view temp) {
  std::string prefix = ".";  // appended apart, as above
  prefix += name;
  prefix += '.';
  if (temp.size() <= prefix.size() || temp.substr(0, prefix.size()) != prefix) return std::nullopt;
  const std::string_view rest = temp.substr(prefix.size());
  const auto dash = rest.find('-');
  if (dash == std::string_view::npos) return std::nullopt;
  std::int64_t process = 0;
  std::uint64_t count = 0;
  const char* const end = rest.data() + rest.size();
  const auto [p, pe] = std::from_chars(rest.data(), rest.data() + dash, process);
  const auto [c, ce] = std::from_chars(rest.data() + dash + 1, end, count);
  if (pe != std::errc() || p != rest.data() + dash || ce != std::errc() || c != end || dash == 0) return std::nullopt;
  return std::pair(process, count);
}

// Removes what writers of `name` that are gone left behind: the temporary files of a process
// that no longer runs, and those of this process's number made before this process began.
// A link there is removed itself, never followed; anything but a file or a link stays.
void ClearWritersLeftovers(const std::filesystem::path& dir, std::string_view name) {
  std::error_code ec;
  std::filesystem::directory_iterator entries(dir.empty() ? std::filesystem::path(".") : dir, ec);
  if (ec) return;
  const std::int64_t self = os::ProcessId();
  for (const auto& entry : entries) {
    const auto writer = WriterOf(name, entry.path().filename().string());
    if (!writer) continue;
    const auto type = entry.symlink_status(ec).type();
    if (type != std::filesystem::file_type::regular && type != std::filesystem::file_type::symlink) continue;
    bool gone = false;
    if (writer->first == self) {
      // One of this process's own threads may be writing it now, unless it is older than the process.
      gone = type == std::filesystem::file_type::regular &&
             std::filesystem::last_write_time(entry.path(), ec) < kProcessStart && !ec;
    } else {
      gone = !os::ProcessAlive(writer->first);
    }
    if (gone) std::filesystem::remove(entry.path(), ec);
  }
}

}  // namespace

std::string GameFiles::WriterTemporaryName(std::string_view name, std::int64_t process, std::uint64_t count) {
  // Appended piece by piece: GCC 12 misreads "." + std::string (-Wrestrict).
  std::string temp = ".";
  temp += name;
  temp += '.';
  temp += std::to_string(process);
  temp += '-';
  temp += std::to_string(count);
  return temp;
}

bool GameFiles::ReplaceAtomically(std::string_view name, std::span<const uint8_t> bytes, std::string* error) const {
  if (PathOf(name)) ClearWritersLeftovers(dir_, name);
  return ReplaceThrough(
      name,
      [&](std::filesystem::path& at, std::error_code& ec) {
        os::File file;
        // A name taken already (a run before this one, of the same number, left it there and
        // it is not yet cleared) is passed over for the next count.
        for (int attempt = 0; attempt < 100 && !file.IsOpen(); ++attempt) {
          at = dir_ / WriterTemporaryName(name, os::ProcessId(), g_replacements.fetch_add(1));
          ec.clear();
          file = os::CreateExclusive(at, ec);
          if (!file.IsOpen() && ec != std::errc::file_exists) break;
        }
        return file;
      },
      bytes, error);
}

bool GameFiles::ReplaceThrough(std::string_view name, const MakeTemporary& create, std::span<const uint8_t> bytes,
                               std::string* error) const {
  const auto path = PathOf(name);
  std::filesystem::path temp;
  bool created = false;
  std::error_code ec;
  auto fail = [&](const std::string& what) {
    const std::string reason = what + ": " + ec.message();
    std::error_code ignored;
    if (created) std::filesystem::remove(temp, ignored);
    if (error) *error = reason;
    return false;
  };
  if (!path) {
    ec = std::make_error_code(std::errc::invalid_argument);
    return fail("bad file name");
  }
  auto injected = [&](ReplaceStep step) {
    if (before_replace_step && !before_replace_step(step)) {
      ec = InjectedFault();
      return true;
    }
    return false;
  };
  const std::string file(name);
  os::File out = injected(ReplaceStep::Create) ? os::File() : create(temp, ec);
  if (!out.IsOpen()) return fail("cannot create the new " + file);
  created = true;
  // The bytes go in two halves; a failing write (a full disk, say) strikes after the first,
  // so the temporary file is left short.
  const size_t half = (bytes.size() + 1) / 2;
  const bool written = out.Write(bytes.first(half), ec) &&
                       (half == bytes.size() || (!injected(ReplaceStep::Write) && out.Write(bytes.subspan(half), ec)));
  if (!written) {
    out = os::File();
    return fail("cannot write the new " + file);
  }
  if (injected(ReplaceStep::Flush) || !out.Flush(ec)) {
    out = os::File();
    return fail("cannot flush the new " + file + " to disk");
  }
  if (!out.Close(ec) || injected(ReplaceStep::Close)) return fail("cannot close the new " + file);
  if (injected(ReplaceStep::Rename) || !os::RenameOver(temp, *path, ec)) {
    return fail("cannot put the new " + file + " in place");
  }
  if (flush_store) {
    std::string reason;
    if (!flush_store(&reason)) {
      if (error) *error = "cannot keep " + path->string() + ": " + reason;
      return false;
    }
  }
  return true;
}

}  // namespace korvane
