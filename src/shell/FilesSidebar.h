// The side bar: two tabs, Contents (the table of contents, made by the window) and Files, the
// tree of the open folder's documents. The tree fills as the folder's walk hands its entries over:
// the walk queues its batches, and the main loop, when it is idle, takes one batch a turn, so that
// input and drawing go on between batches. The tree is listed anew when the folder's entries
// change.
#pragma once

#include <gtkmm.h>

#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "shell/folder/FolderWalker.h"

namespace pevrana {

class TFolderWatcher;

class TFilesSidebar {
 public:
  struct THooks {
    // Opens a document the reader clicked in the tree.
    std::function<void(const std::string& Path)> OpenDocument;
    // Names in the bar above the page an entry that cannot be read, with the reason.
    std::function<void(const std::string& Entry, const std::string& Reason)> ReportUnreadable;
  };

  enum TPage { ContentsPage = 0, FilesPage = 1, SearchPage = 2 };

  TFilesSidebar(Gtk::Widget& Contents, THooks Hooks);
  ~TFilesSidebar();
  TFilesSidebar(const TFilesSidebar&) = delete;
  TFilesSidebar& operator=(const TFilesSidebar&) = delete;

  Gtk::Widget& Widget() { return FNotebook; }
  Gtk::TreeView& Tree() { return FTree; }
  // The tabs, for those that add one of their own.
  Gtk::Notebook& Notebook() { return FNotebook; }
  void SetCaptions(const std::string& Contents, const std::string& Files, const std::string& ShowConfigPages);
  int Page() const { return FNotebook.get_current_page(); }
  void SetPage(int Page) { FNotebook.set_current_page(Page); }

  // Lists Folder in the tree, unless it is listed already.
  void ShowFolder(const std::filesystem::path& Folder);
  const std::filesystem::path& Folder() const { return FFolder; }
  // Marks the row of Path, unfolds its parents and scrolls it into view (once it is listed).
  void MarkDocument(const std::string& Path);
  // Whether the walk of the folder is still going.
  bool IsListing() const { return FListing; }
  // Whether the walk has handed over all it found, taken by the tree or not (asked from any thread).
  bool WalkHandedOver() const;
  // How many batches of the walk the tree has taken.
  long BatchesTaken() const { return FBatchesTaken; }
  // The rows as shown, each indented by two spaces per level, folded ones included.
  std::vector<std::string> Lines() const;
  // The names of the rows' documents (empty for folders), in the order of Lines.
  std::vector<std::string> LinePaths() const;
  // Whether a site's ":" pages are listed.
  bool ShowsConfigPages() const { return FShowConfigPages; }
  void SetShowConfigPages(bool Show);

 private:
  // The batches of one walk on their way to the main loop.
  struct TInbox {
    std::mutex Mutex;
    std::deque<std::vector<TFolderEntry>> Batches;
    bool Finished = false;
    bool WakePosted = false;  // a call to take them is on its way to the main loop
  };
  // Queues Call on the main loop to wake the taking of Inbox's batches, unless one is queued.
  static void Wake(const std::weak_ptr<TFilesSidebar*>& Self, const std::shared_ptr<TInbox>& Inbox);
  void StartWalk();
  // Takes one batch of the inbox; false once there is none to take for now.
  bool TakeOne();
  void TakeBatch(std::vector<TFolderEntry> Batch);
  void WalkFinished();
  void RowActivated(const Gtk::TreeModel::Path& Path);
  bool TreeButtonPressed(GdkEventButton* Event);
  void MarkPending();

  THooks FHooks;
  Gtk::Notebook FNotebook;
  Gtk::Label FContentsLabel, FFilesLabel;
  Gtk::ScrolledWindow FScroll;
  Gtk::TreeView FTree;
  Gtk::TreeModelColumnRecord FColumns;
  Gtk::TreeModelColumn<Glib::ustring> FNameColumn;
  Gtk::TreeModelColumn<std::string> FPathColumn;  // the document's file; empty for a folder
  Glib::RefPtr<Gtk::TreeStore> FStore;
  Gtk::Menu FMenu;
  Gtk::CheckMenuItem FShowConfigItem;
  std::map<std::u16string, Gtk::TreeModel::iterator> FRowsByTreePath;
  std::map<std::string, Gtk::TreeModel::iterator> FRowsByFile;
  std::filesystem::path FFolder;
  std::string FMarked;
  bool FShowConfigPages = false;
  bool FListing = false;
  bool FReported = false;
  long FBatchesTaken = 0;
  // The folders below the root watched for changes, up to a bound.
  static constexpr int MostWatchedFolders = 1024;
  int FWatchedFolders = 0;
  std::shared_ptr<TInbox> FInbox;
  sigc::connection FTaking;
  std::shared_ptr<TFilesSidebar*> FSelf = std::make_shared<TFilesSidebar*>(this);
  std::unique_ptr<TFolderWalker> FWalker;
  std::unique_ptr<TFolderWatcher> FWatcher;
};

}  // namespace pevrana
