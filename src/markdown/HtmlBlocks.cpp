// HTML blocks (copied to the output unchanged), link reference definitions and footnote
// definitions.
#include <algorithm>

#include "markdown/BlockPatterns.h"
#include "markdown/BlockState.h"
#include "markdown/LinkTarget.h"
#include "markdown/MarkdownConverter.h"
#include "text/Unicode.h"

namespace pevrana {

using namespace markdown;

namespace {

PEVRANA_PATTERN(CommentEndRegex, uR"(-->)", Pattern::CaseInsensitive)
PEVRANA_PATTERN(ProcessingEndRegex, uR"(\?>)", Pattern::CaseInsensitive)
PEVRANA_PATTERN(DeclarationEndRegex, uR"(>)", Pattern::CaseInsensitive)
PEVRANA_PATTERN(CdataEndRegex, uR"(\]\]>)", Pattern::CaseInsensitive)
PEVRANA_PATTERN(ScriptEndRegex, uR"(</script>)", Pattern::CaseInsensitive)
PEVRANA_PATTERN(StyleEndRegex, uR"(</style>)", Pattern::CaseInsensitive)
PEVRANA_PATTERN(PreEndRegex, uR"(</pre>)", Pattern::CaseInsensitive)

// "</" + Tag + ">" for the three raw-text tags.
const Pattern& RawTextEndRegex(std::u16string_view tag) {
  if (tag == u"script") return ScriptEndRegex();
  if (tag == u"style") return StyleEndRegex();
  // Any other name ends up here, and the comparisons above are case-sensitive, so the caller must
  // pass a lower-case tag that it has already found to be a raw-text one.
  return PreEndRegex();
}

bool IsDefinitionSpace(char16_t ch) {
  return ch == u'\t' || ch == u'\n' || ch == u'\v' || ch == u'\f' || ch == u'\r' || ch == u' ';
}

// Takes off every unit up to U+0020, so tabs and line ends go as well as spaces.
std::u16string_view TrimControls(std::u16string_view text) {
  while (!text.empty() && text.front() <= u' ') text.remove_prefix(1);
  while (!text.empty() && text.back() <= u' ') text.remove_suffix(1);
  return text;
}

}  // namespace

bool TMarkdownConverter::IsBlockTag(std::u16string_view tagName) const {
  return FBlockTags.find(AsciiLower(tagName)) != FBlockTags.end();
}

// Returns true when the line was used, with LineIndex already moved past everything taken; on
// false the caller still has the line to deal with. The four fixed openings are tried before tags,
// and they and the raw-text tags end at their own closing pattern, whereas other tags end at an
// empty line.
bool TMarkdownConverter::TryHtmlBlock(TBlockState& state, std::u16string_view line) {
  const Pattern* end = nullptr;
  if (HtmlCommentStartRegex().Test(line))
    end = &CommentEndRegex();
  else if (HtmlProcessingStartRegex().Test(line))
    end = &ProcessingEndRegex();
  else if (HtmlDeclarationStartRegex().Test(line))
    end = &DeclarationEndRegex();
  else if (HtmlCdataStartRegex().Test(line))
    end = &CdataEndRegex();
  if (end != nullptr) {
    CloseCurrentBlock(state);
    ReadHtmlBlock(state, *end);
    return true;
  }

  Match& match = state.LineMatch;
  if (!HtmlTagStartRegex().Find(line, 0, match)) return false;
  // Copied out of the match, because the search with TagRestRegex below writes into the same match
  // object.
  const std::u16string tag = AsciiLower(match.Group(1));
  if (RawTextTagRegex().Test(tag)) {
    CloseCurrentBlock(state);
    ReadHtmlBlock(state, RawTextEndRegex(tag));
    return true;
  }
  // A tag that is not a block tag does not break into an open paragraph or table: it becomes more
  // text of the paragraph or another table row. Only block tags skip these tests and go straight
  // to ReadTagBlock.
  if (!IsBlockTag(tag)) {
    if (state.CurrentIs(TNodeType::Paragraph)) {
      state.AppendToCurrent(line);
      ++state.LineIndex;
      return true;
    }
    if (state.CurrentIs(TNodeType::Table)) {
      AddTableRow(line, state.TableColumnCount, state.TableAligns, state.TableBody, FExpansion);
      ++state.LineIndex;
      return true;
    }
    if (TagRestRegex().Find(line, 0, match)) {
      bool startsParagraph = !match.Group(1).empty();
      if (!startsParagraph) {
        size_t lead = 0;
        while (lead < line.size() && line[lead] <= u' ') ++lead;
        // The scan starts at index 1 of the text without its leading blanks, just past the "<".
        // For "  <b" Lead is 2. A result of zero or less makes the line ordinary paragraph text.
        startsParagraph = ScanHtmlTag(line.substr(lead), 1) <= 0;
      }
      if (startsParagraph) {
        CloseCurrentBlock(state);
        state.Open(std::make_unique<TWikiNode>(TNodeType::Paragraph));
        state.AppendToCurrent(line);
        ++state.LineIndex;
        return true;
      }
    }
  }
  ReadTagBlock(state, line);
  return true;
}

// Records the block as a stretch of the document instead of copying it. The entry holds the number
// of children the parent has now, which is the index of the next child, so the current block must
// be closed before this call and the Raw node added straight after it. On false nothing is
// recorded and the caller must build the text itself.
bool TMarkdownConverter::KeepHtmlBlockSource(TBlockState& state, size_t first, size_t end) {
  if (!state.LinesViewDocument()) return false;
  FSourceTexts.push_back({state.Parent.ChildNodes().size(), state.DocumentStretch(first, end), end - first, false, true});
  return true;
}

void TMarkdownConverter::ReadHtmlBlock(TBlockState& state, const Pattern& endPattern) {
  size_t index = state.LineIndex;
  // The search begins with the opening line, so a comment opened and closed on one line is a block
  // of one line.
  for (; index < state.LineCount(); ++index)
    if (endPattern.Test(state.Lines[index])) break;
  // Without a closing pattern the block runs to the end of the lines, and the index steps back to
  // the last of them.
  if (index == state.LineCount()) --index;
  if (!KeepHtmlBlockSource(state, state.LineIndex, index + 1)) {
    std::u16string text;
    for (size_t i = state.LineIndex; i <= index; ++i) AppendLineTo(text, state.Lines[i]);
    text += u"\r\n";
    AddBlockNode(state.Parent, std::make_unique<TWikiNode>(TNodeType::Raw, std::move(text), false));
  } else {
    AddBlockNode(state.Parent, std::make_unique<TWikiNode>(TNodeType::Raw));
  }
  state.LineIndex = index + 1;
}

void TMarkdownConverter::ReadTagBlock(TBlockState& state, std::u16string_view line) {
  CloseCurrentBlock(state);
  size_t end = state.LineIndex + 1;
  while (end < state.LineCount() && !state.Lines[end].empty()) ++end;
  // The first line may be a copy with its tabs expanded.
  if (state.IsRawLine(line) && KeepHtmlBlockSource(state, state.LineIndex, end)) {
    AddBlockNode(state.Parent, std::make_unique<TWikiNode>(TNodeType::Raw));
  } else {
    std::u16string text(line);
    for (size_t i = state.LineIndex + 1; i < end; ++i) {
      text += u"\r\n";
      text += state.Lines[i];
    }
    text += u"\r\n";
    AddBlockNode(state.Parent, std::make_unique<TWikiNode>(TNodeType::Raw, std::move(text), false));
  }
  state.LineIndex = end < state.LineCount() ? end + 1 : end;
}

int TMarkdownConverter::ParseLinkDefinitions(std::u16string_view text) { return ParseLinkDefinition(text, nullptr); }

// Returns how many lines the definition takes, or 0 if there is none. For a raw line, the line at
// LineIndex must not be empty, since otherwise the joined text has no offset for it.
int TMarkdownConverter::ParseLinkDefinitionAt(TBlockState& state, std::u16string_view line) {
  const size_t index = state.LineIndex;
  // Compares the address and not the characters: the shared text is built from the raw lines, so
  // it can stand in only for a view of the raw line itself.
  if (line.data() != state.Lines[index].data() || line.size() != state.Lines[index].size()) {
    // The line is not the raw line (never the case for a line that starts with a bracket).
    std::u16string text(line);
    for (size_t next = index + 1; next < state.LineCount() && !state.Lines[next].empty(); ++next)
      text.append(u"\r\n").append(state.Lines[next]);
    text += u"\r\n";
    return ParseLinkDefinition(text, nullptr);
  }
  // The lines up to the next empty line are joined once and shared by every definition among them.
  if (index < state.DefinitionFirst || index >= state.DefinitionEnd) {
    state.DefinitionText.clear();
    state.DefinitionOffsets.clear();
    state.DefinitionFirst = index;
    // Sized once: a text grown by doubling would leave its earlier copies behind.
    size_t joinedSize = 0;
    size_t end = index;
    for (; end < state.LineCount() && !state.Lines[end].empty(); ++end) joinedSize += state.Lines[end].size() + 2;
    state.DefinitionText.reserve(joinedSize);
    state.DefinitionOffsets.reserve(end - index);
    for (size_t next = index; next < end; ++next) {
      state.DefinitionOffsets.push_back(state.DefinitionText.size());
      state.DefinitionText.append(state.Lines[next]).append(u"\r\n");
    }
    state.DefinitionEnd = end;
    // The remembered scans point into the old joined text and mean nothing for the new one.
    for (TTitleScan& scan : state.TitleScans) scan = TTitleScan();
  }
  const std::u16string_view text =
      std::u16string_view(state.DefinitionText).substr(state.DefinitionOffsets[index - state.DefinitionFirst]);
  return ParseLinkDefinition(text, state.TitleScans);
}

// Reads a label, a destination and an optional title, stores them, and returns the number of lines
// used, or 0. Lines are counted by their line feeds, so the text must end with a line end: "[a]:
// /u" and CR LF gives 1, and with 'T' and CR LF after that it gives 2. Everything before the first
// "[" is passed over, so the caller has to know that a definition may start here.
int TMarkdownConverter::ParseLinkDefinition(std::u16string_view text, TTitleScan* titleScans) {
  const size_t size = text.size();
  const auto linesBefore = [text](size_t position) {
    return static_cast<int>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(position), u'\n'));
  };
  const auto skipSpace = [text, size](size_t position) {
    while (position < size && IsDefinitionSpace(text[position])) ++position;
    return position;
  };

  // The label.
  const size_t open = text.find(u'[');
  if (open == std::u16string_view::npos) return 0;
  size_t position = open + 1;
  for (;; ++position) {
    if (position >= size) return 0;
    const char16_t ch = text[position];
    // Steps over the escaped character too, so "\]" does not close the label and "\[" does not
    // reject it.
    if (ch == u'\\') {
      ++position;
      continue;
    }
    if (ch == u'[') return 0;
    if (ch == u']') break;
  }
  const std::u16string_view rawLabel = text.substr(open + 1, position - open - 1);
  if (rawLabel.empty()) return 0;
  ++position;
  if (position >= size || text[position] != u':') return 0;
  std::u16string label = NormalizeLabel(rawLabel);
  if (label.empty() || label == u" ") return 0;

  // The destination.
  position = skipSpace(position + 1);
  std::u16string_view destination;
  if (position < size && text[position] == u'<') {
    const size_t end = FindPointedDestinationEnd(text, position + 1);
    if (!IsClosedDestination(text, end)) return 0;
    destination = text.substr(position + 1, end - position - 1);
    position = end + 1;
    // Something must follow the ">", and it must be white space; at the end of a definition the
    // line end serves.
    if (position >= size || !IsDefinitionSpace(text[position])) return 0;
  } else {
    size_t end = position;
    while (end < size && !IsDefinitionSpace(text[end])) ++end;
    if (end == position) return 0;
    destination = text.substr(position, end - position);
    position = end;
  }
  const size_t destinationEnd = position;
  position = skipSpace(position);
  const int titleLineStart = linesBefore(position);
  // Decides what a bad title means. On the destination's line, as in "[a]: /u x", it spoils the
  // whole definition; on a later line the definition simply ends before that line, which is what
  // Result holds at first.
  const bool onDestinationLine =
      std::find(text.begin() + static_cast<std::ptrdiff_t>(destinationEnd), text.begin() + static_cast<std::ptrdiff_t>(position),
                u'\n') == text.begin() + static_cast<std::ptrdiff_t>(position);

  std::u16string_view title;
  int result = titleLineStart;
  const char16_t opener = position < size ? text[position] : u'\0';
  if (position < size) {
    const char16_t closer = TitleCloser(opener);
    if (closer == u'\0') {
      if (onDestinationLine) return 0;
    } else {
      const size_t titleStart = position + 1;
      // The first unescaped closing delimiter from TitleStart on (remembered per definition text).
      size_t close = std::u16string_view::npos;
      TTitleScan* scan = titleScans != nullptr ? &titleScans[opener == u'"' ? 0 : opener == u'\'' ? 1 : 2] : nullptr;
      const char16_t* startPointer = text.data() + titleStart;
      // An earlier search in the same text answers this one if the new start lies between its
      // start and its find, or anywhere after its start when it found nothing. After a search from
      // 40 that found 90, a title starting at 60 takes 90, while one starting at 95 is searched
      // afresh. Without this, many unclosed titles would each be searched to the end of the text.
      if (scan != nullptr && scan->TextEnd == text.data() + size && scan->Start != nullptr &&
          startPointer >= scan->Start && (scan->Found == nullptr || startPointer <= scan->Found)) {
        if (scan->Found != nullptr) close = static_cast<size_t>(scan->Found - text.data());
      } else {
        close = FindTitleEnd(text, titleStart, closer);
        if (scan != nullptr) {
          scan->TextEnd = text.data() + size;
          scan->Start = startPointer;
          scan->Found = close == std::u16string_view::npos ? nullptr : text.data() + close;
        }
      }
      if (close == std::u16string_view::npos) {
        if (onDestinationLine) return 0;
      } else {
        const size_t after = skipSpace(close + 1);
        if (after >= size) {
          title = text.substr(titleStart, close - titleStart);
          result = linesBefore(after);
        } else if (onDestinationLine) {
          const bool sameLine = std::find(text.begin() + static_cast<std::ptrdiff_t>(close),
                                          text.begin() + static_cast<std::ptrdiff_t>(after),
                                          u'\n') == text.begin() + static_cast<std::ptrdiff_t>(after);
          // Text after the closing delimiter on the same line, as in "[a]: /u 'T' x", means this
          // is no definition.
          if (sameLine) return 0;
          title = text.substr(titleStart, close - titleStart);
          result = linesBefore(after);
        }
      }
    }
  }

  // The first definition of a label wins. A repeated one is not stored, but its lines still count
  // as used, so they do not show up as text.
  if (FLinkDefinitions.find(label) == FLinkDefinitions.end()) {
    auto definition = std::make_unique<TLinkDefinition>();
    // Id has to be set before the label is moved into the map below.
    definition->Id = label;
    definition->Destination = destination;
    definition->Title = title;
    FLinkDefinitions.emplace(std::move(label), std::move(definition));
  }
  return result;
}

