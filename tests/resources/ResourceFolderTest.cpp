/*
 * Checks a set of resource folders, such as the styles below "css": listing its subfolders,
 * choosing one at the start, changing the choice by name and building paths. Each test lays out a
 * temporary application folder before it constructs the set, because the constructor reads the
 * directory and raises an error if it cannot.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/TempFolder.h"
#include "resources/ResourceFolder.h"

namespace pevrana {
namespace {

using Names = std::vector<std::string>;

TEST(ResourceFolderTest, ListsSortedFoldersAndChoosesTheDefaultOrTheFirst) {
  struct Case {
    const char* Name;
    Names Folders;
    std::string Default;
    Names ExpectedList;
    std::string ExpectedChoice;
  };
  // The default must match exactly, so "light" does not find "Light" and the first folder in
  // sorted order is chosen. Sorting compares lower-case forms, and ü comes after z, which puts
  // "Zeta" before "Über".
  const std::vector<Case> cases = {
      {"default present", {"sepia", "light", "dark"}, "light", {"dark", "light", "sepia"}, "light"},
      {"default missing", {"sepia", "dark"}, "light", {"dark", "sepia"}, "dark"},
      {"default matched with its letter case", {"Light", "dark"}, "light", {"dark", "Light"}, "dark"},
      {"letter case ignored in sorting", {"gamma", "Alpha", "beta", "Delta"}, "x", {"Alpha", "beta", "Delta", "gamma"},
       "Alpha"},
      {"non-ASCII letters sorted by their lower case", {"Zeta", "Über", "über2", "alt"}, "x",
       {"alt", "Zeta", "Über", "über2"}, "alt"},
      {"empty set", {}, "normal", {}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    testing::TempFolder app;
    app.MakeFolder("css");
    for (const std::string& folder : c.Folders) app.MakeFolder("css/" + folder);
    app.WriteFile("css/readme.txt", "files are not listed");
    app.WriteFile("css.txt", "neither is anything beside the set");
    TResourceFolder set(app.WithSeparator(), "css", c.Default);
    EXPECT_EQ(set.Folders(), c.ExpectedList);
    EXPECT_EQ(set.CurrentName(), c.ExpectedChoice);
    // For the empty set the choice is empty too, and the path ends right after "css/".
    EXPECT_EQ(set.CurrentPath(), app.WithSeparator() + "css/" + c.ExpectedChoice);
  }
}

TEST(ResourceFolderTest, ChoosingAFolder) {
  testing::TempFolder app;
  // "Mono" and "mono" can exist side by side only on a file system that tells letter case apart.
  for (const char* folder : {"dark", "light", "sepia", "Mono", "mono"}) app.MakeFolder(std::string("css/") + folder);
  TResourceFolder set(app.WithSeparator(), "css", "light");
  struct Step {
    std::string Name;
    std::string ExpectedChoice;
  };
  // An exact name wins, then one that differs only in letter case, and otherwise the previous
  // choice stays. The steps share one object, so "missing" and the empty name still show sepia.
  const std::vector<Step> steps = {
      {"sepia", "sepia"},
      {"missing", "sepia"},
      {"", "sepia"},
      {"dark", "dark"},
      // Names differing only in letter case are different folders here: the listed spelling is
      // taken, so that the chosen path exists.
      {"Sepia", "sepia"},
      {"DARK", "dark"},
      {"Mono", "Mono"},
      {"mono", "mono"},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.Name);
    set.SetCurrentFolderName(step.Name);
    EXPECT_EQ(set.CurrentName(), step.ExpectedChoice);
    EXPECT_TRUE(std::filesystem::is_directory(set.CurrentPath())) << set.CurrentPath();
  }
}

TEST(ResourceFolderTest, FolderPathJoinsTheApplicationFolderAndTheSetAsGiven) {
  testing::TempFolder app;
  // The doubled name is intended: the application folder is passed without a separator and none is
  // added, so "template" and "template" run together.
  app.MakeFolder("templatetemplate/normal");
  const std::string withoutSeparator = app.Path().string() + "/template";
  TResourceFolder set(withoutSeparator, "template", "normal");
  // No folder "wide" was created, so the path is built without a look at the disk.
  EXPECT_EQ(set.GetFolderPath("wide"), withoutSeparator + "template/wide");
  EXPECT_EQ(set.CurrentPath(), withoutSeparator + "template/normal");
}

TEST(ResourceFolderTest, MissingSetFolderRaisesTheSystemError) {
  testing::TempFolder app;
  app.WriteFile("template", "a file, not a folder");
  // The two names fail differently: "css" does not exist, while "template" exists but is a file
  // and cannot be listed.
  for (const char* subFolder : {"css", "template"}) {
    SCOPED_TRACE(subFolder);
    try {
      TResourceFolder set(app.WithSeparator(), subFolder, "light");
      ADD_FAILURE() << "no error";
    } catch (const std::filesystem::filesystem_error& error) {
      EXPECT_EQ(error.path1().string(), app.WithSeparator() + subFolder);
      EXPECT_NE(error.code().value(), 0);
    }
  }
}

}  // namespace
}  // namespace pevrana
