// The side bar's Search tab: a search field, the matches of the folder's index grouped by
// document, best first, and the index kept current on a worker thread of its own, with a
// progress bar and a cancel while it is built.
#pragma once

#include <gtkmm.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "shell/search/SearchIndex.h"

namespace pevrana {

class TFolderWatcher;

class TSearchSidebar {
 public:
  // The text of a language key, or Default when the language has none.
  using TCaption = std::function<std::string(const std::string& Key, const std::string& Default)>;
  // Opens File (an absolute path) at Line, with Words to find in it.
  using TOpenMatch = std::function<void(const std::string& File, int Line, const std::u16string& Words)>;

  TSearchSidebar(TOpenMatch OpenMatch, search::TIndexOptions Options);
  ~TSearchSidebar();
  TSearchSidebar(const TSearchSidebar&) = delete;
  TSearchSidebar& operator=(const TSearchSidebar&) = delete;

  Gtk::Widget& Widget() { return FOuter; }
  Gtk::SearchEntry& Entry() { return FEntry; }
  Gtk::TreeView& Results() { return FResults; }
  void SetCaptions(const TCaption& Caption);

  // The folder searched; its index is brought up to date once the tab is shown.
  void SetFolder(const std::filesystem::path& Folder);
  const std::filesystem::path& Folder() const { return FFolder; }
  // The tab came into view.
  void Shown();
  // File (a path) was saved, created or removed: the index reads that one document again.
  void DocumentChanged(const std::filesystem::path& File);

  // Whether the index is being brought up to date.
  bool IsIndexing() const { return FIndexing; }
  // How many documents the last update of the index read.
  size_t LastRead() const { return FLastRead; }
  // How many updates of the index have finished.
  long Updates() const { return FUpdates; }
  // The text of the note above the results ("No results", the index being built), or empty.
  std::string Note() const { return FNote.get_visible() ? FNote.get_text().raw() : std::string(); }
  // The rows of the result list as plain text, a document's title first and its matches indented.
  std::vector<std::string> Lines() const;

 private:
  struct TRow;
  // Given the index, or nothing and the reason why it cannot be opened.
  using TJob = std::function<void(search::TSearchIndex* Index, const std::string& Problem)>;
  void Post(TJob Job);
  void Run(std::stop_token Stop);
  void StartUpdate();
  void QueryChanged();
  void StartSearch();
  void ShowRows(std::vector<TRow> Rows, std::string Problem, bool Complete);
  void UpdateFinished(const search::TUpdateResult& Result);
  void DocumentUpdated(const search::TUpdateResult& Result);
  void RowActivated(const Gtk::TreeModel::Path& Path);
  void ShowNote();

  TOpenMatch FOpenMatch;
  search::TIndexOptions FOptions;
  TCaption FCaption;
  // Lets the side bar be narrower than the field and the progress bar would have it.
  Gtk::ScrolledWindow FOuter;
  Gtk::Box FBox{Gtk::ORIENTATION_VERTICAL};
  Gtk::SearchEntry FEntry;
  Gtk::Box FProgressBox{Gtk::ORIENTATION_HORIZONTAL};
  Gtk::ProgressBar FProgress;
  Gtk::Button FCancel;
  Gtk::Label FNote;
  Gtk::ScrolledWindow FScroll;
  Gtk::TreeView FResults;
  Gtk::TreeModelColumnRecord FColumns;
  Gtk::TreeModelColumn<Glib::ustring> FMarkupColumn;
  Gtk::TreeModelColumn<Glib::ustring> FTextColumn;
  Gtk::TreeModelColumn<std::string> FFileColumn;
  Gtk::TreeModelColumn<int> FLineColumn;
  Glib::RefPtr<Gtk::ListStore> FStore;
  sigc::connection FPause;

  std::filesystem::path FFolder;
  bool FShown = false;
  bool FIndexing = false;
  bool FUpdatePending = false;  // the watcher saw changes while an update was going
  size_t FLastRead = 0;
  long FUpdates = 0;
  long FGeneration = 0;  // of the search whose answer is awaited
  std::u16string FQuery;  // the words of the results shown
  std::string FProblem;   // why the last search could not be made, else empty
  bool FEmpty = false;    // the last search found nothing
  bool FIncomplete = false;

  std::shared_ptr<TSearchSidebar*> FSelf = std::make_shared<TSearchSidebar*>(this);
  std::atomic<bool> FCancelled{false};
  std::mutex FMutex;
  std::condition_variable_any FWake;
  std::deque<TJob> FJobs;
  std::filesystem::path FWorkerFolder;  // the folder whose index the worker should hold
  std::unique_ptr<TFolderWatcher> FWatcher;
  std::jthread FThread;  // last: stops and is joined first
};

}  // namespace pevrana
