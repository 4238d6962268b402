// The line loop of the block pass: the order of the block rules, headings, thematic breaks, code
// blocks, block quotes and paragraphs, and the closing of open blocks.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

#include "markdown/Alerts.h"
#include "markdown/BlockPatterns.h"
#include "markdown/BlockState.h"
#include "markdown/LineMatchers.h"
#include "markdown/MarkdownConverter.h"
#include "text/Lines.h"
#include "text/Utf.h"

namespace pevrana {

using namespace markdown;

namespace markdown {

void TLineViews::AddCopy(std::u16string_view line) { Views.push_back(Keep(line)); }

std::u16string_view TLineViews::Keep(std::u16string_view line) { return Copies.emplace_front(line); }

std::u16string_view ExpandedLine(std::u16string_view line, std::u16string& buffer) {
  size_t indent = 0;
  return ExpandedLine(line, buffer, indent);
}

std::u16string_view ExpandedLine(std::u16string_view line, std::u16string& buffer, size_t& indent) {
  size_t lead = LeadingSpaces(line);
  indent = lead;
  if (lead == line.size() || line[lead] != u'\t') return line;
  while (lead < line.size() && (line[lead] == u' ' || line[lead] == u'\t')) ++lead;
  buffer.clear();
  for (size_t i = 0; i < lead; ++i) {
    if (line[i] == u' ')
      buffer += u' ';
    else
      buffer.append(4 - buffer.size() % 4, u' ');
  }
  buffer.append(line.substr(lead));
  indent = LeadingSpaces(buffer);
  return buffer;
}

}  // namespace markdown

namespace {

// A paragraph that AddBlockNode may turn into a list ("-", or a number and a full stop) is no
// longer than this.
constexpr size_t MaxListParagraphLength = 12;

// A table is worth cutting down only from this many parsed lines on.
constexpr size_t MinDroppedLines = 256;

// Counts the container blocks being parsed and how much text their runs of the block pass hold.
class TDepthScope {
 public:
  TDepthScope(int& depth, size_t& liveText, bool container, size_t size)
      : FDepth(depth), FLiveText(liveText), FContainer(container), FSize(container ? size : 0) {
    if (FContainer) ++FDepth;
    FLiveText += FSize;
  }
  ~TDepthScope() {
    if (FContainer) --FDepth;
    FLiveText -= FSize;
  }
  TDepthScope(const TDepthScope&) = delete;
  TDepthScope& operator=(const TDepthScope&) = delete;

