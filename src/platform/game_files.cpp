#include "platform/game_files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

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
int OpenPlainFile(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return -1;
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return -1;
  }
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

std::optional<std::vector<uint8_t>> GameFiles::Read(std::string_view name) const {
  const auto path = PathOf(name);
  if (!path) return std::nullopt;
  const int fd = OpenPlainFile(*path);
  if (fd < 0) return std::nullopt;
  std::vector<uint8_t> bytes;
  uint8_t buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ::close(fd);
      return std::nullopt;
    }
    if (n == 0) break;
    bytes.insert(bytes.end(), buffer, buffer + n);
  }
  ::close(fd);
  return bytes;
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

DirectoryLock GameFiles::LockDirectory() const {
  const int fd = ::open(dir_.empty() ? "." : dir_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return DirectoryLock();
  while (::flock(fd, LOCK_EX) != 0) {
    if (errno != EINTR) {
      ::close(fd);
      return DirectoryLock();
    }
  }
  return DirectoryLock(fd);
}

bool GameFiles::ReplaceAtomically(std::string_view name, std::string_view temp_name, std::span<const uint8_t> bytes,
                                  std::string* error) const {
  const auto path = PathOf(name);
  const auto temp = PathOf(temp_name);
  auto fail = [&](const std::string& what) {
    const std::string reason = what + ": " + std::strerror(errno);
    if (temp) ::unlink(temp->c_str());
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
  const int fd = injected(ReplaceStep::Create)
                     ? -1
                     : ::open(temp->c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (fd < 0) return fail("cannot create " + temp->string());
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
      return fail("cannot write " + temp->string());
    }
    done += static_cast<size_t>(n);
  }
  if (injected(ReplaceStep::Flush) || ::fsync(fd) != 0) {
    const int saved = errno;
    ::close(fd);
    errno = saved;
    return fail("cannot flush " + temp->string());
  }
  if (::close(fd) != 0 || injected(ReplaceStep::Close)) return fail("cannot close " + temp->string());
  if (injected(ReplaceStep::Rename) || ::rename(temp->c_str(), path->c_str()) != 0) {
    return fail("cannot rename " + temp->string());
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
