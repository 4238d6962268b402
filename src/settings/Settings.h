// The per-user settings database: one key/value table in an SQLite file, read and written one key
// at a time with the value in its text encoding.
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

namespace SQLite {
class Database;
}

namespace pevrana {

// A settings database that cannot be opened, read or written. The message carries SQLite's own
// message and the path of the database file.
class TSettingsError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class TSettings {
 public:
  // Opens (and on first use creates) the database file, creating its folder and any missing
  // parent folders, and makes sure the settings table exists. The file is opened in SQLite's
  // normal locking mode so that several running viewers can share it. A file that is not a
  // database, is damaged or cannot be written raises TSettingsError and is left as it is.
  explicit TSettings(const std::string& DatabaseFile);
  virtual ~TSettings();
  TSettings(const TSettings&) = delete;
  TSettings& operator=(const TSettings&) = delete;

  // The per-user configuration folder ($XDG_CONFIG_HOME, else ~/.config), then Vendor, then
  // Application, joined by "/", without a trailing separator.
  static std::string GetSettingsDirectory(const std::string& Vendor, const std::string& Application);
  static std::string GetSqlForTableCreate();

  const std::string& DatabaseFile() const { return FDatabaseFile; }

  std::string GetString(const std::string& Key, const std::string& Default) const;
  int32_t GetInteger(const std::string& Key, int32_t Default) const;
  bool GetBoolean(const std::string& Key, bool Default) const;

  // A value equal to the stored text is not written again.
  void SetString(const std::string& Key, const std::string& Value);
  void SetInteger(const std::string& Key, int32_t Value);
  void SetBoolean(const std::string& Key, bool Value);

  // The text encodings of integers and booleans.
  static bool TryDecodeInteger(const std::string& Text, int32_t& Value);
  static bool TryDecodeBoolean(const std::string& Text, bool& Value);
  static std::string EncodeBoolean(bool Value) { return Value ? "-1" : "0"; }

 protected:
  [[noreturn]] void RaiseError(const std::exception& Error) const;

 private:
  std::string FDatabaseFile;
  std::unique_ptr<SQLite::Database> FConnection;
};

}  // namespace pevrana
