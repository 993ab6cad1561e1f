// The operating system's side of os.h on Windows: the one file of the program that includes
// <windows.h>. Paths are UTF-8 inside the game and become wide strings only at the call here
// (std::filesystem::path keeps them wide on Windows; path.wstring() is what the system takes).
#include "platform/os.h"
#include "platform/path_text.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
// After windows.h:
#include <fcntl.h>
#include <io.h>
#include <knownfolders.h>
#include <objbase.h>
#include <shellapi.h>
#include <shlobj.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdlib>
#include <cwchar>
#include <random>

namespace korvane::os {

// A File is a HANDLE here.
struct FileHandle {
  static File Of(HANDLE h) {
    File f;
    f.handle_ = h == INVALID_HANDLE_VALUE ? File::kNone : reinterpret_cast<std::intptr_t>(h);
    return f;
  }
  static HANDLE Handle(const File& f) { return reinterpret_cast<HANDLE>(f.handle_); }
};

namespace {

std::error_code LastError() { return {static_cast<int>(::GetLastError()), std::system_category()}; }

std::wstring Wide(const std::filesystem::path& path) { return path.wstring(); }

std::string Utf8(const wchar_t* wide) {
  if (!wide || !*wide) return {};
  const int n = ::WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
  std::string out(n > 0 ? static_cast<std::size_t>(n) : 0, '\0');
  if (n > 0) ::WideCharToMultiByte(CP_UTF8, 0, wide, -1, out.data(), n, nullptr, nullptr);
  if (!out.empty()) out.pop_back();  // the terminating zero
  return out;
}

std::wstring WideOf(const char* utf8) {
  const int n = ::MultiByteToWideChar(CP_UTF8, 0, utf8, -1, nullptr, 0);
  std::wstring out(n > 0 ? static_cast<std::size_t>(n) : 0, L'\0');
  if (n > 0) ::MultiByteToWideChar(CP_UTF8, 0, utf8, -1, out.data(), n);
  if (!out.empty()) out.pop_back();
  return out;
}

// Every file the game opens lets others read, write, rename and delete it meanwhile: a reader
// never blocks the replace of a saved game.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// A folder opened for its lock or its flush (FILE_FLAG_BACKUP_SEMANTICS opens folders).
HANDLE OpenFolder(const std::filesystem::path& dir, DWORD access) {
  return ::CreateFileW(Wide(dir.empty() ? std::filesystem::path(L".") : dir).c_str(), access, kShareAll, nullptr,
                       OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

}  // namespace

// ---- Files -----------------------------------------------------------------------------------

File& File::operator=(File&& other) noexcept {
  if (this != &other) {
    if (IsOpen()) ::CloseHandle(FileHandle::Handle(*this));
    handle_ = other.handle_;
    other.handle_ = kNone;
  }
  return *this;
}

File::~File() {
  if (IsOpen()) ::CloseHandle(FileHandle::Handle(*this));
}

std::optional<std::size_t> File::ReadSome(std::span<uint8_t> into, std::error_code& error) {
  DWORD got = 0;
  const DWORD want = static_cast<DWORD>(std::min<std::size_t>(into.size(), 1u << 30));
  if (::ReadFile(FileHandle::Handle(*this), into.data(), want, &got, nullptr)) return got;
  if (::GetLastError() == ERROR_HANDLE_EOF || ::GetLastError() == ERROR_BROKEN_PIPE) return 0;
  error = LastError();
  return std::nullopt;
}

bool File::Write(std::span<const uint8_t> bytes, std::error_code& error) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    DWORD wrote = 0;
    const DWORD want = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 30));
    if (!::WriteFile(FileHandle::Handle(*this), bytes.data() + done, want, &wrote, nullptr)) {
      error = LastError();
      return false;
    }
    if (wrote == 0) {
      error = std::make_error_code(std::errc::no_space_on_device);
      return false;
    }
    done += wrote;
  }
  return true;
}