 private:
  int& FDepth;
  size_t& FLiveText;
  bool FContainer;
  size_t FSize;
};

bool IsBulletChar(char16_t ch) { return ch == u'-' || ch == u'+' || ch == u'*'; }
bool IsDigit(char16_t ch) { return ch >= u'0' && ch <= u'9'; }

// The list marker line whose marker starts with First.
std::optional<TMarkerLine> ListMarkerLine(std::u16string_view line, char16_t first) {
  return IsBulletChar(first) ? BulletMarkerLine(line) : OrderedMarkerLine(line);
}

// Joins a list marker alone on its line with the next line when that line is indented past the
// marker and a space; Joined receives the joined line.
bool JoinMarkerAlone(const TMarkerLine& marker, std::u16string_view line, std::u16string_view nextLine,
                     std::u16string& joined) {
  if (!marker.IsMarkerAlone()) return false;
  std::u16string buffer;
  const std::u16string_view next = ExpandedLine(nextLine, buffer);
  const size_t needed = marker.MarkerEnd() + 1;
  if (LeadingSpaces(next) < needed) return false;
  joined.assign(line.substr(0, marker.MarkerEnd())).append(u" ").append(next.substr(needed));
  return true;
}

}  // namespace

std::u16string TMarkdownConverter::ExpandTabs(std::u16string_view line) {
  std::u16string buffer;
  return std::u16string(ExpandedLine(line, buffer));
}

int TMarkdownConverter::CountIndent(std::u16string_view line) { return static_cast<int>(LeadingSpaces(line)); }

bool TMarkdownConverter::IsBlankLine(std::u16string_view line) { return LeadingSpaces(line) == line.size(); }

bool TMarkdownConverter::StartsOtherBlock(std::u16string_view line) {
  // Each pattern needs its marker character right after the leading spaces.
  const size_t indent = LeadingSpaces(line);
  const char16_t first = FirstAfterSpaces(line, indent);
  if (IsBulletChar(first)) return LooseBulletStartRegex().Test(line);
  if (IsDigit(first)) return LooseOrderedStartRegex().Test(line);
  if (indent > 3) return false;
  if (first == u'>') return QuoteLineContent(line).has_value();
  if (first == u'`' || first == u'~') return FenceRegex().Test(line);
  return false;
}

TNodeType TMarkdownConverter::HeadingNodeType(size_t numberSigns) {
  switch (numberSigns) {
    case 1: return TNodeType::Heading1;
    case 2: return TNodeType::Heading2;
    case 3: return TNodeType::Heading3;
    case 4: return TNodeType::Heading4;
    case 5: return TNodeType::Heading5;
    case 6: return TNodeType::Heading6;
    default:
      throw TConvertError("Invalid # count. cuont[" + std::to_string(numberSigns) + "}");
  }
}

void TMarkdownConverter::TBlockState::DropParsedLines() {
  // Dropping only when the parsed lines are at least half of the table keeps the copying linear.
  if (LineIndex < MinDroppedLines || LineIndex * 2 < Lines.size()) return;
  CutParsedLines();
}

std::vector<std::u16string_view> TMarkdownConverter::TBlockState::CutParsedLines() {
  const size_t dropped = LineIndex - 1;
  std::vector<std::u16string_view> left(Lines.begin() + static_cast<std::ptrdiff_t>(dropped), Lines.end());
  std::vector<std::u16string_view> all = std::exchange(Lines, std::move(left));
  LineIndex -= dropped;
  DroppedLines += dropped;
  // The joined definition lines are found by line index: they are joined again when needed.
  DefinitionFirst = DefinitionEnd = 0;
  DefinitionText = {};
  DefinitionOffsets = {};
  for (TTitleScan& scan : TitleScans) scan = TTitleScan();
  return all;
}

std::vector<std::u16string_view> TMarkdownConverter::TBlockState::TakeQuoteTable() {
  // The first QuoteLineCount - 1 lines of the table are the quote's, and the last waits aside.
  const auto kept = static_cast<std::ptrdiff_t>(QuoteLineCount == 0 ? 0 : QuoteLineCount - 1);
  std::vector<std::u16string_view> table;
  if (QuoteLineCount <= LineCount() - LineIndex) {
    table.reserve(QuoteLineCount);
    table.assign(Lines.begin(), Lines.begin() + kept);
  } else {
    table = CutParsedLines();
    table.resize(static_cast<size_t>(kept));
  }
  if (QuoteLineCount > 0) table.push_back(QuoteLastLine);
  return table;
}

void TMarkdownConverter::TBlockState::TakeQuoteLines() {
  for (; LineIndex < LineCount(); ++LineIndex) {
    const std::optional<std::u16string_view> content = QuoteLineContent(Lines[LineIndex], PlainLines);
    if (!content) return;
    AppendToQuote(*content, false, true);
  }
}

void TMarkdownConverter::ParseBlockNode(TWikiNode& parentNode) {
  ParseBlockText(parentNode, parentNode.TakeText());
}

void TMarkdownConverter::ParseBlockText(TWikiNode& parentNode, std::u16string source) {
  TBlockState state(parentNode);
  state.Source = std::move(source);
  SplitLines(state.Source, state.Lines);
  RunBlockPass(state, state.Source.size());
}

void TMarkdownConverter::RunBlockPass(TBlockState& state, size_t textSize) {
  TWikiNode& parentNode = state.Parent;
  const bool container =
      parentNode.NodeType() == TNodeType::BlockQuote || parentNode.NodeType() == TNodeType::ListItem;
  // What this run parses: its text and its line table (a view takes as much as eight code units).
  const size_t held = textSize + state.Lines.size() * 8;
  TDepthScope scope(FBlockDepth, FLiveBlockText, container, held);
  if (container && (FBlockDepth >= MaxBlockDepth || FLiveBlockText > FLiveBlockTextLimit)) {
    KeepContentAsText(state);
    return;
  }

  std::u16string lineBuffer;
  while (state.LineIndex < state.LineCount()) {
    const std::u16string_view raw = state.Lines[state.LineIndex];
    if (raw.empty()) {
      if (parentNode.NodeType() == TNodeType::ListItem && parentNode.ParentNode() != nullptr)
        parentNode.ParentNode()->SetIsLooseList(true);
      CloseCurrentBlock(state);
      ++state.LineIndex;
      continue;
    }
    size_t indent = 0;
    const std::u16string_view line = ExpandedLine(raw, lineBuffer, indent);
    ParseLine(state, line, indent);
  }
  CloseCurrentBlock(state);
}

void TMarkdownConverter::ParseLine(TBlockState& state, std::u16string_view line, size_t indent) {
  TWikiNode& parent = state.Parent;
  char16_t first = FirstAfterSpaces(line, indent);

  // The rules are tried in this order; the first that takes the line decides.
  // A setext underline turns the open paragraph into a heading.
  if ((state.CurrentIs(TNodeType::Paragraph) || state.CurrentIs(TNodeType::Text)) && indent <= 3 &&
      (first == u'=' || first == u'-')) {
    TNodeType type = TNodeType::Text;
    if (SetextH1Regex().Test(line))
      type = TNodeType::Heading1;
    else if (SetextH2Regex().Test(line))
      type = TNodeType::Heading2;
    if (type != TNodeType::Text) {
      std::unique_ptr<TWikiNode> node = std::move(state.CurrentNode);
      node->SetNodeType(type);
      node->SetText(state.TakeCurrentText());
      if (&parent == FRoot.get() && FGiveIdToHeader) {
        const auto textLines = std::count(node->Text().begin(), node->Text().end(), u'\n') + 1;
        AddHeading(*node, static_cast<int>(state.LineNumber()) - static_cast<int>(textLines));
      }
      AddBlockNode(parent, std::move(node));
      ++state.LineIndex;
      return;
    }
  }

  // Code blocks; indented code does not interrupt a paragraph, a text or a table.
  if ((!state.CurrentNode || state.CurrentIs(TNodeType::BlockQuote)) && indent >= 4 && TryIndentedCode(state, line))
    return;
  if (indent <= 3 && (first == u'`' || first == u'~') && TryFencedCode(state, line, indent)) return;

  // Block quote.
  if (indent <= 3 && first == u'>') {
    if (const std::optional<std::u16string_view> content = QuoteLineContent(line, state.PlainLines)) {
      if (!state.CurrentIs(TNodeType::BlockQuote)) {
        CloseCurrentBlock(state);
        state.Open(std::make_unique<TWikiNode>(TNodeType::BlockQuote));
        state.QuoteInPlace = state.LineIndex == 0;
      }
      // The matcher took the content only if it is a plain line.
      state.AppendToQuote(*content, !state.IsRawLine(line), true);
      ++state.LineIndex;
      state.TakeQuoteLines();
      return;
    }
  }

  // Thematic break.
  if (indent <= 3 && (first == u'-' || first == u'*' || first == u'_') && IsThematicBreak(line)) {
    CloseCurrentBlock(state);
    AddBlockNode(parent, std::make_unique<TWikiNode>(TNodeType::HorizontalRule));
    ++state.LineIndex;
    return;
  }

  // List items; a marker alone on its line takes the indented line below it as its content.
  std::u16string joined;
  std::optional<TMarkerLine> marker;
  if (indent <= 3 && (IsBulletChar(first) || IsDigit(first))) {
    marker = ListMarkerLine(line, first);
    if (marker && state.LineIndex + 1 < state.LineCount() &&
        JoinMarkerAlone(*marker, line, state.Lines[state.LineIndex + 1], joined)) {
      line = joined;
      ++state.LineIndex;
      indent = LeadingSpaces(line);
      first = FirstAfterSpaces(line, indent);
      marker = ListMarkerLine(line, first);
    }
  }
  const bool itemLine = marker && marker->SpacesAfterMarker() > 0;

  // Bullet list.
  if (itemLine && IsBulletChar(first)) {
    CollectBulletList(state, line, *marker);
    return;
  }

  // Ordered list; only one starting at 1 interrupts a paragraph.
  if (itemLine && IsDigit(first)) {
    const std::u16string_view number = marker->Number;
    const bool isOne = number.find_first_not_of(u'0') == number.size() - 1 && number.back() == u'1';
    if (isOne || !state.CurrentIs(TNodeType::Paragraph)) {
      CollectOrderedList(state, line, *marker);
      return;
    }
  }

  // ATX headings, without and with text.
  if (indent <= 3 && first == u'#') {
    if (const std::optional<TAtxHeading> atx = AtxHeadingLine(line)) {
      CloseCurrentBlock(state);
      auto heading = std::make_unique<TWikiNode>(HeadingNodeType(atx->Signs));
      heading->SetText(std::u16string(atx->Text));
      if (&parent == FRoot.get() && FGiveIdToHeader) AddHeading(*heading, static_cast<int>(state.LineNumber()));
      parent.AddChild(std::move(heading));
      ++state.LineIndex;
      return;
    }
  }

  // HTML blocks.
  if (indent <= 3 && first == u'<' && TryHtmlBlock(state, line)) return;

  // A row of the open table (a blank line closes it, below).
  if (state.CurrentIs(TNodeType::Table) && !IsBlankLine(line)) {
    AddTableRow(line, state.TableColumnCount, state.TableAligns, state.TableBody, FExpansion);
    ++state.LineIndex;
    return;
  }

  // Table start.
  if (TryStartTable(state, line)) return;

  // Link reference and footnote definitions (never inside a paragraph).
  if (indent <= 3 && first == u'[' && !state.CurrentIs(TNodeType::Paragraph) && LinkDefinitionStartRegex().Test(line)) {
    if (FootnoteDefinitionStartRegex().Test(line)) {
      const int taken = ParseFootnoteDefinition(state);
      if (taken > 0) {
        state.LineIndex += static_cast<size_t>(taken);
        return;
      }
    } else {
      const int taken = ParseLinkDefinitionAt(state, line);
      if (taken > 0) {
        state.LineIndex += static_cast<size_t>(taken);
        return;
      }
    }
  }

  // A line of spaces closes the open block.
  if (IsBlankLine(line)) {
    CloseCurrentBlock(state);
    ++state.LineIndex;
    return;
  }

  // Paragraph text.
  if (!state.CurrentNode) {
    state.Open(std::make_unique<TWikiNode>(
        parent.NodeType() == TNodeType::ListItem ? TNodeType::Text : TNodeType::Paragraph));
  } else if (state.CurrentIs(TNodeType::BlockQuote) && state.LineIndex > 0 &&
             EmptyQuoteLineRegex().Test(state.Lines[state.LineIndex - 1])) {
    CloseCurrentBlock(state);
    state.Open(std::make_unique<TWikiNode>(TNodeType::Paragraph));
  }
  if (state.CurrentIs(TNodeType::BlockQuote))
    state.AppendToQuote(line, !state.IsRawLine(line), state.PlainLines);
  else
    state.AppendParagraphLine(line, FDocumentText);
  ++state.LineIndex;
}

void TMarkdownConverter::CloseCurrentBlock(TBlockState& state) {
  if (!state.CurrentNode) return;
  std::unique_ptr<TWikiNode> node = std::move(state.CurrentNode);
  if (node->NodeType() == TNodeType::BlockQuote) {
    // The quote's content is parsed straight from the collected lines, which view the lines of
    // this run: nested quotes do not copy their text level after level.
    TLineViews content = std::exchange(state.QuoteLines, {});
    if (state.QuoteInPlace)
      content.Views = state.TakeQuoteTable();
    else
      state.DropParsedLines();
    const size_t textSize = std::exchange(state.QuoteTextSize, 0);
    const bool plain = std::exchange(state.QuotePlain, true);
    state.QuoteLineCount = 0;
    state.QuoteInPlace = false;
    // As in a text that ends with a line break, a last empty line is no line.
    if (!content.Views.empty() && content.Views.back().empty()) content.Views.pop_back();
    // A first line "[!NOTE]" with more below makes the quote an alert; the marker is not content.
    const std::optional<TAlertKind> alert =
        content.Views.size() > 1 ? markdown::AlertMarkerOf(content.Views.front()) : std::nullopt;
    if (alert) content.Views.erase(content.Views.begin());
    TBlockState inner(*node);
    inner.Lines = std::move(content.Views);
    inner.PlainLines = plain;
    RunBlockPass(inner, textSize);
    if (alert) node = markdown::MakeAlert(*node, *alert, FExtensions.AlertTitles[static_cast<size_t>(*alert)]);
    state.Parent.AddChild(std::move(node));
    return;
  }
  const bool isCode = node->NodeType() == TNodeType::PreformattedText;
  if (state.CurrentIsSource && (isCode || state.CurrentSource.size() > MaxListParagraphLength)) {
    // A block of the document's own lines keeps its text there until its inline pass: a block of
    // the document's top level by its place, a paragraph in a container in its node.
    if (state.LinesViewDocument())
      FSourceTexts.push_back({state.Parent.ChildNodes().size(), state.CurrentSource, state.CurrentSourceLines, isCode});
    else
      node->LendText(state.CurrentSource);
    state.CurrentIsSource = false;
  } else {
    node->SetText(state.TakeCurrentText());
  }
  AddBlockNode(state.Parent, std::move(node));
}

void TMarkdownConverter::AddBlockNode(TWikiNode& parentNode, std::unique_ptr<TWikiNode> node) {
  if (!node) return;
  switch (node->NodeType()) {
    case TNodeType::Paragraph: {
      const std::u16string& text = node->Text();
      if (text == u"*" || text == u"+" || text == u"-") {
        node->SetNodeType(TNodeType::UnorderedList);
        node->SetText(std::u16string());
        node->AddChild(std::make_unique<TWikiNode>(TNodeType::ListItem));
      } else if (text.size() <= 12 && OrderedParagraphRegex().Test(text)) {
        const std::u16string_view digits = std::u16string_view(text).substr(0, text.find(u'.'));
        const long number = std::stol(Utf8(digits));
        node->SetNodeType(TNodeType::OrderedList);
        node->SetText(std::u16string());
        if (number != 1) node->SetAttribute(u"start", IntToText(number));
        node->AddChild(std::make_unique<TWikiNode>(TNodeType::ListItem));
      }
      break;
    }
    case TNodeType::BlockQuote:
      ParseBlockNode(*node);
      break;
    case TNodeType::PreformattedText: {
      auto code = std::make_unique<TWikiNode>(TNodeType::Code);
      if (!node->CodeLanguage().empty())
        code->SetAttribute(u"class", u"language-" + UnescapeText(node->CodeLanguage(), true));
      std::u16string text = node->TakeText();
      if (!text.empty() && !EndsWithLineBreak(text)) text += u"\r\n";
      code->SetText(std::move(text));
      node->AddChild(std::move(code));
      break;
    }
    case TNodeType::UnorderedList:
    case TNodeType::OrderedList:
      if (node->HasChildNodes()) CloseList(*node);
      break;
    default:
      break;
  }
  parentNode.AddChild(std::move(node));
}

}  // namespace pevrana
