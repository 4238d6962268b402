#include "shell/search/DocumentSections.h"

#include <filesystem>
#include <fstream>
#include <memory>

#include "document/WikiConverter.h"
#include "shell/ConverterFactory.h"
#include "shell/DocumentReader.h"
#include "text/Utf.h"

namespace pevrana::search {

namespace {

// A section's text beyond this many code units goes on in a further part.
constexpr size_t SectionPartUnits = size_t{1} << 20;
// Documents up to this size are converted whole; longer ones a stretch at a time.
constexpr std::uintmax_t WholeDocumentBytes = std::uintmax_t{8} << 20;
// A stretch ends at the first heading after this many bytes, or at an empty line after
// StretchBytesWithoutHeading, or at any line end after StretchBytesAtMost.
constexpr size_t StretchBytes = size_t{2} << 20;
constexpr size_t StretchBytesWithoutHeading = size_t{6} << 20;
constexpr size_t StretchBytesAtMost = size_t{12} << 20;

// Gathers the blocks of one document into sections.
class TSectionGatherer {
 public:
  TSectionGatherer(TNotation Notation, const TExtensions& Extensions, const std::function<void(TSection&&)>& Take)
      : FConverter(CreateConverter(Notation)), FTake(Take) {
    FConverter->SetGiveIdToHeader(true);
    FConverter->SetExtensions(Extensions);
  }

  // Converts one stretch of the document that starts on line FirstLine (from 0).
  void Convert(std::u16string_view Text, int32_t FirstLine) {
    const TShownTextRules rules = FConverter->ShownTextRules();
    FConverter->VisitBlocks(Text, [&](const TWikiNode& Block, const THeaderItem* Heading) {
      if (Heading != nullptr) {
        StartSection(Heading->ShownText, FirstLine + Heading->Line + 1);
        if (FTitle.empty()) FTitle = Heading->ShownText;
        return;
      }
      const std::u16string text = ShownBlockText(Block, rules);
      if (text.empty()) return;
      if (!FSection.Text.empty()) FSection.Text.push_back(u' ');
      FSection.Text += text;
      if (FSection.Text.size() >= SectionPartUnits) {
        TSection next{FSection.Heading, FSection.Line, 0, {}};
        FSection.EndLine = FSection.Line;
        FTake(std::move(FSection));
        FSection = std::move(next);
        FSectionHandedOn = true;
      }
    });
    if (FDocumentTitle.empty()) FDocumentTitle = FConverter->DocumentTitle();
  }

  TDocumentText Finish() {
    StartSection({}, 0);
    return {FDocumentTitle.empty() ? FTitle : FDocumentTitle};
  }

 private:
  void StartSection(const std::u16string& Heading, int32_t Line) {
    // A heading with no text under it is still found by its words.
    if ((!FSection.Text.empty() || !FSection.Heading.empty()) && !(FSection.Text.empty() && FSectionHandedOn)) {
      FSection.EndLine = Line;
      FTake(std::move(FSection));
    }
    FSection = TSection{Heading, Line, 0, {}};
    FSectionHandedOn = false;
  }

  std::unique_ptr<TWikiConverter> FConverter;
  std::function<void(TSection&&)> FTake;
  TSection FSection;
  bool FSectionHandedOn = false;
  std::u16string FTitle;
  std::u16string FDocumentTitle;
};

bool StartsHeading(std::string_view Line, TNotation Notation) {
  return !Line.empty() && Line[0] == (Notation == TNotation::Pukiwiki ? '*' : '#');
}

bool StartsFence(std::string_view Line) {
  const size_t start = Line.find_first_not_of(' ');
  if (start == std::string_view::npos || start > 3) return false;
  return Line.compare(start, 3, "```") == 0 || Line.compare(start, 3, "~~~") == 0;
}

bool IsBlank(std::string_view Line) { return Line.find_first_not_of(" \t\r\n") == std::string_view::npos; }

// Converts a long UTF-8 document a stretch at a time: the stretches end before a heading line
// outside a fenced block where one comes soon enough. False, with nothing handed on, when the
// document's first stretch is not UTF-8 (it is then read whole, in the encoding detected); a
// later stretch that is not has its stray bytes replaced.
bool ConvertByStretches(const std::string& Path, TNotation Notation, TSectionGatherer& Gatherer) {
  std::ifstream in(Path, std::ios::binary);
  if (!in) return false;
  std::string stretch;
  std::string line;
  int32_t firstLine = 0;
  int32_t lines = 0;
  bool inFence = false;
  bool first = true;
  std::u16string text;
  auto convert = [&]() {
    text.clear();
    if (!AppendWellFormedUtf8(stretch, text)) {
      if (firstLine == 0) return false;
      text = Utf8ToUtf16(stretch);
    }
    Gatherer.Convert(text, firstLine);
    firstLine += lines;
    lines = 0;
    stretch.clear();
    return true;
  };
  while (std::getline(in, line)) {
    if (first) {
      first = false;
      // Text in UTF-16, or anything with NUL bytes, is read whole (and refused when binary).
      if (line.find('\0') != std::string::npos) return false;
      if (line.rfind("\xEF\xBB\xBF", 0) == 0) line.erase(0, 3);
    }
    const bool cut = !inFence && ((stretch.size() >= StretchBytes && StartsHeading(line, Notation)) ||
                                  (stretch.size() >= StretchBytesWithoutHeading && IsBlank(line)));
    if ((cut || stretch.size() >= StretchBytesAtMost) && !convert()) return false;
    if (StartsFence(line)) inFence = !inFence;
    stretch += line;
    if (!in.eof()) stretch.push_back('\n');
    ++lines;
  }
  if (!in.eof()) throw TFileReadError("The document " + Path + " could not be read to its end.");
  return convert();
}

}  // namespace

TDocumentText ReadSections(const std::string& Path, TNotation Notation, const TExtensions& Extensions,
                           const std::function<void(TSection&&)>& Take) {
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(Path, error);
  if (!error && size > WholeDocumentBytes) {
    TSectionGatherer gatherer(Notation, Extensions, Take);
    if (ConvertByStretches(Path, Notation, gatherer)) return gatherer.Finish();
  }
  std::u16string text = ReadDocumentText(Path).Text;
  TSectionGatherer gatherer(Notation, Extensions, Take);
  gatherer.Convert(text, 0);
  return gatherer.Finish();
}

}  // namespace pevrana::search
