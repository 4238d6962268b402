// The state of one run of the block pass over one text (each block quote and list item gets its
// own), and small line helpers the block pass files share.
#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "markdown/MarkdownConverter.h"
#include "text/Lines.h"
#include "text/Pattern.h"

#include <forward_list>

namespace pevrana {

namespace markdown {

// Whether Line starts right after Before and the one line break that follows it in the document
// (both view the same text).
inline bool FollowsLineBreak(std::u16string_view before, std::u16string_view line) {
  const char16_t* end = before.data() + before.size();
  if (line.data() == end + 1) return *end == u'\n' || *end == u'\r';
  return line.data() == end + 2 && end[0] == u'\r' && end[1] == u'\n';
}

// Lines of a block: views into the text being parsed, or into copies kept here for lines that
// were rewritten (tabs expanded, two lines joined).
struct TLineViews {
  std::vector<std::u16string_view> Views;
  std::forward_list<std::u16string> Copies;

  void Clear() {
    Views.clear();
    Copies.clear();
  }
  void Add(std::u16string_view line, bool copy) {
    if (copy)
      AddCopy(line);
    else
      Views.push_back(line);
  }
  // Out of line: adding a view stays small where it is inlined.
  void AddCopy(std::u16string_view line);
  // Keeps a copy of Line, without adding it to Views; returns the copy.
  std::u16string_view Keep(std::u16string_view line);
};

// The text of a list item, built line by line as AppendLine would build it, kept as its lines.
struct TItemLines {
  TLineViews Lines;
  // The length of the text: the lines joined by CR LF.
  size_t TextSize = 0;

  void Append(std::u16string_view line, bool copy) {
    // A line appended to an empty text is the whole text.
    if (TextSize == 0)
      Lines.Clear();
    else
      TextSize += 2;
    TextSize += line.size();
    Lines.Add(line, copy);
  }
  bool Empty() const { return TextSize == 0; }
  // Whether the text ends with a line break.
  bool EndsWithEmptyLine() const { return !Empty() && Lines.Views.back().empty(); }
};

}  // namespace markdown

// The last search for the closing delimiter of a link title in one definition text: from Start
// the first unescaped closing delimiter is Found (nullptr when the text has none).
struct TMarkdownConverter::TTitleScan {
  const char16_t* TextEnd = nullptr;
  const char16_t* Start = nullptr;
  const char16_t* Found = nullptr;
};

struct TMarkdownConverter::TBlockState {
  explicit TBlockState(TWikiNode& parent) : Parent(parent) {}

  TWikiNode& Parent;
  // The text being parsed and its lines (views into Source, without their line breaks).
  std::u16string Source;
  std::vector<std::u16string_view> Lines;
  size_t LineIndex = 0;
  // How many lines of the text were dropped from the front of Lines (see DropParsedLines).
  size_t DroppedLines = 0;
  // Whether every line is known to hold no line-end character and no unpaired surrogate, so that
  // the quote matcher need not check the rest of a line (LineMatchers.h).
  bool PlainLines = false;

  // The open block and the text collected for it so far (moved into the node when it closes).
  std::unique_ptr<TWikiNode> CurrentNode;
  std::u16string CurrentText;
  // The document, when Lines view it (the run over the whole document).
  std::u16string_view Document;
  // While the open block's lines are the document's own lines one after another, the stretch of
  // the document they make (CurrentText stays empty then): a paragraph's text is that stretch
  // with each line break written as CR LF; a code block's has one more CR LF at the end.
  std::u16string_view CurrentSource;
  size_t CurrentSourceLines = 0;
  bool CurrentIsSource = false;
  // The content lines of an open block quote, parsed from these views when it closes, how many
  // there are and the length its content has as one text (the lines joined by CR LF).
  markdown::TLineViews QuoteLines;
  size_t QuoteLineCount = 0;
  size_t QuoteTextSize = 0;
  // A quote that opens on the first line, as a quote nested in a quote does, most often takes
  // all lines: its content lines are then not put in a table of their own but written over the
  // lines already read in Lines, which the quote has no fewer of. The last one waits in
  // QuoteLastLine until the next comes, so that the line before the current one is still there
  // for the rules to look back at; nothing reads a line before that (see TakeQuoteTable).
  bool QuoteInPlace = false;
  std::u16string_view QuoteLastLine;
  // Whether the quote's lines are all plain lines: the quoted content of a quote line is, since
  // the matcher checked it (here or at an enclosing level); a lazy line is when this run's are.
  bool QuotePlain = true;

