#include "document/WikiConverter.h"

#include <algorithm>
#include <array>

#include "document/ShownText.h"
#include "text/HtmlEncoding.h"
#include "text/Unicode.h"
#include "text/Utf.h"

namespace pevrana {

namespace {

// How the writer prints one kind of node.
struct TMarkup {
  std::u16string_view Open;   // start of the opening tag, without its ">"
  std::u16string_view Close;  // closing text
  bool LeadingBreak;          // CR LF before the opening tag inside a list item or description
};

constexpr TMarkup MarkupTable[] = {
    {u"", u"", false},                            // Raw
    {u"<a", u"</a>", false},                      // Anchor
    {u"<blockquote", u"</blockquote>\r\n", true}, // BlockQuote
    {u"", u"<br />\r\n", false},                  // Break
    {u"<code", u"</code>", false},                // Code
    {u"<del", u"</del>", false},                  // Delete
    {u"<dd", u"</dd>\r\n", false},                // DescriptionDetail
    {u"<dl", u"</dl>\r\n", true},                 // DescriptionList
    {u"<dt", u"</dt>\r\n", false},                // DescriptionTerm
    {u"<div", u"</div>\r\n", false},              // Division
    {u"<em", u"</em>", false},                    // Emphasis
    {u"<h1", u"</h1>\r\n", false},                // Heading1
    {u"<h2", u"</h2>\r\n", false},                // Heading2
    {u"<h3", u"</h3>\r\n", false},                // Heading3
    {u"<h4", u"</h4>\r\n", false},                // Heading4
    {u"<h5", u"</h5>\r\n", false},                // Heading5
    {u"<h6", u"</h6>\r\n", false},                // Heading6
    {u"", u"<hr />\r\n", false},                  // HorizontalRule
    {u"<img", u"", false},                        // Image
    {u"<input", u"", false},                      // Input
    {u"<ins", u"</ins>", false},                  // Insert
    {u"<li", u"</li>\r\n", false},                // ListItem
    {u"<ol", u"</ol>\r\n", true},                 // OrderedList
    {u"<p", u"</p>\r\n", false},                  // Paragraph
    {u"<pre", u"</pre>\r\n", true},               // PreformattedText
    {u"<section", u"</section>\r\n", false},      // Section
    {u"<strong", u"</strong>", false},            // Strong
    {u"<sup", u"</sup>", false},                  // Superscript
    {u"<table", u"</table>\r\n", true},           // Table
    {u"<tbody", u"</tbody>\r\n", false},          // TableBody
    {u"<td", u"</td>\r\n", false},                // TableDataCell
    {u"<tfoot", u"</tfoot>\r\n", false},          // TableFooter
    {u"<thead", u"</thead>\r\n", false},          // TableHeader
    {u"<th", u"</th>\r\n", false},                // TableHeaderCell
    {u"<tr", u"</tr>\r\n", false},                // TableRow
    {u"", u"", false},                            // Text
    {u"<ul", u"</ul>\r\n", true},                 // UnorderedList
};
constexpr size_t NodeTypeCount = sizeof(MarkupTable) / sizeof(MarkupTable[0]);
static_assert(NodeTypeCount == static_cast<size_t>(TNodeType::UnorderedList) + 1);

// Kinds that produce nothing at all unless the condition holds.
bool IsWritten(const TWikiNode& node) {
  switch (node.NodeType()) {
    case TNodeType::DescriptionDetail:
    case TNodeType::PreformattedText:
      return node.HasChildNodes() || !node.Value().empty();
    case TNodeType::TableBody:
    case TNodeType::TableFooter:
    case TNodeType::TableHeader:
      return node.HasChildNodes();
    default:
      return true;
  }
}

bool HasBreakAfterOpeningTag(const TWikiNode& node) {
  switch (node.NodeType()) {
    case TNodeType::BlockQuote:
    case TNodeType::DescriptionList:
    case TNodeType::OrderedList:
    case TNodeType::Section:
    case TNodeType::Table:
    case TNodeType::TableBody:
    case TNodeType::TableFooter:
    case TNodeType::TableHeader:
    case TNodeType::TableRow:
    case TNodeType::UnorderedList:
      return true;
    case TNodeType::Division:
      return !node.HasChildNodes() || node.ChildNodes().front()->NodeType() != TNodeType::Text;
    case TNodeType::ListItem: {
      const TWikiNode* parent = node.ParentNode();
      return parent && parent->IsLooseList() && node.HasChildNodes();
    }
    default:
      return false;
  }
}

bool IsBlankOrControl(char16_t c) { return c <= u' '; }

// Markup is usually a little longer than its source: room for that saves regrowing the page.
size_t EstimatedHtmlSize(std::u16string_view wikiText) { return wikiText.size() + wikiText.size() / 3; }

constexpr char16_t HexDigits[] = u"0123456789ABCDEF";

constexpr size_t AsciiCount = 0x80;

// Which ASCII bytes an address keeps as they are: letters, digits and the characters below.
constexpr std::array<bool, AsciiCount> UnencodedBytes = [] {
  std::array<bool, AsciiCount> table{};
  for (size_t byte = 0; byte < AsciiCount; ++byte)
    table[byte] = (byte >= '0' && byte <= '9') || (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z');
  for (const char byte : std::string_view("!#$%'()*+,-./:;=?_~@")) table[static_cast<size_t>(byte)] = true;
  return table;
}();

bool KeepsByte(unsigned char byte) { return byte < AsciiCount && UnencodedBytes[byte]; }

// The form EncodeUrl gives a byte it does not keep: "&amp;", or "%" and two hexadecimal digits
// written into Buffer.
std::u16string_view EncodedByte(unsigned char byte, char16_t (&buffer)[3]) {
  if (byte == '&') return u"&amp;";
  buffer[0] = u'%';
  buffer[1] = HexDigits[byte >> 4];
  buffer[2] = HexDigits[byte & 0x0F];
  return {buffer, 3};
}

// Calls Append(piece) with the pieces of the address Text as EncodeUrl writes it: the runs of
// characters it keeps, and the encoded form of each other byte.
template <typename TAppend>
void ForEachUrlPiece(std::u16string_view text, TAppend append) {
  char16_t buffer[3];
  // Most addresses are ASCII, whose UTF-8 bytes are their code units.
  if (std::all_of(text.begin(), text.end(), [](char16_t unit) { return unit < AsciiCount; })) {
    size_t done = 0;
    for (size_t i = 0; i < text.size(); ++i) {
      if (KeepsByte(static_cast<unsigned char>(text[i]))) continue;
      if (i > done) append(text.substr(done, i - done));
      append(EncodedByte(static_cast<unsigned char>(text[i]), buffer));
      done = i + 1;
    }
    if (done < text.size()) append(text.substr(done));
    return;
  }
  for (const char byte : Utf16ToUtf8(text)) {
    const auto unit = static_cast<unsigned char>(byte);
    const char16_t kept = unit;
    append(KeepsByte(unit) ? std::u16string_view(&kept, 1) : EncodedByte(unit, buffer));
  }
}

// Shows a given document to the parsers through Slot for as long as it lives, however the
// conversion ends.
class TGivenDocumentScope {
 public:
  TGivenDocumentScope(std::u16string*& slot, std::u16string& document) : FSlot(slot) { FSlot = &document; }
  ~TGivenDocumentScope() { FSlot = nullptr; }
  TGivenDocumentScope(const TGivenDocumentScope&) = delete;
  TGivenDocumentScope& operator=(const TGivenDocumentScope&) = delete;

 private:
  std::u16string*& FSlot;
};

}  // namespace

TWikiConverter::TWikiConverter() = default;

TWikiConverter::~TWikiConverter() = default;

std::u16string TWikiConverter::WikiToHtml(std::u16string_view wikiText) {
  std::u16string html;
  if (!ParseDocument(wikiText)) return html;
  html.reserve(EstimatedHtmlSize(wikiText));
  TUtf16Output out(html);
  WriteNode(*FRoot, out);
  return html;
}

void TWikiConverter::WikiToHtmlUtf8(std::u16string_view wikiText, const TWriteUtf8& write) {
  FRoot.reset();
  ClearHeadingNodes();
  StartBudgets(wikiText.size());
  TUtf8Output out(write);
  // The root is a Text node: it has no opening tag, and its markup starts the page.
  constexpr size_t RootStart = 0;
  ParseWikiTextByBlocks(wikiText, [&](std::unique_ptr<TWikiNode> block) {
    SetShownText(*block);
    WriteChild(*block, RootStart, out);
  });
  ClearHeadingNodes();
  if (!FRoot) return;
  WriteClosing(*FRoot, out);
  out.Finish();
}

void TWikiConverter::WikiToHtmlUtf8Consuming(std::u16string&& wikiText, const TWriteUtf8& write) {
  std::u16string document = std::move(wikiText);
  const TGivenDocumentScope given(FGivenDocument, document);
  WikiToHtmlUtf8(document, write);
}

void TWikiConverter::VisitBlocks(std::u16string_view wikiText, const TBlockVisitor& visit) {
  FRoot.reset();
  ClearHeadingNodes();
  StartBudgets(wikiText.size());
  ParseWikiTextByBlocks(wikiText, [&](std::unique_ptr<TWikiNode> block) { visit(*block, SetShownText(*block)); });
  ClearHeadingNodes();
  FRoot.reset();
}

bool TWikiConverter::ParseDocument(std::u16string_view wikiText) {
  FRoot.reset();
  ClearHeadingNodes();
  StartBudgets(wikiText.size());
  ParseWikiText(wikiText);
  SetShownTexts();
  return FRoot != nullptr;
}

void TWikiConverter::ParseWikiTextByBlocks(std::u16string_view wikiText, const TBlockSink& sink) {
  ParseWikiText(wikiText);
  SetShownTexts();
  if (!FRoot) return;
  for (std::unique_ptr<TWikiNode>& block : FRoot->TakeChildNodes()) sink(std::move(block));
}

void TWikiConverter::SetHeader(std::u16string_view wikiText) {
  FRoot.reset();
  ClearHeadingNodes();
  StartBudgets(wikiText.size());
  ParseHeaderOnly(wikiText);
  // Only the headings go through the inline pass; no footnote registry is open here, so their
  // footnote marks stay text.
  for (const auto& [item, node] : FHeadingNodes) ParseInlineNode(*node);
  SetShownTexts();
}

void TWikiConverter::ClearHeadingNodes() {
  FHeadingNodes.clear();
  FShownHeadings = 0;
}

void TWikiConverter::SetShownTexts() {
  const TShownTextRules rules{HtmlEntities(), PageAliasSeparator()};
  for (; FShownHeadings < FHeadingNodes.size(); ++FShownHeadings) {
    const auto& [item, node] = FHeadingNodes[FShownHeadings];
    item->ShownText = ShownText(*node, rules);
  }
  ClearHeadingNodes();
}

THeaderItem* TWikiConverter::SetShownText(const TWikiNode& block) {
  if (FShownHeadings == FHeadingNodes.size() || FHeadingNodes[FShownHeadings].second != &block) return nullptr;
  THeaderItem* item = FHeadingNodes[FShownHeadings].first;
  item->ShownText = ShownText(block, {HtmlEntities(), PageAliasSeparator()});
  // The headings shown leave the list once they are most of it, so that a page written while it
  // is parsed holds little more than the headings still to come.
  constexpr size_t ShownHeadingsKept = 1024;
  if (++FShownHeadings >= ShownHeadingsKept && 2 * FShownHeadings >= FHeadingNodes.size()) {
    FHeadingNodes.erase(FHeadingNodes.begin(), FHeadingNodes.begin() + static_cast<std::ptrdiff_t>(FShownHeadings));
    FShownHeadings = 0;
  }
  return item;
}

void TWikiConverter::ParseInlineNode(TWikiNode&) {}

char16_t TWikiConverter::CharAt(std::u16string_view text, int position) {
  if (position < 1 || static_cast<size_t>(position) > text.size()) return u'\0';
  return text[static_cast<size_t>(position) - 1];
}

int TWikiConverter::CountRun(std::u16string_view text, char16_t ch, int position) {
  if (position < 1) return 0;
  int count = 0;
  for (size_t i = static_cast<size_t>(position) - 1; i < text.size() && text[i] == ch; ++i) ++count;
  return count;
}

int TWikiConverter::HeadingLevel(TNodeType nodeType) {
  if (nodeType >= TNodeType::Heading1 && nodeType <= TNodeType::Heading6)
    return static_cast<int>(nodeType) - static_cast<int>(TNodeType::Heading1) + 1;
  return 0;
}

bool TWikiConverter::EndsWithLineBreak(std::u16string_view text) {
  return !text.empty() && (text.back() == u'\r' || text.back() == u'\n');
}

std::u16string TWikiConverter::TrimTrailingLineBreaks(std::u16string_view text) {
  size_t end = text.size();
  while (end > 0 && (text[end - 1] == u'\r' || text[end - 1] == u'\n')) --end;
  return std::u16string(text.substr(0, end));
}

std::u16string TWikiConverter::AppendLine(std::u16string_view text, std::u16string_view line) {
  if (text.empty()) return std::u16string(line);
  std::u16string result;
  result.reserve(text.size() + 2 + line.size());
  result.append(text).append(u"\r\n").append(line);
  return result;
}

bool TWikiConverter::IsInsideItem(const TWikiNode& node) {
  const TWikiNode* parent = node.ParentNode();
  return parent && (parent->NodeType() == TNodeType::ListItem || parent->NodeType() == TNodeType::DescriptionDetail);
}

void TWikiConverter::AddHeading(TWikiNode& node, int line, std::u16string_view fixedId) {
  auto item = std::make_unique<THeaderItem>();
  // A fixed identifier is made unique as a caption's is.
  item->Caption = fixedId.empty() ? node.Text() : std::u16string(fixedId);
  item->Level = HeadingLevel(node.NodeType());
  item->Line = line;
  THeaderItem& added = FHeader.Add(std::move(item), &FIdSuffixes);
  if (!fixedId.empty()) added.Caption = node.Text();
  node.SetAttribute(u"id", added.Id);
  FHeadingNodes.emplace_back(&added, &node);
}

bool TWikiConverter::PayForExpansion(size_t written, size_t sourceSize, bool draw) {
  if (written <= sourceSize) return true;
  return draw ? FExpansion.Spend(written - sourceSize) : FExpansion.CanSpend(written - sourceSize);
}

void TWikiConverter::StartBudgets(size_t documentUnits) {
  FExpansion.Start(documentUnits);
  FIdSuffixes.Start(documentUnits);
}

bool TWikiConverter::PayForFootnoteUse(std::u16string_view id, int32_t use, size_t useSize) {
  // As AddFootnoteSection writes it: a line end, the anchor with the use's number after the
  // first, the mark and the closing tag.
  constexpr std::u16string_view Fixed = u"\r\n<a class=\"\" href=\"#\"></a>";
  size_t size = Fixed.size() + TFootnote::ClassAnchor().size() + TFootnote::AnchorMark().size() +
                EncodedUrlSize(std::u16string(TFootnote::RefIdPrex()) + std::u16string(id));
  if (use >= 2) {
    const size_t digits = IntToText(use).size();
    size += 1 + digits + std::u16string_view(u"<sup></sup>").size() + digits;
  }
  return PayForExpansion(size, useSize);
}

void TWikiConverter::AddFootnoteSection(TWikiNode& root) {
  auto section = std::make_unique<TWikiNode>(TNodeType::Section);
  section->SetAttribute(u"class", std::u16string(TFootnote::ClassSection()));
  TWikiNode& list = *section->AddChild(std::make_unique<TWikiNode>(TNodeType::OrderedList));

  // UseIndex is read at every step: a footnote first referred to inside another footnote's
  // text joins the list while it is being built.
  for (int32_t i = 0; i < FFootnote->UseIndex(); ++i) {
    const TFootnoteItem& footnote = FFootnote->GetFootnoteItem(i);
    auto item = std::make_unique<TWikiNode>(TNodeType::ListItem);

    std::u16string_view trimmed = footnote.Caption;
    while (!trimmed.empty() && IsBlankOrControl(trimmed.front())) trimmed.remove_prefix(1);
    while (!trimmed.empty() && IsBlankOrControl(trimmed.back())) trimmed.remove_suffix(1);
    std::vector<std::u16string_view> lines;
    for (size_t start = 0;;) {
      const size_t end = trimmed.find_first_of(u"\r\n", start);
      if (end == std::u16string_view::npos) {
        lines.push_back(trimmed.substr(start));
        break;
      }
      lines.push_back(trimmed.substr(start, end - start));
      start = end + ((trimmed[end] == u'\r' && end + 1 < trimmed.size() && trimmed[end + 1] == u'\n') ? 2 : 1);
    }
    if (lines.size() < 2) {
      item->AddChild(std::make_unique<TWikiNode>(TNodeType::Text, footnote.Caption, false));
    } else {
      for (size_t k = 0; k < lines.size(); ++k) {
        if (k > 0) item->AddChild(std::make_unique<TWikiNode>(TNodeType::Break, u"", true));
        item->AddChild(std::make_unique<TWikiNode>(TNodeType::Text, std::u16string(lines[k]), false));
      }
    }
    item->SetAttribute(u"id", std::u16string(TFootnote::IdPrefix()) + footnote.Id);
    for (int32_t k = 1; k <= footnote.Count; ++k) {
      item->AddChild(std::make_unique<TWikiNode>(TNodeType::Text, u"\r\n", true));
      auto anchor = std::make_unique<TWikiNode>(TNodeType::Anchor);
      anchor->SetAttribute(u"class", std::u16string(TFootnote::ClassAnchor()));
      std::u16string href = u"#" + std::u16string(TFootnote::RefIdPrex()) + footnote.Id;
      if (k >= 2) href += u"-" + IntToText(k);
      anchor->SetAttribute(u"href", std::move(href));
      anchor->AddChild(std::make_unique<TWikiNode>(TNodeType::Text, std::u16string(TFootnote::AnchorMark()), true));
      if (k >= 2) anchor->AddChild(std::make_unique<TWikiNode>(TNodeType::Superscript, IntToText(k), true));
      item->AddChild(std::move(anchor));
    }
    ParseInlineNode(*item);
    list.AddChild(std::move(item));
  }
  ParseInlineNode(*section);
  root.AddChild(std::move(section));
}

// Whether the output of Node may start with a CR, which makes the writer replace the line end
// written before it. Only then does the writer keep that line end (and all it writes for Node)
// back; a node whose output surely starts otherwise, with its opening tag or with a text of its
// own, is handed on while it is written.
bool TWikiConverter::MayStartWithLineEnd(const TWikiNode& node) {
  const auto kind = static_cast<size_t>(node.NodeType());
  if (kind >= NodeTypeCount) return true;
  const TMarkup& markup = MarkupTable[kind];
  if (!markup.Open.empty()) return markup.LeadingBreak && IsInsideItem(node);
  if (node.HasChildNodes()) return true;
  const std::u16string_view first = node.Value().empty() ? markup.Close : std::u16string_view(node.Value());
  return !first.empty() && first.front() == u'\r';
}

std::u16string TWikiConverter::NodeToHtml(const TWikiNode& node) const {
  std::u16string html;
  TUtf16Output out(html);
  WriteNode(node, out);
  return html;
}

template <typename TOutput>
void TWikiConverter::WriteNode(const TWikiNode& node, TOutput& out) const {
  const auto kind = static_cast<size_t>(node.NodeType());
  if (kind >= NodeTypeCount)
    throw TConvertError("Invalid node type. [" + std::to_string(kind) + "]");
  if (!IsWritten(node)) return;
  const size_t start = out.Size();
  WriteOpening(node, out);
  for (const auto& child : node.ChildNodes()) WriteChild(*child, start, out);
  WriteClosing(node, out);
}

template <typename TOutput>
void TWikiConverter::WriteOpening(const TWikiNode& node, TOutput& out) const {
  const TMarkup& markup = MarkupTable[static_cast<size_t>(node.NodeType())];
  if (markup.LeadingBreak && IsInsideItem(node)) out.Append(u"\r\n");
  if (markup.Open.empty()) return;
  out.Append(markup.Open);
  for (const auto& [key, value] : node.Attributes()) {
    out.Append(u" ");
    out.Append(key);
    out.Append(u"=\"");
    if (EqualsAsciiLower(key, u"href") || EqualsAsciiLower(key, u"src")) {
      ForEachUrlPiece(value, [&out](std::u16string_view piece) { out.Append(piece); });
    } else {
      for (const char16_t c : value) {
        if (c == u'"') out.Append(u"&quot;");
        else out.Append(c);
      }
    }
    out.Append(u'"');
  }
  if (node.NodeType() == TNodeType::PreformattedText && !FCodeBlockMark.empty()) {
    out.Append(u" data-pevrana-code=\"");
    out.Append(FCodeBlockMark);
    out.Append(u'"');
  }
  out.Append(node.NodeType() == TNodeType::Image ? u" />" : u">");
  if (HasBreakAfterOpeningTag(node)) out.Append(u"\r\n");
}

template <typename TOutput>
void TWikiConverter::WriteChild(const TWikiNode& child, size_t start, TOutput& out) const {
  if (!MayStartWithLineEnd(child)) return WriteNode(child, out);
  const size_t childStart = out.Size();
  out.Hold(childStart >= 2 ? childStart - 2 : 0);
  WriteNode(child, out);
  // A nested block that starts on a new line replaces the line end the writer already wrote.
  if (out.Size() > childStart && out.At(childStart) == u'\r' && childStart > start && out.At(childStart - 1) == u'\n')
    out.Erase(childStart - 2, 2);
  out.Release();
}

template <typename TOutput>
void TWikiConverter::WriteClosing(const TWikiNode& node, TOutput& out) const {
  if (node.ValueIsPlain())
    ForEachHtmlEncodedPiece(node.Value(), [&out](std::u16string_view piece) { out.Append(piece); });
  else
    out.Append(node.Value());
  out.Append(MarkupTable[static_cast<size_t>(node.NodeType())].Close);
}

std::u16string TWikiConverter::EncodeUrl(std::u16string_view text) {
  std::u16string result;
  result.reserve(text.size() + text.size() / 4);
  ForEachUrlPiece(text, [&result](std::u16string_view piece) { result.append(piece); });
  return result;
}

size_t TWikiConverter::EncodedUrlSize(std::u16string_view text) {
  size_t size = 0;
  ForEachUrlPiece(text, [&size](std::u16string_view piece) { size += piece.size(); });
  return size;
}

size_t TWikiConverter::AttributeValueSize(std::u16string_view value) {
  constexpr size_t QuoteReferenceExtra = std::u16string_view(u"&quot;").size() - 1;
  return value.size() + QuoteReferenceExtra * static_cast<size_t>(std::count(value.begin(), value.end(), u'"'));
}

TWikiConverter::TFootnoteScope::TFootnoteScope(TWikiConverter& converter) : FConverter(converter) {
  FConverter.FFootnote = std::make_unique<TFootnote>();
}

TWikiConverter::TFootnoteScope::~TFootnoteScope() { FConverter.FFootnote.reset(); }

}  // namespace pevrana
