// The operating system's side of os.h on a POSIX system (Linux, and the browser's emulation
// of one): the one file of the program that includes the system's own headers.
#include "platform/os.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <semaphore.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/file.h>
#ifdef __linux__
#include <sys/inotify.h>
#endif
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <mutex>
#include <thread>

namespace korvane::os {

// A File is a file descriptor here.
struct FileHandle {
  // Takes over `fd`: the File closes it from now on. A failed open's -1 is the same value as
  // kNone, so it makes a File that is not open.
  static File Of(int fd) {
    File f;
    f.handle_ = fd;
    return f;
  }
  static int Fd(const File& f) { return static_cast<int>(f.handle_); }
};

namespace {

// Reads errno, so it has to come straight after the call that failed, before another call can
// change it.
std::error_code LastError() { return {errno, std::generic_category()}; }

// A file of `dir` opened to be flushed or locked; "" is the current folder.
int OpenFolder(const std::filesystem::path& dir) {
  return ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

}  // namespace

// ---- Files -----------------------------------------------------------------------------------

File& File::operator=(File&& other) noexcept {
  if (this != &other) {
    // The file held until now would leak if its descriptor were just overwritten. The test above
    // keeps a File moved onto itself from closing its own.
    if (IsOpen()) ::close(static_cast<int>(handle_));
    handle_ = other.handle_;
    other.handle_ = kNone;
  }
  return *this;
}

File::~File() {
  if (IsOpen()) ::close(static_cast<int>(handle_));
}

std::optional<std::size_t> File::ReadSome(std::span<uint8_t> into, std::error_code& error) {
  for (;;) {
    const ssize_t n = ::read(static_cast<int>(handle_), into.data(), into.size());
    if (n >= 0) return static_cast<std::size_t>(n);
    // A signal came before any byte was read: nothing is lost, so the read is simply made again.
    if (errno == EINTR) continue;
    error = LastError();
    return std::nullopt;
  }
}

bool File::Write(std::span<const uint8_t> bytes, std::error_code& error) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    // The system may take a part of the bytes. If it takes 4 of 10, `done` becomes 4 and the next
    // round offers the other 6.
    const ssize_t n = ::write(static_cast<int>(handle_), bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = LastError();
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

bool File::Flush(std::error_code& error) {
  if (::fsync(static_cast<int>(handle_)) == 0) return true;
  error = LastError();
  return false;
}

bool File::Close(std::error_code& error) {
  const int fd = static_cast<int>(handle_);
  // Forgotten before the close and whatever its result, so the destructor does not close the same
  // number again, which may by then belong to another file.
  handle_ = kNone;
  if (::close(fd) == 0) return true;
  error = LastError();
  return false;
}

File OpenPlainFile(const std::filesystem::path& path, std::uintmax_t* size, std::error_code& error) {
  error.clear();
  // O_NONBLOCK keeps the open from waiting on a pipe that has no writer; for a regular file it
  // changes nothing.
  File file = FileHandle::Of(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (!file.IsOpen()) {
    error = LastError();
    return file;
  }
  struct stat info {};
  // Asks about the descriptor and not the path, so the file checked is the very one read later,
  // even if the name is replaced in between. Returning an empty File closes this one.
  if (::fstat(FileHandle::Fd(file), &info) != 0 || !S_ISREG(info.st_mode)) return File();  // there, but no plain file
  if (size) *size = info.st_size > 0 ? static_cast<std::uintmax_t>(info.st_size) : 0;
  return file;
}

File CreateExclusive(const std::filesystem::path& path, std::error_code& error) {
  File file = FileHandle::Of(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
  if (!file.IsOpen()) error = LastError();
  return file;
}

std::FILE* OpenStreamForWriting(const std::filesystem::path& path, std::error_code& error) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  // On success the stream owns the descriptor, and fclose closes both. On failure it is still ours
  // to close.
  std::FILE* stream = fd >= 0 ? ::fdopen(fd, "wb") : nullptr;
  if (!stream) {
    // Taken before the close below, which could change errno.
    error = LastError();
    if (fd >= 0) ::close(fd);
  }
  return stream;
}

bool RenameOver(const std::filesystem::path& from, const std::filesystem::path& to, std::error_code& error) {
  if (::rename(from.c_str(), to.c_str()) != 0) {
    error = LastError();
    return false;
  }
  // The rename is an entry of the folder: flushed with it. A folder that cannot be flushed
  // leaves the rename done all the same.
  const int dir = OpenFolder(to.parent_path());
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return true;
}

bool LinkAside(const std::filesystem::path& file, const std::filesystem::path& aside, std::error_code& error) {
  // With flag 0, not AT_SYMLINK_FOLLOW, a symbolic link at `file` gets the second name itself, not
  // its target.
  if (::linkat(AT_FDCWD, file.c_str(), AT_FDCWD, aside.c_str(), 0) == 0) return true;
  error = LastError();
  return false;
}

DirectoryLock::DirectoryLock(const std::filesystem::path& dir, std::error_code& error)
    : dir_(FileHandle::Of(OpenFolder(dir))) {
  if (!dir_.IsOpen()) error = LastError();
}

DirectoryLock::Try DirectoryLock::TryTake(std::error_code& error) {
  if (held_) return Try::Taken;
  // The lock belongs to this opening of the folder, not to the process, so a second DirectoryLock
  // on the same folder finds it Busy even within one program.
  if (::flock(FileHandle::Fd(dir_), LOCK_EX | LOCK_NB) == 0) {
    held_ = true;
    return Try::Taken;
  }
  // A try cut short by a signal counts as Busy: it says nothing against the folder, and the caller
  // may try again.
  if (errno == EWOULDBLOCK || errno == EINTR) return Try::Busy;
  error = LastError();
  return Try::Failed;
}

std::optional<std::filesystem::path> MakePrivateDirectory(const std::filesystem::path& parent,
                                                          const std::string& prefix, std::error_code& error) {
  // mkdtemp writes the chosen letters over the six X in place, so the string must be our own, and
  // it holds the real name afterwards.
  std::string pattern = (parent / (prefix + "XXXXXX")).string();
  if (::mkdtemp(pattern.data()) == nullptr) {
    error = LastError();
    return std::nullopt;
  }
  return std::filesystem::path(pattern);
}

std::filesystem::path TemporaryFolder() {
  std::error_code ec;
  std::filesystem::path dir = std::filesystem::temp_directory_path(ec);
  return ec ? std::filesystem::path("/tmp") : dir;
}

QuietStderr::QuietStderr() {
  // Text still waiting in the stream belongs to the time before, so it goes out while the old
  // target is in place.
  std::fflush(stderr);
  saved_ = ::dup(STDERR_FILENO);
  const int null_fd = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  // When either descriptor is missing, standard error stays as it was, since without the saved
  // copy there would be no way back.
  if (saved_ >= 0 && null_fd >= 0) ::dup2(null_fd, STDERR_FILENO);
  if (null_fd >= 0) ::close(null_fd);
}

QuietStderr::~QuietStderr() {
  // Text written during the quiet time is pushed out to nowhere first; otherwise it would appear
  // after the switch back.
  std::fflush(stderr);
  if (saved_ >= 0) {
    ::dup2(saved_, STDERR_FILENO);
    ::close(saved_);
  }
}

// ---- The process --------------------------------------------------------------------------

struct StopRequests::Before {
  // The actions found at construction, one for each signal, put back by the destructor. Two
  // StopRequests alive together must therefore end in reverse order, or the later one brings back
  // the handler of the one already gone.
  struct sigaction interrupt {};
  struct sigaction terminate {};
};

StopRequests::StopRequests(Handler on_stop, bool second_ends_program) : before_(std::make_unique<Before>()) {
  struct sigaction action {};
  action.sa_handler = on_stop;
  // SA_RESETHAND restores the default action for a signal as its handler is entered, so the same
  // signal ends the program the next time. SA_RESTART is not set, so a blocking call may return
  // with EINTR, which the read and write loops here repeat.
  action.sa_flags = second_ends_program ? SA_RESETHAND : 0;
  sigemptyset(&action.sa_mask);
  ::sigaction(SIGINT, &action, &before_->interrupt);
  ::sigaction(SIGTERM, &action, &before_->terminate);
}

StopRequests::~StopRequests() {
  ::sigaction(SIGINT, &before_->interrupt, nullptr);
  ::sigaction(SIGTERM, &before_->terminate, nullptr);
}

struct SignalWake::Parts {
  // Counts the wake-ups given and not yet taken, so a Give that comes before the Take is not lost.
  sem_t semaphore{};
};

SignalWake::SignalWake() : parts_(std::make_unique<Parts>()) { ::sem_init(&parts_->semaphore, 0, 0); }

SignalWake::~SignalWake() { ::sem_destroy(&parts_->semaphore); }

void SignalWake::Give() noexcept { ::sem_post(&parts_->semaphore); }  // safe in a signal handler

void SignalWake::Take() noexcept {
  // The handler that calls Give may run on this very thread and break the wait with EINTR; the
  // next round then finds the count raised and returns.
  while (::sem_wait(&parts_->semaphore) != 0 && errno == EINTR) {
  }
}

std::int64_t ProcessId() { return ::getpid(); }

bool ProcessAlive(std::int64_t pid) {
  // kill takes 0 and negative numbers for groups of processes. A number too wide for pid_t would
  // be cut to another one: with 32 bits, 4294967297 would ask about process 1.
  if (pid <= 0 || static_cast<pid_t>(pid) != pid) return false;  // no one process's number
  // Signal 0 is not delivered; the call just checks. EPERM means the process is there but belongs
  // to someone else.
  return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

std::chrono::microseconds ProcessCpuTime() {
  rusage used{};
  ::getrusage(RUSAGE_SELF, &used);
  // The microsecond parts may add up to more than a second, and the duration carries it: 1.7 s and
  // 0.6 s give 1 s and 1300000 microseconds, 2.3 s together.
  return std::chrono::seconds(used.ru_utime.tv_sec + used.ru_stime.tv_sec) +
         std::chrono::microseconds(used.ru_utime.tv_usec + used.ru_stime.tv_usec);
}

std::tm LocalTime(std::time_t t) {
  // localtime_r fills this local copy, where localtime would share one buffer between threads.
  std::tm local{};
  ::localtime_r(&t, &local);
  return local;
}

std::filesystem::path ProgramPath() {
  std::error_code ec;
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::path() : self;
}

std::vector<std::string> ProgramArguments(int argc, char** argv) {
  return std::vector<std::string>(argv, argv + std::max(argc, 0));
}

void UseParentConsole() {}

std::optional<std::string> Env(const char* name) {
  const char* value = ::getenv(name);
  return value ? std::optional<std::string>(value) : std::nullopt;
}

// The last argument, 0, tells setenv to leave a value that is already there.
void SetEnvUnlessSet(const char* name, const char* value) { ::setenv(name, value, 0); }

void* LoadedLibrarySymbol(const char* library, const char* symbol) {
  // RTLD_NOLOAD: only a library already loaded; the count it adds is never given back, so the
  // symbol stays good for the life of the process.
  void* const handle = ::dlopen(library, RTLD_LAZY | RTLD_NOLOAD);
  return handle ? ::dlsym(handle, symbol) : nullptr;
}

// ---- The player's folders -----------------------------------------------------------------

namespace {

// A variable set to nothing is treated like one that is not set.
std::optional<std::string> NonEmpty(std::optional<std::string> s) {
  if (s && s->empty()) return std::nullopt;
  return s;
}

// A folder named by an XDG variable; only an absolute one counts, a relative one is ignored.
std::optional<std::filesystem::path> XdgFolder(const EnvLookup& env, const char* name, const char* below_home) {
  // With HOME=/home/me, a value of "/data" is taken as it is, while "data" falls through and gives
  // the folder below /home/me.
  if (const auto dir = env(name); dir && !dir->empty() && dir->front() == '/') return std::filesystem::path(*dir);
  if (const auto home = NonEmpty(env("HOME"))) return std::filesystem::path(*home) / below_home;
  return std::nullopt;
}

// The value of XDG_PICTURES_DIR in a user-dirs.dirs file: XDG_PICTURES_DIR="$HOME/Pictures".
std::optional<std::filesystem::path> FromUserDirs(const std::filesystem::path& file, const std::string& home) {
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) {
    const std::string key = "XDG_PICTURES_DIR=";
    // Blanks may stand before the key. A line commented out with # does not match, as the key must
    // start at the first other character.
    const auto at = line.find_first_not_of(" \t");
    if (at == std::string::npos || line.compare(at, key.size(), key) != 0) continue;
    std::string value = line.substr(at + key.size());
    while (!value.empty() && (value.back() == '\r' || value.back() == ' ')) value.pop_back();
    // The quotes go only as a pair; a value with just one keeps it and is then passed over as not
    // absolute.
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
    if (value.rfind("$HOME", 0) == 0) {
      // "$HOME" is 5 characters long: with /home/me as home, $HOME/Art becomes /home/me/Art.
      value = home + value.substr(5);
    } else if (value.empty() || value.front() != '/') {
      continue;  // only absolute paths or $HOME/... are valid there
    }
    // A pictures folder set to the home folder itself means "none": use ~/Pictures.
    if (std::filesystem::path(value).lexically_normal() == std::filesystem::path(home).lexically_normal()) {
      // Ends the search, so a later line for the same key is not looked at.
      return std::nullopt;
    }
    return std::filesystem::path(value);
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::filesystem::path> UserDataFolder(const EnvLookup& env) {
  return XdgFolder(env, "XDG_DATA_HOME", ".local/share");
}

std::optional<std::filesystem::path> UserSettingsFolder(const EnvLookup& env) {
  return XdgFolder(env, "XDG_CONFIG_HOME", ".config");
}

std::filesystem::path UserPicturesFolder(const EnvLookup& env) {
  if (auto dir = NonEmpty(env("XDG_PICTURES_DIR"))) return *dir;
  // Without a home the current folder stands in, so this function has a path to give in every
  // case, unlike the two above.
  const std::string home = NonEmpty(env("HOME")).value_or(".");
  const std::filesystem::path config = NonEmpty(env("XDG_CONFIG_HOME")).value_or(home + "/.config");
  if (auto dir = FromUserDirs(config / "user-dirs.dirs", home)) return *dir;
  return std::filesystem::path(home) / "Pictures";
}

// ---- The device waker --------------------------------------------------------------------------

#ifdef __linux__
struct DeviceWaker::Parts {
  // Set before the thread starts and not changed after, so the thread calls it without the mutex.
  std::function<void()> woken;
  int control[2] = {-1, -1};  // a byte 'w' (the devices changed) or 'q' (quit) to the thread
  // Stays -1 when the folder cannot be watched; the devices are watched all the same.
  int folder_watch = -1;
  std::mutex mutex;
  std::vector<std::filesystem::path> devices;  // under `mutex`
  // Joinable only if the constructor got as far as starting it; Watch and the destructor go by
  // that.
  std::thread thread;

  void Run();
};

namespace {

// Reads whatever waits in `fd` and lets it go; false when the file is gone.
bool Drain(int fd) {
  // The bytes themselves do not matter. They are read because poll reports a descriptor again for
  // as long as input waits in it, and the thread would spin.
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n > 0) continue;
    // EAGAIN means emptied. After EINTR something may be left, which the next poll reports. An end
    // of file or another error means the file is gone.
    return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR);
  }
}

}  // namespace

// The thread's body: it sleeps in poll on the control pipe, the folder's watch and the open
// devices, and leaves when told to quit or when poll or the pipe fails. The open descriptors are
// its own; `devices` is shared with Watch, hence the mutex.
void DeviceWaker::Parts::Run() {
  std::vector<int> open;
  const auto close_all = [&] {
    for (int fd : open) ::close(fd);
    open.clear();
  };
  const auto reopen = [&] {
    close_all();
    const std::lock_guard lock(mutex);
    for (const auto& path : devices) {
      // A device that cannot be opened, for want of rights say, is left out until the next Watch.
      const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
      if (fd >= 0) open.push_back(fd);
    }
  };
  for (;;) {
    // Built afresh each round, as the open devices change. The control pipe is entry 0, which the
    // code below counts on.
    std::vector<pollfd> wait = {{control[0], POLLIN, 0}};
    if (folder_watch >= 0) wait.push_back({folder_watch, POLLIN, 0});
    for (int fd : open) wait.push_back({fd, POLLIN, 0});
    if (::poll(wait.data(), wait.size(), -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    bool wake = false;
    if (wait[0].revents != 0) {
      char what = 0;
      // Quitting comes before the other entries are looked at, so `woken` is not called in that
      // round. One byte is read at a time; more of them make the next poll return at once.
      if (::read(control[0], &what, 1) != 1 || what == 'q') break;
      reopen();
    }
    for (size_t k = 1; k < wait.size(); ++k) {
      if (wait[k].revents == 0) continue;
      wake = true;
      if (!Drain(wait[k].fd) && wait[k].fd != folder_watch) {
        // Unplugged: it is watched no more.
        ::close(wait[k].fd);
        open.erase(std::find(open.begin(), open.end(), wait[k].fd));
      }
    }
    // One call however many entries had something. The mutex is free here, so `woken` may call
    // Watch; it must not destroy the waker, whose destructor would wait for this same thread.
    if (wake) woken();
  }
  close_all();
}

DeviceWaker::DeviceWaker(const std::filesystem::path& folder, std::function<void()> woken)
    : parts_(std::make_unique<Parts>()) {
  parts_->woken = std::move(woken);
  // Without the pipe the thread could not be told to stop, so none is started and Watch does
  // nothing.
  if (::pipe2(parts_->control, O_CLOEXEC) != 0) return;
  parts_->folder_watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (parts_->folder_watch >= 0 &&
      ::inotify_add_watch(parts_->folder_watch, folder.c_str(), IN_CREATE | IN_DELETE | IN_ATTRIB) < 0) {
    ::close(parts_->folder_watch);
    parts_->folder_watch = -1;
  }
  // The thread gets the address of the Parts, which stays the same on the heap and outlives the
  // thread because the destructor joins first. It starts last, when the fields it reads are set.
  parts_->thread = std::thread([parts = parts_.get()] { parts->Run(); });
}

DeviceWaker::~DeviceWaker() {
  if (parts_->thread.joinable()) {
    // Written again after an interrupting signal: if this byte were lost, the join below could
    // wait without end.
    const char quit = 'q';
    while (::write(parts_->control[1], &quit, 1) < 0 && errno == EINTR) {
    }
    parts_->thread.join();
  }
  // Closed after the join, since the thread polls these descriptors until it ends.
  for (int fd : {parts_->control[0], parts_->control[1], parts_->folder_watch}) {
    if (fd >= 0) ::close(fd);
  }
}

bool DeviceWaker::Available() { return true; }

void DeviceWaker::Watch(const std::vector<std::filesystem::path>& devices) {
  if (!parts_->thread.joinable()) return;
  {
    // The list is in place before the byte goes out, so the thread finds it when it reads 'w'. The
    // lock is let go before the write: with a full pipe the write waits for the thread, which
    // itself needs the lock to reopen.
    const std::lock_guard lock(parts_->mutex);
    parts_->devices = devices;
  }
  const char changed = 'w';
  while (::write(parts_->control[1], &changed, 1) < 0 && errno == EINTR) {
  }
}
#else
// Without inotify the waker is an empty shell that starts no thread. Parts still needs a full
// definition, as the unique_ptr must be able to destroy it.
struct DeviceWaker::Parts {};
DeviceWaker::DeviceWaker(const std::filesystem::path&, std::function<void()>) : parts_(std::make_unique<Parts>()) {}
DeviceWaker::~DeviceWaker() = default;
bool DeviceWaker::Available() { return false; }
void DeviceWaker::Watch(const std::vector<std::filesystem::path>&) {}
#endif

}  // namespace korvane::os
