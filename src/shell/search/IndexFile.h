// The file that holds a folder's search index: where it lives, and opening it so that only an
// index of this version, of this folder and in good order is ever used.
#pragma once

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

namespace SQLite {
class Database;
}

namespace pevrana::search {

// The index cannot be opened or written; the message says why, in words.
class TIndexError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// $XDG_CACHE_HOME/Pevrana, or ~/.cache/Pevrana when the variable is not set.
std::filesystem::path DefaultCacheFolder();

// The index file of the folder whose real path is RealFolder, in CacheFolder: its name is made
// from a hash of the path, so that nothing is written into the folder itself.
std::filesystem::path IndexFileOf(const std::filesystem::path& RealFolder, const std::filesystem::path& CacheFolder);

// The index of a folder, opened. A file that is not a database, is damaged, belongs to another
// program, another version of the index or another folder is thrown away and made anew. The
// database takes turns with other processes that open the same index (write-ahead log, waiting
// up to BusyMilliseconds for the one writing).
class TIndexFile {
 public:
  // The version of the tables; an index written with another is made anew.
  static constexpr int SchemaVersion = 1;

  TIndexFile(const std::filesystem::path& RealFolder, const std::filesystem::path& CacheFolder, int BusyMilliseconds);
  ~TIndexFile();
  TIndexFile(const TIndexFile&) = delete;
  TIndexFile& operator=(const TIndexFile&) = delete;

  SQLite::Database& Database() { return *FDatabase; }
  const std::filesystem::path& Path() const { return FPath; }
  // Whether an index found was thrown away on opening.
  bool WasDiscarded() const { return FDiscarded; }

 private:
  // Whether the open database is an index of RealFolder, of this version and in good order; an
  // empty database is given the tables.
  bool IsUsable(const std::string& RealFolder);
  void Open(int BusyMilliseconds);
  void CreateTables(const std::string& RealFolder);

  std::filesystem::path FPath;
  std::unique_ptr<SQLite::Database> FDatabase;
  bool FDiscarded = false;
};

}  // namespace pevrana::search
