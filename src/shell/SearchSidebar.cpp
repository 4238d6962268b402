// The Search tab: the field, the result list and the worker that holds the folder's index.
#include "shell/SearchSidebar.h"

#include <map>

#include "shell/Common.h"
#include "shell/TextFormat.h"
#include "shell/folder/FolderWatcher.h"
#include "text/Utf.h"

namespace pevrana {

namespace fs = std::filesystem;

namespace {

// How long the field waits for the next key before it searches.
constexpr unsigned PauseMilliseconds = 250;
// The most matches listed.
constexpr size_t MostHits = 200;

// Titles, headings and snippets are document text; a bare "<" or "&" in them would break the
// cell's markup.
Glib::ustring Escaped(std::u16string_view Text) { return Glib::Markup::escape_text(Utf16ToUtf8(Text)); }

// The snippet with the words found in bold.
Glib::ustring SnippetMarkup(const search::TSnippet& Snippet) {
  Glib::ustring markup;
  uint32_t at = 0;
  const std::u16string_view text = Snippet.Text;
  for (const search::TMark& mark : Snippet.Marks) {
    // Marks are taken in ascending order. One that starts before the end of the last one used, or
    // ends beyond the text, is left out: after a mark 0 to 3, a mark 2 to 5 is skipped and its
    // letters stay plain.
    if (mark.Start < at || mark.End > text.size()) continue;
    markup += Escaped(text.substr(at, mark.Start - at));
    markup += "<b>" + Escaped(text.substr(mark.Start, mark.End - mark.Start)) + "</b>";
    at = mark.End;
  }
  return markup + Escaped(text.substr(std::min<size_t>(at, text.size())));
}

std::u16string JoinedWords(const std::vector<std::u16string>& Words) {
  std::u16string joined;
  for (const std::u16string& word : Words) joined += (joined.empty() ? u"" : u" ") + word;
  return joined;
}

}  // namespace

// One row of the list as plain data: the worker fills it and the main loop copies it into the
// store, so the worker touches no widget.
struct TSearchSidebar::TRow {
  Glib::ustring Markup;
  Glib::ustring Text;
  std::string File;
  int Line = 0;  // 0 for a document's title
};

TSearchSidebar::TSearchSidebar(TOpenMatch OpenMatch, search::TIndexOptions Options)
    : FOpenMatch(std::move(OpenMatch)), FOptions(std::move(Options)) {
  FColumns.add(FMarkupColumn);
  FColumns.add(FTextColumn);
  FColumns.add(FFileColumn);
  FColumns.add(FLineColumn);
  FStore = Gtk::ListStore::create(FColumns);
  FResults.set_model(FStore);
  auto* cell = Gtk::make_managed<Gtk::CellRendererText>();
  cell->property_ellipsize() = Pango::ELLIPSIZE_END;
  auto* column = Gtk::make_managed<Gtk::TreeViewColumn>("", *cell);
  column->add_attribute(cell->property_markup(), FMarkupColumn);
  column->set_expand(true);
  FResults.append_column(*column);
  FResults.set_headers_visible(false);
  FResults.set_enable_search(false);
  FResults.set_activate_on_single_click(true);
  FResults.signal_row_activated().connect(
      [this](const Gtk::TreeModel::Path& Path, Gtk::TreeViewColumn*) { RowActivated(Path); });
  FScroll.add(FResults);
  FScroll.set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);

