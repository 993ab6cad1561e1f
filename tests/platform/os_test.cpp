// The door to the operating system: the directory lock, the rewrite's steps, the new file that
// never goes through a link, the second name kept aside, the stop requests and the player's
// folders as a given environment names them.
#include "platform/os.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>  // sigaction, to look at what is caught
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>

#include "support/private_folder.h"

namespace korvane {
namespace {

namespace fs = std::filesystem;

class OsSeam : public PrivateFolderTest {
 protected:
  OsSeam() : PrivateFolderTest("korvane-os-") {}
  void Write(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }
  static std::string Contents(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  static std::span<const uint8_t> Bytes(const std::string& s) {
    return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
  }
  // The steps of a rewrite: a new file beside, written, flushed, closed, renamed over.
  static bool Rewrite(const fs::path& path, const std::string& bytes) {
    const fs::path beside = path.string() + ".new";
    std::error_code ec;
    os::File file = os::CreateExclusive(beside, ec);
    return file.IsOpen() && file.Write(Bytes(bytes), ec) && file.Flush(ec) && file.Close(ec) &&
           os::RenameOver(beside, path, ec);
  }
};

TEST_F(OsSeam, TheDirectoryLockIsTakenOnlyWhenItsHolderLetsGo) {
  std::error_code ec;
  os::DirectoryLock first(dir_, ec);
  ASSERT_TRUE(first.Opened()) << ec.message();
  ASSERT_EQ(first.TryTake(ec), os::DirectoryLock::Try::Taken);
  EXPECT_TRUE(first.Held());
  os::DirectoryLock second(dir_, ec);
  EXPECT_EQ(second.TryTake(ec), os::DirectoryLock::Try::Busy);
  EXPECT_FALSE(second.Held());
  // A rewrite inside the folder does not let the lock go.
  ASSERT_TRUE(Rewrite(dir_ / "KORVANE.SCR", "scores"));
  EXPECT_EQ(second.TryTake(ec), os::DirectoryLock::Try::Busy);
  first = os::DirectoryLock();
  EXPECT_EQ(second.TryTake(ec), os::DirectoryLock::Try::Taken);
  EXPECT_TRUE(second.Held());
  // The lock is on the folder itself: no lock file appears.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);

  os::DirectoryLock nowhere(dir_ / "missing", ec);
  EXPECT_FALSE(nowhere.Opened());
  EXPECT_EQ(ec, std::errc::no_such_file_or_directory);
}

// A reader that looks while the file is rewritten again and again sees one whole version or
// the other, never a short file or the two mixed: the new bytes are never written in place.
TEST_F(OsSeam, ARewriteLeavesTheOldOrTheNewFileNeverAMix) {
  const fs::path path = dir_ / "KORVANE.SAV";
  const std::string versions[] = {std::string(100000, 'a'), std::string(100000, 'b')};
  ASSERT_TRUE(Rewrite(path, versions[0]));
  std::atomic<bool> done{false};
  std::thread writer([&] {
    for (int i = 1; i <= 40; ++i) EXPECT_TRUE(Rewrite(path, versions[i % 2]));
    done = true;
  });
  int reads = 0;
  for (bool whole = true; whole && (!done || reads == 0); ++reads) {
    const std::string seen = Contents(path);
    whole = seen == versions[0] || seen == versions[1];
    EXPECT_TRUE(whole) << "a read of " << seen.size() << " bytes";
  }
  writer.join();
  EXPECT_EQ(Contents(path), versions[0]);
  EXPECT_FALSE(fs::exists(path.string() + ".new"));

  // A rename that cannot be done leaves what stands there as it was.
  fs::create_directory(dir_ / "FULL");
  Write(dir_ / "FULL" / "keep", "x");
  Write(dir_ / "NEW", "new");
  std::error_code ec;
  EXPECT_FALSE(os::RenameOver(dir_ / "NEW", dir_ / "FULL", ec));
  EXPECT_TRUE(ec);
  EXPECT_EQ(Contents(dir_ / "FULL" / "keep"), "x");
}

TEST_F(OsSeam, ANewFileIsMadeOnlyWhereNothingStandsNotEvenALink) {
  Write(dir_ / "elsewhere", "not the game's");
  const struct {
    const char* what;
    std::function<void(const fs::path&)> leave;
    bool made;
  } cases[] = {
      {"nothing", [](const fs::path&) {}, true},
      {"a file", [&](const fs::path& at) { Write(at, "old"); }, false},
      {"a link to a file", [&](const fs::path& at) { fs::create_symlink(dir_ / "elsewhere", at); }, false},
      {"a link to nothing", [&](const fs::path& at) { fs::create_symlink(dir_ / "nowhere", at); }, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path at = dir_ / (std::string("KORVANE.TEM-") + c.what);
    c.leave(at);
    std::error_code ec;
    os::File file = os::CreateExclusive(at, ec);
    EXPECT_EQ(file.IsOpen(), c.made);
    if (file.IsOpen()) {
      EXPECT_TRUE(file.Write(Bytes("new"), ec) && file.Close(ec)) << ec.message();
      EXPECT_EQ(Contents(at), "new");
    } else {
      EXPECT_EQ(ec, std::errc::file_exists);
    }
  }
  // Nothing went through a link: the file it names is as it was, the missing one still missing.
  EXPECT_EQ(Contents(dir_ / "elsewhere"), "not the game's");
  EXPECT_FALSE(fs::exists(dir_ / "nowhere"));
}

TEST_F(OsSeam, AFileKeptAsideOutlivesItsRewriteAndNeverReplacesAnything) {
  const fs::path scores = dir_ / "KORVANE.SCR", aside = dir_ / "KORVANE.SCR.damaged";
  Write(scores, "damaged");
  std::error_code ec;
  ASSERT_TRUE(os::LinkAside(scores, aside, ec)) << ec.message();
  ASSERT_TRUE(Rewrite(scores, "mended"));
  EXPECT_EQ(Contents(scores), "mended");
  EXPECT_EQ(Contents(aside), "damaged");
  // The next damaged file finds the name taken: the first one kept stays.
  EXPECT_FALSE(os::LinkAside(scores, aside, ec));
  EXPECT_EQ(ec, std::errc::file_exists);
  EXPECT_EQ(Contents(aside), "damaged");
  // A link is kept aside as the link it is, never as what it points to.
  fs::create_symlink(dir_ / "nowhere", dir_ / "LINK");
  ASSERT_TRUE(os::LinkAside(dir_ / "LINK", dir_ / "LINK.kept", ec)) << ec.message();
  EXPECT_TRUE(fs::is_symlink(dir_ / "LINK.kept"));
}

std::atomic<int> g_stop_seen{0};
std::atomic<int> g_before_seen{0};

#ifdef __linux__
TEST_F(OsSeam, TheDeviceWakerWakesForInputAndForDevicesComingAndGoing) {
  ASSERT_TRUE(os::DeviceWaker::Available());
  std::atomic<int> woken = 0;
  // Waits until woken `n` times in all (a bound, not a measure: it is the waker's thread).
  const auto woken_times = [&](int n) {
    for (int k = 0; k < 1000 && woken.load() < n; ++k) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return woken.load();
  };
  const fs::path devices = dir_ / "input";
  fs::create_directory(devices);
  // A device file that has input when written to: a pipe with a name, held open for writing.
  const fs::path pad = dir_ / "event7";
  ASSERT_EQ(::mkfifo(pad.c_str(), 0600), 0);
  int writer = ::open(pad.c_str(), O_RDWR | O_NONBLOCK);
  ASSERT_GE(writer, 0);
  {
    os::DeviceWaker waker(devices, [&] { ++woken; });
    waker.Watch({pad});
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(woken.load(), 0) << "a device with nothing to say wakes no one";
    ASSERT_EQ(::write(writer, "x", 1), 1);
    EXPECT_EQ(woken_times(1), 1);
    // A device plugged in: a file comes in the folder.
    Write(devices / "event8", "");
    EXPECT_GE(woken_times(2), 2);
    const int after_plug = woken.load();
    // The pad pulled out: its file ends; it wakes once and is watched no more.
    ::close(writer);
    writer = -1;
    EXPECT_EQ(woken_times(after_plug + 1), after_plug + 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(woken.load(), after_plug + 1);
  }
  // Gone with its thread: nothing wakes after it.
  Write(devices / "event9", "");
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_LE(woken.load(), 4);
}
#endif

TEST(StopRequests, AreCaughtWhileWantedAndThenAsBefore) {
  const auto before = std::signal(SIGTERM, [](int signal) { g_before_seen = signal; });
  {
    const os::StopRequests caught([](int signal) { g_stop_seen = signal; }, false);
    ::raise(SIGTERM);
    EXPECT_EQ(g_stop_seen.exchange(0), SIGTERM);
    ::raise(SIGINT);
    EXPECT_EQ(g_stop_seen.exchange(0), SIGINT);
    ::raise(SIGTERM);  // and again
    EXPECT_EQ(g_stop_seen.exchange(0), SIGTERM);
  }
  {
    const os::StopRequests caught([](int signal) { g_stop_seen = signal; }, true);
    ::raise(SIGTERM);
    EXPECT_EQ(g_stop_seen.exchange(0), SIGTERM);
    struct sigaction now {};
    ::sigaction(SIGTERM, nullptr, &now);
    EXPECT_EQ(now.sa_handler, SIG_DFL) << "a second request would end the program";
  }
  ::raise(SIGTERM);
  EXPECT_EQ(g_before_seen.exchange(0), SIGTERM);
  EXPECT_EQ(g_stop_seen.load(), 0);
  std::signal(SIGTERM, before);
}

TEST(Environment, IsReadAndAChoiceAlreadyMadeStays) {
  ::unsetenv("KORVANE_OS_TEST");
  EXPECT_FALSE(os::Env("KORVANE_OS_TEST"));
  os::SetEnvUnlessSet("KORVANE_OS_TEST", "first");
  os::SetEnvUnlessSet("KORVANE_OS_TEST", "second");
  EXPECT_EQ(os::Env("KORVANE_OS_TEST"), "first");
  ::unsetenv("KORVANE_OS_TEST");
  EXPECT_EQ(os::ProgramPath().filename(), "platform_tests");
}

TEST_F(OsSeam, ThePlayersFoldersComeFromTheEnvironmentGiven) {
  const fs::path home = dir_ / "home";
  fs::create_directories(home / ".config");
  Write(home / ".config" / "user-dirs.dirs", "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n");
  const std::string h = home.string();
  using Env = std::map<std::string, std::string>;
  const struct {
    const char* what;
    Env env;
    std::optional<fs::path> data, settings;
    fs::path pictures;
  } cases[] = {
      {"a home alone", {{"HOME", h}}, home / ".local/share", home / ".config", home / "Bilder"},
      {"absolute XDG folders",
       {{"HOME", h}, {"XDG_DATA_HOME", "/srv/data"}, {"XDG_CONFIG_HOME", "/srv/config"}},
       "/srv/data",
       "/srv/config",
       home / "Pictures"},
      {"relative XDG folders are ignored",
       {{"HOME", h}, {"XDG_DATA_HOME", "data"}, {"XDG_CONFIG_HOME", ""}},
       home / ".local/share",
       home / ".config",
       home / "Bilder"},
      {"a pictures folder named",
       {{"HOME", h}, {"XDG_PICTURES_DIR", "/srv/shots"}},
       home / ".local/share",
       home / ".config",
       "/srv/shots"},
      {"no home", {}, std::nullopt, std::nullopt, "./Pictures"},
      {"an empty home", {{"HOME", ""}, {"XDG_DATA_HOME", "/srv/data"}}, "/srv/data", std::nullopt, "./Pictures"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const os::EnvLookup env = [&c](const char* name) -> std::optional<std::string> {
      const auto it = c.env.find(name);
      return it == c.env.end() ? std::nullopt : std::optional(it->second);
    };
    EXPECT_EQ(os::UserDataFolder(env), c.data);
    EXPECT_EQ(os::UserSettingsFolder(env), c.settings);
    EXPECT_EQ(os::UserPicturesFolder(env), c.pictures);
  }
}

}  // namespace
}  // namespace korvane
