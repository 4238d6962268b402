// The document session: long documents convert on the worker while the calling thread goes on,
// and everything that would touch the document meanwhile waits for the conversion.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <fstream>
#include <functional>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>

#include "document/WikiConverter.h"
#include "plugins/WikiPlugin.h"
#include "shell/DocumentSession.h"
#include "support/TempFolder.h"

namespace pevrana {
namespace {

using testing::TempFolder;

// A generous bound for one conversion on a slow machine; no test measures time.
constexpr auto ConversionLimit = std::chrono::minutes(5);
// A generous bound for a watcher told to stop to end its thread.
constexpr auto WatcherEndLimit = std::chrono::seconds(10);

// Stands in for the main loop: the session's posted calls run only when the test says so.
class PostedCalls {
 public:
  TPostToMainThread Poster() {
    return [this](std::function<void()> Call) {
      const std::lock_guard<std::mutex> guard(FLock);
      FCalls.push_back(std::move(Call));
      FPosted.notify_one();
    };
  }

  // Waits for the next posted call and runs it on this thread; false when none came.
  bool RunNext() {
    std::unique_lock<std::mutex> lock(FLock);
    if (!FPosted.wait_for(lock, ConversionLimit, [this] { return !FCalls.empty(); })) return false;
    const std::function<void()> call = std::move(FCalls.front());
    FCalls.pop_front();
    lock.unlock();
    call();
    return true;
  }

 private:
  std::mutex FLock;
  std::condition_variable FPosted;
  std::deque<std::function<void()>> FCalls;
};

// A Markdown document with Sections headings, long enough to go to the worker.
std::string LongDocument(const std::string& Name, int& Sections) {
  std::string text;
  Sections = 0;
  while (text.size() < 2 * TDocumentSession::LongDocument) {
    text += "# " + Name + " " + std::to_string(++Sections) + "\n\n";
    text += "Paragraph with *emphasis*, `code` and a [link](https://example.org/).\n\n";
  }
  return text;
}

class DocumentSessionTest : public ::testing::Test {
 protected:
  std::string Write(const std::string& Name, const std::string& Text) {
    const auto path = FFolder.Path() / Name;
    std::ofstream(path, std::ios::binary) << Text;
    return path.string();
  }

  // Reads Path and starts its conversion; the result lands in FHtml.
  void OpenAndConvert(const std::string& Path) {
    FSession.ReadDocument(Path);
    FSession.PrepareConverter(TNotation::Markdown, &FPlugins);
    FSession.Convert([this](std::u16string Html, std::exception_ptr Failure) {
      ASSERT_FALSE(Failure);
      FHtml.push_back(std::move(Html));
    });
  }