  FEntry.set_width_chars(1);  // as wide as the side bar, however narrow
  FEntry.signal_search_changed().connect([this] { QueryChanged(); });
  // Down from the field goes to the list, Enter opens its first match.
  FEntry.signal_key_press_event().connect(
      [this](GdkEventKey* Event) {
        // The handler is connected to run before the entry's own, and returning true keeps the
        // entry from handling the key as well.
        if (Event->keyval == GDK_KEY_Down && !FStore->children().empty()) {
          FResults.grab_focus();
          FResults.set_cursor(Gtk::TreeModel::Path("0"));
          return true;
        }
        return false;
      },
      false);
  FEntry.signal_activate().connect([this] {
    // While the pause still runs, the rows belong to an earlier text, so Enter searches at once
    // instead of opening one of them.
    if (FPause.connected()) {
      StartSearch();
    } else if (!FStore->children().empty()) {
      RowActivated(Gtk::TreeModel::Path("0"));
    }
  });
  // The click only sets the flag; the worker reads it at its next progress call.
  FCancel.signal_clicked().connect([this] { FCancelled = true; });
  FProgressBox.pack_start(FProgress, Gtk::PACK_EXPAND_WIDGET);
  FProgressBox.pack_start(FCancel, Gtk::PACK_SHRINK);
  FProgressBox.set_spacing(4);
  FProgress.set_valign(Gtk::ALIGN_CENTER);
  FNote.set_line_wrap(true);
  FNote.set_xalign(0);
  FBox.set_spacing(4);
  FBox.pack_start(FEntry, Gtk::PACK_SHRINK);
  FBox.pack_start(FProgressBox, Gtk::PACK_SHRINK);
  FBox.pack_start(FNote, Gtk::PACK_SHRINK);
  FBox.pack_start(FScroll, Gtk::PACK_EXPAND_WIDGET);
  // The outer scroller has no bar of its own and lets the side bar become narrower than its
  // contents ask for.
  FOuter.set_policy(Gtk::POLICY_EXTERNAL, Gtk::POLICY_NEVER);
  FOuter.set_shadow_type(Gtk::SHADOW_NONE);
  FOuter.add(FBox);
  FOuter.show_all();
  FProgressBox.hide();
  FNote.hide();
  // Set only after show_all, which would otherwise have skipped the children of the box too. From
  // here on, a show_all of the window leaves both widgets hidden until they are needed.
  FProgressBox.set_no_show_all(true);
  FNote.set_no_show_all(true);
  // Started last, when everything the worker may use has been set up.
  FThread = std::jthread([this](std::stop_token Stop) { Run(Stop); });
}

TSearchSidebar::~TSearchSidebar() {
  // The flag is raised first so that a running update stops early and the join below is short. The
  // join must come before the members go, because jobs use them through this.
  FCancelled = true;
  FPause.disconnect();
  FWatcher.reset();
  FThread.request_stop();
  FWake.notify_all();
  if (FThread.joinable()) FThread.join();
}

void TSearchSidebar::SetCaptions(const TCaption& Caption) {
  FCaption = Caption;
  FEntry.set_placeholder_text(Caption("Main.SideBar.Search.Hint", "フォルダーの文書を検索"));
  FCancel.set_label(Caption("Main.SideBar.Search.Cancel", "中止"));
  ShowNote();
}

// Called from the main thread. Jobs run one at a time in the order they were posted, so a search
// posted after an update sees what that update read.
void TSearchSidebar::Post(TJob Job) {
  {
    const std::lock_guard lock(FMutex);
    FJobs.push_back(std::move(Job));
  }
  FWake.notify_all();
}

// The worker's loop. It alone owns the index; a job gets a bare pointer that holds only for the
// length of its call, or null together with the reason why the index could not be opened.
void TSearchSidebar::Run(std::stop_token Stop) {
  std::unique_ptr<search::TSearchIndex> index;
  fs::path indexed;
  std::string problem;
  while (true) {
    TJob job;
    fs::path folder;
    {
      std::unique_lock lock(FMutex);
      // After a stop request the wait still returns true while jobs are queued, so the thread ends
      // only when the queue is empty.
      if (!FWake.wait(lock, Stop, [this] { return !FJobs.empty(); })) return;
      job = std::move(FJobs.front());
      FJobs.pop_front();
      // The folder is read when the job starts, not when it was posted: a job posted before a
      // change of folder works on the new one.
      folder = FWorkerFolder;
    }
    if (folder != indexed) {
      index.reset();
      problem.clear();
      // Noted before the attempt, so a folder whose index cannot be opened is not tried again for
      // each job; the jobs get the kept reason instead.
      indexed = folder;
      try {
        index = std::make_unique<search::TSearchIndex>(folder, FOptions);
      } catch (const std::exception& error) {
        problem = error.what();
      }
    }
    try {
      job(index.get(), problem);
    } catch (const std::exception& error) {
      // A job that failed is answered as one that found nothing: the next one tries again.
      index.reset();
      // With no folder noted, the comparison above differs for the next job and the index is
      // opened anew.
      indexed.clear();
    }
  }
}

