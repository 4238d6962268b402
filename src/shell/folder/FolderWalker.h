// Listing the documents of a folder on a thread of its own, handed over in batches as they are
// found, the top levels first, so that a folder of any size shows at once and fills in. A folder
// that is (or holds) a PukiWiki site's data lists the site's pages by their decoded names instead.
#pragma once

#include <filesystem>
#include <functional>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

namespace pevrana {

enum class TFolderEntryKind {
  Folder,      // a folder, or a part of a page name ("Docs" of "Docs/Guide") that is no page itself
  Document,    // a document file
  Page,        // a page of a PukiWiki site
  Unreadable,  // a folder or file that cannot be read (Problem says why)
};

struct TFolderEntry {
  // The names from the root down to the entry as shown, joined by "/" ("docs/guide.md", or the
  // page name "Docs/Guide"); the parent's entry comes before it.
  std::u16string TreePath;
  std::filesystem::path Path;  // the file or folder; empty for a part of a page name
  TFolderEntryKind Kind = TFolderEntryKind::Document;
  std::string Problem;
};

struct TFolderWalkOptions {
  bool ShowConfigPages = false;  // a site's pages whose names start with ":"
  size_t BatchSize = 256;
};

using TFolderBatchReceiver = std::function<void(std::vector<TFolderEntry> Batch)>;

// Lists Root into Receive, a batch at a time, until it is done or Stop is asked. Folders come
// before the documents beside them, each group in natural order; a folder's entries all come
// before those of the folders below it; a folder reached again through a symbolic link is not
// entered again.
void WalkFolder(const std::filesystem::path& Root, const TFolderWalkOptions& Options, std::stop_token Stop,
                const TFolderBatchReceiver& Receive);

class TFolderWalker {
 public:
  // Starts WalkFolder on a thread of its own; Receive and then Finished are called on that thread.
  TFolderWalker(std::filesystem::path Root, TFolderWalkOptions Options, TFolderBatchReceiver Receive,
                std::function<void()> Finished);
  // Asks the walk to stop and waits for it.
  ~TFolderWalker() = default;
  TFolderWalker(const TFolderWalker&) = delete;
  TFolderWalker& operator=(const TFolderWalker&) = delete;

 private:
  std::jthread FThread;
};

}  // namespace pevrana
