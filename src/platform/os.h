// What the game and its machines ask of the operating system, behind one door: files and the
// game directory's lock, the steps of a rewrite that never loses the old copy, a private
// temporary folder, the stop signals, the process's own clock and path, the local time, the
// environment and the player's folders. Paths are std::filesystem paths and text is UTF-8 on
// every system; errors are std::error_code, whose message reads as the system's own.
// os_posix.cpp is the one file that speaks to a POSIX system.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <system_error>
#include <vector>

namespace korvane::os {

// ---- Files -----------------------------------------------------------------------------------

// An open file of the system, closed when destroyed.
class File {
 public:
  File() = default;
  File(File&& other) noexcept : handle_(other.handle_) { other.handle_ = kNone; }
  File& operator=(File&& other) noexcept;
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  ~File();

  bool IsOpen() const { return handle_ != kNone; }

  // Reads what comes next, at most `into.size()` bytes: how many, 0 at the end of the file;
  // nothing, with `error`, when the read fails.
  std::optional<std::size_t> ReadSome(std::span<uint8_t> into, std::error_code& error);
  // Writes all of `bytes`; false, with `error`, when the system takes no more (a full disk).
  bool Write(std::span<const uint8_t> bytes, std::error_code& error);
  // What was written goes to the disk before this returns.
  bool Flush(std::error_code& error);
  // Closes now and tells whether the system kept everything; the file is closed either way.
  bool Close(std::error_code& error);

  friend struct FileHandle;  // the system's side, in os_*.cpp

 private:
  static constexpr std::intptr_t kNone = -1;
  std::intptr_t handle_ = kNone;
};

// Opens a plain file for reading; `size` gets its size as it is now. A directory, a pipe or a
// device is no file of the game's, and opening one never waits: the File is not open and
// `error` is clear. Any other failure sets `error`.
File OpenPlainFile(const std::filesystem::path& path, std::uintmax_t* size, std::error_code& error);

// Reads the whole of a file the game takes from outside (a picture, a score board, a saved
// game, a script, a recording, a settings file, an upload) into `bytes`, whose room is used
// again. Only a regular file will do, opened without waiting (OpenPlainFile), and at most
// `largest` bytes of it, a file that grows past that while it is read too. False, with `bytes`
// empty and `why` saying the reason ("not a regular file", "larger than N bytes", or the
// system's own), when it cannot. Built on OpenPlainFile and File alone (os_files.cpp).
bool ReadPlainFile(const std::filesystem::path& path, std::uintmax_t largest, std::vector<uint8_t>& bytes,
                   std::string& why);

// Makes a new file for writing. Anything already under the name makes it fail (with
// std::errc::file_exists), a link too: a link is never followed.
File CreateExclusive(const std::filesystem::path& path, std::error_code& error);

// Opens a file for writing as a C stream, made or emptied (the path may hold any letters).
// Null, with `error`, when it cannot.
std::FILE* OpenStreamForWriting(const std::filesystem::path& path, std::error_code& error);

// Puts `from` in place of `to` at once (the old `to`, if any, goes in the same step) and makes
// the change itself last through a power cut (the folder is flushed too).
bool RenameOver(const std::filesystem::path& from, const std::filesystem::path& to, std::error_code& error);

// A second name `aside` for the file `file` (a hard link; a link at `file` is linked itself,
// never followed). Never replaces anything at `aside` (std::errc::file_exists). Fails where the
// file system has no such names.
bool LinkAside(const std::filesystem::path& file, const std::filesystem::path& aside, std::error_code& error);

// An advisory lock on a folder itself: it survives the renames that replace the files inside
// and creates no file. Held until destroyed; another holder (another copy of the game) can
// take it only then. A try never waits: how long to try again is the caller's choice.
class DirectoryLock {
 public:
  DirectoryLock() = default;
  // Opens `dir` for its lock, not yet taken; not Opened, with `error`, when it cannot.
  DirectoryLock(const std::filesystem::path& dir, std::error_code& error);

  enum class Try { Taken, Busy, Failed };
  // One try to take the lock: Busy while another holder has it, Failed (with `error`) when the
  // system cannot lock the folder at all.
  Try TryTake(std::error_code& error);

  bool Opened() const { return dir_.IsOpen(); }
  bool Held() const { return held_ && dir_.IsOpen(); }

 private:
  File dir_;  // closing it releases the lock
  bool held_ = false;
};

// A new folder of this process's own inside `parent`, named `prefix` and six letters, that only
// this user may enter. Nothing, with `error`, when it cannot be made.
std::optional<std::filesystem::path> MakePrivateDirectory(const std::filesystem::path& parent,
                                                          const std::string& prefix, std::error_code& error);
// Where temporary folders go: the system's temporary folder.
std::filesystem::path TemporaryFolder();

// While one lives, what the program writes to its standard error goes nowhere (the sound
// libraries' own complaints, say); it comes back when it is destroyed.
class QuietStderr {
 public:
  QuietStderr();
  ~QuietStderr();
  QuietStderr(const QuietStderr&) = delete;
  QuietStderr& operator=(const QuietStderr&) = delete;

