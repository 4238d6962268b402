// The viewer's window when its installation or its settings are damaged: a clear message, and
// the window goes on.
#include "GuiTestSupport.h"
#include "settings/AppSettings.h"

namespace pevrana::testing {
namespace {

// Starts the real window through the GuiTest fixture after something has been broken or set to an
// extreme: files removed, a garbage settings database, an oversized stored sidebar. The damage is
// done before StartWindow, so the window meets it while starting. The tests then read the messages
// gathered in FMessages and the state of the window and its page. HasMessage accepts a part of a
// text in any message, so those checks depend neither on the order nor on the number of messages.
bool HasMessage(const std::vector<std::string>& Messages, const std::string& Part) {
  for (const auto& message : Messages) {
    if (message.find(Part) != std::string::npos) return true;
  }
  return false;
}

TEST_F(GuiTest, MissingTemplateFileGivesItsMessageAndAnEmptyPage) {
  fs::remove(FAppFolder / "template" / "normal" / "main.html");
  WriteFile(FDocs / "doc.md", "# Doc\n");
  TfrmMain& window = StartWindow();
  // Messages from the start are dropped here, so that the count of exactly one below covers
  // OpenFile alone.
  FMessages.clear();
  window.OpenFile((FDocs / "doc.md").string(), false);
  ASSERT_EQ(FMessages.size(), 1u);
  EXPECT_EQ(FMessages[0], "error: The template file was not found.\n\r" +
                              (FAppFolder / "template" / "normal" / "main.html").string());
  // The script's result is compared in quotes, so "\"\"" is the empty string; a page that has no
  // body yet gives the same result.
  EXPECT_TRUE(WaitForPage("document.body ? document.body.innerHTML : ''", "\"\""));
  EXPECT_EQ(window.CurrentFile(), (FDocs / "doc.md").string());
}

TEST_F(GuiTest, MissingInstallationFoldersAreReportedAndTheWindowGoesOn) {
  for (const char* folder : {"plugin", "template", "css", "language"}) {
    fs::remove_all(FAppFolder / folder);
  }
  WriteFile(FDocs / "doc.md", "# Doc\n");
  TfrmMain& window = StartWindow();
  Settle();
  for (const char* folder : {"plugin", "template", "css", "language"}) {
    SCOPED_TRACE(folder);
    EXPECT_TRUE(HasMessage(FMessages, (FAppFolder / folder).string())) << ::testing::PrintToString(FMessages);
  }
  // Captions fall back to the built-in texts; the Readme name too (there is no Readme.txt).
  EXPECT_EQ(window.GetCaption("Main.Menu.File", "ファイル(&F)"), "ファイル(&F)");
  FMessages.clear();
  window.OpenFile((FDocs / "doc.md").string(), false);
  // With the language folder removed the message is expected in Japanese, while the first test,
  // which keeps that folder, expects it in English.
  EXPECT_TRUE(HasMessage(FMessages, "テンプレートファイルが見つかりません。"));
}

TEST_F(GuiTest, DamagedSettingsDatabaseIsReportedAndLeftAsItIs) {
  const fs::path database = FRoot / "config" / "Zerah" / "Pevrana" / "settings.db";
  const std::string garbage(4096, 'x');
  WriteFile(database, garbage);
  TfrmMain& window = StartWindow();
  // An assertion rather than an expectation, because front() below must not be called on an empty
  // vector.
  ASSERT_FALSE(FMessages.empty());
  EXPECT_TRUE(HasMessage(FMessages, database.string())) << FMessages.front();
  EXPECT_TRUE(HasMessage(FMessages, "Pevrana runs with the default settings and leaves the file as it is."))
      << FMessages.front();
  EXPECT_TRUE(window.IsTocShown());
  EXPECT_EQ(window.GetSelectedNotation(), TNotation::Markdown);
  EXPECT_TRUE(WaitForPage("(document.querySelector('#content h1') || {}).textContent", "\"Welcome to Pevrana\""));
  CloseWindow();
  // Compared only after CloseWindow, so that a write made while closing would be noticed too.
  EXPECT_EQ(ReadFile(database), garbage);
}

TEST_F(GuiTest, StoredSidebarWiderThanTheWindowLeavesRoomForThePage) {
  {
    // The block ends this object's life before the window starts.
    TAppSettings settings(TSettings::GetSettingsDirectory("Zerah", "Pevrana") + "/settings.db");
    settings.SetSideBarWidth(99999);
    settings.SetFormMainWidth(800);
  }
  TfrmMain& window = StartWindow();
  // Laid out at the size the window was given.
  ASSERT_TRUE(RunUntil([&window] { return window.get_allocated_width() == 800; }));
  Settle();
  EXPECT_GT(window.TocWidth(), 0);
  // Of the 99999 stored, at most 400 may remain in a window of 800, half its width, and the page
  // keeps at least 300.
  EXPECT_LE(window.TocWidth(), 400);
  EXPECT_GE(window.Browser().Widget().get_allocated_width(), 300);
}

}  // namespace
}  // namespace pevrana::testing
