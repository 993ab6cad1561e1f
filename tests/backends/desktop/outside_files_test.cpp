// Every file the game takes from outside goes through one bounded reader: a pipe, a device, a
// directory or a file far too large where a picture, a score board, a saved game, a recording
// or the settings file should be is refused at once, with the reason, and nothing waits on it.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "backends/desktop/settings_file.h"
#include "backends/replay/recording_file.h"
#include "platform/game_files.h"
#include "platform/os.h"
#include "support/private_folder.h"
#include "support/unplain_files.h"

namespace korvane {
namespace {

namespace fs = std::filesystem;

class OutsideFiles : public PrivateFolderTest {
 protected:
  OutsideFiles() : PrivateFolderTest("korvane-outside-") {}
};

TEST_F(OutsideFiles, EachKindRefusesSpecialFilesAtOnceSayingWhy) {
  struct Kind {
    std::string name;
    std::uintmax_t largest;
    // Reads the file of that name in dir_: nothing when it is taken, else what was said.
    std::function<std::optional<std::string>(const fs::path&)> refusal;
    bool names_the_file;  // the reader's own message names it (the others' callers do)
  };
  const GameFiles files(dir_);
  auto game_file = [&](std::uintmax_t largest) {
    return [&files, largest](const fs::path& path) -> std::optional<std::string> {
      std::string why;
      if (files.Read(path.filename().string(), &why, largest)) return std::nullopt;
      return why;
    };
  };
  const std::vector<Kind> kinds = {
      {"KORVANE.OV2", LargestFile::kPicture, game_file(LargestFile::kPicture), false},
      {"KORVANE.SCR", LargestFile::kScoreBoard, game_file(LargestFile::kScoreBoard), false},
      {"KORVANE.SAV", LargestFile::kSavedGame, game_file(LargestFile::kSavedGame), false},
      {"last-game.krec", LargestFile::kRecording,
       [](const fs::path& path) -> std::optional<std::string> {
         LoadedRecording loaded = LoadRecording(path);
         if (loaded.recording) return std::nullopt;
         return loaded.error;
       },
       true},
      {"korvane.conf", LargestFile::kSettings,
       [](const fs::path& path) -> std::optional<std::string> {
         const SettingsFile settings = LoadSettingsFile(path);
         if (settings.state != SettingsFile::State::Unreadable) return std::nullopt;
         return settings.error;
       },
       false},
  };
  for (const Kind& kind : kinds) {
    const fs::path path = dir_ / kind.name;
    const auto specials = SpecialFiles(kind.largest);
    for (std::size_t i = 0; i < specials.size(); ++i) {
      SCOPED_TRACE(kind.name + " as " + specials[i].what);
      ASSERT_TRUE(MakeSpecialFile(path, i, kind.largest));
      const auto said = kind.refusal(path);
      ASSERT_TRUE(said) << "taken";
      EXPECT_NE(said->find(specials[i].reason), std::string::npos) << *said;
      if (kind.names_the_file) {
        EXPECT_NE(said->find(path.string()), std::string::npos) << *said;
      }
    }
  }
  // NOMOUSE is only looked for: a pipe, a device or a directory under that name is none.
  const auto specials = SpecialFiles(0);
  for (std::size_t i = 0; i + 1 < specials.size(); ++i) {
    SCOPED_TRACE("NOMOUSE as " + specials[i].what);
    ASSERT_TRUE(MakeSpecialFile(dir_ / "NOMOUSE", i, 0));
    EXPECT_FALSE(files.Exists("NOMOUSE"));
  }
}

// The limit is the largest file taken, not one byte less; the room read into is used again.
TEST_F(OutsideFiles, TheReaderTakesAFileOfTheLargestSizeAndNoMore) {
  const fs::path path = dir_ / "KORVANE.SAV";
  std::vector<uint8_t> bytes(3, 'x');
  std::string why;
  for (const std::size_t size : {0u, 1u, 4096u, 4097u}) {
    SCOPED_TRACE(size);
    {
      std::error_code ec;
      os::File out = os::CreateExclusive(path, ec);
      ASSERT_TRUE(out.IsOpen()) << ec.message();
      ASSERT_TRUE(out.Write(std::vector<uint8_t>(size, '7'), ec));
    }
    const bool taken = os::ReadPlainFile(path, 4096, bytes, why);
    EXPECT_EQ(taken, size <= 4096) << why;
    EXPECT_EQ(bytes, taken ? std::vector<uint8_t>(size, '7') : std::vector<uint8_t>());
    if (!taken) {
      EXPECT_EQ(why, "larger than 4096 bytes");
    }
    fs::remove(path);
  }
  EXPECT_FALSE(os::ReadPlainFile(dir_ / "missing", 4096, bytes, why));
  EXPECT_EQ(why, std::make_error_code(std::errc::no_such_file_or_directory).message());
}

}  // namespace
}  // namespace korvane
