// Document file names.
#include "shell/folder/DocumentNames.h"

#include <array>

namespace pevrana {

namespace {

// Decides by name alone which entries count as documents and which a folder's tree omits. The
// order matters: lookups try these endings from first to last, so ".md" wins over ".txt".
constexpr std::array<std::string_view, 7> Endings{".md", ".markdown", ".mkd", ".mdown", ".pukiwiki", ".pwiki", ".txt"};

bool EndsWithIgnoringCase(std::string_view name, std::string_view ending) {
  // A name that is nothing but an ending, such as ".md", is no document.
  if (name.size() <= ending.size()) return false;
  const std::string_view tail = name.substr(name.size() - ending.size());
  for (size_t i = 0; i < tail.size(); ++i) {
    char c = tail[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    // Only the name is lowered, so the endings must be listed in lower case.
    if (c != ending[i]) return false;
  }
  return true;
}

}  // namespace

std::span<const std::string_view> DocumentEndings() { return Endings; }

size_t DocumentEndingLength(std::string_view FileName) {
  for (const std::string_view ending : Endings) {
    if (EndsWithIgnoringCase(FileName, ending)) return ending.size();
  }
  return 0;
}

bool IsDocumentName(std::string_view FileName) { return DocumentEndingLength(FileName) != 0; }

bool IsLeftOut(std::string_view EntryName) { return EntryName.starts_with('.') || EntryName == "node_modules"; }

}  // namespace pevrana
