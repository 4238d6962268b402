#include "shell/search/IndexFile.h"

#include <SQLiteCpp/SQLiteCpp.h>
#include <sqlite3.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace pevrana::search {

namespace {

// "PvIx": marks the database as a Pevrana search index.
constexpr int ApplicationId = 0x50764978;

// FNV-1a over the bytes of the path.
uint64_t HashOf(const std::string& Text) {
  uint64_t hash = 14695981039346656037ull;
  for (const unsigned char c : Text) {
    hash ^= c;
    hash *= 1099511628211ull;
  }
  return hash;
}

void RemoveIndexFiles(const std::filesystem::path& Path) {
  std::error_code ignored;
  for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
    std::filesystem::remove(Path.string() + suffix, ignored);
  }
}

const char* const Tables[] = {
    "CREATE TABLE meta(key TEXT PRIMARY KEY, value TEXT NOT NULL)",
    // One row per document of the folder, also for one that could not be read (Readable 0), so that
    // it is read again only once it changes.
    "CREATE TABLE documents(id INTEGER PRIMARY KEY, path TEXT NOT NULL UNIQUE, page TEXT NOT NULL,"
    " title TEXT NOT NULL, size INTEGER NOT NULL, mtime INTEGER NOT NULL, readable INTEGER NOT NULL)",
    // One row per heading section: its text as shown, and folded for search. The full-text index
    // of the folded text is kept by the index's writer, row by row (a trigger costs more than the
    // indexing itself).
    "CREATE TABLE sections(id INTEGER PRIMARY KEY, document INTEGER NOT NULL, heading TEXT NOT NULL,"
    " line INTEGER NOT NULL, end_line INTEGER NOT NULL, shown TEXT NOT NULL, folded TEXT NOT NULL)",
    "CREATE INDEX sections_of_document ON sections(document)",
    "CREATE VIRTUAL TABLE words USING fts5(folded, content='sections', content_rowid='id',"
    " tokenize='trigram case_sensitive 1', detail='none')",
};

}  // namespace

std::filesystem::path DefaultCacheFolder() {
  const char* cache = std::getenv("XDG_CACHE_HOME");
  if (cache != nullptr && cache[0] == '/') return std::filesystem::path(cache) / "Pevrana";
  const char* home = std::getenv("HOME");
  return std::filesystem::path(home != nullptr ? home : "/") / ".cache" / "Pevrana";
}

std::filesystem::path IndexFileOf(const std::filesystem::path& RealFolder, const std::filesystem::path& CacheFolder) {
  char name[40];
  std::snprintf(name, sizeof name, "%016llx.sqlite", static_cast<unsigned long long>(HashOf(RealFolder.string())));
  return CacheFolder / "search" / name;
}

TIndexFile::TIndexFile(const std::filesystem::path& RealFolder, const std::filesystem::path& CacheFolder,
                       int BusyMilliseconds)
    : FPath(IndexFileOf(RealFolder, CacheFolder)) {
  std::error_code error;
  std::filesystem::create_directories(FPath.parent_path(), error);
  if (error) {
    throw TIndexError("The search index cannot be kept in " + FPath.parent_path().string() + ": " + error.message());
  }
  for (int attempt = 0;; ++attempt) {
    try {
      Open(BusyMilliseconds);
      if (IsUsable(RealFolder.string())) return;
    } catch (const SQLite::Exception& failure) {
      // Locked by another process for longer than the wait: not a reason to throw the index away.
      if (failure.getErrorCode() == SQLITE_BUSY || failure.getErrorCode() == SQLITE_LOCKED || attempt > 0) {
        throw TIndexError("The search index " + FPath.string() + " cannot be opened: " + failure.what());
      }
    }
    if (attempt > 0) throw TIndexError("The search index " + FPath.string() + " cannot be made anew.");
    FDatabase.reset();
    RemoveIndexFiles(FPath);
    FDiscarded = true;
  }
}

TIndexFile::~TIndexFile() = default;

void TIndexFile::Open(int BusyMilliseconds) {
  FDatabase = std::make_unique<SQLite::Database>(FPath.string(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
  FDatabase->setBusyTimeout(BusyMilliseconds);
  FDatabase->exec("PRAGMA journal_mode=WAL");
  FDatabase->exec("PRAGMA synchronous=NORMAL");
}

bool TIndexFile::IsUsable(const std::string& RealFolder) {
  SQLite::Database& db = *FDatabase;
  const auto intPragma = [&db](const char* Name) { return db.execAndGet(std::string("PRAGMA ") + Name).getInt(); };
  if (intPragma("application_id") == 0 && intPragma("user_version") == 0) {
    SQLite::Transaction creating(db, SQLite::TransactionBehavior::IMMEDIATE);
    // Another process may have made the tables while this one waited.
    if (intPragma("user_version") == 0) {
      if (db.execAndGet("SELECT count(*) FROM sqlite_schema").getInt() != 0) return false;
      CreateTables(RealFolder);
    }
    creating.commit();
  }
  if (intPragma("application_id") != ApplicationId || intPragma("user_version") != SchemaVersion) return false;
  if (db.execAndGet("PRAGMA quick_check").getString() != "ok") return false;
  SQLite::Statement folder(db, "SELECT value FROM meta WHERE key = 'folder'");
  return folder.executeStep() && folder.getColumn(0).getString() == RealFolder;
}

void TIndexFile::CreateTables(const std::string& RealFolder) {
  SQLite::Database& db = *FDatabase;
  for (const char* table : Tables) db.exec(table);
  SQLite::Statement meta(db, "INSERT INTO meta(key, value) VALUES ('folder', ?), ('complete', '0')");
  meta.bind(1, RealFolder);
  meta.exec();
  db.exec("PRAGMA application_id=" + std::to_string(ApplicationId));
  db.exec("PRAGMA user_version=" + std::to_string(SchemaVersion));
}

}  // namespace pevrana::search