 private:
  int saved_ = -1;
};

// ---- The process --------------------------------------------------------------------------

// While one lives, a stop request (Ctrl+C in the terminal, SIGINT; SIGTERM, as at logout or
// from kill) calls `on_stop` with the signal's number instead of ending the program; when it is
// destroyed, what was there before is back. `on_stop` runs in the signal itself: it may only
// set an atomic. With `second_ends_program`, a second request ends the program the plain way
// (for a program that no longer lets time pass, so never sees the first).
class StopRequests {
 public:
  using Handler = void (*)(int signal);
  StopRequests(Handler on_stop, bool second_ends_program);
  ~StopRequests();
  StopRequests(const StopRequests&) = delete;
  StopRequests& operator=(const StopRequests&) = delete;

 private:
  struct Before;
  std::unique_ptr<Before> before_;
};

// A wake-up a signal handler may give (Give does nothing a signal may not do) and a thread
// waits for (Take), so that a thread asleep in a wait with no end hears of a stop request.
class SignalWake {
 public:
  SignalWake();
  ~SignalWake();
  SignalWake(const SignalWake&) = delete;
  SignalWake& operator=(const SignalWake&) = delete;

  void Give() noexcept;
  // Returns once given (each Give lets one Take through).
  void Take() noexcept;

 private:
  struct Parts;
  std::unique_ptr<Parts> parts_;
};

// Wakes a program asleep until input when an input device has something to say: `woken` is
// called, on a thread of the waker's own, when one of the device files watched has input to
// read, or goes, or a file comes, goes or changes in `folder` (a device plugged in). The
// waker reads its own copy of the devices' input; the program reads them as it always does.
// Where the system cannot tell (Available() false), nothing is ever woken.
class DeviceWaker {
 public:
  DeviceWaker(const std::filesystem::path& folder, std::function<void()> woken);
  ~DeviceWaker();
  DeviceWaker(const DeviceWaker&) = delete;
  DeviceWaker& operator=(const DeviceWaker&) = delete;

  static bool Available();
  // The device files to watch from now on, in place of those before.
  void Watch(const std::vector<std::filesystem::path>& devices);

 private:
  struct Parts;
  std::unique_ptr<Parts> parts_;
};

// This process's own number, for names no other process picks.
std::int64_t ProcessId();
// Whether a process with this number runs now (one of another user's counts too).
bool ProcessAlive(std::int64_t pid);

// The processor time this process has used so far, its own and the system's on its behalf.
std::chrono::microseconds ProcessCpuTime();

// `t` in the local time of day and date.
std::tm LocalTime(std::time_t t);

// The program file that runs, as the system knows it; empty when it cannot tell.
std::filesystem::path ProgramPath();

// The program's command line as UTF-8, its own name first. `argc` and `argv` are main's; on
// Windows the system's wide command line is read instead, as the C runtime's narrow one turns
// letters outside the code page (a folder named "Ω") into others.
std::vector<std::string> ProgramArguments(int argc, char** argv);

// A window program (built for the window on Windows, so with no console of its own) started
// from a console writes its standard output and error there, as a console program does; a
// stream already sent elsewhere (a file, a pipe) stays where it is. Nothing elsewhere.
void UseParentConsole();

// The value of an environment variable; nothing when it is not set.
std::optional<std::string> Env(const char* name);
// Sets `name` to `value` unless it is set already (the player's own choice stays).
void SetEnvUnlessSet(const char* name, const char* value);

// Whether a library is already part of this process: the address of its `symbol`, never a
// library loaded on purpose. Null when either is not there.
void* LoadedLibrarySymbol(const char* library, const char* symbol);

// ---- The player's folders -----------------------------------------------------------------

// The environment to read, by name: the process's own (Env), or a test's.
using EnvLookup = std::function<std::optional<std::string>(const char*)>;

// Where a program keeps its data (the game directory goes in its "korvane" folder):
// $XDG_DATA_HOME, else ~/.local/share. Nothing without a home folder.
std::optional<std::filesystem::path> UserDataFolder(const EnvLookup& env);
// Where a program keeps its settings: $XDG_CONFIG_HOME, else ~/.config. Nothing without a home.
std::optional<std::filesystem::path> UserSettingsFolder(const EnvLookup& env);
// The player's pictures: $XDG_PICTURES_DIR, else the folder named in the user's
// user-dirs.dirs, else ~/Pictures.
std::filesystem::path UserPicturesFolder(const EnvLookup& env);

}  // namespace korvane::os