  // The open table.
  TWikiNode* TableBody = nullptr;
  int TableColumnCount = -1;
  TTableAligns TableAligns;

  // The bullet character or ordered delimiter of the list being collected.
  std::u16string ListMarker;

  // The lines from DefinitionFirst up to (not including) the next empty line, joined with CR LF
  // and ending with CR LF, where link reference definitions are read; built once per run of lines.
  std::u16string DefinitionText;
  std::vector<size_t> DefinitionOffsets;
  size_t DefinitionFirst = 0;
  size_t DefinitionEnd = 0;
  // Searches for the three title delimiters in DefinitionText (double quote, single quote, parenthesis).
  TTitleScan TitleScans[3];

  // Reused for the matches of the line rules.
  Match LineMatch;

  size_t LineCount() const { return Lines.size(); }
  // The number of the current line in the text, counted from 0.
  size_t LineNumber() const { return DroppedLines + LineIndex; }
  // Before a nested run starts, frees the lines already parsed (all but the one before the
  // current line, which the rules look back at) once they are most of the table, so that the
  // runs nested inside one another do not each keep a whole table alive.
  void DropParsedLines();
  // Keeps in Lines only the lines from the one before the current line on; returns the table that
  // held them all.
  std::vector<std::u16string_view> CutParsedLines();
  // The content lines of the closed quote that was kept in Lines: the table itself, when the quote
  // took most of it (this run keeps a copy of the lines it has left), else a copy of them.
  std::vector<std::u16string_view> TakeQuoteTable();
  // Appends the quote lines from the current line on to the open block quote: a line that starts
  // with ">" after at most three spaces goes to the quote before any other rule can take it.
  void TakeQuoteLines();
  // Whether Line is the current line as it stands in the text, not a rewritten copy.
  bool IsRawLine(std::u16string_view line) const { return line.data() == Lines[LineIndex].data(); }
  bool CurrentIs(TNodeType type) const { return CurrentNode && CurrentNode->NodeType() == type; }
  // Appends a line to the open block's text as AppendLine does.
  void AppendToCurrent(std::u16string_view line) {
    if (CurrentIsSource) CurrentText = TakeCurrentText();
    if (!CurrentText.empty()) CurrentText += u"\r\n";
    CurrentText += line;
  }
  // Appends a paragraph line as AppendToCurrent does; while the paragraph's lines are the
  // document's own lines one after another, only where they stand is kept. In the content of a
  // container, whose lines are stretches of the document's lines, so is the first line while it
  // is the only one; Document is the document the conversion reads.
  void AppendParagraphLine(std::u16string_view line, std::u16string_view document) {
    const bool raw = LinesViewDocument() && IsRawLine(line);
    if (!CurrentIsSource && CurrentText.empty() && (raw || (!LinesViewDocument() && IsStretchOf(document, line)))) {
      SetCurrentSource(line, 1);
      return;
    }
    if (CurrentIsSource && raw && markdown::FollowsLineBreak(CurrentSource, line)) {
      CurrentSource = {CurrentSource.data(), static_cast<size_t>(line.data() + line.size() - CurrentSource.data())};
      ++CurrentSourceLines;
      return;
    }
    AppendToCurrent(line);
  }
  // Appends a content line to the open block quote. As in a text built by AppendLine, empty lines
  // before the first line with content leave nothing. Always inlined: a quote nested many levels
  // deep has its lines taken once per level.
  [[gnu::always_inline]] void AppendToQuote(std::u16string_view line, bool copy, bool plain) {
    if (QuoteLineCount == 0 && line.empty()) return;
    QuotePlain = QuotePlain && plain;
    QuoteTextSize += (QuoteLineCount == 0 ? 0 : 2) + line.size();
    if (!QuoteInPlace) {
      QuoteLines.Add(line, copy);
    } else {
      // Written one behind: the quote has no more content lines than lines read before the
      // current one, and the rules that look back at the line before the current one have run.
      if (QuoteLineCount > 0) Lines[QuoteLineCount - 1] = QuoteLastLine;
      QuoteLastLine = copy ? QuoteLines.Keep(line) : line;
    }
    ++QuoteLineCount;
  }
  bool LinesViewDocument() const { return !Document.empty(); }
  static bool IsStretchOf(std::u16string_view text, std::u16string_view line) {
    const std::less_equal<const char16_t*> notAfter;
    return !line.empty() && notAfter(text.data(), line.data()) && notAfter(line.data() + line.size(), text.data() + text.size());
  }
  // The stretch of the document from line First up to line End, with the line break after the
  // line before End.
  std::u16string_view DocumentStretch(size_t first, size_t end) const {
    const char16_t* stop = end < LineCount() ? Lines[end].data() : Document.data() + Document.size();
    return {Lines[first].data(), static_cast<size_t>(stop - Lines[first].data())};
  }
  void SetCurrentSource(std::u16string_view source, size_t lineCount) {
    CurrentSource = source;
    CurrentSourceLines = lineCount;
    CurrentIsSource = true;
  }
  // The open block's text in a string of its own length (a block kept until the inline pass holds
  // no room to grow); CurrentText keeps its buffer for the next block.
  std::u16string TakeCurrentText() {
    if (CurrentIsSource) {
      CurrentIsSource = false;
      return JoinLinesWithCrLf(CurrentSource, CurrentSourceLines, false);
    }
    std::u16string text(CurrentText);
    CurrentText.clear();
    return text;
  }
  // Makes Node the open block with an empty text.
  void Open(std::unique_ptr<TWikiNode> node) {
    CurrentNode = std::move(node);
    CurrentText.clear();
    CurrentIsSource = false;
    QuoteLines = {};
    QuoteLineCount = 0;
    QuoteTextSize = 0;
    QuotePlain = true;
    QuoteInPlace = false;
  }
};

namespace markdown {

// Text := AppendLine(Text, Line), in place.
inline void AppendLineTo(std::u16string& text, std::u16string_view line) {
  if (!text.empty()) text += u"\r\n";
  text += line;
}

// The line with its leading tabs expanded; Buffer holds the expansion when one is needed.
std::u16string_view ExpandedLine(std::u16string_view line, std::u16string& buffer);
// The same, giving the number of leading spaces of the expanded line in Indent.
std::u16string_view ExpandedLine(std::u16string_view line, std::u16string& buffer, size_t& indent);

// The number of leading spaces.
inline size_t LeadingSpaces(std::u16string_view line) {
  // Deeply nested list items are indented far: four spaces at a time.
  constexpr uint64_t FourSpaces = 0x0020002000200020ULL;
  size_t i = 0;
  for (uint64_t units; i + 4 <= line.size(); i += 4) {
    std::memcpy(&units, line.data() + i, sizeof units);
    if (units != FourSpaces) break;
  }
  while (i < line.size() && line[i] == u' ') ++i;
  return i;
}

// The first character after the leading spaces, or NUL.
inline char16_t FirstAfterSpaces(std::u16string_view line, size_t spaces) {
  return spaces < line.size() ? line[spaces] : u'\0';
}

std::string Utf8(std::u16string_view text);

}  // namespace markdown
}  // namespace pevrana