void TSearchSidebar::SetFolder(const fs::path& Folder) {
  if (Folder == FFolder) return;
  FFolder = Folder;
  {
    const std::lock_guard lock(FMutex);
    // The worker's own copy, guarded by the mutex; FFolder belongs to the main thread and is read
    // there without a lock.
    FWorkerFolder = Folder;
  }
  FStore->clear();
  FQuery.clear();
  // The folder's documents come, go and are renamed: their entries are read again.
  FWatcher = std::make_unique<TFolderWatcher>([self = std::weak_ptr(FSelf)] {
    // StartUpdate changes widgets, so it runs from the main loop. The weak pointer turns a call
    // that arrives after the side bar has gone into nothing.
    PostToMainLoop([self] {
      const auto sidebar = self.lock();
      if (sidebar) (*sidebar)->StartUpdate();
    });
  });
  FWatcher->Watch(Folder);
  FWatcher->Watch(Folder / "wiki");
  // Until the tab is first shown no folder is indexed; Shown then starts the first update.
  if (FShown) {
    StartUpdate();
    if (!FEntry.get_text().empty()) StartSearch();
  }
}

void TSearchSidebar::Shown() {
  if (FShown) return;
  // Set even when there is no folder yet, so that SetFolder starts the update once one is given.
  FShown = true;
  if (!FFolder.empty()) StartUpdate();
}

void TSearchSidebar::StartUpdate() {
  if (!FShown || FFolder.empty()) return;
  // Only one update is under way at a time. Any number of requests during it become a single
  // further run, which UpdateFinished starts.
  if (FIndexing) {
    FUpdatePending = true;
    return;
  }
  FIndexing = true;
  // A cancel of an earlier run must not end this one.
  FCancelled = false;
  FProgress.set_fraction(0);
  FProgressBox.show();
  ShowNote();
  const std::weak_ptr<TSearchSidebar*> self = FSelf;
  // The job may use this because the destructor waits for the worker. What it posts to the main
  // loop can outlive the side bar and therefore goes through self.
  Post([this, self](search::TSearchIndex* Index, const std::string& Problem) {
    search::TUpdateResult result;
    if (!Index) {
      result.Complete = false;
      result.Problem = Problem;
    } else {
      try {
        size_t shown = 0;
        result = Index->Update([&](size_t Done, size_t Total) {
          // About a hundred steps of the bar, whatever the folder's size.
          if (Total > 0 && (Done == Total || Done * 100 / Total != shown)) {
            // With 250 documents, the first two give 0 percent and post nothing; the third gives
            // 300 / 250 = 1 and moves the bar.
            shown = Done * 100 / Total;
            const double fraction = static_cast<double>(Done) / static_cast<double>(Total);
            PostToMainLoop([self, fraction] {
              if (const auto sidebar = self.lock()) (*sidebar)->FProgress.set_fraction(fraction);
            });
          }
          return !FCancelled.load();
        });
      } catch (const std::exception& error) {
        result.Complete = false;
        result.Problem = error.what();
      }
    }
    // Posted on failure too: UpdateFinished clears FIndexing, and without that each later update
    // would only be marked as pending.
    PostToMainLoop([self, result] {
      if (const auto sidebar = self.lock()) (*sidebar)->UpdateFinished(result);
    });
  });
}

void TSearchSidebar::DocumentChanged(const fs::path& File) {
  if (!FShown || FFolder.empty()) return;
  std::error_code error;
  fs::path file = fs::weakly_canonical(File, error);
  if (error) file = File;
  // For the folder /docs, /docs/wiki/a.md becomes "wiki/a.md" and goes on to the index, while
  // /other/b.md becomes "../other/b.md" and is dropped.
  const fs::path relative = file.lexically_relative(FFolder);
  if (relative.empty() || *relative.begin() == "..") return;  // a document of another folder
  const std::weak_ptr<TSearchSidebar*> self = FSelf;
  Post([self, name = relative.generic_string()](search::TSearchIndex* Index, const std::string&) {
    if (!Index) return;
    search::TUpdateResult result;
    try {
      result = Index->UpdateDocument(name);
    } catch (const std::exception& failure) {
      result.Complete = false;
      result.Problem = failure.what();
    }
    PostToMainLoop([self, result] {
      if (const auto sidebar = self.lock()) (*sidebar)->DocumentUpdated(result);
    });
  });
}

