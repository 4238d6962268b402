// Finding the line of a search hit in its document's source.
#include <fstream>

#include "shell/DocumentReader.h"
#include "shell/search/SearchIndex.h"
#include "text/SearchFold.h"
#include "text/Utf.h"

namespace pevrana::search {

namespace {

// Documents up to this size are decoded whole (in the encoding detected); longer ones are read a
// line at a time as UTF-8.
constexpr std::uintmax_t WholeDocumentBytes = std::uintmax_t{8} << 20;

bool HasTerm(std::u16string_view Line, const std::vector<std::u16string>& Wanted) {
  const std::u16string folded = FoldForSearch(Line);
  for (const std::u16string& term : Wanted) {
    if (folded.find(term) != std::u16string::npos) return true;
  }
  return false;
}

}  // namespace

int32_t LineOfMatch(const std::filesystem::path& Folder, const TSearchHit& Hit, const std::vector<std::u16string>& Wanted) {
  const std::filesystem::path path = Folder / Hit.Path;
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(path, error);
  if (error) return Hit.Line;
  const auto within = [&Hit](int32_t Line) { return Hit.EndLine == 0 || Line < Hit.EndLine; };
  // The text under the heading is where the snippet comes from; the heading's line is the answer
  // when the words are in the heading alone.
  const int32_t first = Hit.Heading.empty() ? Hit.Line : Hit.Line + 1;
  try {
    if (size <= WholeDocumentBytes) {
      const std::u16string text = ReadDocumentText(path.string()).Text;
      int32_t line = 1;
      for (size_t start = 0; start <= text.size() && within(line); ++line) {
        size_t end = text.find(u'\n', start);
        if (end == std::u16string::npos) end = text.size();
        if (line >= first && HasTerm(std::u16string_view(text).substr(start, end - start), Wanted)) return line;
        start = end + 1;
      }
      return Hit.Line;
    }
    std::ifstream in(path, std::ios::binary);
    std::string bytes;
    for (int32_t line = 1; std::getline(in, bytes) && within(line); ++line) {
      if (line >= first && HasTerm(Utf8ToUtf16(bytes), Wanted)) return line;
    }
  } catch (const std::exception&) {
    // The document changed or went since it was indexed: the section's line is all there is.
  }
  return Hit.Line;
}

}  // namespace pevrana::search
