// The walk of a folder and of a site.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "shell/folder/FolderFixtures.h"
#include "shell/folder/FolderWalker.h"
#include "text/Utf.h"

namespace pevrana {
namespace {

using namespace pevrana::testing;

// Checks what a folder walk reports, in which order and in what portions. WalkFolder hands batches
// of entries to a callback and returns when it is done; Walk gathers them into TListed as lines of
// kind and tree path, with the number of batches, so a whole walk compares with one list. Plain
// folders, links, unreadable folders and PukiWiki sites are covered. The last test also runs
// TFolderWalker, which does the same work on a thread of its own and so needs a lock around what
// its callbacks change.
struct TListed {
  std::vector<std::string> Lines;  // "kind tree path", one per entry in the order given
  size_t Batches = 0;
};

const char* KindName(TFolderEntryKind kind) {
  switch (kind) {
    case TFolderEntryKind::Folder: return "folder";
    case TFolderEntryKind::Document: return "doc";
    case TFolderEntryKind::Page: return "page";
    case TFolderEntryKind::Unreadable: return "unreadable";
  }
  return "?";
}

TListed Walk(const std::filesystem::path& root, TFolderWalkOptions options = {}) {
  TListed listed;
  // The list is captured by reference without a lock, as the callbacks run before WalkFolder
  // returns. The empty stop token passed above never asks for a stop.
  WalkFolder(root, options, {}, [&listed](std::vector<TFolderEntry> batch) {
    ++listed.Batches;
    for (const TFolderEntry& entry : batch) {
      listed.Lines.push_back(std::string(KindName(entry.Kind)) + " " + Utf16ToUtf8(entry.TreePath));
    }
  });
  return listed;
}

TEST(FolderWalk, DocumentsTopLevelsFirstFoldersFirstInNaturalOrder) {
  const TempFolder top;
  WriteDocsTree(top);
  top.WriteFile("book/image.png", "PNG");
  // One level is finished before the next begins, and within a folder its subfolders come before
  // its documents. The images folder is listed although it holds no document, while image files,
  // hidden names and node_modules are left out.
  EXPECT_EQ(Walk(top.Path() / "book").Lines, (std::vector<std::string>{
                                                "folder docs", "folder images", "doc notes.txt", "doc README.md",
                                                "folder docs/api", "doc docs/2 notes.md", "doc docs/10 notes.md",
                                                "doc docs/guide.md", "doc docs/api/ref.md"}));
}

TEST(FolderWalk, SymbolicLinkLoopsAreEnteredOnce) {
  const TempFolder top;
  top.WriteFile("a/b/page.md", "x");
  std::filesystem::create_directory_symlink(top.Path() / "a", top.Path() / "a/b/loop");
  std::filesystem::create_symlink(top.Path() / "a/b/page.md", top.Path() / "a/linked.md");
  std::filesystem::create_symlink(top.Path() / "gone.md", top.Path() / "a/dangling.md");
  const TListed listed = Walk(top.Path());
  // The loop leads back to "a", which has already been entered, so it gets no line at all. A link
  // to a file counts as a document, and one whose target is gone is listed as unreadable.
  EXPECT_EQ(listed.Lines, (std::vector<std::string>{"folder a", "folder a/b", "doc a/linked.md",
                                                    "unreadable a/dangling.md", "doc a/b/page.md"}));
}

TEST(FolderWalk, UnreadableFolderIsReportedWithItsReason) {
  // Permission bits do not stop the superuser, so the folder would be readable and the test would
  // fail.
  if (geteuid() == 0) GTEST_SKIP() << "the superuser reads every folder";
  const TempFolder top;
  top.WriteFile("locked/page.md", "x");
  std::filesystem::permissions(top.Path() / "locked", std::filesystem::perms::none);
  std::vector<TFolderEntry> entries;
  WalkFolder(top.Path(), {}, {}, [&entries](std::vector<TFolderEntry> batch) {
    entries.insert(entries.end(), batch.begin(), batch.end());
  });
  // The locked folder itself comes first and the report of its failure second; stopping here on
  // another count keeps entries[1] valid.
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[1].Kind, TFolderEntryKind::Unreadable);
  EXPECT_EQ(entries[1].Problem, "Permission denied");
}

TEST(FolderWalk, SiteListsDecodedPageNamesAsAHierarchy) {
  for (const bool eucJp : {false, true}) {
    const TempFolder site;
    WriteSite(site, eucJp ? NihongoEucJp : NihongoUtf8, eucJp ? ShitaEucJp : ShitaUtf8);
    // There is no page "Parts", so the walk has to supply a folder entry as the parent of
    // "Parts/Only".
    site.WriteFile("wiki/" + HexOf("Parts/Only") + ".txt", "x");
    const std::vector<std::string> expected{
        "page Docs", "page Docs/2", "page Docs/10", "page Docs/Guide", "page Docs/Guide/Deep", "page FrontPage",
        "folder Parts", "page Parts/Only", "page ZZ.txt", "page " + NihongoUtf8, "page " + NihongoUtf8 + "/" + ShitaUtf8};
    // The site is found from its root and from its wiki/ folder alike.
    EXPECT_EQ(Walk(site.Path()).Lines, expected) << eucJp;
    EXPECT_EQ(Walk(site.Path() / "wiki").Lines, expected) << eucJp;
    // Config pages are left out by default; when asked for, ":config" sorts before all other
    // names.
    const std::vector<std::string> all = Walk(site.Path(), {.ShowConfigPages = true}).Lines;
    EXPECT_EQ(all.front(), "page :config");
  }
}

TEST(FolderWalk, LargeFolderArrivesInBatchesAndStopsWhenAsked) {
  const TempFolder top;
  for (int i = 0; i < 50; ++i) top.WriteFile("d" + std::to_string(i) + "/p.md", "x");
  const TListed listed = Walk(top.Path(), {.BatchSize = 16});
  EXPECT_EQ(listed.Lines.size(), 100u);
  // 50 folders and 50 documents make 100 entries: six batches of 16 and a last one of 4. Batches
  // are filled across folders and levels, otherwise there would be more of them.
  EXPECT_EQ(listed.Batches, 7u);
  // The first batch holds only the top level.
  EXPECT_EQ(listed.Lines[15], "folder d15");

  // A stop asked for during the walk ends it at the next entry.
  std::stop_source stop;
  size_t seen = 0;
  WalkFolder(top.Path(), {.BatchSize = 16}, stop.get_token(), [&](std::vector<TFolderEntry> batch) {
    seen += batch.size();
    stop.request_stop();
  });
  // The stop is requested inside the first callback, so only that batch of 16 is counted and no
  // partly filled batch follows.
  EXPECT_EQ(seen, 16u);

  // The walker's thread hands over everything, then says it has finished.
  std::mutex mutex;
  std::condition_variable changed;
  size_t received = 0;
  bool finished = false;
  // Declared after the mutex, the condition variable and the counters, so it is destroyed before
  // the things its callbacks use.
  TFolderWalker walker(
      top.Path(), {.BatchSize = 1},
      [&](std::vector<TFolderEntry> batch) {
        std::lock_guard lock(mutex);
        received += batch.size();
      },
      [&] {
        std::lock_guard lock(mutex);
        finished = true;
        changed.notify_all();
      });
  std::unique_lock lock(mutex);
  // The condition is checked before sleeping, so a walk that finished before this line is not
  // missed.
  changed.wait(lock, [&] { return finished; });
  EXPECT_EQ(received, 100u);
}

}  // namespace
}  // namespace pevrana
