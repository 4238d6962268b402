// The folder's walk.
#include "shell/folder/FolderWalker.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <deque>
#include <memory>
#include <set>
#include <utility>

#include "shell/folder/DocumentNames.h"
#include "shell/folder/NaturalOrder.h"
#include "shell/folder/PukiwikiSite.h"
#include "text/Utf.h"

namespace pevrana {

namespace {

namespace fs = std::filesystem;

// Lists a folder either as a PukiWiki site or as a plain tree, and hands the entries to a receiver
// in batches. WalkFolder makes the choice once, then WalkSite or WalkTree feeds one shared
// TBatcher, and what is left in it goes out at the end. The tree is walked breadth first through a
// queue, so an entry is added before anything below it. TFolderWalker runs the same walk on its
// own thread, and a stop request ends it between entries.
struct TDirCloser {
  void operator()(DIR* dir) const { closedir(dir); }
};

// Collects entries and hands them over a batch at a time.
class TBatcher {
 public:
  // A size of 0 counts as 1, so that Add still hands over each entry.
  TBatcher(size_t size, const TFolderBatchReceiver& receive) : FSize(std::max<size_t>(size, 1)), FReceive(receive) {}
  void Add(TFolderEntry entry) {
    FBatch.push_back(std::move(entry));
    if (FBatch.size() >= FSize) Flush();
  }
  void Flush() {
    if (FBatch.empty()) return;
    // The exchange empties FBatch before the receiver runs, so the next Add starts a new batch.
    FReceive(std::exchange(FBatch, {}));
  }

