/*
 * Checks the language files of the application: how a file name yields an id and a caption, which
 * files a folder offers, how a requested id picks one of them, and how its Key=Text lines are
 * read. The folder is listed when TLanguage is constructed and a file is read on Load, so tests
 * write their files before constructing the object. A Load that finds no fit, or fails, leaves the
 * loaded language in place.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/TempFolder.h"
#include "resources/Language.h"

namespace pevrana {
namespace {

// The name is split at the first underscore that has something before it, so "_en_English" gives
// "_en" and "English", and later underscores stay in the caption. If either part would be empty,
// or the extension is not .txt in any letter case, both are empty. No files are created for these
// paths.
TEST(LanguageFileTest, IdAndDisplayNameComeFromTheFileName) {
  struct Case {
    std::string Path;
    std::string Id;
    std::string Caption;
  };
  const std::vector<Case> cases = {
      {"/app/language/en_English.txt", "en", "English"},
      {"/app/language/ja_日本語.txt", "ja", "日本語"},
      {"/app/language/zh-CN_中文.TXT", "zh-CN", "中文"},
      {"/app/language/en_English_UK.txt", "en", "English_UK"},
      {"/app/language/_en_English.txt", "_en", "English"},
      {"/app/language/en_.txt", "", ""},
      {"/app/language/english.txt", "", ""},
      {"/app/language/en_English.txt.bak", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Path);
    TLanguageFile file(c.Path);
    EXPECT_EQ(file.Id(), c.Id);
    EXPECT_EQ(file.Caption(), c.Caption);
    EXPECT_EQ(file.Path(), c.Path);
    EXPECT_EQ(file.Name(), std::filesystem::path(c.Path).filename().string());
  }
}

// GoogleTest builds a new fixture for each test, so each has its own temporary folder and may add
// or remove files freely.
class LanguageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"en_English.txt", "ja_日本語.txt", "zh-CN_中文.txt", "Ko_한국어.txt",
                             "pt-BR_Português_Brasil.txt", "fr_Français.TXT", "en-US_English US.txt"}) {
      const std::string id = std::string(name).substr(0, std::string(name).find('_'));
      // Each file holds its own id as the text of Lang, so Values("Lang") reveals which file was
      // really read.
      FApp.WriteFile(std::string("language/") + name, "Lang=" + id + "\n");
    }
    // From here on come entries that must not be listed: a name without an underscore, another
    // extension, a folder with a fitting name and a file one level down.
    FApp.WriteFile("language/readme.txt", "Lang=readme\n");
    FApp.WriteFile("language/de_Deutsch.md", "Lang=de\n");
    FApp.MakeFolder("language/it_Italiano.txt");
    FApp.WriteFile("language/nested/es_Español.txt", "Lang=es\n");
  }

  std::string Folder() const { return FApp.WithSeparator() + "language"; }

  testing::TempFolder FApp;
};

TEST_F(LanguageTest, ListsLanguageFilesSortedById) {
  TLanguage language(Folder());
  std::vector<std::string> ids;
  for (const auto& file : language.Files()) {
    ids.push_back(file->Id());
    EXPECT_EQ(std::filesystem::path(file->Path()).parent_path(), std::filesystem::path(Folder()));
  }
  // The order ignores letter case; compared by bytes, "Ko" would come first. Index 5 below is
  // therefore pt-BR.
  EXPECT_EQ(ids, (std::vector<std::string>{"en", "en-US", "fr", "ja", "Ko", "pt-BR", "zh-CN"}));
  EXPECT_EQ(language.Files()[5]->Caption(), "Português_Brasil");
  EXPECT_EQ(language.CurrentId(), "");
  EXPECT_EQ(language.Values("Lang"), "");
}

// The steps share one object, so each expected id also depends on the steps before it. For "en-GB"
// no file has the exact id, so the base "en" is looked up and en, sorted before en-US, is taken.
TEST_F(LanguageTest, LoadTakesTheExactIdElseTheFirstOfTheBaseLanguageElseNothing) {
  TLanguage language(Folder());
  struct Step {
    std::string Id;
    std::string ExpectedId;
  };
  const std::vector<Step> steps = {
      {"de", ""},           // nothing loaded yet, and nothing fits
      {"JA", "ja"},         // the id as the file name spells it
      {"fr-FR", "fr"},
      {"de-DE", "fr"},      // no fit: the previous language stays
      {"pt", "pt-BR"},
      {"EN-us", "en-US"},
      {"en-GB", "en"},      // the first file of the base language in sorted order
      {"zh", "zh-CN"},
      {"ko-KR", "Ko"},
      {"", "Ko"},
      {"ja-JP", "ja"},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.Id);
    language.Load(step.Id);
    EXPECT_EQ(language.CurrentId(), step.ExpectedId);
    EXPECT_EQ(language.Values("Lang"), step.ExpectedId);
  }
}

TEST_F(LanguageTest, CaptionLinesAreTakenAsTheyStand) {
  // The content mixes CR LF, CR and LF as line ends. A line is split at its first =, so Formula
  // yields "a=b", blanks around the = are kept, and of two lines with the same key the first one
  // counts.
  const std::string content =
      "\xEF\xBB\xBF"
      "Main.Menu.File=ファイル(&F)\r\n"
      "Main.Menu.Edit=Edit\r"
      "Main.Menu.File=Second\n"
      "Spaced =key with a blank\r\n"
      "After= text with a blank \n"
      "No separator here\n"
      "Empty=\n"
      "Formula=a=b\n"
      "ÄÖ=umlaut\n"
      "\n"
      "Last=no line end";
  FApp.WriteFile("language/xx_Test.txt", content);
  TLanguage language(Folder());
  language.Load("xx");
  ASSERT_EQ(language.CurrentId(), "xx");
  struct Case {
    std::string Key;
    std::string Expected;
  };
  const std::vector<Case> cases = {
      {"Main.Menu.File", "ファイル(&F)"},   // the mark is not part of the first key
      {"main.menu.file", "ファイル(&F)"},
      {"MAIN.MENU.EDIT", "Edit"},
      {"Spaced", ""},
      {"Spaced ", "key with a blank"},
      {"After", " text with a blank "},
      {"No separator here", ""},
      {"Empty", ""},
      {"Formula", "a=b"},
      {"äö", "umlaut"},
      {"Last", "no line end"},
      {"Missing", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Key);
    EXPECT_EQ(language.Values(c.Key), c.Expected);
    EXPECT_EQ(language[c.Key], c.Expected);
  }
}

TEST_F(LanguageTest, InvalidUtf8IsReplacedNotPassedOn) {
  // The literal is split because a hex escape takes in all hex digits that follow, and the b would
  // become part of it.
  FApp.WriteFile("language/xx_Test.txt", "Bad=a\xFF" "b\nGood=c\n");
  TLanguage language(Folder());
  language.Load("xx");
  EXPECT_EQ(language.Values("Bad"), "a\xEF\xBF\xBD" "b");
  EXPECT_EQ(language.Values("Good"), "c");
}

TEST_F(LanguageTest, FileThatCannotBeReadKeepsThePreviousLanguage) {
  TLanguage language(Folder());
  language.Load("ja");
  ASSERT_EQ(language.Values("Lang"), "ja");
  // The file vanishes after the folder was listed, so Load still chooses it and fails on reading.
  // It does not fall back to en-US.
  std::filesystem::remove(FApp.Path() / "language" / "en_English.txt");
  try {
    language.Load("en");
    ADD_FAILURE() << "no error";
  } catch (const std::filesystem::filesystem_error& error) {
    EXPECT_NE(std::string(error.what()).find("en_English.txt"), std::string::npos) << error.what();
  }
  EXPECT_EQ(language.CurrentId(), "ja");
  EXPECT_EQ(language.Values("Lang"), "ja");
}

TEST(LanguageFolderTest, MissingFolderRaisesTheSystemError) {
  testing::TempFolder app;
  EXPECT_THROW(TLanguage(app.WithSeparator() + "language"), std::filesystem::filesystem_error);
}

}  // namespace
}  // namespace pevrana
