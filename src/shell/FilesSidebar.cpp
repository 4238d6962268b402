// The side bar's tabs and the Files tree.
#include "shell/FilesSidebar.h"

#include "shell/Common.h"
#include "shell/folder/FolderWatcher.h"
#include "text/Utf.h"

namespace pevrana {

namespace {

// The last part of a tree path ("docs/guide.md" gives "guide.md").
std::u16string LastPart(const std::u16string& TreePath) {
  const size_t slash = TreePath.rfind(u'/');
  return slash == std::u16string::npos ? TreePath : TreePath.substr(slash + 1);
}

std::u16string ParentPart(const std::u16string& TreePath) {
  // "docs/guide.md" gives "docs"; a path without a slash gives the empty text, which TakeBatch
  // finds no row for and so lists at the top level.
  const size_t slash = TreePath.rfind(u'/');
  return slash == std::u16string::npos ? std::u16string() : TreePath.substr(0, slash);
}

}  // namespace

TFilesSidebar::TFilesSidebar(Gtk::Widget& Contents, THooks Hooks) : FHooks(std::move(Hooks)) {
  FColumns.add(FNameColumn);
  FColumns.add(FPathColumn);
  FStore = Gtk::TreeStore::create(FColumns);
  FTree.set_model(FStore);
  auto* cell = Gtk::make_managed<Gtk::CellRendererText>();
  cell->property_ellipsize() = Pango::ELLIPSIZE_END;
  auto* column = Gtk::make_managed<Gtk::TreeViewColumn>("", *cell);
  column->add_attribute(cell->property_text(), FNameColumn);
  column->set_expand(true);
  FTree.append_column(*column);
  FTree.set_headers_visible(false);
  FTree.set_enable_search(true);
  FTree.set_search_column(FNameColumn);
  FTree.set_activate_on_single_click(true);
  FTree.signal_row_activated().connect(
      [this](const Gtk::TreeModel::Path& Path, Gtk::TreeViewColumn*) { RowActivated(Path); });
  // Connected ahead of the tree's own handler (the false), so a right click opens the menu without
  // reaching the tree's selection and activation.
  FTree.signal_button_press_event().connect(sigc::mem_fun(*this, &TFilesSidebar::TreeButtonPressed), false);
  FScroll.add(FTree);
  FScroll.set_policy(Gtk::POLICY_AUTOMATIC, Gtk::POLICY_AUTOMATIC);
  FScroll.set_shadow_type(Gtk::SHADOW_NONE);

  FShowConfigItem.set_use_underline(true);
  FShowConfigItem.signal_toggled().connect([this] { SetShowConfigPages(FShowConfigItem.get_active()); });
  FMenu.append(FShowConfigItem);
  FMenu.show_all();

  // The tabs' names shrink with the side bar, which may be narrower than they are.
  for (Gtk::Label* label : {&FContentsLabel, &FFilesLabel}) {
    label->set_ellipsize(Pango::ELLIPSIZE_END);
    label->set_width_chars(1);
  }
  // The order of the pages must agree with TPage: Contents is 0 and Files is 1.
  FNotebook.append_page(Contents, FContentsLabel);
  FNotebook.append_page(FScroll, FFilesLabel);
  FNotebook.set_show_border(false);
  FNotebook.show_all();
}

TFilesSidebar::~TFilesSidebar() {
  // The walk and the watcher stop before the tree they fill goes.
  FWalker.reset();
  FWatcher.reset();
  FTaking.disconnect();
}

void TFilesSidebar::SetCaptions(const std::string& Contents, const std::string& Files,
                                const std::string& ShowConfigPages) {
  FContentsLabel.set_text(Contents);
  FFilesLabel.set_text(Files);
  FShowConfigItem.set_label(ShowConfigPages);
}

void TFilesSidebar::ShowFolder(const std::filesystem::path& Folder) {
  // FWalker stays set after its walk has ended, so asking again for the same folder keeps the
  // rows, the folding and the scroll position.
  if (Folder == FFolder && (FWalker || FListing)) return;
  FFolder = Folder;
  // The watcher must be in place before StartWalk, which registers the folders with it. Its
  // callback holds only a weak reference, since the posted call may run after the side bar is
  // gone.
  FWatcher = std::make_unique<TFolderWatcher>([self = std::weak_ptr(FSelf)] {
    PostToMainLoop([self] {
      const auto sidebar = self.lock();
      if (sidebar) (*sidebar)->StartWalk();  // listed anew
    });
  });
  StartWalk();
}

void TFilesSidebar::SetShowConfigPages(bool Show) {
  if (Show == FShowConfigPages) return;
  // Stored before the menu item is set: set_active emits toggled, which calls this method again,
  // and that inner call must find the value unchanged and return.
  FShowConfigPages = Show;
  FShowConfigItem.set_active(Show);
  if (!FFolder.empty()) StartWalk();
}

void TFilesSidebar::Wake(const std::weak_ptr<TFilesSidebar*>& Self, const std::shared_ptr<TInbox>& Inbox) {
  // Called with the inbox locked.
  if (Inbox->WakePosted) return;
  // Batches that arrive before the main loop gets to the posted call share it: three quick pushes
  // post one wake.
  Inbox->WakePosted = true;
  PostToMainLoop([Self, Inbox] {
    const auto sidebar = Self.lock();
    if (!sidebar || (*sidebar)->FInbox != Inbox) return;  // an earlier walk's
    {
      const std::lock_guard lock(Inbox->Mutex);
      // Cleared before the taking starts, so that a batch pushed from here on posts a wake of its
      // own and cannot be left in the queue.
      Inbox->WakePosted = false;
    }
    TFilesSidebar& self = **sidebar;
    if (!self.FTaking.connected()) {
      // The idle handler holds a plain reference to the side bar, so the destructor has to
      // disconnect FTaking.
      self.FTaking = Glib::signal_idle().connect([&self] { return self.TakeOne(); }, Glib::PRIORITY_DEFAULT_IDLE);
    }
  });
}

void TFilesSidebar::StartWalk() {
  FWalker.reset();  // an earlier walk stops
  FTaking.disconnect();
  FStore->clear();
  // Both maps hold iterators into the store and must be emptied together with it. FMarked is kept,
  // so the document is marked again once its new row arrives.
  FRowsByTreePath.clear();
  FRowsByFile.clear();
  FListing = true;
  FReported = false;
  FWatchedFolders = 0;
  if (FWatcher) {
    FWatcher->Watch(FFolder);
    FWatcher->Watch(FFolder / "wiki");  // a site's pages
  }
  // Each walk gets its own inbox. A wake still queued from an earlier walk carries the old one,
  // differs from FInbox and does nothing.
  auto inbox = std::make_shared<TInbox>();
  FInbox = inbox;
  const std::weak_ptr<TFilesSidebar*> self = FSelf;
  FWalker = std::make_unique<TFolderWalker>(
      FFolder, TFolderWalkOptions{.ShowConfigPages = FShowConfigPages},
      [self, inbox](std::vector<TFolderEntry> Batch) {
        const std::lock_guard lock(inbox->Mutex);
        inbox->Batches.push_back(std::move(Batch));
        Wake(self, inbox);
      },
      [self, inbox] {
        // Finishing wakes the main loop too; a walk that found nothing would otherwise never end
        // the listing.
        const std::lock_guard lock(inbox->Mutex);
        inbox->Finished = true;
        Wake(self, inbox);
      });
}

bool TFilesSidebar::WalkHandedOver() const {
  const std::shared_ptr<TInbox> inbox = FInbox;
  if (!inbox) return false;
  const std::lock_guard lock(inbox->Mutex);
  return inbox->Finished;
}

bool TFilesSidebar::TakeOne() {
  std::vector<TFolderEntry> batch;
  {
    const std::lock_guard lock(FInbox->Mutex);
    if (FInbox->Batches.empty()) {
      // The end counts only once the queue is empty: with two batches left, two turns take them
      // and the third calls WalkFinished. FListing keeps that to once per walk.
      if (FInbox->Finished && FListing) WalkFinished();
      return false;  // the next batch wakes the taking again
    }
    batch = std::move(FInbox->Batches.front());
    FInbox->Batches.pop_front();
  }
  // The rows are filled with the inbox unlocked, so the walk can go on queueing meanwhile.
  TakeBatch(std::move(batch));
  return true;
}

void TFilesSidebar::TakeBatch(std::vector<TFolderEntry> Batch) {
  ++FBatchesTaken;
  for (TFolderEntry& entry : Batch) {
    if (entry.Kind == TFolderEntryKind::Unreadable) {
      // Only the first unreadable entry of a walk is reported; StartWalk resets the flag.
      // Unreadable entries get no row.
      if (!FReported && FHooks.ReportUnreadable) {
        FReported = true;
        FHooks.ReportUnreadable(entry.Path.string(), entry.Problem);
      }
      continue;
    }
    // A folder's entry has to come before its contents, because a child whose parent has no row
    // yet lands at the top level.
    const auto parent = FRowsByTreePath.find(ParentPart(entry.TreePath));
    const Gtk::TreeModel::iterator row =
        parent == FRowsByTreePath.end() ? FStore->append() : FStore->append(parent->second->children());
    (*row)[FNameColumn] = Utf16ToUtf8(LastPart(entry.TreePath));
    if (entry.Kind == TFolderEntryKind::Folder) {
      // The system's watches are shared by all programs of the user: a big tree gets a part.
      if (FWatcher && !entry.Path.empty() && FWatchedFolders < MostWatchedFolders) {
        ++FWatchedFolders;
        FWatcher->Watch(entry.Path);
      }
    } else {
      (*row)[FPathColumn] = entry.Path.string();
      // The key is the path's exact text, so MarkDocument finds a row only when given the same
      // spelling.
      FRowsByFile.emplace(entry.Path.string(), row);
    }
    // The tree path is moved from here, so its last and parent parts must be read before.
    FRowsByTreePath.emplace(std::move(entry.TreePath), row);
  }
  MarkPending();
}

void TFilesSidebar::WalkFinished() {
  FListing = false;
  MarkPending();
}

void TFilesSidebar::MarkDocument(const std::string& Path) {
  FMarked = Path;
  FTree.get_selection()->unselect_all();
  MarkPending();
}

void TFilesSidebar::MarkPending() {
  // Runs after every batch, as the marked document may be listed late; an empty FMarked means
  // nothing is to be marked.
  if (FMarked.empty()) return;
  const auto found = FRowsByFile.find(FMarked);
  if (found == FRowsByFile.end()) return;
  const Gtk::TreeModel::Path path = FStore->get_path(found->second);
  // A row already selected is left alone, so later batches do not unfold its parents or scroll
  // back to it while the reader looks elsewhere.
  if (FTree.get_selection()->is_selected(path)) return;
  FTree.expand_to_path(path);
  FTree.get_selection()->select(path);
  FTree.scroll_to_row(path);
}

void TFilesSidebar::RowActivated(const Gtk::TreeModel::Path& Path) {
  const Gtk::TreeModel::iterator row = FStore->get_iter(Path);
  if (!row) return;
  const std::string file = (*row)[FPathColumn];
  // An empty path column means a folder, whose click folds or unfolds it, one level at a time.
  if (!file.empty()) {
    if (FHooks.OpenDocument) FHooks.OpenDocument(file);
  } else if (FTree.row_expanded(Path)) {
    FTree.collapse_row(Path);
  } else {
    FTree.expand_row(Path, false);
  }
}

bool TFilesSidebar::TreeButtonPressed(GdkEventButton* Event) {
  if (Event->type != GDK_BUTTON_PRESS || Event->button != 3) return false;
  FMenu.popup_at_pointer(reinterpret_cast<GdkEvent*>(Event));
  return true;
}

std::vector<std::string> TFilesSidebar::Lines() const {
  std::vector<std::string> lines;
  // A std::function rather than auto, so that the lambda can call itself by name. The walk goes
  // depth first: a row at depth 2 gets four spaces, followed by its children.
  std::function<void(const Gtk::TreeModel::Children&, size_t)> add = [&](const Gtk::TreeModel::Children& rows, size_t depth) {
    for (const Gtk::TreeModel::Row& row : rows) {
      lines.push_back(std::string(depth * 2, ' ') + Glib::ustring(row[FNameColumn]).raw());
      add(row.children(), depth + 1);
    }
  };
  add(FStore->children(), 0);
  return lines;
}

std::vector<std::string> TFilesSidebar::LinePaths() const {
  std::vector<std::string> paths;
  // Visits the rows in the same order as Lines, so that equal indexes in the two results mean the
  // same row.
  std::function<void(const Gtk::TreeModel::Children&)> add = [&](const Gtk::TreeModel::Children& rows) {
    for (const Gtk::TreeModel::Row& row : rows) {
      paths.push_back(row[FPathColumn]);
      add(row.children());
    }
  };
  add(FStore->children());
  return paths;
}

}  // namespace pevrana