void TSearchSidebar::DocumentUpdated(const search::TUpdateResult& Result) {
  ++FUpdates;
  FLastRead = Result.Read;
  // One document read well says nothing about the others, so an earlier problem stays until a
  // whole update replaces it.
  if (!Result.Problem.empty()) FProblem = Result.Problem;
  if (!FEntry.get_text().empty()) StartSearch();
  ShowNote();
}

void TSearchSidebar::UpdateFinished(const search::TUpdateResult& Result) {
  FIndexing = false;
  ++FUpdates;
  FLastRead = Result.Read;
  FIncomplete = !Result.Complete;
  // Taken over even when empty, so a good update clears the problem of an earlier one.
  FProblem = Result.Problem;
  FProgressBox.hide();
  if (FUpdatePending) {
    FUpdatePending = false;
    // This needs FIndexing to be false already, or the request would only be marked as pending
    // again. The search below is queued behind the new update.
    StartUpdate();
  }
  // What was searched while the index was incomplete is searched again.
  if (!FEntry.get_text().empty()) StartSearch();
  ShowNote();
}

void TSearchSidebar::QueryChanged() {
  // Each change starts the wait anew, so the search comes 250 ms after the last one; the handler's
  // false makes the timer fire once.
  FPause.disconnect();
  FPause = Glib::signal_timeout().connect(
      [this] {
        StartSearch();
        return false;
      },
      PauseMilliseconds);
}

void TSearchSidebar::StartSearch() {
  FPause.disconnect();
  const std::u16string text = Utf8ToUtf16(FEntry.get_text().raw());
  // Counted up before the check for blank text, so that clearing the field also drops an answer
  // still on its way. If "re" was search 4 and "red" is search 5, the rows of 4 are ignored when
  // they arrive.
  const long generation = ++FGeneration;
  if (text.find_first_not_of(u" \t\u3000") == std::u16string::npos) {
    ShowRows({}, {}, true);
    FQuery.clear();
    return;
  }
  // Starts the indexing if the tab was never shown; with a folder set, its job is queued ahead of
  // this search.
  if (!FShown) Shown();
  const std::weak_ptr<TSearchSidebar*> self = FSelf;
  TCaption caption = FCaption;
  Post([self, text, generation](search::TSearchIndex* Index, const std::string& Problem) {
    std::vector<TRow> rows;
    std::string problem = Problem;
    bool complete = false;
    std::u16string words;
    if (Index) {
      try {
        const search::TSearchQuery query(text);
        const std::vector<std::u16string> wanted = query.Wanted();
        words = JoinedWords(wanted);
        const search::TSearchResult result = Index->Search(query, MostHits);
        complete = result.Complete;
        // Grouped by document, the documents in the order of their best match.
        std::vector<std::string> order;
        // The pointers lead into result.Hits, which stays unchanged while the rows are made. Hits
        // in the order A, B, A give the documents A, B, with both hits of A under its title.
        std::map<std::string, std::vector<const search::TSearchHit*>> byDocument;
        for (const search::TSearchHit& hit : result.Hits) {
          auto& hits = byDocument[hit.Path];
          if (hits.empty()) order.push_back(hit.Path);
          hits.push_back(&hit);
        }
        for (const std::string& path : order) {
          const auto& hits = byDocument[path];
          const std::string file = (Index->Folder() / path).string();
          const std::u16string title = hits.front()->Title.empty() ? Utf8ToUtf16(path) : hits.front()->Title;
          rows.push_back({"<b>" + Escaped(title) + "</b>", Utf16ToUtf8(title), file, 0});
          for (const search::TSearchHit* hit : hits) {
            const int line = search::LineOfMatch(Index->Folder(), *hit, wanted);
            Glib::ustring markup = SnippetMarkup(hit->Snippet);
            Glib::ustring plain = Utf16ToUtf8(hit->Snippet.Text);
            if (!hit->Heading.empty()) {
              markup = "<i>" + Escaped(hit->Heading) + "</i>\n" + markup;
              plain = Utf16ToUtf8(hit->Heading) + ": " + plain;
            }
            rows.push_back({markup, "  " + plain, file, line});
          }
        }
      } catch (const search::TQueryError& error) {
        // The key on the first line and the text after it are the form that ShowNote takes apart.
        problem = error.Key() + std::string("\n") + error.what();
      }
    }
    PostToMainLoop([self, rows = std::move(rows), problem, complete, generation, words]() mutable {
      const auto sidebar = self.lock();
      if (!sidebar || (*sidebar)->FGeneration != generation) return;  // an older search's
      (*sidebar)->FQuery = words;
      (*sidebar)->ShowRows(std::move(rows), problem, complete);
    });
  });
}

