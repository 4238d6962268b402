/*
 * Finds the JSON files directly in a folder and loads them into a table keyed by the plug-in's
 * name in lower case. LoadPluginFolder follows the sorted order of ListPluginFiles, so of two
 * plug-ins with the same name the one from the earlier file stays. A listing that fails throws
 * instead of giving a partial result.
 */
#include "plugins/PluginFolder.h"

#include <algorithm>

#include "text/Unicode.h"

namespace pevrana {

namespace {

namespace fs = std::filesystem;

char AsciiUpperChar(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

bool HasJsonExtension(const std::string& name) {
  static constexpr std::string_view kExtension = ".JSON";
  if (name.size() < kExtension.size()) return false;
  const std::string_view tail = std::string_view(name).substr(name.size() - kExtension.size());
  return std::equal(tail.begin(), tail.end(), kExtension.begin(),
                    [](char a, char b) { return AsciiUpperChar(a) == b; });
}

bool NameBefore(const fs::path& left, const fs::path& right) {
  const std::string a = left.filename().string();
  const std::string b = right.filename().string();
  const auto upperLess = [](char x, char y) {
    // Compared as unsigned, so bytes above 0x7F sort after ASCII whether or not char is signed.
    return static_cast<unsigned char>(AsciiUpperChar(x)) <
           static_cast<unsigned char>(AsciiUpperChar(y));
  };
  if (std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), upperLess)) return true;
  if (std::lexicographical_compare(b.begin(), b.end(), a.begin(), a.end(), upperLess)) return false;
  // Names equal but for case are ordered by their bytes, "A.json" before "a.json", so the order
  // does not depend on the directory listing.
  return a < b;
}

[[noreturn]] void ListingFailed(const fs::path& folder, const std::error_code& error) {
  throw EPluginFolderError("Cannot list the plug-in folder \"" + folder.string() +
                           "\": " + error.message() + ".");
}

}  // namespace

std::vector<fs::path> ListPluginFiles(const fs::path& Folder) {
  std::vector<fs::path> files;
  std::error_code error;
  fs::directory_iterator it(Folder, error);
  if (error) ListingFailed(Folder, error);
  for (; it != fs::directory_iterator(); it.increment(error)) {
    if (error) ListingFailed(Folder, error);
    if (!HasJsonExtension(it->path().filename().string())) continue;
    std::error_code statusError;
    // A failed status query gives false, so the entry stays in the list.
    if (it->is_directory(statusError)) continue;
    files.push_back(it->path());
  }
  // A failed increment makes the iterator equal to the end and leaves the loop; this check tells
  // that from a normal end.
  if (error) ListingFailed(Folder, error);
  std::sort(files.begin(), files.end(), NameBefore);
  return files;
}

TWikiPluginTable LoadPluginFolder(const fs::path& Folder) {
  TWikiPluginTable table;
  for (const fs::path& file : ListPluginFiles(Folder)) {
    auto plugin = std::make_unique<TWikiPlugin>();
    plugin->LoadFromFile(file);
    std::u16string key = AsciiLower(plugin->Name());
    // try_emplace leaves the plug-in alone when the name is taken; it is freed here.
    table.try_emplace(std::move(key), std::move(plugin));
  }
  return table;
}

}  // namespace pevrana
