// The inline pass: one left-to-right scan per node that turns its text into escaped text runs,
// line breaks, emphasis, links, footnote references, plug-in output and decoded references.
//
// Positions are 1-based, as CharAt and CountRun count them. Searches that a failing rule would
// otherwise repeat from every later start (the next ";", ")", "]]", the end of a footnote) are
// remembered for the rest of the scan, so that no input makes a scan quadratic.
#include <algorithm>
#include <memory>

#include "plugins/WikiPlugin.h"
#include "pukiwiki/PukiwikiConverter.h"
#include "pukiwiki/PageNames.h"
#include "pukiwiki/PukiwikiPatterns.h"
#include "text/Unicode.h"
#include "text/UnitSearch.h"
#include "text/Utf.h"

namespace pevrana {

using namespace pukiwiki;

namespace {

constexpr size_t NotFound = std::u16string_view::npos;

// The first occurrence of a text at or after a 0-based position, remembered for later searches
// from further on.
class TNextOccurrence {
 public:
  explicit TNextOccurrence(std::u16string_view what) : FWhat(what) {}
  size_t Find(std::u16string_view text, size_t from) {
    if (FFrom == NotFound || from < FFrom || (FFound != NotFound && from > FFound)) {
      FFound = text.find(FWhat, from);
      FFrom = from;
    }
    return FFound;
  }

 private:
  std::u16string_view FWhat;
  size_t FFrom = NotFound;
  size_t FFound = NotFound;
};

bool IsAsciiLetter(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }

bool IsNameCharacter(char16_t c) { return IsAsciiLetter(c) || (c >= u'0' && c <= u'9') || c == u'_'; }

// Kinds whose markup does not depend on whether they have children.
bool HoldsPlainTextAsValue(TNodeType kind) {
  switch (kind) {
    case TNodeType::Text:
    case TNodeType::Paragraph:
    case TNodeType::Heading2:
    case TNodeType::Heading3:
    case TNodeType::Heading4:
    case TNodeType::TableDataCell:
    case TNodeType::TableHeaderCell:
    case TNodeType::DescriptionTerm:
    case TNodeType::Anchor:
    case TNodeType::Strong:
    case TNodeType::Emphasis:
    case TNodeType::Delete:
    case TNodeType::Insert:
      return true;
    default:
      return false;
  }
}

bool IsLineEnd(char16_t c) { return c == u'\r' || c == u'\n'; }

// The characters before which "$" matches in a multi-line pattern with any newline convention.
bool IsNewlineCharacter(char16_t c) {
  return c == u'\r' || c == u'\n' || c == u'\v' || c == u'\f' || c == u'\u0085' || c == u'\u2028' || c == u'\u2029';
}

// Removes the blanks and TABs before each line end and at the end (the trailing-blanks pattern
// "[ \t]+$" in multi-line mode, done by hand: the pattern backtracks over each long blank run).
std::u16string_view WithoutTrailingBlanks(std::u16string_view text, std::u16string& buffer) {
  const auto isBlank = [](char16_t c) { return c == u' ' || c == u'\t'; };
  size_t copied = 0;  // text before this has been dealt with
  bool changed = false;
  for (size_t k = FindAnyOf<u' ', u'\t'>(text, 0); k < text.size(); k = FindAnyOf<u' ', u'\t'>(text, k)) {
    size_t end = k;
    while (end < text.size() && isBlank(text[end])) ++end;
    if (end == text.size() || IsNewlineCharacter(text[end])) {
      if (!changed) buffer.clear();
      changed = true;
      buffer.append(text.substr(copied, k - copied));
      copied = end;
    }
    k = end;
  }
  if (!changed) return text;
  buffer.append(text.substr(copied));
  return buffer;
}

// Appends Text with "&", "<" and ">" escaped.
void AppendEscaped(std::u16string& out, std::u16string_view text) {
  const auto findSpecial = [&text](size_t from) { return FindAnyOf<u'&', u'<', u'>'>(text, from); };
  size_t start = 0;
  for (size_t k = findSpecial(0); k < text.size(); k = findSpecial(k + 1)) {
    const char16_t c = text[k];
    out.append(text.substr(start, k - start));
    out.append(c == u'&' ? u"&amp;" : c == u'<' ? u"&lt;" : u"&gt;");
    start = k + 1;
  }
  out.append(text.substr(start));
}

// The first character at or after the 0-based From at which an inline rule may start: "~", "&",
// "%", "'", "[", "(" and the "h" of a web address (the address rule is tried at every letter, but
// only matches at an "h"); the text's size when there is none.
size_t FindRuleStart(std::u16string_view text, size_t from) {
  return FindAnyOf<u'~', u'&', u'%', u'\'', u'[', u'(', u'h', u'H'>(text, from);
}

bool StartsWithWebScheme(std::u16string_view text) {
  const auto lower = [&text](size_t k) { return k < text.size() ? static_cast<char16_t>(text[k] | 0x20) : u'\0'; };
  if (lower(0) != u'h' || lower(1) != u't' || lower(2) != u't' || lower(3) != u'p') return false;
  // The pattern ignores case the Unicode way, so the long s (U+017F) stands for an "s" too.
  const size_t colon = (lower(4) == u's' || (text.size() > 4 && text[4] == u'\u017F')) ? 5 : 4;
  return colon + 2 < text.size() && text[colon] == u':' && text[colon + 1] == u'/' && text[colon + 2] == u'/';
}

// Where a footnote scan that stands at a position, one level deep, ends: the "))" that closes
// that level, or a line end (CR) or the end of the text reached first.
constexpr int32_t ScanHitsCr = -1;
constexpr int32_t ScanHitsEnd = -2;

// Footnote scans that run long are answered from tables over the whole text, built once: the
// step from each position is the same whatever the scan started from, so the scans form paths
// that join, and each position's answer follows from the answers after it.
struct TFootnoteTables {
  std::vector<int32_t> LevelEnd;   // per position (1-based, up to n + 2): ScanHits* or the closing "))"
  std::vector<int32_t> LastClose;  // per position: the last "))" on the way to the end, or 0