void TSearchSidebar::ShowRows(std::vector<TRow> Rows, std::string Problem, bool Complete) {
  FStore->clear();
  for (TRow& row : Rows) {
    const Gtk::TreeModel::iterator at = FStore->append();
    (*at)[FMarkupColumn] = row.Markup;
    (*at)[FTextColumn] = row.Text;
    (*at)[FFileColumn] = row.File;
    (*at)[FLineColumn] = row.Line;
  }
  // The rows were copied, not moved out, so Rows still tells whether there were any. An empty
  // field is no failed search and gets no note.
  FEmpty = Rows.empty() && !FEntry.get_text().empty();
  if (!Problem.empty()) FProblem = std::move(Problem);
  // A search can only raise this flag; UpdateFinished sets it afresh.
  FIncomplete = FIncomplete || !Complete;
  ShowNote();
}

void TSearchSidebar::ShowNote() {
  // Until SetCaptions has run there is nothing to take the texts from.
  if (!FCaption) return;
  std::string note;
  // One note at a time: indexing goes before a problem, and a problem before an empty result.
  if (FIndexing) {
    note = FCaption("Main.SideBar.Search.Indexing", "検索の索引を作っています…");
  } else if (!FProblem.empty()) {
    // A query's problem names its message's key on its first line.
    const size_t end = FProblem.find('\n');
    // A problem of one line is put into the general message in place of %s. One with a line break
    // gives the caption's key before the break and the fallback text after it.
    note = end == std::string::npos ? FCaption("Search.Message.IndexFailed", "検索の索引を使えません。%s")
                                    : FCaption(FProblem.substr(0, end), FProblem.substr(end + 1));
    if (end == std::string::npos) note = FormatError(note, FProblem, 0);
  } else if (FEmpty) {
    note = FCaption("Main.SideBar.Search.NoResults", "見つかりません");
  }
  FNote.set_text(note);
  FNote.set_visible(!note.empty());
}

void TSearchSidebar::RowActivated(const Gtk::TreeModel::Path& Path) {
  const Gtk::TreeModel::iterator row = FStore->get_iter(Path);
  if (!row) return;
  std::string file = (*row)[FFileColumn];
  int line = (*row)[FLineColumn];
  if (line == 0) {
    // A document's title opens it at its best match, the row below.
    Gtk::TreeModel::iterator next = row;
    ++next;
    if (next) line = (*next)[FLineColumn];
  }
  // A line below 1 becomes the first line. FQuery holds the words of the search that filled the
  // list, not what the field says by now.
  if (FOpenMatch && !file.empty()) FOpenMatch(file, std::max(line, 1), FQuery);
}

// The list as plain text in its shown order; two leading spaces tell a match from a document's
// title.
std::vector<std::string> TSearchSidebar::Lines() const {
  std::vector<std::string> lines;
  for (const Gtk::TreeModel::Row& row : FStore->children()) lines.push_back(Glib::ustring(row[FTextColumn]).raw());
  return lines;
}

}  // namespace pevrana
