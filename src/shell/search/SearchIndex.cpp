/*
 * Keeps the text of a folder's documents in an SQLite database and answers queries from it. Update
 * compares the files' size and time with the stored ones, forgets what is gone and passes the rest
 * to IndexDocument in batches; UpdateDocument and RenameDocument handle a single file in
 * transactions of their own. Each section has a row in sections and an entry in words under the
 * same number, and the two must be added and removed together. The helpers that add and remove
 * rows open no transaction, so their callers must. The 'complete' flag in meta is cleared before
 * Update's batches and set along with the last.
 */
#include "shell/search/SearchIndex.h"

#include <SQLiteCpp/SQLiteCpp.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "shell/search/DocumentSections.h"
#include "shell/search/FolderDocuments.h"
#include "text/SearchFold.h"
#include "text/Utf.h"

namespace pevrana::search {

namespace {

// The documents read in one write of the index: another process waits for no more than one such
// write, and an update that is cancelled or fails keeps every write before.
constexpr std::uintmax_t BatchBytes = std::uintmax_t{32} << 20;
// Many small files would take long to add up to BatchBytes, so their number closes a batch as
// well.
constexpr size_t BatchDocuments = 256;
// The length of a section that the ranking takes for the usual one.
constexpr int AverageSectionCharacters = 1000;

// What tells a changed document from a known one without reading it: any difference in either
// field, even an earlier time, has it read again.
struct TFileState {
  std::uintmax_t Size = 0;
  int64_t Time = 0;  // nanoseconds of the last change
  bool operator==(const TFileState&) const = default;
};

// Gives nothing for a path that cannot be looked up or is no regular file; callers treat such a
// document as absent. A change at 2 s and 5 ns gives the time 2000000005.
std::optional<TFileState> StateOf(const std::filesystem::path& Path) {
  struct stat info {};
  if (stat(Path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  return TFileState{static_cast<std::uintmax_t>(info.st_size),
                    static_cast<int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec};
}

std::string ProblemOf(const SQLite::Exception& Failure) {
  // SQLite gives this code for a full disk and also when the page limit set in the constructor is
  // reached.
  if (Failure.getErrorCode() == SQLITE_FULL) return "The disk is full: the search index is incomplete.";
  return std::string("The search index could not be written: ") + Failure.what();
}

// Resolves links and relative parts, so that different ways of naming a folder lead to the same
// index file, whose name is made from this path.
std::filesystem::path RealFolderOf(const std::filesystem::path& Folder) {
  std::error_code error;
  std::filesystem::path real = std::filesystem::canonical(Folder, error);
  if (error || !std::filesystem::is_directory(real, error)) {
    throw TIndexError("The folder " + Folder.string() + " cannot be searched: it does not exist or is no folder.");
  }
  return real;
}

}  // namespace

TSearchIndex::TSearchIndex(const std::filesystem::path& Folder, TIndexOptions Options)
    : FFolder(RealFolderOf(Folder)), FOptions(std::move(Options)) {
  if (FOptions.CacheFolder.empty()) FOptions.CacheFolder = DefaultCacheFolder();
  FFile = std::make_unique<TIndexFile>(FFolder, FOptions.CacheFolder, FOptions.BusyMilliseconds);
  if (FOptions.MaxBytes > 0) {
    SQLite::Database& db = FFile->Database();
    const int64_t pageSize = db.execAndGet("PRAGMA page_size").getInt64();
    // SQLite counts the limit in pages, so the bytes are divided and rounded down: 10000000 bytes
    // with pages of 4096 make 2441 pages. The lower bound of 1 keeps a limit smaller than a page
    // from becoming 0.
    db.exec("PRAGMA max_page_count=" + std::to_string(std::max<int64_t>(1, static_cast<int64_t>(FOptions.MaxBytes) / pageSize)));
  }
}

TSearchIndex::~TSearchIndex() = default;

TUpdateResult TSearchIndex::Update(const TUpdateProgress& Progress) {
  SQLite::Database& db = FFile->Database();
  TUpdateResult result;
  try {
    std::error_code error;
    // Without this check a folder that has vanished could pass for an empty one, and its whole
    // index would be forgotten.
    if (!std::filesystem::is_directory(FFolder, error)) {
      result.Complete = false;
      result.Problem = "The folder " + FFolder.string() + " is gone.";
      return result;
    }
    std::unordered_map<std::string, TFileState> stored;
    {
      SQLite::Statement query(db, "SELECT path, size, mtime FROM documents");
      while (query.executeStep()) {
        stored[query.getColumn(0).getString()] = {static_cast<std::uintmax_t>(query.getColumn(1).getInt64()),
                                                  query.getColumn(2).getInt64()};
      }
    }
    struct TWork {
      std::string Path;
      TFileState State;
    };
    std::vector<TWork> work;
    std::unordered_set<std::string> present;
    for (TFolderDocument& document : FolderDocuments(FFolder)) {
      // The state is taken before the text is read. A file that changes in between is stored with
      // the older state, so the next Update sees the difference and reads it again.
      const std::optional<TFileState> state = StateOf(FFolder / document.Path);
      if (!state) continue;
      // The path is copied here before the move below may empty it.
      present.insert(document.Path);
      const auto known = stored.find(document.Path);
      if (known == stored.end() || !(known->second == *state)) work.push_back({std::move(document.Path), *state});
    }
    std::vector<std::string> gone;
    for (const auto& [path, state] : stored) {
      if (!present.contains(path)) gone.push_back(path);
    }
    // The flag is cleared and committed before the first batch, so an update that is cancelled,
    // fails or is killed halfway leaves an index that says it is incomplete.
    if (!work.empty() || !gone.empty() || !IsComplete()) {
      SQLite::Transaction forgetting(db, SQLite::TransactionBehavior::IMMEDIATE);
      SetComplete(false);
      for (const std::string& path : gone) ForgetDocument(path);
      forgetting.commit();
      result.Removed = gone.size();
    }
    std::unique_ptr<SQLite::Transaction> batch;
    std::uintmax_t batchBytes = 0;
    size_t batchDocuments = 0;
    for (size_t i = 0; i < work.size(); ++i) {
      // Asked before each document with the number already done. On a cancel the open batch is
      // still committed below, but the flag stays cleared.
      if (Progress && !Progress(i, work.size())) {
        result.Cancelled = true;
        break;
      }
      // IMMEDIATE takes the write lock at once, so any wait for another process comes here, and
      // what IndexDocument looks up cannot be changed by others before the commit.
      if (!batch) batch = std::make_unique<SQLite::Transaction>(db, SQLite::TransactionBehavior::IMMEDIATE);
      IndexDocument(work[i].Path, work[i].State.Size, work[i].State.Time, false, result);
      batchBytes += work[i].State.Size;
      // The size is checked after the document is added, so a batch may exceed BatchBytes by part
      // of its last document. With 300 small documents, 256 are committed here and the other 44
      // after the loop.
      if (batchBytes >= BatchBytes || ++batchDocuments >= BatchDocuments) {
        batch->commit();
        batch.reset();
        batchBytes = 0;
        batchDocuments = 0;
      }
    }
    if (!result.Cancelled) {
      // The flag shares the transaction of the last documents, so it is never set without them.
      if (!batch) batch = std::make_unique<SQLite::Transaction>(db, SQLite::TransactionBehavior::IMMEDIATE);
      SetComplete(true);
    }
    if (batch) batch->commit();
    if (Progress && !result.Cancelled) Progress(work.size(), work.size());
    result.Complete = !result.Cancelled;
  } catch (const SQLite::Exception& failure) {
    // The batch left open was rolled back when its transaction was destroyed; the batches
    // committed earlier stay.
    result.Complete = false;
    result.Problem = ProblemOf(failure);
  }
  return result;
}

// Leaves the 'complete' flag as it was on success, since one document says nothing about the
// others; a failure clears it.
TUpdateResult TSearchIndex::UpdateDocument(const std::string& File) {
  TUpdateResult result;
  try {
    SQLite::Transaction writing(FFile->Database(), SQLite::TransactionBehavior::IMMEDIATE);
    const std::optional<TFileState> state = StateOf(FFolder / File);
    if (state && FolderDocumentOf(File)) {
      IndexDocument(File, state->Size, state->Time, true, result);
    } else {
      ForgetDocument(File);
      ++result.Removed;
    }
    writing.commit();
  } catch (const SQLite::Exception& failure) {
    result.Complete = false;
    result.Problem = ProblemOf(failure);
    try {
      // The failed transaction ended with the try block, so this is a write of its own.
      SetComplete(false);
    } catch (const SQLite::Exception&) {
      // The disk is still full; the index stays as its last write left it.
    }
  }
  return result;
}

// Works in two transactions. If forgetting From fails, To is not touched; if reading To fails,
// From is already forgotten and the result tells of the failure.
TUpdateResult TSearchIndex::RenameDocument(const std::string& From, const std::string& To) {
  TUpdateResult result;
  try {
    SQLite::Transaction writing(FFile->Database(), SQLite::TransactionBehavior::IMMEDIATE);
    ForgetDocument(From);
    result.Removed = 1;
    writing.commit();
  } catch (const SQLite::Exception& failure) {
    result.Complete = false;
    result.Problem = ProblemOf(failure);
    return result;
  }
  TUpdateResult added = UpdateDocument(To);
  // Replaces the count of UpdateDocument, so a To that is gone or is no document still gives 1 and
  // not 2.
  added.Removed = result.Removed;
  return added;
}

void TSearchIndex::IndexDocument(const std::string& File, std::uintmax_t Size, int64_t Time, bool Again,
                                 TUpdateResult& Result) {
  SQLite::Database& db = FFile->Database();
  // Update passes false and can skip a document another process has just stored. UpdateDocument
  // passes true, so a save that left size and time unchanged is still read.
  if (!Again) {
    // Another process may have read it meanwhile.
    SQLite::Statement known(db, "SELECT size, mtime FROM documents WHERE path = ?");
    known.bind(1, File);
    if (known.executeStep() && static_cast<std::uintmax_t>(known.getColumn(0).getInt64()) == Size &&
        known.getColumn(1).getInt64() == Time) {
      return;
    }
  }
  ForgetDocument(File);
  const std::optional<TFolderDocument> document = FolderDocumentOf(File);
  if (!document) return;
  SQLite::Statement addDocument(db, "INSERT INTO documents(path, page, title, size, mtime, readable) VALUES (?, ?, '', ?, ?, 1)");
  addDocument.bind(1, File);
  addDocument.bind(2, document->PageName);
  addDocument.bind(3, static_cast<int64_t>(Size));
  addDocument.bind(4, Time);
  addDocument.exec();
  // Taken now because each section inserted below changes the last row number.
  const int64_t id = db.getLastInsertRowid();
  SQLite::Statement addSection(db, "INSERT INTO sections(document, heading, line, end_line, shown, folded) VALUES (?, ?, ?, ?, ?, ?)");
  SQLite::Statement addWords(db, "INSERT INTO words(rowid, folded) VALUES (last_insert_rowid(), ?)");
  std::u16string title;
  bool readable = true;
  try {
    title = ReadSections((FFolder / File).string(), document->Notation, FOptions.Extensions, [&](TSection&& Section) {
      std::u16string searched = Section.Heading;
      if (!searched.empty() && !Section.Text.empty()) searched.push_back(u' ');
      searched += Section.Text;
      addSection.bind(1, id);
      addSection.bind(2, Utf16ToUtf8(Section.Heading));
      addSection.bind(3, Section.Line);
      addSection.bind(4, Section.EndLine);
      addSection.bind(5, Utf16ToUtf8(Section.Text));
      const std::string folded = Utf16ToUtf8(FoldForSearch(searched));
      addSection.bindNoCopy(6, folded);
      addSection.exec();
      addSection.reset();
      // This must directly follow the section's insert, whose row number it takes over through
      // last_insert_rowid(). Both rows get the same folded text, which ForgetSections later relies
      // on. The text is bound without a copy, so it has to live until both statements have run.
      addWords.bindNoCopy(1, folded);
      addWords.exec();
      addWords.reset();
    }).Title;
  } catch (const SQLite::Exception&) {
    // A failure of the database must reach the caller and undo the transaction; the handler below
    // would take it for an unreadable document.
    throw;
  } catch (const std::exception&) {
    // A binary file, or one that went or could not be read: kept without text until it changes.
    readable = false;
  }
  if (!readable) {
    // Reading may have failed after some sections were already stored.
    ForgetSections(id);
    ++Result.Skipped;
  } else {
    ++Result.Read;
  }
  if (!document->PageName.empty()) title = Utf8ToUtf16(document->PageName);
  if (title.empty()) title = Utf8ToUtf16(std::filesystem::path(File).filename().string());
  // The title is known only after reading, while the sections needed the document's id before it,
  // so the row is completed here.
  SQLite::Statement finish(db, "UPDATE documents SET title = ?, readable = ? WHERE id = ?");
  finish.bind(1, Utf16ToUtf8(title));
  finish.bind(2, readable ? 1 : 0);
  finish.bind(3, id);
  finish.exec();
}

void TSearchIndex::ForgetSections(int64_t Document) {
  // The words go first, because their removal reads the folded text from the sections deleted
  // after it.
  SQLite::Database& db = FFile->Database();
  // The full-text index is told the words it had of each section.
  SQLite::Statement words(db, "INSERT INTO words(words, rowid, folded) SELECT 'delete', id, folded FROM sections WHERE document = ?");
  words.bind(1, Document);
  words.exec();
  SQLite::Statement sections(db, "DELETE FROM sections WHERE document = ?");
  sections.bind(1, Document);
  sections.exec();
}

void TSearchIndex::ForgetDocument(const std::string& File) {
  SQLite::Database& db = FFile->Database();
  SQLite::Statement id(db, "SELECT id FROM documents WHERE path = ?");
  id.bind(1, File);
  // A document the index does not have is no error, so callers need not check first.
  if (!id.executeStep()) return;
  ForgetSections(id.getColumn(0).getInt64());
  SQLite::Statement document(db, "DELETE FROM documents WHERE path = ?");
  document.bind(1, File);
  document.exec();
}

void TSearchIndex::SetComplete(bool Complete) {
  // An UPDATE adds no row, so the row 'complete' must already be there.
  FFile->Database().exec(std::string("UPDATE meta SET value = '") + (Complete ? "1" : "0") + "' WHERE key = 'complete'");
}

bool TSearchIndex::IsComplete() {
  return FFile->Database().execAndGet("SELECT value FROM meta WHERE key = 'complete'").getString() == "1";
}

// Builds one statement: the word index narrows the sections, instr checks each term, and the score
// sorts them. SQLite::Exception is not caught here and goes to the caller.
TSearchResult TSearchIndex::Search(const TSearchQuery& Query, size_t Limit) {
  SQLite::Database& db = FFile->Database();
  const std::u16string expression = Query.IndexExpression();
  const std::vector<std::u16string> wanted = Query.Wanted();
  std::vector<std::string> values;
  // Stores a text to be bound and returns its numbered place, which the SQL may repeat. For the
  // query "cache -disk" the expression is ?1, the terms are ?2 and ?3, "cache" in the score is ?4
  // and the limit is ?5.
  const auto value = [&values](std::u16string_view Text) {
    values.push_back(Utf16ToUtf8(Text));
    return "?" + std::to_string(values.size());
  };
  std::string sql = "SELECT d.path, d.page, d.title, s.heading, s.line, s.end_line, s.shown FROM ";
  if (!expression.empty()) {
    sql += "words JOIN sections s ON s.id = words.rowid JOIN documents d ON d.id = s.document WHERE words MATCH " +
           value(expression);
  } else {
    // The expression is empty when each wanted term has fewer than three characters; all sections
    // are then looked through. The 1 gives the conditions below something to attach to.
    sql += "sections s JOIN documents d ON d.id = s.document WHERE 1";
  }
  // Every term is looked for in the text of the sections the index found (or of all of them).
  for (const TQueryTerm& term : Query.Terms()) {
    sql += " AND instr(s.folded, " + value(term.Text) + (term.Excluded ? ") = 0" : ") > 0");
  }
  // Ranked as BM25 ranks (without the terms' rarity, since every section found holds them all):
  // the more often a term occurs, the better, with diminishing returns, and the longer the
  // section, the less each occurrence weighs.
  std::string score;
  for (const std::u16string& term : wanted) {
    const std::string text = value(term);
    // Counts occurrences by the length lost when they are removed: "abcab" without "ab" is "c",
    // and (5 - 1) / 2 gives 2.
    const std::string frequency = "((length(s.folded) - length(replace(s.folded, " + text + ", ''))) / length(" + text + "))";
    if (!score.empty()) score += " + ";
    // In a section of 1000 characters one occurrence scores 1 / 2.2, about 0.45, and three score 3
    // / 4.2, about 0.71; in one of 3000 characters a single occurrence scores 1 / 4. The factor
    // 1.0 keeps the division from being done in integers.
    score += frequency + " * 1.0 / (" + frequency + " + 1.2 * (0.25 + 0.75 * length(s.folded) / " +
             std::to_string(AverageSectionCharacters) + ".0))";
  }
  // Path and line settle equal scores, so the order does not vary between runs. The last place is
  // kept for the limit, which is bound below as a number; SQLite takes -1 as no limit.
  sql += " ORDER BY " + score + " DESC, d.path, s.line LIMIT " + value(u"");
  SQLite::Statement query(db, sql);
  for (size_t i = 0; i + 1 < values.size(); ++i) query.bind(static_cast<int>(i + 1), values[i]);
  query.bind(static_cast<int>(values.size()), Limit == 0 ? int64_t{-1} : static_cast<int64_t>(Limit));
  TSearchResult result;
  result.Complete = IsComplete();
  while (query.executeStep()) {
    TSearchHit hit;
    hit.Path = query.getColumn(0).getString();
    hit.PageName = query.getColumn(1).getString();
    hit.Title = Utf8ToUtf16(query.getColumn(2).getString());
    hit.Heading = Utf8ToUtf16(query.getColumn(3).getString());
    hit.Line = query.getColumn(4).getInt();
    hit.EndLine = query.getColumn(5).getInt();
    // A heading with no text under it is its own snippet.
    const std::u16string shown = Utf8ToUtf16(query.getColumn(6).getString());
    hit.Snippet = MakeSnippet(shown.empty() ? hit.Heading : shown, wanted);
    result.Hits.push_back(std::move(hit));
  }
  return result;
}

}  // namespace pevrana::search