// Adds the footnote that starts at LineIndex and returns the number of lines it takes, or 0 with
// nothing added. It does not move LineIndex, so the caller has to skip those lines.
int TMarkdownConverter::ParseFootnoteDefinition(const TBlockState& state) {
  const std::u16string_view line = state.Lines[state.LineIndex];
  size_t position = LeadingSpaces(line);
  if (line.substr(position, 2) != u"[^") return 0;
  position += 2;
  std::u16string label;
  bool escaped = false;
  for (;; ++position) {
    if (position >= line.size()) return 0;
    const char16_t ch = line[position];
    if (ch == u' ') return 0;
    if (ch == u'\\') {
      escaped = !escaped;
      continue;
    }
    if (escaped) {
      escaped = false;
      continue;
    }
    if (ch == u']') break;
    label += ch;
  }
  ++position;
  if (position >= line.size() || line[position] != u':' || label.empty()) return 0;
  // The id is put in lower case, so "[^Note]:" and "[^note]:" name the same footnote.
  const std::u16string id = UnescapeText(AsciiLower(label), false);
  std::u16string content(line.substr(position + 1));

  size_t next = state.LineIndex + 1;
  // Empty lines and lines indented by two or more belong to the footnote. For "[^1]: a", an empty
  // line, "  b" and then "c", the loop stops at "c" and the result is 3. Empty lines before the
  // stopping line are taken as well.
  for (; next < state.LineCount(); ++next) {
    const std::u16string_view following = state.Lines[next];
    if (following.empty())
      AppendLineTo(content, u"");
    else if (LeadingSpaces(following) >= 2)
      AppendLineTo(content, TrimControls(following));
    else
      break;
  }
  FFootnote->Add(id, std::move(content));
  return static_cast<int>(next - state.LineIndex);
}

}  // namespace pevrana
