// Language files: one file per language in the language folder, named id_Display name.txt, each
// line a key, "=" and the text of that key.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace pevrana {

class TLanguageFile {
 public:
  // Takes the id (before the first underscore) and the display name (up to the ".txt") from the
  // file name of Path; both stay empty when the name does not have that form.
  explicit TLanguageFile(const std::string& Path);

  const std::string& Caption() const { return FCaption; }
  void SetCaption(const std::string& Value) { FCaption = Value; }
  const std::string& Id() const { return FId; }
  void SetId(const std::string& Value) { FId = Value; }
  const std::string& Name() const { return FName; }
  void SetName(const std::string& Value) { FName = Value; }
  const std::string& Path() const { return FPath; }
  void SetPath(const std::string& Value) { FPath = Value; }

 private:
  std::string FCaption;
  std::string FId;
  std::string FName;
  std::string FPath;
};

class TLanguage {
 public:
  // Lists the files "*_*.txt" directly in Folder, sorted by id (ASCII letter case ignored). A
  // folder that cannot be listed raises std::filesystem::filesystem_error.
  explicit TLanguage(const std::string& Folder);

  // Loads the file whose id equals Id, else the first file of the same base language (the part
  // before "-"); when none fits nothing changes. A file that cannot be read raises
  // std::filesystem::filesystem_error and also leaves the loaded language as it was.
  void Load(const std::string& Id);

  const std::string& CurrentId() const { return FCurrentId; }
  const std::vector<std::unique_ptr<TLanguageFile>>& Files() const { return FFiles; }

  // The text of Key (letter case ignored, the first line of that key counts) in UTF-8; the empty
  // text when the key is missing or nothing is loaded.
  std::string Values(const std::string& Key) const { return GetValue(Key); }
  std::string operator[](const std::string& Key) const { return GetValue(Key); }

 private:
  std::string GetValue(const std::string& Key) const;
  void UseFile(const TLanguageFile& File);

  std::vector<std::string> FCaptions;
  std::string FCurrentId;
  std::vector<std::unique_ptr<TLanguageFile>> FFiles;
  std::string FFolder;
};

}  // namespace pevrana
