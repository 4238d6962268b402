/*
 * Finds the language files of a folder, loads one as lines and answers key lookups from those
 * lines. The constructor builds the sorted list from file names alone, without opening a file.
 * Load picks an entry and hands it to UseFile, which replaces the id and the captions. GetValue
 * searches the loaded lines anew on each call.
 */
#include "resources/Language.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "resources/CaseFold.h"
#include "text/Pattern.h"
#include "text/Utf.h"

namespace pevrana {

namespace {

namespace fs = std::filesystem;

// The wildcard "*_*.txt": an underscore somewhere before the extension ".txt" (any letter case).
bool IsLanguageFileName(const std::string& name) {
  constexpr std::string_view extension = ".txt";
  // A name shorter than the extension would make the subtraction below wrap.
  if (name.size() < extension.size() + 1) return false;
  const std::string_view stem = std::string_view(name).substr(0, name.size() - extension.size());
  return EqualsIgnoringAsciiCase(std::string_view(name).substr(stem.size()), extension) &&
         stem.find('_') != std::string_view::npos;
}

// An id without "-" is its own base, since substr takes npos as the whole text.
std::string BaseLanguage(const std::string& id) { return id.substr(0, id.find('-')); }

// The lines of the file as UTF-8 (invalid sequences replaced), the mark skipped, split at CR LF,
// CR or LF; a line end at the very end gives no further empty line.
std::vector<std::string> ReadLines(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw fs::filesystem_error("cannot read the language file", path, std::error_code(errno, std::generic_category()));
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) throw fs::filesystem_error("cannot read the language file", path, std::make_error_code(std::errc::io_error));
  if (bytes.starts_with("\xEF\xBB\xBF")) bytes.erase(0, 3);
  const std::string text = Utf16ToUtf8(Utf8ToUtf16(bytes));
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find_first_of("\r\n", start);
    if (end == std::string::npos) {
      lines.push_back(text.substr(start));
      break;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1);
  }
  return lines;
}

}  // namespace

TLanguageFile::TLanguageFile(const std::string& Path) : FName(fs::path(Path).filename().string()), FPath(Path) {
  // The lazy first group ends at the first underscore that fits: "zh_TW_x.txt" gives "zh" and
  // "TW_x". The name "_x.txt" passes the folder filter but not this pattern, so it is listed with
  // an empty id.
  static const Pattern fileName(u"^(.+?)_(.+)\\.txt$", Pattern::CaseInsensitive);
  const std::u16string name = Utf8ToUtf16(FName);
  Match match;
  if (fileName.Find(name, 0, match)) {
    FId = Utf16ToUtf8(match.Group(1));
    FCaption = Utf16ToUtf8(match.Group(2));
  }
}

TLanguage::TLanguage(const std::string& Folder) : FFolder(Folder) {
  for (const auto& entry : fs::directory_iterator(Folder)) {
    // An entry whose type cannot be read counts as no regular file and is skipped, instead of
    // ending the listing with an exception.
    std::error_code ignored;
    if (!entry.is_regular_file(ignored) || !IsLanguageFileName(entry.path().filename().string())) continue;
    FFiles.push_back(std::make_unique<TLanguageFile>(entry.path().string()));
  }
  std::stable_sort(FFiles.begin(), FFiles.end(), [](const auto& a, const auto& b) {
    return std::lexicographical_compare(a->Id().begin(), a->Id().end(), b->Id().begin(), b->Id().end(),
                                        [](char x, char y) { return AsciiLowerChar(x) < AsciiLowerChar(y); });
  });
}

void TLanguage::Load(const std::string& Id) {
  const TLanguageFile* fallback = nullptr;
  for (const auto& file : FFiles) {
    // The search goes on after a fallback is found, because an exact id may still follow. With
    // en-GB and en-US listed, "en-US" passes en-GB and loads its own file, while "en-AU" ends with
    // en-GB.
    if (fallback == nullptr && EqualsIgnoringAsciiCase(BaseLanguage(file->Id()), BaseLanguage(Id))) {
      fallback = file.get();
    }
    if (EqualsIgnoringAsciiCase(file->Id(), Id)) {
      UseFile(*file);
      return;
    }
  }
  if (fallback != nullptr) UseFile(*fallback);
}

void TLanguage::UseFile(const TLanguageFile& File) {
  // Reading comes before either field is set, as ReadLines can throw and the id must keep matching
  // the captions.
  std::vector<std::string> captions = ReadLines(File.Path());
  FCurrentId = File.Id();
  FCaptions = std::move(captions);
}

std::string TLanguage::GetValue(const std::string& Key) const {
  const std::u16string key = FoldCase(Key);
  for (const std::string& line : FCaptions) {
    // Only the first "=" separates, so "a=b=c" gives key "a" the text "b=c". Blanks around it are
    // kept.
    const size_t separator = line.find('=');
    if (separator == std::string::npos) continue;
    const std::string_view name = std::string_view(line).substr(0, separator);
    if (name == Key || FoldCase(name) == key) return line.substr(separator + 1);
  }
  return "";
}

}  // namespace pevrana
