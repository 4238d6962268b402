/*
 * Keeps the viewer's settings as text rows of one SQLite table. The constructor opens the file and
 * creates the table, so the accessors can rely on both. The integer and boolean accessors only
 * translate between their type and text; GetString and SetString do the reading and writing of
 * rows. An SQLite failure leaves as a TSettingsError that names the file, while stored text that
 * does not decode quietly gives the caller's default.
 */
#include "settings/Settings.h"

#include <pwd.h>
#include <sqlite3.h>
#include <unistd.h>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <cstdlib>
#include <filesystem>
#include <limits>
#include <vector>

namespace pevrana {

namespace {

// How long a statement waits for another viewer that holds the file's lock.
constexpr int BusyTimeoutMs = 10000;

// A non-empty HOME wins over the user database, which is asked for the real user id only when HOME
// is unset or empty. The result is empty when neither names a folder.
std::string HomeDirectory() {
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] != '\0') return home;
  long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  // sysconf gives -1 when the system sets no limit, hence the fallback size. The strings of the
  // found entry lie in this buffer, so pw_dir must be copied into the result before the function
  // ends.
  std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
  passwd entry{};
  passwd* found = nullptr;
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
      found->pw_dir != nullptr) {
    return found->pw_dir;
  }
  return "";
}

// The size test keeps the root folder: "/a//" becomes "/a", but "//" becomes "/" and not an empty
// path.
std::string WithoutTrailingSeparators(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

bool EqualsIgnoringAsciiCase(const std::string& a, const char* b) {
  size_t i = 0;
  for (; i < a.size() && b[i] != '\0'; ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return i == a.size() && b[i] == '\0';
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

TSettings::TSettings(const std::string& DatabaseFile) : FDatabaseFile(DatabaseFile) {
  try {
    std::filesystem::path folder = std::filesystem::path(DatabaseFile).parent_path();
    // A bare file name has no parent path, so there is no folder to create.
    if (!folder.empty()) std::filesystem::create_directories(folder);
    FConnection = std::make_unique<SQLite::Database>(DatabaseFile, SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE,
                                                     BusyTimeoutMs);
    // SQLite quietly falls back to reading when the file cannot be written; the viewer could then
    // not keep its settings, so say so now.
    if (sqlite3_db_readonly(FConnection->getHandle(), "main") == 1) {
      throw TSettingsError(std::string(sqlite3_errstr(SQLITE_READONLY)) + " [" + FDatabaseFile + "]");
    }
    FConnection->exec("PRAGMA locking_mode = NORMAL;");
    FConnection->exec(GetSqlForTableCreate());
  } catch (const TSettingsError&) {
    // This error already carries the path of the file. Without this clause the handler below would
    // catch it too and append the path a second time.
    throw;
  } catch (const std::exception& error) {
    RaiseError(error);
  }
}

// Defined here because the header only forward-declares SQLite::Database, and the unique_ptr needs
// the complete type to delete it.
TSettings::~TSettings() = default;

void TSettings::RaiseError(const std::exception& Error) const {
  throw TSettingsError(std::string(Error.what()) + " [" + FDatabaseFile + "]");
}

std::string TSettings::GetSettingsDirectory(const std::string& Vendor, const std::string& Application) {
  std::string base;
  const char* configHome = std::getenv("XDG_CONFIG_HOME");
  // A relative XDG_CONFIG_HOME is ignored like an unset one, so the result does not come to depend
  // on the current folder.
  if (configHome != nullptr && configHome[0] == '/') {
    base = configHome;
  } else {
    base = HomeDirectory() + "/.config";
  }
  base = WithoutTrailingSeparators(base);
  // With "/" as the base, the joined path would start with "//"; an empty base gives
  // "/Vendor/Application".
  if (base == "/") base.clear();
  return base + "/" + Vendor + "/" + Application;
}

std::string TSettings::GetSqlForTableCreate() {
  return "CREATE TABLE IF NOT EXISTS settings (key TEXT PRIMARY KEY, value TEXT NOT NULL, created_at TIMESTAMP "
         "NOT NULL DEFAULT CURRENT_TIMESTAMP, updated_at TIMESTAMP NOT NULL DEFAULT CURRENT_TIMESTAMP);";
}

std::string TSettings::GetString(const std::string& Key, const std::string& Default) const {
  std::string result = Default;
  try {
    SQLite::Statement query(*FConnection, "SELECT value FROM settings WHERE key = :Key;");
    query.bind(":Key", Key);
    if (query.executeStep()) result = query.getColumn(0).getString();
  } catch (const SQLite::Exception& error) {
    RaiseError(error);
  }
  return result;
}

int32_t TSettings::GetInteger(const std::string& Key, int32_t Default) const {
  int32_t value = 0;
  // A missing key yields the default's own text, which decodes back to Default. Malformed or
  // out-of-range text takes the other branch to the same value.
  return TryDecodeInteger(GetString(Key, std::to_string(Default)), value) ? value : Default;
}

bool TSettings::GetBoolean(const std::string& Key, bool Default) const {
  bool value = false;
  return TryDecodeBoolean(GetString(Key, EncodeBoolean(Default)), value) ? value : Default;
}

void TSettings::SetString(const std::string& Key, const std::string& Value) {
  if (GetString(Key, "") == Value) return;
  try {
    // The first write of a key inserts its row; later ones change that row in place, so created_at
    // keeps the time of the first write.
    SQLite::Statement query(*FConnection,
                            "INSERT INTO settings (key, value) values (:Key, :Value) ON CONFLICT(key) DO UPDATE SET "
                            "value = :Value, updated_at = CURRENT_TIMESTAMP");
    query.bind(":Value", Value);
    query.bind(":Key", Key);
    query.exec();
  } catch (const SQLite::Exception& error) {
    RaiseError(error);
  }
}

void TSettings::SetInteger(const std::string& Key, int32_t Value) { SetString(Key, std::to_string(Value)); }

void TSettings::SetBoolean(const std::string& Key, bool Value) { SetString(Key, EncodeBoolean(Value)); }

// Accepts an optional sign and decimal digits, nothing else: blanks, an empty text or a lone sign
// fail. Value is assigned only on success.
bool TSettings::TryDecodeInteger(const std::string& Text, int32_t& Value) {
  size_t i = 0;
  bool negative = false;
  if (i < Text.size() && (Text[i] == '-' || Text[i] == '+')) negative = Text[i++] == '-';
  if (i == Text.size()) return false;
  int64_t magnitude = 0;
  for (; i < Text.size(); ++i) {
    if (!IsDigit(Text[i])) return false;
    magnitude = magnitude * 10 + (Text[i] - '0');
    // The bound is one above the largest int32_t so that "-2147483648" passes; "2147483648" passes
    // here as well and is refused by the signed check after the loop. Testing after each digit
    // also keeps the 64-bit magnitude from overflowing on long input.
    if (magnitude > int64_t{std::numeric_limits<int32_t>::max()} + 1) return false;
  }
  int64_t signedValue = negative ? -magnitude : magnitude;
  if (signedValue > std::numeric_limits<int32_t>::max()) return false;
  Value = static_cast<int32_t>(signedValue);
  return true;
}

bool TSettings::TryDecodeBoolean(const std::string& Text, bool& Value) {
  // A decimal number, with an optional fraction and exponent, is true when it is not zero.
  size_t i = 0;
  if (i < Text.size() && (Text[i] == '-' || Text[i] == '+')) ++i;
  size_t digits = 0;
  bool nonZero = false;
  for (; i < Text.size() && IsDigit(Text[i]); ++i, ++digits) nonZero = nonZero || Text[i] != '0';
  if (i < Text.size() && Text[i] == '.') {
    for (++i; i < Text.size() && IsDigit(Text[i]); ++i, ++digits) nonZero = nonZero || Text[i] != '0';
  }
  // Digits on both sides of the point are counted together, so ".5" and "5." are numbers and "."
  // is not.
  bool isNumber = digits > 0;
  if (isNumber && i < Text.size() && (Text[i] == 'e' || Text[i] == 'E')) {
    ++i;
    if (i < Text.size() && (Text[i] == '-' || Text[i] == '+')) ++i;
    size_t exponentDigits = 0;
    for (; i < Text.size() && IsDigit(Text[i]); ++i) ++exponentDigits;
    // An exponent needs digits of its own, so "1e" is no number. Its size is ignored, since it
    // cannot turn a zero into something else: "0e5" is false and "1e-9" true.
    isNumber = exponentDigits > 0;
  }
  if (isNumber && i == Text.size()) {
    Value = nonZero;
    return true;
  }
  if (EqualsIgnoringAsciiCase(Text, "true")) {
    Value = true;
    return true;
  }
  if (EqualsIgnoringAsciiCase(Text, "false")) {
    Value = false;
    return true;
  }
  return false;
}

}  // namespace pevrana
