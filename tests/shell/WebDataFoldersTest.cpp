// The page view's caches and data in the XDG base directories, and the old folder's removal.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "shell/WebDataFolders.h"

namespace pevrana {
namespace {

namespace fs = std::filesystem;

// Checks where the page view keeps its cache and data, and that the folder once used under the
// settings is removed. FindWebDataFolders takes the two base directories and the home folder as
// arguments, so a table of cases can run without touching the environment. The removal is tried on
// a real temporary tree.
TEST(WebDataFolders, FollowTheBaseDirectoriesOrTheHomeFolder) {
  struct TCase {
    const char* CacheHome;
    const char* DataHome;
    std::string Cache;
    std::string Data;
  };
  // Trailing slashes are dropped, so "/d//" gives "/d/Pevrana", yet "/" still gives "/Pevrana".
  // Unset, empty and relative values alike fall back to the folders under the home folder.
  const TCase cases[] = {
      {"/c", "/d", "/c/Pevrana", "/d/Pevrana"},
      {"/c/", "/d//", "/c/Pevrana", "/d/Pevrana"},
      {nullptr, nullptr, "/home/u/.cache/Pevrana", "/home/u/.local/share/Pevrana"},
      {"", "", "/home/u/.cache/Pevrana", "/home/u/.local/share/Pevrana"},
      {"relative", "./d", "/home/u/.cache/Pevrana", "/home/u/.local/share/Pevrana"},
      {"/", "/", "/Pevrana", "/Pevrana"},
  };
  for (const auto& testCase : cases) {
    // A std::string must not be built from a null pointer, hence the replacement text for an unset
    // variable.
    SCOPED_TRACE(std::string(testCase.CacheHome ? testCase.CacheHome : "(unset)"));
    const TWebDataFolders folders = FindWebDataFolders(testCase.CacheHome, testCase.DataHome, "/home/u");
    EXPECT_EQ(folders.Cache, testCase.Cache);
    EXPECT_EQ(folders.Data, testCase.Data);
  }
}

TEST(WebDataFolders, TheOldFolderUnderTheSettingsGoesAndTheSettingsStay) {
  // mkdtemp writes the generated name over the X characters, so it needs a buffer of its own that
  // can be changed.
  std::string pattern = (fs::temp_directory_path() / "pevrana-webdata-XXXXXX").string();
  const fs::path root = ::mkdtemp(pattern.data());
  const fs::path settings = root / "Zerah" / "Pevrana";
  fs::create_directories(settings / "WebKit" / "cache" / "WebKitCache");
  // The unnamed stream is closed at the end of the statement, so the entry is on disk before the
  // removal.
  std::ofstream(settings / "WebKit" / "cache" / "WebKitCache" / "entry") << "cached";
  std::ofstream(settings / "settings.db") << "settings";

  RemoveOldWebDataFolder(settings.string());
  EXPECT_FALSE(fs::exists(settings / "WebKit"));
  EXPECT_TRUE(fs::exists(settings / "settings.db"));

  RemoveOldWebDataFolder(settings.string());  // nothing left to remove
  EXPECT_TRUE(fs::exists(settings / "settings.db"));
  fs::remove_all(root);
}

}  // namespace
}  // namespace pevrana