  TempFolder FFolder;
  TWikiPluginTable FPlugins;
  PostedCalls FMain;
  std::vector<std::u16string> FHtml;
  TDocumentSession FSession{FMain.Poster()};
};

TEST_F(DocumentSessionTest, ShortDocumentConvertsBeforeConvertReturns) {
  OpenAndConvert(Write("short.md", "# Short\n"));
  EXPECT_FALSE(FSession.Busy());
  ASSERT_EQ(FHtml.size(), 1u);
  EXPECT_NE(FHtml[0].find(u"Short</h1>"), std::u16string::npos);
  ASSERT_NE(FSession.Converter(), nullptr);
  EXPECT_EQ(FSession.Converter()->Header().HeaderList().size(), 1u);
}

TEST_F(DocumentSessionTest, CallsDuringALongConversionWaitForItAndRunInOrder) {
  int sections = 0;
  const std::string longFile = Write("long.md", LongDocument("Long", sections));
  const std::string shortFile = Write("short.md", "# Short\n");
  OpenAndConvert(longFile);

  // The worker has the document: nothing else may touch it, and what is asked meanwhile waits.
  ASSERT_TRUE(FSession.Busy());
  EXPECT_TRUE(FHtml.empty());
  EXPECT_EQ(FSession.Converter(), nullptr);
  EXPECT_THROW(FSession.ReadDocument(shortFile), std::logic_error);
  std::vector<std::string> order;
  EXPECT_TRUE(FSession.DeferWhileBusy([&] {
    order.push_back("open short");
    OpenAndConvert(shortFile);
  }));
  EXPECT_TRUE(FSession.DeferWhileBusy([&] { order.push_back("then " + FSession.CurrentFile()); }));
  EXPECT_EQ(FSession.CurrentFile(), longFile);

  // The completion arrives through the posted call, then the calls that waited run.
  ASSERT_TRUE(FMain.RunNext());
  EXPECT_FALSE(FSession.Busy());
  ASSERT_EQ(FHtml.size(), 2u);
  EXPECT_NE(FHtml[0].find(u"Long " + std::u16string(u"1</h1>")), std::u16string::npos);
  EXPECT_NE(FHtml[1].find(u"Short</h1>"), std::u16string::npos);
  EXPECT_EQ(order, (std::vector<std::string>{"open short", "then " + shortFile}));
  EXPECT_EQ(FSession.Converter()->Header().HeaderList().size(), 1u);
  EXPECT_FALSE(FSession.DeferWhileBusy([] {}));
}

TEST_F(DocumentSessionTest, ACallThatStartsAnotherLongConversionHoldsTheRestBack) {
  int sections = 0;
  const std::string first = Write("first.md", LongDocument("First", sections));
  const std::string second = Write("second.md", LongDocument("Second", sections));
  OpenAndConvert(first);
  FSession.DeferWhileBusy([&] { OpenAndConvert(second); });
  bool ranAfterSecond = false;
  FSession.DeferWhileBusy([&] { ranAfterSecond = FHtml.size() == 2; });

  ASSERT_TRUE(FMain.RunNext());  // the first finishes; the second starts and holds the last call
  EXPECT_TRUE(FSession.Busy());
  EXPECT_FALSE(ranAfterSecond);
  ASSERT_TRUE(FMain.RunNext());
  EXPECT_TRUE(ranAfterSecond);
  EXPECT_EQ(FSession.Converter()->Header().HeaderList().size(), static_cast<size_t>(sections));
}

// The watcher of a document opened before is told to stop when the next one starts, although
// it ends on its own thread afterwards: a change of the earlier file reports nothing.
TEST_F(DocumentSessionTest, AWatcherGivesWayToTheNextDocumentsWatcher) {
  const std::string first = Write("first.md", "# First\n");
  const std::string second = Write("second.md", "# Second\n");
  std::vector<std::string> changed;
  const auto record = [&changed](const std::string& Path) { changed.push_back(Path); };
  FSession.ReadDocument(first);
  ASSERT_EQ(FSession.StartWatcher(record), 0);
  FSession.ReadDocument(second);
  ASSERT_EQ(FSession.StartWatcher(record), 0);

  // A watcher that still followed the first file would not end; one that ends has posted
  // whatever it was to post before the second file changes.
  Write("first.md", "# First, changed\n");
  const auto end = std::chrono::steady_clock::now() + WatcherEndLimit;
  while (!FSession.RetiredWatchersEnded() && std::chrono::steady_clock::now() < end) std::this_thread::yield();
  ASSERT_TRUE(FSession.RetiredWatchersEnded());
  Write("second.md", "# Second, changed\n");
  ASSERT_TRUE(FMain.RunNext());
  EXPECT_EQ(changed, std::vector<std::string>{second});
  FSession.StopWatcher();
}

// A long document's text converted ahead, while the watcher waits, serves the conversion after
// the notification only when that reads the same text: a file written again in between, or a
// notation changed meanwhile, is converted anew.
TEST_F(DocumentSessionTest, AConversionAheadServesOnlyTheTextItWasMadeFrom) {
  struct Case {
    const char* Name;
    std::function<void()> Between;  // after the conversion ahead, before the notified one
    bool WrittenAgain;
    bool Ahead;  // the conversion ahead is taken
  };
  int laterSections = 0;
  const std::string later = LongDocument("Later", laterSections);
  const std::vector<Case> cases = {
      {"nothing", [] {}, false, true},
      {"written again", [&] { Write("doc.md", later); }, true, false},
      {"another notation", [&] { FSession.PrepareConverter(TNotation::Pukiwiki, &FPlugins); }, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    int sections = 0;
    OpenAndConvert(Write("doc.md", LongDocument("Before", sections)));
    ASSERT_TRUE(FMain.RunNext());
    const std::string path = Write("doc.md", LongDocument("Ahead", sections));
    FSession.ConvertAhead(path);
    ASSERT_TRUE(FSession.Busy());
    ASSERT_TRUE(FMain.RunNext());
    c.Between();
    FHtml.clear();
    OpenAndConvert(path);  // in Markdown again
    EXPECT_EQ(FSession.Busy(), !c.Ahead);
    if (FSession.Busy()) {
      ASSERT_TRUE(FMain.RunNext());
    }
    ASSERT_EQ(FHtml.size(), 1u);
    EXPECT_NE(FHtml[0].find(c.WrittenAgain ? u"Later 1</h1>" : u"Ahead 1</h1>"), std::u16string::npos);
    // The headings are those of the page shown.
    EXPECT_EQ(FSession.Converter()->Header().HeaderList().size(),
              static_cast<size_t>(c.WrittenAgain ? laterSections : sections));
  }
}

// A reading tells whether the text differs from the content before: a save of the same text, or a
// late signal of a save already shown, needs no conversion. A text taken from the conversion
// ahead counts as new the first time only.
TEST_F(DocumentSessionTest, AReadingTellsWhetherTheTextChanged) {
  int sections = 0;
  const std::string text = LongDocument("Text", sections);
  const std::string more = text + "More text.\n";
  FSession.PrepareConverter(TNotation::Markdown, &FPlugins);
  struct Case {
    const char* Name;
    std::function<std::string()> Path;  // writes what the case needs and names the file read
    bool Changed;
  };
  const std::vector<Case> cases = {
      {"first reading", [&] { return Write("doc.md", text); }, true},
      {"read again", [&] { return (FFolder.Path() / "doc.md").string(); }, false},
      {"the same text saved again", [&] { return Write("doc.md", text); }, false},
      {"another text", [&] { return Write("doc.md", more); }, true},
      {"another file with the same text", [&] { return Write("copy.md", more); }, true},
      {"the text converted ahead",
       [&] {
         const std::string path = Write("copy.md", text);
         FSession.ConvertAhead(path);
         EXPECT_TRUE(FMain.RunNext());
         return path;
       },
       true},
      {"read again before its conversion", [&] { return (FFolder.Path() / "copy.md").string(); }, false},
      {"the same text once the conversion ahead is taken",
       [&] {
         FSession.Convert([this](std::u16string Html, std::exception_ptr) { FHtml.push_back(std::move(Html)); });
         EXPECT_EQ(FHtml.size(), 1u);  // taken: nothing runs on the worker
         return Write("copy.md", text);
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(FSession.ReadDocument(c.Path()), c.Changed);
  }
}

TEST(DocumentSessionEndTest, SessionThatGoesDuringAConversionDropsItsCompletion) {
  TempFolder folder;
  int sections = 0;
  const auto path = folder.Path() / "long.md";
  std::ofstream(path, std::ios::binary) << LongDocument("Long", sections);
  PostedCalls main;
  TWikiPluginTable plugins;
  bool done = false;
  {
    TDocumentSession session(main.Poster());
    session.ReadDocument(path.string());
    session.PrepareConverter(TNotation::Markdown, &plugins);
    session.Convert([&done](std::u16string, std::exception_ptr) { done = true; });
  }  // waits for the worker
  ASSERT_TRUE(main.RunNext());
  EXPECT_FALSE(done);
}

}  // namespace
}  // namespace pevrana
