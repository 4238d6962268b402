// The inline pass: turns the text of each block into inline nodes and escaped text. Code spans,
// strikethrough, autolinks, raw HTML, bare URLs, footnote references and page links live here;
// links and images in Links.cpp, emphasis in Emphasis.cpp, the tag scanner in TagScanner.cpp,
// escaping in InlineEscaping.cpp.
#include <algorithm>
#include <optional>
#include <utility>

#include "markdown/InlineScan.h"
#include "markdown/MarkdownConverter.h"
#include "text/UnitSearch.h"
#include "text/Utf.h"

namespace pevrana {

namespace markdown {

PEVRANA_PATTERN(UriAutolinkRegex, uR"(^[A-Za-z][A-Za-z0-9+.-]{1,31}:[^\x00-\x20<>]*$)")

PEVRANA_PATTERN(EmailAutolinkRegex, uR"(^[a-zA-Z0-9.!#$%&'*+/=?^_`{|}~-]+@[a-zA-Z0-9](?:[a-zA-Z0-9-]{0,61}[a-zA-Z0-9])?(?:\.[a-zA-Z0-9](?:[a-zA-Z0-9-]{0,61}[a-zA-Z0-9])?)*$)")

PEVRANA_PATTERN(BareUrlRegex, uR"(https?://(([a-z0-9][a-z0-9-]*[a-z0-9]\.)+[a-z]{2,})?[^\x00-\x20<>]*)", Pattern::CaseInsensitive)

PEVRANA_PATTERN(DecimalReferenceRegex, uR"(^&#([0-9]{1,7});$)")

PEVRANA_PATTERN(HexReferenceRegex, uR"(^&#x([0-9A-F]{1,6});$)", Pattern::CaseInsensitive)

PEVRANA_PATTERN(LeadingSpacesRegex, uR"(^ +)", Pattern::Multiline)

PEVRANA_PATTERN(TrailingBlanksRegex, uR"([ \t]+$)", Pattern::Multiline)

}  // namespace markdown

namespace {


bool IsBlank(char16_t ch) { return ch == u' ' || ch == u'\t'; }

// The first character at or after From that ends a line for the caret and dollar anchors of the
// patterns, or the text's size.
size_t FindLineEnd(std::u16string_view text, size_t from) {
  return FindAnyOf<u'\n', u'\v', u'\f', u'\r', u'\u0085', u'\u2028', u'\u2029'>(text, from);
}

// Whether some line of Text starts with a space (LeadingSpacesRegex would change it), and whether
// some line ends with a space or tab (TrailingBlanksRegex would), found in one pass.
struct TLineEdges {
  bool LeadingSpaces = false;
  bool TrailingBlanks = false;
};

TLineEdges LineEdgesOf(std::u16string_view text) {
  TLineEdges edges;
  if (text.empty()) return edges;
  edges.LeadingSpaces = text.front() == u' ';
  edges.TrailingBlanks = IsBlank(text.back());
  for (size_t i = FindLineEnd(text, 0); i < text.size() && !(edges.LeadingSpaces && edges.TrailingBlanks);
       i = FindLineEnd(text, i + 1)) {
    edges.LeadingSpaces = edges.LeadingSpaces || (i + 1 < text.size() && text[i + 1] == u' ');
    edges.TrailingBlanks = edges.TrailingBlanks || (i > 0 && IsBlank(text[i - 1]));
  }
  return edges;
}

// Whether some line of Text ends with a space or tab (TrailingBlanksRegex would change it).
bool HasTrailingBlanks(std::u16string_view text) {
  if (!text.empty() && IsBlank(text.back())) return true;
  for (size_t i = FindLineEnd(text, 1); i < text.size(); i = FindLineEnd(text, i + 1))
    if (IsBlank(text[i - 1])) return true;
  return false;
}

// The number of backticks from the 1-based Pos on.
int BacktickRunLength(std::u16string_view source, int pos) {
  const size_t start = static_cast<size_t>(pos) - 1;
  return static_cast<int>(SkipRunOf<u'`'>(source, start) - start);
}

// Calls Visit(start, length) for each run of backticks at or after the 0-based From, until Visit
// returns true.
template <typename TVisit>
void ForEachBacktickRun(std::u16string_view source, size_t from, TVisit visit) {
  for (size_t i = FindAnyOf<u'`'>(source, from); i < source.size();) {
    const size_t end = SkipRunOf<u'`'>(source, i);
    if (visit(i, end - i)) return;
    i = FindAnyOf<u'`'>(source, end);
  }
}

// Code text with each CR LF as one space.
std::u16string CodeWithSpacesForLineEnds(std::u16string_view content) {
  std::u16string code;
  code.reserve(content.size());
  size_t done = 0;
  ForEachOf<u'\r'>(content, [&](size_t i) {
    code.append(content.substr(done, i - done));
    done = i + 1;
    if (i + 1 < content.size() && content[i + 1] == u'\n') {
      code += u' ';
      ++done;
    } else {
      code += u'\r';
    }
  });
  code.append(content.substr(done));
  return code;
}

// Whether Text holds a backslash escape or a character reference to resolve.
bool HasEscapes(std::u16string_view text) { return FindAnyOf<u'\\', u'&'>(text, 0) < text.size(); }

// Appends a processed Text node to Node and returns it.
TWikiNode& AddProcessedText(TWikiNode& node) {
  TWikiNode& text = *node.AddChild(std::make_unique<TWikiNode>(TNodeType::Text));
  text.SetProcessed(true);
  return text;
}

void TrimRightBlank(std::u16string_view& text) {
  while (!text.empty() && text.back() <= u' ') text.remove_suffix(1);
}

// The first character at or after the 0-based From at which the inline loop may have something to
// do, or the text's size. Two spaces matter only before a line end, where they make a hard break:
// the search stops at each CR and goes back to the spaces when they stand there.
size_t FindTrigger(std::u16string_view text, size_t from) {
  for (size_t at = from;; ++at) {
    at = FindAnyOf<u'\0', u'\\', u'[', u'!', u'`', u'~', u'*', u'_', u'<', u'h', u'H', u'\r', u'$', u'w', u'@', u':'>(text, at);
    if (at == text.size() || text[at] != u'\r') return at;
    if (at >= from + 2 && text[at - 1] == u' ' && text[at - 2] == u' ') return at - 2;
  }
}

// Whether "http://" or "https://" in any letter case starts at the 1-based Pos (caseless
// matching also takes the long s for an s).
bool StartsWithHttp(std::u16string_view source, int pos) {
  auto lower = [&](int p) {
    const char16_t c = p >= 1 && static_cast<size_t>(p) <= source.size() ? source[static_cast<size_t>(p) - 1] : u'\0';
    return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c;
  };
  if (lower(pos) != u'h' || lower(pos + 1) != u't' || lower(pos + 2) != u't' || lower(pos + 3) != u'p') return false;
  int p = pos + 4;
  if (lower(p) == u's' || lower(p) == u'\u017f') ++p;
  return lower(p) == u':' && lower(p + 1) == u'/' && lower(p + 2) == u'/';
}

// The first position at or after From, passing over backslash-escaped characters, where IsClose
// holds for the character there; 0 when there is none. Every search starts right after an
// opening "[^" or "[[", so a later search runs into the path of an earlier one and ends where it
// ended: the last answer serves every start up to the position it found.
template <typename IsClose>
int FindCloseOf(std::u16string_view source, markdown::TCloseSearch& memo, int from, IsClose isClose) {
  if (from >= memo.FailFrom) return 0;
  if (memo.LastFrom > 0 && from >= memo.LastFrom && from <= memo.LastClose) return memo.LastClose;
  int p = from;
  for (;;) {
    const char16_t c = markdown::NextUnescaped(source, p);
    if (p > static_cast<int>(source.size())) {
      memo.FailFrom = from;
      return 0;
    }
    if (isClose(c, p)) break;
    ++p;
  }
  memo.LastFrom = from;
  memo.LastClose = p;
  return p;
}

}  // namespace

void TMarkdownConverter::ParseInlineNode(TWikiNode& node) {
  if (node.Processed()) return;
  for (const auto& child : node.ChildNodes()) ParseInlineNode(*child);
  switch (node.NodeType()) {
    case TNodeType::Raw:
      node.SetValue(node.Text());
      node.SetText({});
      break;
    case TNodeType::Code:
      if (!node.Text().empty()) node.AddChild(PlainTextNode(node.TakeText()));
      break;
    default:
      ParseInlineText(node);
      break;
  }
  node.SetProcessed(true);
}

std::unique_ptr<TWikiNode> TMarkdownConverter::PlainTextNode(std::u16string text) {
  auto node = std::make_unique<TWikiNode>(TNodeType::Text);
  node->SetPlainValue(std::move(text));
  node->SetProcessed(true);
  return node;
}

void TMarkdownConverter::SetTextValue(TWikiNode& node, std::u16string text) const {
  if (HasEscapes(text))
    node.SetValue(UnescapeText(text, true));
  else
    node.SetPlainValue(std::move(text));
}

void TMarkdownConverter::LendTextValue(TWikiNode& node, std::u16string_view text) const {
  if (HasEscapes(text))
    node.SetValue(UnescapeText(text, true));
  else
    node.LendPlainValue(text);
}

void TMarkdownConverter::AddTextNode(const TInlineScan& scan, TWikiNode& node, std::u16string_view text) const {
  if (text.empty()) return;
  if (scan.Source.IsLent())
    LendTextValue(AddProcessedText(node), text);
  else
    SetTextValue(AddProcessedText(node), std::u16string(text));
}

void TMarkdownConverter::ParseNestedText(const TInlineScan& scan, TWikiNode& node, std::u16string_view text) {
  if (scan.Source.IsLent())
    FLentText = {&node, text};
  else
    node.SetText(std::u16string(text));
  ParseInlineNode(node);
  FLentText = {};
}

void TMarkdownConverter::ParseInlineText(TWikiNode& node) {
  // A lent text is read where it stands; any other is the node's own.
  std::u16string owned;
  std::u16string_view text;
  LendTextJoinedInDocument(node);
  if (node.HasLentText()) FLentText = {&node, node.TakeLentText()};
  bool lent = FLentText.Node == &node;
  if (lent) {
    text = std::exchange(FLentText, {}).Text;
  } else {
    owned = node.TakeText();
    text = owned;
  }
  const TLineEdges edges = LineEdgesOf(text);
  if (edges.LeadingSpaces) {
    owned = markdown::LeadingSpacesRegex().ReplaceAll(text, u"");
    text = owned;
    lent = false;
  }
  TrimRightBlank(text);
  if (!lent) owned.resize(text.size());
  // The text left after the parse loses the trailing blanks of its lines; taking leading spaces
  // and the end of the text away makes no new ones, so only a text that had some is looked at.
  // A lent rest stays where it is unless that changes it; an owned one (Owned, when the rest is
  // all of it) is moved into the node.
  const auto finish = [&](std::u16string_view rest, bool restIsLent, std::u16string* ownedRest) {
    if (edges.TrailingBlanks && HasTrailingBlanks(rest))
      return FinishInlineText(node, markdown::TrailingBlanksRegex().ReplaceAll(rest, u""));
    if (restIsLent) return FinishLentText(node, rest);
    FinishInlineText(node, ownedRest ? std::move(*ownedRest) : std::u16string(rest));
  };
  if (text.empty()) return finish({}, false, nullptr);
  const long long length = static_cast<long long>(text.size());
  const bool nested = FInlineDepth > 0;
  if (!nested) {
    FInlineBudget.StartBlock(length);
  } else if (!FInlineBudget.Spend(length) || FInlineDepth >= MaxInlineDepth || !FInlineBudget.CanHoldNested(length)) {
    return finish(text, lent, lent ? nullptr : &owned);
  }
  // A text in which nothing can start a construct stays as it is; any other is scanned from the
  // first character that can.
  const size_t firstTrigger = FindTrigger(text, 0);
  if (firstTrigger == text.size()) return finish(text, lent, lent ? nullptr : &owned);
  std::optional<TInlineScan> scan;
  if (lent)
    scan.emplace(text);
  else
    scan.emplace(std::move(owned));
  scan->Pos = static_cast<int>(firstTrigger) + 1;
  {
    markdown::TInlineBudget::THeldText held(FInlineBudget, nested ? length : 0);
    markdown::TCounterGuard depth(FInlineDepth);
    ParseInlineScan(*scan, node);
  }
  const size_t consumed = std::min(static_cast<size_t>(scan->Consumed), scan->Source.size());
  if (scan->Source.IsLent()) return finish(scan->View().substr(consumed), true, nullptr);
  std::u16string rest = scan->Source.TakeFrom(consumed);
  finish(rest, false, &rest);
}

template <typename TSetValue>
void TMarkdownConverter::FinishWith(TWikiNode& node, bool restIsEmpty, TSetValue setValue) const {
  if (restIsEmpty) {
    if (!node.HasChildNodes() && node.NodeType() == TNodeType::Paragraph) node.SetNodeType(TNodeType::Text);
  } else {
    setValue(node.HasChildNodes() ? AddProcessedText(node) : node);
  }
  node.SetText({});
}

void TMarkdownConverter::FinishInlineText(TWikiNode& node, std::u16string text) const {
  FinishWith(node, text.empty(), [&](TWikiNode& target) { SetTextValue(target, std::move(text)); });
}

void TMarkdownConverter::FinishLentText(TWikiNode& node, std::u16string_view text) const {
  FinishWith(node, text.empty(), [&](TWikiNode& target) { LendTextValue(target, text); });
}

void TMarkdownConverter::ParseInlineScan(TInlineScan& scan, TWikiNode& node) {
  const int length = scan.Length;
  while (scan.Pos < length) {
    // Plain characters start nothing.
    if (!scan.Escaped) {
      scan.Pos = static_cast<int>(FindTrigger(scan.View(), static_cast<size_t>(scan.Pos) - 1)) + 1;
      if (scan.Pos >= length) break;
    }
    const int pos = scan.Pos;
    char16_t ch = scan.Source[static_cast<size_t>(pos) - 1];
    if (ch == u'\0') {
      ch = 0xFFFD;
      scan.Source.Replace(static_cast<size_t>(pos) - 1, ch);
    }
    if (ch == u'\\') {
      if (!scan.Escaped && scan.At(pos + 1) == u'\r') {
        AddHardBreak(scan, node, 3);
        continue;
      }
      scan.Escaped = !scan.Escaped;
      ++scan.Pos;
      continue;
    }
    if (ch == u' ' && scan.At(pos + 1) == u' ' && scan.At(pos + 2) == u'\r') {
      AddHardBreak(scan, node, 4);
      continue;
    }
    if (scan.Escaped) {
      scan.Escaped = false;
      ++scan.Pos;
      continue;
    }
    switch (ch) {
      case u'[':
        if (scan.At(pos + 1) == u'^' && ParseFootnoteReference(scan, node)) continue;
        if (scan.At(pos + 1) == u'[' && ParsePageLink(scan, node)) continue;
        if (ParseLinkOrImage(scan, node, false)) continue;
        break;
      case u'!':
        if (scan.At(pos + 1) == u'[' && ParseLinkOrImage(scan, node, true)) continue;
        break;
      case u'`':
        if (scan.At(pos - 1) != u'`' && ParseCodeSpan(scan, node)) continue;
        break;
      case u'~':
        scan.Pos = ParseStrikethrough(scan, node);
        continue;
      case u'*':
      case u'_':
        if (ParseEmphasis(scan, node)) continue;
        break;
      case u'<':
        if (ParseAngleBracket(scan, node)) continue;
        break;
      case u'h':
      case u'H':
        if (ParseBareUrl(scan, node)) continue;
        break;
      case u'$':
        if (ParseDollarMath(scan, node)) continue;
        break;
      case u'w':
        if (ParseWwwAutolink(scan, node)) continue;
        break;
      case u'@':
        if (ParseEmailAutolink(scan, node)) continue;
        break;
      case u':':
        if (ParseEmojiShortcode(scan, node)) continue;
        break;
      default:
        break;
    }
    ++scan.Pos;
  }
}

void TMarkdownConverter::AddHardBreak(TInlineScan& scan, TWikiNode& node, int length) {
  std::u16string_view pending = scan.Slice(scan.Consumed + 1, scan.Pos - 1);
  TrimRightBlank(pending);
  AddTextNode(scan, node, pending);
  node.AddChild(std::make_unique<TWikiNode>(TNodeType::Break, std::u16string(), true));
  scan.Pos = std::min(scan.Pos + length, scan.Length + 1);
  scan.Consumed = scan.Pos - 1;
  scan.Escaped = false;
}

void TMarkdownConverter::EmitConstruct(TInlineScan& scan, TWikiNode& node, std::unique_ptr<TWikiNode> child,
                                       int lastPos) {
  AddTextNode(scan, node, scan.Slice(scan.Consumed + 1, scan.Pos - 1));
  node.AddChild(std::move(child));
  scan.Consumed = lastPos;
  scan.Pos = lastPos + 1;
  scan.Escaped = false;
}

int TMarkdownConverter::FindCodeSpanEnd(TInlineScan& scan, int from, int runLength) {
  const std::u16string_view source = scan.View();
  if (from < 1) return 0;
  // Long texts keep an index of their backtick runs, so that many unclosed runs of different
  // lengths do not each scan the rest of the text.
  constexpr int IndexFrom = 4096;
  if (scan.Length >= IndexFrom) {
    if (!scan.BacktickRuns) {
      scan.BacktickRuns = std::make_unique<std::unordered_map<int, std::vector<int>>>();
      ForEachBacktickRun(source, 0, [&scan](size_t start, size_t length) {
        (*scan.BacktickRuns)[static_cast<int>(length)].push_back(static_cast<int>(start) + 1);
        return false;
      });
    }
    const auto runs = scan.BacktickRuns->find(runLength);
    if (runs == scan.BacktickRuns->end()) return 0;
    const auto found = std::lower_bound(runs->second.begin(), runs->second.end(), from);
    return found == runs->second.end() ? 0 : *found;
  }
  int closing = 0;
  ForEachBacktickRun(source, static_cast<size_t>(from) - 1, [&](size_t start, size_t length) {
    if (static_cast<int>(length) == runLength) closing = static_cast<int>(start) + 1;
    return closing != 0;
  });
  return closing;
}

bool TMarkdownConverter::ParseCodeSpan(TInlineScan& scan, TWikiNode& node) {
  const int pos = scan.Pos;
  const int runLength = BacktickRunLength(scan.View(), pos);
  const int closing = FindCodeSpanEnd(scan, pos + runLength, runLength);
  if (closing == 0) return false;
  std::u16string_view content = scan.Slice(pos + runLength, closing - 1);
  if (content.size() >= 2 && content.front() == u' ' && content.back() == u' ' &&
      content.find_first_not_of(u' ') != std::u16string_view::npos) {
    content.remove_prefix(1);
    content.remove_suffix(1);
  }
  if (content.substr(0, 2) == u"\r\n") content.remove_prefix(2);
  if (content.size() >= 2 && content.substr(content.size() - 2) == u"\r\n") content.remove_suffix(2);
  // The writer encodes the code's HTML-special characters. Code without line ends in a lent text
  // is read where it stands.
  auto span = std::make_unique<TWikiNode>(TNodeType::Code);
  span->SetProcessed(true);
  const bool hasLineEnd = FindAnyOf<u'\r'>(content, 0) < content.size();
  if (!hasLineEnd && scan.Source.IsLent())
    span->LendPlainValue(content);
  else
    span->SetPlainValue(hasLineEnd ? CodeWithSpacesForLineEnds(content) : std::u16string(content));
  EmitConstruct(scan, node, std::move(span), closing + runLength - 1);
  return true;
}

int TMarkdownConverter::ParseStrikethrough(TInlineScan& scan, TWikiNode& node) {
  const int pos = scan.Pos;
  const int runLength = CountRun(scan.View(), u'~', pos);
  if (runLength >= 3) return pos + runLength;
  int closing = 0;
  for (int p = pos + runLength; p <= scan.Length;) {
    const char16_t c = scan.At(p);
    if (c == u'\n') break;
    if (c != u'~') {
      ++p;
      continue;
    }
    const int run = CountRun(scan.View(), u'~', p);
    if (run == runLength) {
      closing = p;
      break;
    }
    p += run;
  }
  if (closing == 0) return pos + runLength;
  auto strike = std::make_unique<TWikiNode>(TNodeType::Delete);
  ParseNestedText(scan, *strike, scan.Slice(pos + runLength, closing - 1));
  EmitConstruct(scan, node, std::move(strike), closing + runLength - 1);
  return scan.Pos;
}

int TMarkdownConverter::FindAutolinkEnd(TInlineScan& scan, int pos) {
  const size_t found = scan.Html.GreaterThan.Find(scan.View(), static_cast<size_t>(pos));
  if (found == std::u16string_view::npos) return 0;
  const int end = static_cast<int>(found) + 1;
  const std::u16string_view inner = scan.Slice(pos + 1, end - 1);
  if (markdown::UriAutolinkRegex().Test(inner) || markdown::EmailAutolinkRegex().Test(inner)) return end;
  return 0;
}

int TMarkdownConverter::SkipCodeSpanOrTag(TInlineScan& scan, int pos) {
  if (scan.At(pos) == u'`') {
    const int run = BacktickRunLength(scan.View(), pos);
    const int closing = FindCodeSpanEnd(scan, pos + run, run);
    return closing > 0 ? closing + run : pos + 1;
  }
  int end = ScanHtmlTag(scan, pos);
  if (end == 0) end = FindAutolinkEnd(scan, pos);
  return end > 0 ? end + 1 : pos + 1;
}

bool TMarkdownConverter::ParseAngleBracket(TInlineScan& scan, TWikiNode& node) {
  const int pos = scan.Pos;
  const size_t found = scan.Html.GreaterThan.Find(scan.View(), static_cast<size_t>(pos));
  if (found == std::u16string_view::npos) return false;
  const int end = static_cast<int>(found) + 1;
  const std::u16string_view inner = scan.Slice(pos + 1, end - 1);
  std::u16string href;
  if (markdown::UriAutolinkRegex().Test(inner)) {
    href.assign(inner);
  } else if (markdown::EmailAutolinkRegex().Test(inner)) {
    href = u"mailto:";
    href += inner;
  }
  if (!href.empty()) {
    std::u16string text;
    HtmlEncode(text, inner);
    auto anchor = std::make_unique<TWikiNode>(TNodeType::Anchor, std::move(text), true);
    anchor->SetAttribute(u"href", std::move(href));
    EmitConstruct(scan, node, std::move(anchor), end);
    return true;
  }
  const int tagEnd = ScanHtmlTag(scan, pos);
  if (tagEnd == 0) return false;
  EmitConstruct(scan, node, std::make_unique<TWikiNode>(TNodeType::Raw, std::u16string(scan.Slice(pos, tagEnd)), true),
                tagEnd);
  return true;
}

bool TMarkdownConverter::ParseBareUrl(TInlineScan& scan, TWikiNode& node) {
  const int pos = scan.Pos;
  if (!StartsWithHttp(scan.View(), pos)) return false;
  static thread_local Match match;
  if (!markdown::BareUrlRegex().Find(scan.View(), static_cast<size_t>(pos) - 1, match)) return false;
  if (match.Start() != static_cast<size_t>(pos) - 1) return false;
  std::u16string_view url = match.Group();
  if (!url.empty() && url.back() == u')') {
    long long balance = 0;
    for (char16_t c : url) balance += c == u')' ? 1 : c == u'(' ? -1 : 0;
    while (!url.empty() && url.back() == u')' && balance > 0) {
      url.remove_suffix(1);
      --balance;
    }
  }
  std::u16string text;
  HtmlEncode(text, url);
  auto anchor = std::make_unique<TWikiNode>(TNodeType::Anchor, std::move(text), true);
  anchor->SetAttribute(u"href", std::u16string(url));
  EmitConstruct(scan, node, std::move(anchor), pos + static_cast<int>(url.size()) - 1);
  return true;
}

bool TMarkdownConverter::ParseFootnoteReference(TInlineScan& scan, TWikiNode& node) {
  const int pos = scan.Pos;
  if (!FFootnote || scan.At(pos) != u'[' || scan.At(pos + 1) != u'^') return false;
  const int from = pos + 2;
  const int close = FindCloseOf(scan.View(), scan.FootnoteClose, from, [](char16_t c, int) { return c == u']'; });
  if (close == 0) return false;
  if (!FInlineBudget.Spend(close - from)) return false;
  const std::u16string id = UnescapeText(scan.Slice(from, close - 1), false);
  auto anchor = std::make_unique<TWikiNode>(TNodeType::Anchor);
  if (FProbeDepth > 0) {
    // Only whether this is a link matters; the use is not counted.
    if (!FFootnote->Contains(id)) return false;
  } else {
    const TFootnoteItem* known = FFootnote->Find(id);
    if (!known || !PayForFootnoteUse(known->Id, known->Count + 1, static_cast<size_t>(close - pos + 1))) return false;
    TFootnoteItem* item = FFootnote->FindByIdAndMarkUse(id);
    anchor->SetAttribute(u"class", std::u16string(TFootnote::ClassRefAnchor()));
    anchor->SetAttribute(u"href", u"#" + std::u16string(TFootnote::IdPrefix()) + item->Id);
    std::u16string refId = std::u16string(TFootnote::RefIdPrex()) + item->Id;
    if (item->Count > 1) refId += u"-" + IntToText(item->Count);
    anchor->SetAttribute(u"id", std::move(refId));
    anchor->AddChild(std::make_unique<TWikiNode>(TNodeType::Text, u"[" + IntToText(item->Index) + u"]", true));
  }
  anchor->SetProcessed(true);
  EmitConstruct(scan, node, std::move(anchor), close);
  return true;
}

bool TMarkdownConverter::ParsePageLink(TInlineScan& scan, TWikiNode& node) {
  const int pos = scan.Pos;
  const int from = pos + 2;
  const int close = FindCloseOf(scan.View(), scan.PageLinkClose, from,
                                [&scan](char16_t c, int p) { return c == u']' && scan.At(p + 1) == u']'; });
  if (close == 0) return false;
  if (!FInlineBudget.Spend(close - from)) return false;
  std::u16string target = UnescapeText(scan.Slice(from, close - 1), false);
  // A processed link to a listed page, with Caption as its text as it stands.
  auto listedPage = [](const std::u16string& href, std::u16string caption) {
    auto anchor = std::make_unique<TWikiNode>(TNodeType::Anchor, std::u16string(), true);
    anchor->SetAttribute(u"href", href);
    anchor->AddChild(std::make_unique<TWikiNode>(TNodeType::Text, std::move(caption), true));
    return anchor;
  };
  // The address of a listed page is the page list's, not the document's: what it adds beyond the
  // link's own text draws on the budget.
  const auto pays = [&](const std::u16string& href) {
    return PayForExpansion(EncodedUrlSize(href), static_cast<size_t>(close + 2 - pos), FProbeDepth == 0);
  };
  std::unique_ptr<TWikiNode> anchor;
  if (FPageList && FPageList->count(target)) {
    if (!pays(FPageList->at(target))) return false;
    anchor = listedPage(FPageList->at(target), target);
  } else {
    const size_t bar = target.find(u'|');
    if (bar == std::u16string::npos) {
      if (!FPageSource) return false;
      anchor = SourcePageLink(target, static_cast<size_t>(close + 2 - pos));
      if (!anchor) return false;
      EmitConstruct(scan, node, std::move(anchor), close + 1);
      return true;
    }
    std::u16string alias = target.substr(0, bar);
    std::u16string page = target.substr(bar + 1);
    if (FPageList && FPageList->count(page)) {
      if (!pays(FPageList->at(page))) return false;
      anchor = listedPage(FPageList->at(page), std::move(alias));
    } else if (markdown::UriAutolinkRegex().Test(page)) {
      anchor = std::make_unique<TWikiNode>(TNodeType::Anchor);
      anchor->SetAttribute(u"href", std::move(page));
      anchor->AddChild(std::make_unique<TWikiNode>(TNodeType::Text, std::move(alias), false));
      ParseInlineNode(*anchor);
    } else if (!FPageSource || !(anchor = SourcePageLink(target, static_cast<size_t>(close + 2 - pos)))) {
      return false;
    }
  }
  EmitConstruct(scan, node, std::move(anchor), close + 1);
  return true;
}

bool TMarkdownConverter::ParseEmphasis(TInlineScan& scan, TWikiNode& node) {
  const int pos = scan.Pos;
  const char16_t mark = scan.At(pos);
  int kind = 0;
  int endPos = 0;
  if (!FindEmphasisEnd(scan, pos, mark, kind, endPos)) {
    // When no character of the run can open, the loop moves on past the whole run at once.
    if (!scan.RunCanOpen || !HasCloserAfterRun(scan)) scan.Pos = scan.RunLast;
    return false;
  }
  auto emphasis = std::make_unique<TWikiNode>(kind == 1 ? TNodeType::Emphasis : TNodeType::Strong);
  ParseNestedText(scan, *emphasis, scan.Slice(pos + kind, endPos - kind));
  EmitConstruct(scan, node, std::move(emphasis), endPos);
  return true;
}

}  // namespace pevrana
