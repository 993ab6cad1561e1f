#include "platform/game_files.h"

#include <system_error>
#include <thread>

namespace korvane {

std::optional<std::filesystem::path> GameFiles::PathOf(std::string_view name) const {
  if (name.empty() || name == "." || name == ".." || name.find('/') != std::string_view::npos ||
      name.find('\0') != std::string_view::npos) {
    return std::nullopt;
  }
  return dir_ / std::string(name);
}

namespace {

// Opens a file of the game directory for reading. Only a plain file will do: a directory, a
// pipe or a device is no picture, score board or saved game, and reading one could hang.
// `size` gets the file's size as it is now (it may still change while it is read). Not open,
// with `why`, when there is no such plain file.
os::File OpenForReading(const std::filesystem::path& path, std::string& why, std::uintmax_t* size = nullptr) {
  std::error_code ec;
  os::File file = os::OpenPlainFile(path, size, ec);
  if (!file.IsOpen()) why = ec ? ec.message() : "not a plain file";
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

std::optional<std::vector<uint8_t>> GameFiles::Read(std::string_view name, std::string* error) const {
  std::vector<uint8_t> bytes;
  if (!ReadInto(name, bytes, error)) return std::nullopt;
  return bytes;
}

bool GameFiles::ReadInto(std::string_view name, std::vector<uint8_t>& bytes, std::string* error) const {
  auto fail = [&](const std::string& reason) {
    if (error) *error = reason;
    bytes.clear();
    return false;
  };
  const auto path = PathOf(name);
  if (!path) return fail("not a file name");
  std::uintmax_t size = 0;
  std::string why;
  os::File file = OpenForReading(*path, why, &size);
  if (!file.IsOpen()) return fail(why);
  // Straight into the bytes, with room for the size the file has now and one byte more, so a
  // file of that size is read in one go and its end seen at once; a file that grew meanwhile
  // is read on to its new end.
  std::size_t used = 0;
  if (bytes.size() < size + 1) bytes.resize(static_cast<std::size_t>(size) + 1);
  for (;;) {
    if (used == bytes.size()) bytes.resize(bytes.size() * 2);
    std::error_code ec;
    const auto n = file.ReadSome(std::span(bytes).subspan(used), ec);
    if (!n) return fail(ec.message());
    if (*n == 0) break;
    used += *n;
  }
  bytes.resize(used);
  return true;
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
  const auto path = PathOf(name);
  auto temp = PathOf(temp_name);
  bool created = false;
  std::error_code ec;
  auto fail = [&](const std::string& what) {
    const std::string reason = what + ": " + ec.message();
    std::error_code ignored;
    if (created) std::filesystem::remove(*temp, ignored);
    if (error) *error = reason;
    return false;
  };
  if (!path || !temp) {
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
  os::File out = injected(ReplaceStep::Create) ? os::File() : CreateTemporary(*temp, ec);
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
  if (injected(ReplaceStep::Rename) || !os::RenameOver(*temp, *path, ec)) {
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