bool File::Flush(std::error_code& error) {
  if (::FlushFileBuffers(FileHandle::Handle(*this))) return true;
  error = LastError();
  return false;
}

bool File::Close(std::error_code& error) {
  const HANDLE h = FileHandle::Handle(*this);
  handle_ = kNone;
  if (::CloseHandle(h)) return true;
  error = LastError();
  return false;
}

File OpenPlainFile(const std::filesystem::path& path, std::uintmax_t* size, std::error_code& error) {
  error.clear();
  // FILE_FLAG_BACKUP_SEMANTICS lets a folder open too, so that it is told apart below instead
  // of failing as "access denied".
  File file = FileHandle::Of(::CreateFileW(Wide(path).c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                                           FILE_ATTRIBUTE_NORMAL | FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!file.IsOpen()) {
    error = LastError();
    return file;
  }
  // A folder, a console, a pipe or a device is no game file.
  BY_HANDLE_FILE_INFORMATION info{};
  if (::GetFileType(FileHandle::Handle(file)) != FILE_TYPE_DISK ||
      !::GetFileInformationByHandle(FileHandle::Handle(file), &info) ||
      (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return File();
  }
  if (size) *size = (static_cast<std::uintmax_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
  return file;
}

File CreateExclusive(const std::filesystem::path& path, std::error_code& error) {
  // CREATE_NEW fails on anything under the name, a reparse point (a link) too, and never
  // follows it.
  File file = FileHandle::Of(::CreateFileW(Wide(path).c_str(), GENERIC_WRITE, kShareAll, nullptr, CREATE_NEW,
                                           FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!file.IsOpen()) {
    const DWORD why = ::GetLastError();
    error = why == ERROR_FILE_EXISTS || why == ERROR_ALREADY_EXISTS ? std::make_error_code(std::errc::file_exists)
                                                                   : LastError();
  }
  return file;
}

std::FILE* OpenStreamForWriting(const std::filesystem::path& path, std::error_code& error) {
  // Binary: a picture's LF bytes stay LF.
  std::FILE* stream = ::_wfopen(Wide(path).c_str(), L"wb");
  if (!stream) error = {errno, std::generic_category()};
  return stream;
}

bool RenameOver(const std::filesystem::path& from, const std::filesystem::path& to, std::error_code& error) {
  // The new file is on the disk before it takes the old one's place (the caller flushed it);
  // MOVEFILE_WRITE_THROUGH returns only once the move itself is.
  // A file open elsewhere keeps its name until its last handle closes, even when it lets
  // itself be deleted (a reader's, an antivirus's, the indexer's): the move is refused
  // ("access denied") meanwhile. Such a look at the file is short, so the move is tried
  // again for up to two seconds.
  const std::wstring wide_from = Wide(from), wide_to = Wide(to);
  for (int waited_ms = 0;; waited_ms += 2) {
    if (::MoveFileExW(wide_from.c_str(), wide_to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
      return true;
    }
    const DWORD why = ::GetLastError();
    if ((why != ERROR_ACCESS_DENIED && why != ERROR_SHARING_VIOLATION) || waited_ms >= 2000) break;
    ::Sleep(2);
  }
  error = LastError();
  return false;
}

bool LinkAside(const std::filesystem::path& file, const std::filesystem::path& aside, std::error_code& error) {
  if (::CreateHardLinkW(Wide(aside).c_str(), Wide(file).c_str(), nullptr)) return true;
  const DWORD why = ::GetLastError();
  if (why == ERROR_ALREADY_EXISTS || why == ERROR_FILE_EXISTS) {
    error = std::make_error_code(std::errc::file_exists);
    return false;
  }
  // A file system without hard links (FAT): a copy, which never replaces anything at `aside`.
  if (::CopyFileW(Wide(file).c_str(), Wide(aside).c_str(), TRUE)) return true;
  const DWORD copy_why = ::GetLastError();
  error = copy_why == ERROR_ALREADY_EXISTS || copy_why == ERROR_FILE_EXISTS
              ? std::make_error_code(std::errc::file_exists)
              : LastError();
  return false;
}

DirectoryLock::DirectoryLock(const std::filesystem::path& dir, std::error_code& error)
    : dir_(FileHandle::Of(OpenFolder(dir, FILE_READ_ATTRIBUTES))) {
  if (!dir_.IsOpen()) error = LastError();
}

// Windows locks bytes of files, never a folder (LockFileEx on a folder's handle fails). The
// lock is a named object of the system's instead, named after the folder's identity on its
// volume (so another path to the same folder finds it too): whoever made it holds the lock,
// and it goes when its handle is closed, at the latest when the holder's process ends. It
// creates no file; it keeps out the copies of the game on this computer, not on another one
// that shares the folder over the network.
DirectoryLock::Try DirectoryLock::TryTake(std::error_code& error) {
  if (held_) return Try::Taken;
  BY_HANDLE_FILE_INFORMATION info{};
  if (!::GetFileInformationByHandle(FileHandle::Handle(dir_), &info)) {
    error = LastError();
    return Try::Failed;
  }
  wchar_t name[96];
  for (const wchar_t* scope : {L"Global", L"Local"}) {  // every session's, else this session's
    std::swprintf(name, sizeof name / sizeof name[0], L"%ls\\korvane-folder-%08lx-%08lx%08lx", scope,
                  static_cast<unsigned long>(info.dwVolumeSerialNumber), static_cast<unsigned long>(info.nFileIndexHigh),
                  static_cast<unsigned long>(info.nFileIndexLow));
    const HANDLE mark = ::CreateEventW(nullptr, TRUE, FALSE, name);
    if (!mark) {
      if (::GetLastError() == ERROR_ACCESS_DENIED) continue;
      error = LastError();
      return Try::Failed;
    }
    if (::GetLastError() == ERROR_ALREADY_EXISTS) {
      ::CloseHandle(mark);
      return Try::Busy;
    }
    dir_ = FileHandle::Of(mark);  // the folder's own handle is no longer needed
    held_ = true;
    return Try::Taken;
  }
  error = LastError();
  return Try::Failed;
}

std::optional<std::filesystem::path> MakePrivateDirectory(const std::filesystem::path& parent,
                                                          const std::string& prefix, std::error_code& error) {
  // A folder made new (CreateDirectoryW fails on any name already there) under a name no other
  // process can guess; the user's temporary folder is the user's own.
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::random_device entropy;
  std::mt19937_64 pick((static_cast<std::uint64_t>(entropy()) << 32) ^ entropy() ^
                       static_cast<std::uint64_t>(::GetCurrentProcessId()) ^ ::GetTickCount64());
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = prefix;
    for (int i = 0; i < 6; ++i) name += kLetters[pick() % (sizeof kLetters - 1)];
    const std::filesystem::path dir = parent / PathFromText(name);
    if (::CreateDirectoryW(Wide(dir).c_str(), nullptr)) return dir;
    if (::GetLastError() != ERROR_ALREADY_EXISTS) {
      error = LastError();
      return std::nullopt;
    }
  }
  error = std::make_error_code(std::errc::file_exists);
  return std::nullopt;
}

std::filesystem::path TemporaryFolder() {
  std::error_code ec;
  std::filesystem::path dir = std::filesystem::temp_directory_path(ec);
  return ec ? std::filesystem::path(L".") : dir;
}

QuietStderr::QuietStderr() {
  std::fflush(stderr);
  saved_ = ::_dup(2);
  const int null_fd = ::_open("NUL", _O_WRONLY | _O_BINARY);
  if (saved_ >= 0 && null_fd >= 0) ::_dup2(null_fd, 2);
  if (null_fd >= 0) ::_close(null_fd);
}

QuietStderr::~QuietStderr() {
  std::fflush(stderr);
  if (saved_ >= 0) {
    ::_dup2(saved_, 2);
    ::_close(saved_);
  }
}

// ---- The process --------------------------------------------------------------------------

// Windows calls a console's handler on a thread of its own; only one handler of the game's is
// ever in place, so what it calls is kept here.
namespace {
std::atomic<StopRequests::Handler> g_on_stop{nullptr};
std::atomic<bool> g_second_ends{false};
std::atomic<int> g_requests{0};

BOOL WINAPI OnConsoleEvent(DWORD event) {
  const StopRequests::Handler on_stop = g_on_stop.load();
  if (!on_stop) return FALSE;
  if (g_second_ends.load() && g_requests.fetch_add(1) >= 1) return FALSE;  // the plain way: the program ends
  // Ctrl+C and Ctrl+Break as SIGINT; the console closed, log-off and shut-down as SIGTERM.
  on_stop(event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT ? 2 : 15);
  if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT) {
    // Windows ends the process once this returns: a moment for the game to finish its file.
    ::Sleep(2000);
  }
  return TRUE;
}
}  // namespace

struct StopRequests::Before {
  Handler on_stop = nullptr;
  bool second_ends = false;
};

StopRequests::StopRequests(Handler on_stop, bool second_ends_program) : before_(std::make_unique<Before>()) {
  before_->on_stop = g_on_stop.exchange(on_stop);
  before_->second_ends = g_second_ends.exchange(second_ends_program);
  g_requests = 0;
  ::SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

StopRequests::~StopRequests() {
  g_on_stop = before_->on_stop;
  g_second_ends = before_->second_ends;
  if (!before_->on_stop) ::SetConsoleCtrlHandler(OnConsoleEvent, FALSE);
}

// The console's stop handler runs on a thread of its own: a semaphore wakes the window's waiter.
struct SignalWake::Parts {
  HANDLE semaphore = nullptr;
};

SignalWake::SignalWake() : parts_(std::make_unique<Parts>()) {
  parts_->semaphore = ::CreateSemaphoreW(nullptr, 0, LONG_MAX, nullptr);
}

SignalWake::~SignalWake() {
  if (parts_->semaphore) ::CloseHandle(parts_->semaphore);
}

void SignalWake::Give() noexcept { ::ReleaseSemaphore(parts_->semaphore, 1, nullptr); }

void SignalWake::Take() noexcept { ::WaitForSingleObject(parts_->semaphore, INFINITE); }

std::int64_t ProcessId() { return ::GetCurrentProcessId(); }

bool ProcessAlive(std::int64_t pid) {
  if (pid <= 0 || static_cast<DWORD>(pid) != pid) return false;  // no one process's number
  HANDLE process = ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(pid));
  if (!process) return ::GetLastError() == ERROR_ACCESS_DENIED;  // there, but another user's
  DWORD code = 0;
  const bool running = ::GetExitCodeProcess(process, &code) && code == STILL_ACTIVE;
  ::CloseHandle(process);
  return running;
}

std::chrono::microseconds ProcessCpuTime() {
  FILETIME created, ended, kernel, user;
  if (!::GetProcessTimes(::GetCurrentProcess(), &created, &ended, &kernel, &user)) return {};
  auto ticks = [](const FILETIME& t) {
    return (static_cast<std::uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
  };
  // In steps of 100 ns.
  return std::chrono::microseconds((ticks(kernel) + ticks(user)) / 10);
}

std::tm LocalTime(std::time_t t) {
  std::tm local{};
  ::localtime_s(&local, &t);
  return local;
}

std::filesystem::path ProgramPath() {
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = ::GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (n == 0) return {};
    if (n < buffer.size()) {
      buffer.resize(n);
      return std::filesystem::path(buffer);
    }
    buffer.resize(buffer.size() * 2);
  }
}

std::vector<std::string> ProgramArguments(int argc, char** argv) {
  int count = 0;
  wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  if (!wide) return std::vector<std::string>(argv, argv + std::max(argc, 0));
  std::vector<std::string> args;
  for (int i = 0; i < count; ++i) args.push_back(Utf8(wide[i]));
  ::LocalFree(wide);
  return args;
}

void UseParentConsole() {
  // A stream the starter gave us (a file, a pipe) reaches it already. A window program's
  // stream reaches nothing when it has no handle, or one that names nothing (FILE_TYPE_UNKNOWN
  // with an error).
  const auto missing = [](std::FILE* stream) {
    const int fd = ::_fileno(stream);
    if (fd < 0) return true;
    const HANDLE h = reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
    if (h == nullptr || h == INVALID_HANDLE_VALUE) return true;
    return ::GetFileType(h) == FILE_TYPE_UNKNOWN && ::GetLastError() != NO_ERROR;
  };
  const bool out = missing(stdout), err = missing(stderr);
  if (!out && !err) return;
  if (!::AttachConsole(ATTACH_PARENT_PROCESS)) return;  // started from the desktop: no console
  if (out && std::freopen("CONOUT$", "w", stdout)) std::setvbuf(stdout, nullptr, _IOLBF, BUFSIZ);
  if (err && std::freopen("CONOUT$", "w", stderr)) std::setvbuf(stderr, nullptr, _IONBF, 0);
}

std::optional<std::string> Env(const char* name) {
  const std::wstring wide_name = WideOf(name);
  const DWORD n = ::GetEnvironmentVariableW(wide_name.c_str(), nullptr, 0);
  if (n == 0) return std::nullopt;
  std::wstring value(n, L'\0');
  const DWORD got = ::GetEnvironmentVariableW(wide_name.c_str(), value.data(), n);
  value.resize(got);
  return Utf8(value.c_str());
}

void SetEnvUnlessSet(const char* name, const char* value) {
  if (Env(name)) return;
  // Both the system's block and the C runtime's copy, which SDL's getenv reads.
  ::SetEnvironmentVariableW(WideOf(name).c_str(), WideOf(value).c_str());
  ::_putenv_s(name, value);
}

void* LoadedLibrarySymbol(const char* library, const char* symbol) {
  // GetModuleHandle: only a library already loaded, and no count is taken.
  const HMODULE module = ::GetModuleHandleW(WideOf(library).c_str());
  return module ? reinterpret_cast<void*>(::GetProcAddress(module, symbol)) : nullptr;
}

// ---- The player's folders -----------------------------------------------------------------

namespace {

// A known folder of the user's, from the system (never from the environment, which Wine and
// a service may leave without the usual names).
std::optional<std::filesystem::path> KnownFolder(REFKNOWNFOLDERID id) {
  PWSTR path = nullptr;
  std::optional<std::filesystem::path> found;
  if (SUCCEEDED(::SHGetKnownFolderPath(id, KF_FLAG_CREATE, nullptr, &path)) && path && *path) {
    found = std::filesystem::path(path);
  }
  ::CoTaskMemFree(path);
  return found;
}

}  // namespace

// On Windows the folders are the system's; `env` is there for the other systems' rules.
std::optional<std::filesystem::path> UserDataFolder(const EnvLookup&) { return KnownFolder(FOLDERID_RoamingAppData); }

std::optional<std::filesystem::path> UserSettingsFolder(const EnvLookup&) {
  return KnownFolder(FOLDERID_RoamingAppData);
}

std::filesystem::path UserPicturesFolder(const EnvLookup&) {
  if (auto dir = KnownFolder(FOLDERID_Pictures)) return *dir;
  if (auto dir = KnownFolder(FOLDERID_Profile)) return *dir / L"Pictures";
  return std::filesystem::path(L".");
}

// SDL reads the pads through the system's own input services, which give no handle to wait
// on: the window does not sleep through a pad's input here (see Available()).
struct DeviceWaker::Parts {};
DeviceWaker::DeviceWaker(const std::filesystem::path&, std::function<void()>) : parts_(std::make_unique<Parts>()) {}
DeviceWaker::~DeviceWaker() = default;
bool DeviceWaker::Available() { return false; }
void DeviceWaker::Watch(const std::vector<std::filesystem::path>&) {}

}  // namespace korvane::os
