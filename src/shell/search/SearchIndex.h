// The search index of a folder: its documents' text as the reader sees it, one row per heading
// section, kept current document by document, and the search over it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "document/Extensions.h"
#include "shell/search/IndexFile.h"
#include "shell/search/SearchQuery.h"
#include "shell/search/SearchSnippet.h"

namespace pevrana::search {

struct TIndexOptions {
  TExtensions Extensions;             // the forms of Markdown the converter follows
  std::filesystem::path CacheFolder;  // empty: DefaultCacheFolder()
  int BusyMilliseconds = 30000;       // how long to wait for another process writing the index
  std::uintmax_t MaxBytes = 0;        // the most the index may take on disk (0: what the disk has)
};

struct TUpdateResult {
  size_t Read = 0;      // documents read and indexed
  size_t Removed = 0;   // documents that were gone
  size_t Skipped = 0;   // binary or unreadable documents
  bool Complete = true; // every document of the folder is in the index
  bool Cancelled = false;
  std::string Problem;  // why the index could not be completed (a full disk), else empty
};

// Told how far an update has come (documents done of the documents to read); returns false to
// cancel it, keeping what is done.
using TUpdateProgress = std::function<bool(size_t Done, size_t Total)>;

struct TSearchHit {
  std::string Path;         // of the document, relative to the folder ("/" between names)
  std::string PageName;     // a PukiWiki site's page name, else empty
  std::u16string Title;     // the page name, else the document's title or first heading, else empty
  std::u16string Heading;   // the heading above the match; empty before the first heading
  int32_t Line = 1;         // the line the section starts on, from 1
  int32_t EndLine = 0;      // the line the next section starts on, 0 at the end of the document
  TSnippet Snippet;
};

struct TSearchResult {
  std::vector<TSearchHit> Hits;  // best first
  bool Complete = true;          // whether the index held every document when searched
};

class TSearchIndex {
 public:
  // Opens the index of Folder, making it anew when there is none or the one there cannot be
  // trusted. Raises TIndexError when the folder does not exist or the index cannot be kept.
  explicit TSearchIndex(const std::filesystem::path& Folder, TIndexOptions Options = {});
  ~TSearchIndex();
  TSearchIndex(const TSearchIndex&) = delete;
  TSearchIndex& operator=(const TSearchIndex&) = delete;

  // The folder's real path.
  const std::filesystem::path& Folder() const { return FFolder; }
  const std::filesystem::path& File() const { return FFile->Path(); }
  // Whether an index found was thrown away on opening and made anew.
  bool WasDiscarded() const { return FFile->WasDiscarded(); }

  // Brings the index up to the folder: reads the documents that are new or whose size or time
  // changed, forgets the ones gone. Progress, when given, may cancel.
  TUpdateResult Update(const TUpdateProgress& Progress = {});
  // Reads the one document File (relative to the folder) again after it was saved or created,
  // or forgets it when it is gone or is no document.
  TUpdateResult UpdateDocument(const std::string& File);
  // The document From is now To.
  TUpdateResult RenameDocument(const std::string& From, const std::string& To);

  // The sections that match Query, best first, at most Limit (0: all).
  TSearchResult Search(const TSearchQuery& Query, size_t Limit = 0);
  // Whether the last update read every document.
  bool IsComplete();

 private:
  // Reads and stores one document of the given size and time, unless the index has it with them
  // already and Again is false. Raises SQLite::Exception when the index cannot take it.
  void IndexDocument(const std::string& File, std::uintmax_t Size, int64_t Time, bool Again, TUpdateResult& Result);
  void ForgetDocument(const std::string& File);
  void ForgetSections(int64_t Document);
  void SetComplete(bool Complete);

  std::filesystem::path FFolder;
  TIndexOptions FOptions;
  std::unique_ptr<TIndexFile> FFile;
};

// The first line of Hit's section below its heading on which one of the Wanted terms (folded for
// search) occurs; the section's line when none does (the words are in the heading, or split by
// markup).
int32_t LineOfMatch(const std::filesystem::path& Folder, const TSearchHit& Hit, const std::vector<std::u16string>& Wanted);

}  // namespace pevrana::search
