// A long document converts on a worker thread: the window keeps answering, its page arrives,
// and a file link opened meanwhile waits for the conversion instead of racing it.
#include "GuiTestSupport.h"
#include "settings/AppSettings.h"

namespace pevrana::testing {
namespace {

// Generous bounds for slow machines; the tests check what happens, not how fast.
constexpr double ConversionSeconds = 300;
constexpr double PageSeconds = 120;

// A Markdown document of about Bytes bytes; Sections gets the number of its headings.
std::string LongMarkdown(size_t Bytes, int& Sections) {
  std::string text;
  Sections = 0;
  while (text.size() < Bytes) {
    text += "## Section " + std::to_string(++Sections) + "\n\n";
    for (int i = 0; i < 20; ++i) {
      text += "Paragraph text with *emphasis*, `code` and a [link](https://example.org/) number " +
              std::to_string(i) + ".\n\n";
    }
  }
  return text;
}

class LongDocumentTest : public GuiTest {
 protected:
  static constexpr size_t LongBytes = 4 * 1024 * 1024;

  void SetUp() override {
    GuiTest::SetUp();
    WriteFile(FDocs / "big.md", LongMarkdown(LongBytes, FSections));
    WriteFile(FDocs / "small.md", "# Small\n\n## Part\n");
  }

  int FSections = 0;
};

TEST_F(LongDocumentTest, MainLoopKeepsAnsweringWhileThePageConvertsAndThePageArrives) {
  TfrmMain& window = StartWindow();
  window.OpenFile((FDocs / "big.md").string(), false);
  // The completion comes through the main loop, so the conversion is still running here.
  ASSERT_TRUE(window.IsConverting());
  bool answeredWhileConverting = false;
  Glib::signal_idle().connect_once([&] { answeredWhileConverting = window.IsConverting(); });

  ASSERT_TRUE(RunUntil([&window] { return !window.IsConverting(); }, ConversionSeconds));
  EXPECT_TRUE(answeredWhileConverting);
  EXPECT_EQ(window.TocLines().size(), static_cast<size_t>(FSections));
  EXPECT_EQ(window.CurrentFile(), (FDocs / "big.md").string());
  EXPECT_TRUE(WaitForPage("document.title", "\"big\"", ConversionSeconds));
}

TEST_F(LongDocumentTest, FileLinkOpenedDuringTheConversionWaitsForItAndWins) {
  TfrmMain& window = StartWindow();
  window.OpenFile((FDocs / "big.md").string(), false);
  ASSERT_TRUE(window.IsConverting());

  // What the browser hands over for a middle click on a file: link.
  TNewWindowRequestedArgs args;
  args.Uri = "file://" + (FDocs / "small.md").string();
  window.Browser().OnNewWindowRequested(args);
  EXPECT_TRUE(args.Handled);
  EXPECT_EQ(window.CurrentFile(), (FDocs / "big.md").string());  // not touched while converting

  ASSERT_TRUE(RunUntil([&window] { return !window.IsConverting(); }, ConversionSeconds));
  EXPECT_EQ(window.CurrentFile(), (FDocs / "small.md").string());
  EXPECT_EQ(window.TocLines(), (std::vector<std::string>{"Small", "   Part"}));
  EXPECT_TRUE(WaitForPage("document.title", "\"small\"", ConversionSeconds));
  EXPECT_EQ(window.RecentFiles(),
            (std::vector<std::string>{(FDocs / "small.md").string(), (FDocs / "big.md").string()}));
  EXPECT_TRUE(FMessages.empty()) << FMessages.front();
}

TEST_F(LongDocumentTest, ClosingDuringTheConversionWaitsForItAndStoresTheState) {
  TfrmMain& window = StartWindow();
  window.OpenFile((FDocs / "big.md").string(), false);
  ASSERT_TRUE(window.IsConverting());
  window.close();
  EXPECT_TRUE(window.get_visible());  // put off until the conversion has finished
  ASSERT_TRUE(RunUntil([&window] { return !window.get_visible(); }, ConversionSeconds));
  FWindow.reset();
  TAppSettings stored(TSettings::GetSettingsDirectory("Zerah", "Pevrana") + "/settings.db");
  EXPECT_EQ(stored.GetRecentFile(), (std::vector<std::string>{(FDocs / "big.md").string()}));
}

// Saves that follow one another closely: the text converted while the watcher waited after the
// first is not the one the notification reads, and the page and the table of contents show the
// last text, as a conversion after the pause would.
TEST_F(LongDocumentTest, SavesInQuickSuccessionShowTheLastText) {
  TfrmMain& window = StartWindow();
  const fs::path big = FDocs / "big.md";
  window.OpenFile(big.string(), false);
  ASSERT_TRUE(RunUntil([&window] { return !window.IsConverting() && !window.IsPageLoading(); }, ConversionSeconds));
  const std::string text = ReadFile(big);
  const std::string heading = "## Section 1\n";
  const auto save = [&](const std::string& Name) { WriteFile(big, "## " + Name + " 1\n" + text.substr(heading.size())); };
  save("Edited");
  // The second save comes while the first one's text converts, before the watcher reports.
  RunUntil([&window] { return window.IsConverting(); }, ConversionSeconds);
  save("Final");
  EXPECT_TRUE(WaitForPage("document.querySelector('#content h2').textContent", "\"Final 1\"", PageSeconds));
  ASSERT_TRUE(RunUntil([&window] { return !window.IsConverting(); }, ConversionSeconds));
  ASSERT_FALSE(window.TocLines().empty());
  EXPECT_EQ(window.TocLines().front(), "   Final 1");
  EXPECT_TRUE(FMessages.empty()) << FMessages.front();
}

}  // namespace
}  // namespace pevrana::testing