  void Build(std::u16string_view text) {
    const auto n = static_cast<int32_t>(text.size());
    LevelEnd.assign(static_cast<size_t>(n) + 3, ScanHitsEnd);
    LastClose.assign(static_cast<size_t>(n) + 3, 0);
    const auto at = [&text, n](int32_t j) { return j >= 1 && j <= n ? text[static_cast<size_t>(j) - 1] : u'\0'; };
    for (int32_t j = n; j >= 1; --j) {
      const char16_t c = at(j);
      const auto k = static_cast<size_t>(j);
      if (c == u'\r') {
        LevelEnd[k] = ScanHitsCr;
        LastClose[k] = 0;
      } else if (c == u'(' && at(j + 1) == u'(') {
        const int32_t inner = LevelEnd[k + 2];
        LevelEnd[k] = inner > 0 ? LevelEnd[static_cast<size_t>(inner) + 2] : inner;
        LastClose[k] = LastClose[k + 2];
      } else if (c == u')' && at(j + 1) == u')') {
        LevelEnd[k] = j;
        LastClose[k] = LastClose[k + 2] ? LastClose[k + 2] : j;
      } else if (c == u')') {
        LevelEnd[k] = LevelEnd[k + 2];
        LastClose[k] = LastClose[k + 2];
      } else {
        LevelEnd[k] = LevelEnd[k + 1];
        LastClose[k] = LastClose[k + 1];
      }
    }
  }
};

// Steps footnote scans take directly, over a whole text, before they turn to the tables: a few
// passes over the text (nearly every footnote of a real document is short).
inline size_t FootnoteDirectSteps(size_t textSize) { return 2 * textSize + 4096; }

}  // namespace

struct TPukiwikiConverter::TInlineScan {
  TWikiNode& Node;
  std::u16string_view T;
  int N;
  int P = 0;  // the last character already consumed
  // Escaped text not yet added: consecutive runs go into one Text node, which the writer prints
  // the same as separate ones.
  std::u16string Run;
  int BreakAllowed = -1;  // whether "~" before a line end is a line break here; -1 until asked

