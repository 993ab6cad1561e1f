#include "platform/game_files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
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
// `size` gets the file's size as it is now (it may still change while it is read).
int OpenPlainFile(const std::filesystem::path& path, std::size_t* size = nullptr) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return -1;
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    errno = 0;  // there, but no plain file
    return -1;
  }
  if (size) *size = info.st_size > 0 ? static_cast<std::size_t>(info.st_size) : 0;
  return fd;
}

}  // namespace

bool GameFiles::Exists(std::string_view name) const {
  const auto path = PathOf(name);
  if (!path) return false;
  const int fd = OpenPlainFile(*path);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

bool GameFiles::Present(std::string_view name) const {
  const auto path = PathOf(name);
  if (!path) return false;
  struct stat info {};
  return ::lstat(path->c_str(), &info) == 0;
}

std::optional<std::vector<uint8_t>> GameFiles::Read(std::string_view name, std::string* error) const {
  std::vector<uint8_t> bytes;
  if (!ReadInto(name, bytes, error)) return std::nullopt;
  return bytes;
}

bool GameFiles::ReadInto(std::string_view name, std::vector<uint8_t>& bytes, std::string* error) const {
  auto fail = [&](const char* reason) {
    if (error) *error = reason;
    bytes.clear();
    return false;
  };
  const auto path = PathOf(name);
  if (!path) return fail("not a file name");
  std::size_t size = 0;
  const int fd = OpenPlainFile(*path, &size);
  if (fd < 0) return fail(errno == 0 ? "not a plain file" : std::strerror(errno));
  // Straight into the bytes, with room for the size the file has now and one byte more, so a
  // file of that size is read in one go and its end seen at once; a file that grew meanwhile
  // is read on to its new end.
  std::size_t used = 0;
  if (bytes.size() < size + 1) bytes.resize(size + 1);
  for (;;) {
    if (used == bytes.size()) bytes.resize(bytes.size() * 2);
    const ssize_t n = ::read(fd, bytes.data() + used, bytes.size() - used);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int saved = errno;
      ::close(fd);
      return fail(std::strerror(saved));
    }
    if (n == 0) break;
    used += static_cast<std::size_t>(n);
  }
  ::close(fd);
  bytes.resize(used);
  return true;
}

DirectoryLock& DirectoryLock::operator=(DirectoryLock&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

DirectoryLock::~DirectoryLock() {
  if (fd_ >= 0) ::close(fd_);  // closing the last descriptor releases the lock
}

DirectoryLock GameFiles::LockDirectory(std::string* error) const {
  const int fd = ::open(dir_.empty() ? "." : dir_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    if (error) *error = std::string("cannot open the game directory: ") + std::strerror(errno);
    return DirectoryLock();
  }
  DirectoryLock held(fd);  // closed on every way out, an exception from the wait too
  // Another copy of the game holds the lock only while it writes a file. One that holds it
  // much longer is stuck (or is not the game at all): the wait ends rather than hang with it.
  const auto deadline = std::chrono::steady_clock::now() + lock_wait;
  for (;;) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return held;
    if (errno != EWOULDBLOCK && errno != EINTR) {
      if (error) *error = std::string("cannot lock the game directory: ") + std::strerror(errno);
      return DirectoryLock();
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
  struct stat info {};
  if (::lstat(temp.c_str(), &info) != 0) return;
  if (S_ISREG(info.st_mode) || S_ISLNK(info.st_mode)) {
    ::unlink(temp.c_str());
  } else if (S_ISDIR(info.st_mode)) {
    ::rmdir(temp.c_str());
  }
}

// A new file at `temp` for writing, never through a link and never one that was already there;
// when the name is still taken, a name of this run's own beside it. -1 with errno when neither.
int CreateTemporary(std::filesystem::path& temp) {
  ClearLeftover(temp);
  constexpr int kFlags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
  int fd = ::open(temp.c_str(), kFlags, 0644);
  if (fd >= 0 || errno != EEXIST) return fd;
  const std::filesystem::path taken = temp;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temp = taken;
    temp += '.';  // appended apart: GCC 12 misreads "." + std::string (-Wrestrict)
    temp += std::to_string(::getpid()) + "-" + std::to_string(attempt);
    fd = ::open(temp.c_str(), kFlags, 0644);
    if (fd < 0 && errno != EEXIST) break;
  }
  return fd;
}

}  // namespace