 private:
  size_t FSize;
  // Held by reference: the receiver must outlive the batcher, as it does within WalkFolder.
  const TFolderBatchReceiver& FReceive;
  std::vector<TFolderEntry> FBatch;
};

// The root has an empty tree path, so its children get no leading "/": "" and "docs" give "docs",
// "docs" and "a.md" give "docs/a.md".
std::u16string Joined(const std::u16string& parent, std::u16string_view name) {
  return parent.empty() ? std::u16string(name) : parent + u'/' + std::u16string(name);
}

void WalkSite(const fs::path& root, const TFolderWalkOptions& options, std::stop_token stop, TBatcher& batcher) {
  const TPukiwikiSite site(root);
  for (const std::string& problem : site.Problems()) {
    batcher.Add({u"", site.DataFolder(), TFolderEntryKind::Unreadable, problem});
  }
  // The parts of page names already given an entry (as a page or as a part).
  std::set<std::u16string, std::less<>> shown;
  for (const TSitePage& page : site.Pages()) {
    if (stop.stop_requested()) return;
    if (!options.ShowConfigPages && TPukiwikiSite::IsConfigPage(page.Name)) continue;
    // Adds the missing ancestors from the top down. If "Docs/Guide/Setup" is the only page, "Docs"
    // and "Docs/Guide" become Folder entries before the page itself.
    for (size_t slash = page.Name.find(u'/'); slash != std::u16string::npos; slash = page.Name.find(u'/', slash + 1)) {
      std::u16string part = page.Name.substr(0, slash);
      if (part.empty() || shown.contains(part)) continue;
      // Pages sort before their children, so a part not yet shown is no page.
      shown.insert(part);
      batcher.Add({std::move(part), {}, TFolderEntryKind::Folder, {}});
    }
    // Recorded so that the page's children do not add it again as a Folder.
    shown.insert(page.Name);
    batcher.Add({page.Name, page.File, TFolderEntryKind::Page, {}});
  }
}

struct TPendingFolder {
  fs::path Path;
  std::u16string TreePath;
};

// Name is the converted text used for sorting and showing; Path keeps the directory's own bytes,
// so opening the file does not depend on the conversion.
struct TChild {
  std::u16string Name;
  fs::path Path;
  bool Folder;
};

void WalkTree(const fs::path& root, std::stop_token stop, TBatcher& batcher) {
  const TNaturalOrder order;
  // Device and inode identify a folder whatever path led to it. The root is entered first, so a
  // link back to it is left out too.
  std::set<std::pair<dev_t, ino_t>> entered;
  struct stat rootInfo {};
  if (stat(root.c_str(), &rootInfo) == 0) entered.emplace(rootInfo.st_dev, rootInfo.st_ino);
  std::deque<TPendingFolder> pending{{root, u""}};
  while (!pending.empty() && !stop.stop_requested()) {
    TPendingFolder folder = std::move(pending.front());
    pending.pop_front();
    std::unique_ptr<DIR, TDirCloser> dir(opendir(folder.Path.c_str()));
    if (!dir) {
      batcher.Add({folder.TreePath, folder.Path, TFolderEntryKind::Unreadable, std::strerror(errno)});
      continue;
    }
    std::vector<TChild> children;
    // Held back until the readable children, which are sorted first, have been added.
    std::vector<TFolderEntry> problems;
    while (const dirent* entry = readdir(dir.get())) {
      const std::string_view name = entry->d_name;
      if (name == "." || name == ".." || IsLeftOut(name)) continue;
      bool isFolder = entry->d_type == DT_DIR;
      const bool isFile = entry->d_type == DT_REG;
      if (!isFile && !isFolder) {
        // A symbolic link, or a file system that does not tell the type: ask for the target's.
        struct stat info {};
        // The flags of 0 make this follow a symbolic link. A dangling one fails here and is
        // reported only if its name is a document's.
        if (fstatat(dirfd(dir.get()), entry->d_name, &info, 0) != 0) {
          if (IsDocumentName(name)) {
            problems.push_back({Joined(folder.TreePath, Utf8ToUtf16(name)), folder.Path / entry->d_name,
                                TFolderEntryKind::Unreadable, std::strerror(errno)});
          }
          continue;
        }
        // Sockets, pipes and devices are dropped.
        if (!S_ISDIR(info.st_mode) && !S_ISREG(info.st_mode)) continue;
        isFolder = S_ISDIR(info.st_mode);
      }
      if (!isFolder && !IsDocumentName(name)) continue;
      children.push_back({Utf8ToUtf16(name), folder.Path / entry->d_name, isFolder});
    }
    std::sort(children.begin(), children.end(), [&order](const TChild& a, const TChild& b) {
      // Folders go before documents; the names decide only within a group.
      if (a.Folder != b.Folder) return a.Folder;
      return order.Less(a.Name, b.Name);
    });
    for (TChild& child : children) {
      if (stop.stop_requested()) return;
      std::u16string treePath = Joined(folder.TreePath, child.Name);
      if (child.Folder) {
        struct stat info {};
        // A folder that vanished since it was read is dropped without an entry, as the Add below
        // is skipped as well.
        if (stat(child.Path.c_str(), &info) != 0) continue;
        // A folder met again through a symbolic link (a loop, or a second way in) is left out.
        if (!entered.emplace(info.st_dev, info.st_ino).second) continue;
        // Copies, because the Add below moves both strings out of child and treePath.
        pending.push_back({child.Path, treePath});
      }
      batcher.Add({std::move(treePath), std::move(child.Path),
                   child.Folder ? TFolderEntryKind::Folder : TFolderEntryKind::Document, {}});
    }
    for (TFolderEntry& problem : problems) batcher.Add(std::move(problem));
  }
}

}  // namespace

void WalkFolder(const fs::path& Root, const TFolderWalkOptions& Options, std::stop_token Stop,
                const TFolderBatchReceiver& Receive) {
  TBatcher batcher(Options.BatchSize, Receive);
  // Given a site's wiki/ folder itself, RootOf answers its parent, and the walk uses that instead
  // of Root.
  if (const std::optional<fs::path> site = TPukiwikiSite::RootOf(Root)) {
    WalkSite(*site, Options, Stop, batcher);
  } else {
    WalkTree(Root, Stop, batcher);
  }
  // After a stop the partly filled batch is dropped; full batches may already have gone out.
  if (!Stop.stop_requested()) batcher.Flush();
}

// The thread owns its copies of all the arguments. Finished is skipped after a stop, so it means a
// complete listing. The object must not be destroyed from within Receive or Finished, as its
// destructor joins the thread they run on.
TFolderWalker::TFolderWalker(fs::path Root, TFolderWalkOptions Options, TFolderBatchReceiver Receive,
                             std::function<void()> Finished)
    : FThread([Root = std::move(Root), Options, Receive = std::move(Receive),
               Finished = std::move(Finished)](std::stop_token stop) {
        WalkFolder(Root, Options, stop, Receive);
        if (!stop.stop_requested() && Finished) Finished();
      }) {}

}  // namespace pevrana