  TNextOccurrence Semicolon{u";"};
  TNextOccurrence CloseParenthesis{u")"};
  TNextOccurrence CloseBrace{u"}"};
  TNextOccurrence CloseBrackets{u"]]"};
  TNextOccurrence Greater{u">"};
  // The run of one mark character last measured (emphasis).
  int MarkRunStart = 0, MarkRunEnd = -1;
  char16_t MarkRunCharacter = 0;
  // The last web address checked after "[[" label ">" (start and end of the address).
  size_t LinkFrom = NotFound, LinkTo = NotFound;
  bool LinkMatches = false;
  std::unique_ptr<TFootnoteTables> Footnotes;
  size_t FootnoteSteps = 0;  // steps taken by direct footnote scans so far

  TInlineScan(TWikiNode& node, std::u16string_view text)
      : Node(node), T(text), N(static_cast<int>(text.size())) {}

  char16_t At(int position) const { return CharAt(T, position); }
  std::u16string_view Slice(int from, int to) const {  // from..to inclusive, 1-based
    return to < from ? std::u16string_view() : T.substr(static_cast<size_t>(from) - 1, static_cast<size_t>(to - from + 1));
  }
};

void TPukiwikiConverter::AddEscapedText(TInlineScan& scan, std::u16string_view text) {
  if (text.empty()) return;
  // The writer removes the line end written before a child that starts with CR; keep such a
  // child apart so that it still does.
  if (text[0] == u'\r' && !scan.Run.empty() && scan.Run.back() == u'\n') {
    scan.Node.AddChild(std::make_unique<TWikiNode>(TNodeType::Text, std::move(scan.Run), true));
    scan.Run.clear();
  }
  AppendEscaped(scan.Run, text);
}

namespace {

TWikiNode* AddInlineNode(std::u16string& run, TWikiNode& node, std::unique_ptr<TWikiNode> child) {
  if (!run.empty()) {
    node.AddChild(std::make_unique<TWikiNode>(TNodeType::Text, std::move(run), true));
    run.clear();
  }
  return node.AddChild(std::move(child));
}

}  // namespace

void TPukiwikiConverter::FlushPending(TInlineScan& scan, int i) { AddEscapedText(scan, scan.Slice(scan.P + 1, i - 1)); }

void TPukiwikiConverter::ParseInlineNode(TWikiNode& node) {
  if (node.Processed()) return;
  for (size_t k = 0; k < node.ChildNodes().size(); ++k) ParseInlineNode(*node.ChildNodes()[k]);
  switch (node.NodeType()) {
    case TNodeType::PreformattedText:
      if (!node.Text().empty()) {
        std::u16string_view text = node.Text();
        if (text.size() >= 2 && text.substr(text.size() - 2) == u"\r\n") text.remove_suffix(2);
        node.AddChild(std::make_unique<TWikiNode>(TNodeType::Text, EscapeHtml(text), true));
      }
      break;
    case TNodeType::Raw:
      node.SetValue(node.Text());
      break;
    default:
      if (!node.Text().empty()) ScanInlineText(node);
      break;
  }
  node.SetText({});
  node.SetProcessed(true);
}

void TPukiwikiConverter::ScanInlineText(TWikiNode& node) {
  const std::u16string_view text = node.Text();
  TInlineScan scan(node, text);
  int i = 1;
  const char16_t* data = text.data();
  while (i <= scan.N) {
    i = static_cast<int>(FindRuleStart(text, static_cast<size_t>(i) - 1)) + 1;
    if (i > scan.N) break;
    const char16_t c = data[i - 1];
    int consumed = 0;
    switch (c) {
      case u'~':
        if (scan.At(i + 1) == u'\r' || i == scan.N) {
          if (scan.BreakAllowed < 0) {
            const TNodeType kind = node.NodeType();
            scan.BreakAllowed = kind != TNodeType::TableDataCell && kind != TNodeType::TableHeaderCell &&
                                FindAncestor(&node, 0, 0, KindSet({TNodeType::DescriptionTerm}))->NodeType() !=
                                    TNodeType::DescriptionTerm;
          }
          if (scan.BreakAllowed) {
            AddEscapedText(scan, TrimLeft(scan.Slice(scan.P + 1, i - 1)));
            AddInlineNode(scan.Run, node, std::make_unique<TWikiNode>(TNodeType::Break, u"", true));
            consumed = i;
          }
        }
        break;
      case u'&':
        consumed = ParseInlinePlugin(scan, i);
        if (consumed == 0) consumed = ParseCharacterReference(scan, i);
        break;
      case u'%':
      case u'\'':
        consumed = ParseEmphasis(scan, i);
        break;
      case u'[':
        consumed = ParseBracketLink(scan, i);
        break;
      case u'(':
        consumed = ParseFootnote(scan, i);
        break;
      default:
        if (IsAsciiLetter(c)) consumed = ParseUrl(scan, i);
        break;
    }
    if (consumed > 0) {
      scan.P = consumed;
      i = consumed + 1;
    } else {
      ++i;
    }
  }
  std::u16string buffer;
  const std::u16string_view rest = WithoutTrailingBlanks(scan.Slice(scan.P + 1, scan.N), buffer);
  // Text that is all plain goes into the node's own value, which the writer prints just as it
  // would print a single text child; text with nothing to change or escape goes there as it is.
  const bool holdsValue = !node.HasChildNodes() && HoldsPlainTextAsValue(node.NodeType());
  if (holdsValue && rest.size() == text.size() && FindAnyOf<u'&', u'<', u'>'>(text, 0) == text.size())
    return node.SetValue(node.TakeText());
  AddEscapedText(scan, rest);
  if (scan.Run.empty()) return;
  if (holdsValue) node.SetValue(std::move(scan.Run));
  else node.AddChild(std::make_unique<TWikiNode>(TNodeType::Text, std::move(scan.Run), true));
}

int TPukiwikiConverter::ParseInlinePlugin(TInlineScan& scan, int i) {
  int j = i + 1;
  while (IsNameCharacter(scan.At(j))) ++j;
  const std::u16string_view name = scan.Slice(i + 1, j - 1);
  std::u16string_view arguments;
  std::u16string_view body;
  if (scan.At(j) == u'(') {
    const size_t close = scan.CloseParenthesis.Find(scan.T, static_cast<size_t>(j));
    if (close == NotFound) return 0;
    arguments = scan.Slice(j + 1, static_cast<int>(close));
    j = static_cast<int>(close) + 2;
  }
  if (scan.At(j) == u'{') {
    const size_t close = scan.CloseBrace.Find(scan.T, static_cast<size_t>(j));
    if (close == NotFound) return 0;
    body = scan.Slice(j + 1, static_cast<int>(close));
    j = static_cast<int>(close) + 2;
  }
  if (scan.At(j) != u';') return 0;
  const std::u16string key = AsciiLower(name);
  const TWikiPlugin* plugin = nullptr;
  if (FWikiPlugins) {
    const auto found = FWikiPlugins->find(key);
    if (found != FWikiPlugins->end()) plugin = found->second.get();
  }
  if (!plugin && !TakesBuiltinInline(key, arguments)) return 0;

  std::u16string html;
  if (!body.empty()) {
    TWikiNode bodyNode(TNodeType::Text, std::u16string(body), false);
    ParseInlineNode(bodyNode);
    html = NodeToHtml(bodyNode);
  }
  std::u16string output;
  if (plugin) output = RunPlugin(*plugin, false, arguments, html);
  else output = RunBuiltinInline(key, arguments, html);
  // A call that writes more than its share draws the rest on the budget; a call the budget
  // cannot pay for stays text.
  if (!PayForPluginOutput(static_cast<size_t>(j - i + 1), output.size())) return 0;
  FlushPending(scan, i);
  AddInlineNode(scan.Run, scan.Node, std::make_unique<TWikiNode>(TNodeType::Raw, std::move(output), true));
  return j;
}

int TPukiwikiConverter::ParseCharacterReference(TInlineScan& scan, int i) {
  const size_t semicolon = scan.Semicolon.Find(scan.T, static_cast<size_t>(i));
  if (semicolon == NotFound) return 0;
  const int s = static_cast<int>(semicolon) + 1;
  // No reference, named or numeric ("&#x10FFFF;"), is longer than the longest name.
  if (static_cast<size_t>(s - i + 1) > std::max<size_t>(FLongestEntity, 10)) return 0;
  const std::u16string_view reference = scan.Slice(i, s);
  std::u16string text(scan.Slice(scan.P + 1, i - 1));
  const auto entity = FHtmlEntities.find(reference);
  if (entity != FHtmlEntities.end()) {
    text.append(entity->second);
  } else {
    if (reference.size() < 4 || reference[1] != u'#') return 0;
    Match match;
    char32_t codePoint = 0;
    if (LowerHexReferenceRegex().Find(reference, 0, match)) {
      for (const char16_t digit : match.Group(1))
        codePoint = codePoint * 16 + (digit <= u'9' ? digit - u'0' : digit - u'a' + 10);
    } else if (DecimalReferenceRegex().Find(reference, 0, match)) {
      for (const char16_t digit : match.Group(1)) codePoint = codePoint * 10 + (digit - u'0');
    } else {
      return 0;
    }
    // No character stands for 0, a surrogate or a number beyond Unicode: the replacement
    // character takes its place.
    if (codePoint == 0 || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) codePoint = 0xFFFD;
    AppendCodePoint(text, codePoint);
  }
  AddEscapedText(scan, text);
  return s;
}

int TPukiwikiConverter::ParseEmphasis(TInlineScan& scan, int a) {
  const char16_t mark = scan.At(a);
  if (scan.MarkRunCharacter != mark || a < scan.MarkRunStart || a > scan.MarkRunEnd) {
    scan.MarkRunCharacter = mark;
    scan.MarkRunStart = a;
    scan.MarkRunEnd = a + CountRun(scan.T, mark, a) - 1;
  }
  int c = scan.MarkRunEnd - a + 1;
  if (c != 2 && c != 3 && c != 5) return 0;

  int e2 = 0;
  int e3 = 0;
  int width = 0;
  int close = 0;
  int g = a + c;
  const char16_t stops[] = {mark, u'\r', u'\n'};
  const std::u16string_view stopSet(stops, 3);
  while (g <= scan.N && width == 0) {
    const size_t next = scan.T.find_first_of(stopSet, static_cast<size_t>(g) - 1);
    if (next == NotFound) break;
    g = static_cast<int>(next) + 1;
    if (IsLineEnd(scan.T[next])) return 0;
    const int o = CountRun(scan.T, mark, g);
    if (o == 2) {
      e2 = e2 == 0 ? g : 0;
    } else if (o == 3 || o == 4) {
      if (c == 2 && o == 4) e2 = g;
      else e3 = e3 == 0 ? g : 0;
    } else if (o >= 5) {
      if (e3 != 0) e2 = g + 3;
      else if (e2 != 0) e3 = g + 2;
      else if (c == 2) e2 = g;
      else if (c == 3) e3 = g;
      else {
        e3 = g;
        e2 = g + 3;
      }
    }
    if (c == 2 && e2 > 0) {
      width = 2;
      close = e2;
    } else if (c == 3 && e3 > 0) {
      width = 3;
      close = e3;
    } else if (c == 5) {
      if (e2 > 0 && e3 > 0) {
        width = e2 > e3 ? 2 : 3;
        close = e2 > e3 ? e2 : e3;
      } else if (e2 > 0) {
        c = 3;
        e2 = 0;
      } else {
        c = 2;
        e3 = 0;
      }
    }
    if (width == 0) g += o;
  }
  if (width == 0) {
    if (e3 == 0) return 0;
    width = 2;
    close = e3;
  }

  FlushPending(scan, a);
  TNodeType kind;
  if (mark == u'\'') kind = width == 2 ? TNodeType::Strong : TNodeType::Emphasis;
  else kind = width == 2 ? TNodeType::Delete : TNodeType::Insert;
  auto emphasis = std::make_unique<TWikiNode>(kind, std::u16string(scan.Slice(a + width, close - 1)), false);
  ParseInlineNode(*emphasis);
  AddInlineNode(scan.Run, scan.Node, std::move(emphasis));
  return close + width - 1;
}

int TPukiwikiConverter::ParseBracketLink(TInlineScan& scan, int i) {
  if (scan.At(i + 1) != u'[') return 0;
  const size_t closeIndex = scan.CloseBrackets.Find(scan.T, static_cast<size_t>(i) + 1);
  if (closeIndex == NotFound) return 0;
  const int close = static_cast<int>(closeIndex) + 1;
  std::u16string_view inner = scan.Slice(i + 2, close - 1);
  std::u16string_view label;
  const std::u16string* pageTarget = nullptr;
  const auto findPage = [this](std::u16string_view page) -> const std::u16string* {
    if (!FPageList || page.size() > FLongestPage) return nullptr;
    const auto found = FPageList->find(std::u16string(page));
    return found == FPageList->end() ? nullptr : &found->second;
  };

  std::u16string href;
  if ((pageTarget = findPage(inner))) {
    href = *pageTarget;
    label = inner;
  } else {
    const size_t greater = scan.Greater.Find(scan.T, static_cast<size_t>(i) + 1);
    if (greater == NotFound || greater >= closeIndex) return ParseSitePageLink(scan, i, close, inner, inner);
    const int gt = static_cast<int>(greater) + 1;
    label = scan.Slice(i + 2, gt - 1);
    inner = scan.Slice(gt + 1, close - 1);
    if ((pageTarget = findPage(inner))) {
      href = *pageTarget;
      if (label.empty()) label = inner;
    } else {
      // Every "[[" before the same ">" and "]]" names the same address: check it once.
      if (scan.LinkFrom != greater || scan.LinkTo != closeIndex) {
        Match match;
        scan.LinkFrom = greater;
        scan.LinkTo = closeIndex;
        scan.LinkMatches = LinkUrlRegex().Find(inner, 0, match) && match.End(0) == inner.size();
      }
      if (!scan.LinkMatches) return ParseSitePageLink(scan, i, close, label.empty() ? inner : label, inner);
      href = std::u16string(inner);
    }
  }
  // The address of a listed page is the page list's, not the document's: what it adds beyond the
  // link's own text draws on the budget.
  if (pageTarget && !PayForExpansion(EncodedUrlSize(href), static_cast<size_t>(close + 2 - i))) return 0;

  FlushPending(scan, i);
  auto anchor = std::make_unique<TWikiNode>(TNodeType::Anchor);
  anchor->SetAttribute(u"href", std::move(href));
  anchor->AddChild(std::make_unique<TWikiNode>(TNodeType::Text, std::u16string(label), false));
  ParseInlineNode(*anchor);
  AddInlineNode(scan.Run, scan.Node, std::move(anchor));
  return close + 1;
}

int TPukiwikiConverter::ParseSitePageLink(TInlineScan& scan, int i, int close, std::u16string_view label,
                                          std::u16string_view target) {
  // No page name is this long: a longer text is not read as one (and a run of "[[" before one
  // "]]" is not read again and again).
  constexpr size_t LongestTarget = 512, LongestLabel = 1024;
  if (!FPageSource || target.empty() || target.size() > LongestTarget || label.size() > LongestLabel) return 0;
  std::unique_ptr<TWikiNode> link;
  const size_t sourceSize = static_cast<size_t>(close + 2 - i);
  Match match;
  if (LinkUrlRegex().Find(target, 0, match) && match.End(0) == target.size()) {
    // "[[https://...]]": a web address is no page name.
    link = std::make_unique<TWikiNode>(TNodeType::Anchor);
    link->SetAttribute(u"href", std::u16string(target));
    // The address as its own text is not read again for addresses.
    if (label == target) link->AddChild(std::make_unique<TWikiNode>(TNodeType::Text, EscapeHtml(label), true));
    else link->AddChild(std::make_unique<TWikiNode>(TNodeType::Text, std::u16string(label), false));
    ParseInlineNode(*link);
  } else {
    const size_t hash = target.find(u'#');
    const std::u16string_view written = target.substr(0, hash);
    const std::u16string_view anchor = hash == NotFound ? std::u16string_view() : target.substr(hash + 1);
    if ((hash != NotFound && !IsAnchorName(anchor)) || (!written.empty() && !IsPageName(written))) return 0;
    const std::u16string current = IncludingPage();
    std::u16string name = written.empty() ? std::u16string() : ResolvePageName(current, written);
    if (!anchor.empty() && name == current && FIncludeChain.empty()) name.clear();
    link = MakePageLink(name, anchor, label, sourceSize);
  }
  if (!link) return 0;
  FlushPending(scan, i);
  AddInlineNode(scan.Run, scan.Node, std::move(link));
  return close + 1;
}

int TPukiwikiConverter::ParseFootnote(TInlineScan& scan, int i) {
  if (scan.At(i + 1) != u'(' || !FFootnote) return 0;
  // The scan as written: "((" opens a level, "))" closes one, a lone ")" skips the character
  // after it, a CR ends the search; at the end of the text the last "))" found counts.
  int depth = 1;
  int j = i + 2;
  int e = 0;
  bool resolved = false;
  const size_t budget = FootnoteDirectSteps(scan.T.size());
  if (!scan.Footnotes) {
    while (j <= scan.N && scan.FootnoteSteps < budget) {
      ++scan.FootnoteSteps;
      const char16_t c = scan.At(j);
      if (c == u'\r') return 0;
      if (c == u'(' && scan.At(j + 1) == u'(') {
        ++depth;
        j += 2;
      } else if (c == u')' && scan.At(j + 1) == u')') {
        --depth;
        e = j + 1;
        if (depth == 0) {
          resolved = true;
          break;
        }
        j += 2;
      } else if (c == u')') {
        j += 2;
      } else {
        ++j;
      }
    }
  }
  if (!resolved && j <= scan.N) {
    // The scans of this text have run long: the same answers from the tables.
    if (!scan.Footnotes) {
      scan.Footnotes = std::make_unique<TFootnoteTables>();
      scan.Footnotes->Build(scan.T);
    }
    const auto& tables = *scan.Footnotes;
    const int32_t end = tables.LevelEnd[static_cast<size_t>(i) + 2];
    if (end > 0) {
      e = end + 1;
    } else if (end == ScanHitsCr) {
      return 0;
    } else {
      const int32_t last = tables.LastClose[static_cast<size_t>(i) + 2];
      e = last > 0 ? last + 1 : 0;
    }
  }
  if (e == 0) return 0;
  const std::u16string_view content = scan.Slice(i + 2, e - 2);
  if (FFootnoteTextSize + content.size() > FFootnoteTextLimit) return 0;
  const std::u16string id = IntToText(FFootnote->UseIndex() + 1);
  if (!PayForFootnoteUse(id, 1, static_cast<size_t>(e - i + 1))) return 0;
  FFootnoteTextSize += content.size();

  FlushPending(scan, i);
  FFootnote->Add(id, std::u16string(content));
  FFootnote->FindByIdAndMarkUse(id);
  auto anchor = std::make_unique<TWikiNode>(TNodeType::Anchor, u"*" + id, true);
  anchor->SetAttribute(u"class", std::u16string(TFootnote::ClassRefAnchor()));
  anchor->SetAttribute(u"href", u"#" + std::u16string(TFootnote::IdPrefix()) + id);
  anchor->SetAttribute(u"id", std::u16string(TFootnote::RefIdPrex()) + id);
  AddInlineNode(scan.Run, scan.Node, std::move(anchor));
  return e;
}

int TPukiwikiConverter::ParseUrl(TInlineScan& scan, int i) {
  const std::u16string_view rest = scan.T.substr(static_cast<size_t>(i) - 1);
  if (!StartsWithWebScheme(rest)) return 0;
  Match match;
  if (!LinkUrlRegex().Find(rest, 0, match)) return 0;
  const std::u16string_view url = match.Group(0);

  FlushPending(scan, i);
  auto anchor = std::make_unique<TWikiNode>(TNodeType::Anchor);
  anchor->SetProcessed(true);
  anchor->SetAttribute(u"href", std::u16string(url));
  if (ImageExtensionRegex().Test(url)) {
    auto image = std::make_unique<TWikiNode>(TNodeType::Image);
    image->SetProcessed(true);
    image->SetAttribute(u"alt", std::u16string(url));
    image->SetAttribute(u"src", std::u16string(url));
    anchor->AddChild(std::move(image));
  } else {
    anchor->SetValue(EscapeHtml(url));
  }
  AddInlineNode(scan.Run, scan.Node, std::move(anchor));
  return i + static_cast<int>(url.size()) - 1;
}

}  // namespace pevrana