bool GameFiles::KeepAside(std::string_view name, std::string_view aside_name, std::span<const uint8_t> bytes,
                          std::string* error) const {
  const auto path = PathOf(name);
  const auto aside = PathOf(aside_name);
  auto fail = [&](const std::string& what) {
    if (error) *error = what + ": " + std::strerror(errno);
    return false;
  };
  if (!path || !aside) {
    errno = EINVAL;
    return fail("bad file name");
  }
  if (::linkat(AT_FDCWD, path->c_str(), AT_FDCWD, aside->c_str(), 0) == 0) return true;
  if (errno == EEXIST) return fail("cannot keep a copy as " + std::string(aside_name));
  // A file system without hard links: a copy will do.
  const int fd = ::open(aside->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) return fail("cannot keep a copy as " + std::string(aside_name));
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) break;
    done += static_cast<size_t>(n);
  }
  const bool whole = done == bytes.size() && ::fsync(fd) == 0;
  const int saved = errno;
  ::close(fd);
  if (!whole) {
    ::unlink(aside->c_str());
    errno = saved;
    return fail("cannot keep a copy as " + std::string(aside_name));
  }
  return true;
}

bool GameFiles::ReplaceAtomically(std::string_view name, std::string_view temp_name, std::span<const uint8_t> bytes,
                                  std::string* error) const {
  const auto path = PathOf(name);
  auto temp = PathOf(temp_name);
  bool created = false;
  auto fail = [&](const std::string& what) {
    const std::string reason = what + ": " + std::strerror(errno);
    if (created) ::unlink(temp->c_str());
    if (error) *error = reason;
    return false;
  };
  if (!path || !temp) {
    errno = EINVAL;
    return fail("bad file name");
  }
  auto injected = [&](ReplaceStep step) {
    if (before_replace_step && !before_replace_step(step)) {
      errno = EIO;
      return true;
    }
    return false;
  };
  const std::string file(name);
  const int fd = injected(ReplaceStep::Create) ? -1 : CreateTemporary(*temp);
  if (fd < 0) return fail("cannot create the new " + file);
  created = true;
  // The bytes go in two halves; a failing write (a full disk, say) strikes after the first,
  // so the temporary file is left short.
  const size_t half = (bytes.size() + 1) / 2;
  size_t done = 0;
  while (done < bytes.size()) {
    const bool fails = done >= half && injected(ReplaceStep::Write);
    const size_t limit = done < half ? half : bytes.size();
    const ssize_t n = fails ? -1 : ::write(fd, bytes.data() + done, limit - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int saved = errno;
      ::close(fd);
      errno = saved;
      return fail("cannot write the new " + file);
    }
    done += static_cast<size_t>(n);
  }
  if (injected(ReplaceStep::Flush) || ::fsync(fd) != 0) {
    const int saved = errno;
    ::close(fd);
    errno = saved;
    return fail("cannot flush the new " + file + " to disk");
  }
  if (::close(fd) != 0 || injected(ReplaceStep::Close)) return fail("cannot close the new " + file);
  if (injected(ReplaceStep::Rename) || ::rename(temp->c_str(), path->c_str()) != 0) {
    return fail("cannot put the new " + file + " in place");
  }
  const int dir_fd = ::open(dir_.empty() ? "." : dir_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir_fd >= 0) {
    ::fsync(dir_fd);
    ::close(dir_fd);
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
