// Choosing the notation of a document from its file name.
#include "shell/DocumentNotation.h"

#include <array>
#include <cctype>
#include <string>

namespace pevrana {

namespace {

struct TExtension {
  std::string_view Name;  // with its full stop, in lower case
  TNotation Notation;
};

constexpr std::array<TExtension, 6> NotationExtensions = {{
    {".md", TNotation::Markdown},
    {".markdown", TNotation::Markdown},
    {".mkd", TNotation::Markdown},
    {".mdown", TNotation::Markdown},
    {".pukiwiki", TNotation::Pukiwiki},
    {".pwiki", TNotation::Pukiwiki},
}};

// The last extension of the file name in Path, in lower case; empty when the name has none.
std::string ExtensionOf(std::string_view Path) {
  const size_t slash = Path.rfind('/');
  const std::string_view name = slash == std::string_view::npos ? Path : Path.substr(slash + 1);
  const size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) return {};
  std::string extension(name.substr(dot));
  for (char& ch : extension) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return extension;
}

}  // namespace

std::optional<TNotation> NotationOfName(std::string_view Path) {
  const std::string extension = ExtensionOf(Path);
  for (const TExtension& known : NotationExtensions) {
    if (extension == known.Name) return known.Notation;
  }
  return std::nullopt;
}

TNotation NotationForFile(const std::string& Path, const std::map<std::string, TNotation>& Remembered,
                          TNotation Stored) {
  if (const auto named = NotationOfName(Path)) return *named;
  const auto chosen = Remembered.find(Path);
  return chosen == Remembered.end() ? Stored : chosen->second;
}

}  // namespace pevrana
