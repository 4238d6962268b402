// Links and images: the link text, inline destinations and titles, the reference forms, and the
// rule that a link may not contain another link.
#include "markdown/InlineScan.h"
#include "markdown/MarkdownConverter.h"

namespace pevrana {

namespace {

using markdown::IsAsciiWhite;

// Whether parsing Text could make a link at all: every link, autolink, bare URL, page link and
// footnote reference starts with an opening bracket, a "<" or "http".
bool MayHoldLink(std::u16string_view text) {
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c == u'[' || c == u'<') return true;
    if ((c == u'h' || c == u'H') && i + 3 < text.size() && (text[i + 1] | 0x20) == u't' &&
        (text[i + 2] | 0x20) == u't' && (text[i + 3] | 0x20) == u'p')
      return true;
  }
  return false;
}

bool HoldsAnchor(const TWikiNode& root) {
  std::vector<const TWikiNode*> pending{&root};
  while (!pending.empty()) {
    const TWikiNode* node = pending.back();
    pending.pop_back();
    if (node->NodeType() == TNodeType::Anchor) return true;
    for (const auto& child : node->ChildNodes()) pending.push_back(child.get());
  }
  return false;
}

// Keeps a counter raised for the life of a scope.
class TCounterGuard {
 public:
  explicit TCounterGuard(int& counter) : FCounter(counter) { ++FCounter; }
  ~TCounterGuard() { --FCounter; }
  TCounterGuard(const TCounterGuard&) = delete;
  TCounterGuard& operator=(const TCounterGuard&) = delete;

 private:
  int& FCounter;
};

}  // namespace

char16_t TMarkdownConverter::NextUnescapedChar(std::u16string_view source, int& pos) {
  return markdown::NextUnescaped(source, pos);
}

int TMarkdownConverter::FindLinkTextEnd(TInlineScan& scan, int pos) {
  // One walk from an opening bracket finds the closing bracket of every bracket it passes, so
  // each is remembered: the walk from an inner bracket would follow the same path.
  if (scan.BracketEnd.empty()) scan.BracketEnd.assign(static_cast<size_t>(scan.Length) + 2, 0);
  auto& known = scan.BracketEnd;
  if (known[static_cast<size_t>(pos)] != 0) return std::max(known[static_cast<size_t>(pos)], 0);
  std::vector<int> open{pos};
  int p = pos + 1;
  auto giveUp = [&]() {
    for (int o : open) known[static_cast<size_t>(o)] = -1;
    return 0;
  };
  for (;;) {
    const char16_t c = NextUnescapedChar(scan.View(), p);
    if (p > scan.Length) return giveUp();
    switch (c) {
      case u'`': {
        const int run = CountRun(scan.View(), u'`', p);
        const int closing = FindCodeSpanEnd(scan, p + run, run);
        p = closing > 0 ? closing + run : p + 1;
        break;
      }
      case u'<': {
        int end = ScanHtmlTag(scan, p);
        if (end == 0) end = FindAutolinkEnd(scan, p);
        p = end > 0 ? end + 1 : p + 1;
        break;
      }
      case u'[': {
        const int inner = known[static_cast<size_t>(p)];
        if (inner > 0) {
          p = inner + 1;  // a bracket pair already matched: its content is balanced
        } else if (inner < 0) {
          return giveUp();  // an inner bracket that never closes keeps this one open as well
        } else {
          open.push_back(p);
          ++p;
        }
        break;
      }
      case u']': {
        const int opening = open.back();
        open.pop_back();
        known[static_cast<size_t>(opening)] = p;
        if (opening == pos) return p;
        ++p;
        break;
      }
      default:
        ++p;
        break;
    }
  }
}

int TMarkdownConverter::FindLabelEnd(TInlineScan& scan, int pos) {
  for (int p = pos;;) {
    const char16_t c = NextUnescapedChar(scan.View(), p);
    if (p > scan.Length) return 0;
    if (c == u']') return p;
    if (c == u'`') {
      const int run = CountRun(scan.View(), u'`', p);
      const int closing = FindCodeSpanEnd(scan, p + run, run);
      p = closing > 0 ? closing + run : p + 1;
    } else if (c == u'<') {
      int end = ScanHtmlTag(scan, p);
      if (end == 0) end = FindAutolinkEnd(scan, p);
      p = end > 0 ? end + 1 : p + 1;
    } else {
      ++p;
    }
  }
}

const TLinkDefinition* TMarkdownConverter::FindLinkDefinition(std::u16string_view label) const {
  const auto found = FLinkDefinitions.find(label);
  return found == FLinkDefinitions.end() ? nullptr : found->second.get();
}

std::unique_ptr<TLinkDefinition> TMarkdownConverter::ParseLink(TInlineScan& scan, int pos, bool isImage) {
  if (scan.At(pos) != u'[') return nullptr;
  if (!isImage && scan.Links) {
    const auto known = scan.Links->find(pos);
    if (known != scan.Links->end())
      return known->second.Found ? std::make_unique<TLinkDefinition>(known->second.Link) : nullptr;
  }
  bool remember = false;
  auto result = [&]() -> std::unique_ptr<TLinkDefinition> {
    const int close = FindLinkTextEnd(scan, pos);
    if (close == 0) return nullptr;
    const std::u16string_view name = scan.Slice(pos + 1, close - 1);
    // Remembered only when finding it took real work (a parse of the link text or a label look-up).
    const long long budget = FInlineBudget;
    const bool containsLink = !isImage && ContainsLink(name);
    remember = FInlineBudget != budget;
    if (containsLink) return nullptr;
    auto byLabel = [&](std::u16string_view label, int endPosition) -> std::unique_ptr<TLinkDefinition> {
      if (FLinkDefinitions.empty()) return nullptr;
      remember = true;
      FInlineBudget -= static_cast<long long>(label.size());
      if (FInlineBudget < 0) return nullptr;
      const TLinkDefinition* definition = FindLinkDefinition(NormalizeLabel(label));
      if (!definition) return nullptr;
      auto link = std::make_unique<TLinkDefinition>(*definition);
      link->EndPosition = endPosition;
      link->Name.assign(name);
      return link;
    };
    const char16_t next = scan.At(close + 1);
    if (next == u'(') {
      remember = true;
      if (auto link = ParseLinkDestination(scan, close + 1)) {
        link->Name.assign(name);
        return link;
      }
      return byLabel(name, close);
    }
    if (next != u'[') return byLabel(name, close);
    if (scan.At(close + 2) == u']') return byLabel(name, close + 2);
    const int labelEnd = FindLabelEnd(scan, close + 2);
    if (labelEnd == 0) return byLabel(name, close);
    return byLabel(scan.Slice(close + 2, labelEnd - 1), labelEnd);
  }();
  if (!isImage && remember && scan.SearchingEmphasis) {
    if (!scan.Links) scan.Links = std::make_unique<std::unordered_map<int, TInlineScan::TLinkResult>>();
    auto& memo = (*scan.Links)[pos];
    memo.Found = result != nullptr;
    if (result) memo.Link = *result;
  }
  return result;
}

std::unique_ptr<TLinkDefinition> TMarkdownConverter::ParseLinkDestination(TInlineScan& scan, int pos) {
  // A destination or title that is never closed is searched to the end of the text; the work
  // counts against the block, so that many of them cannot make the parse quadratic.
  if (FInlineBudget < 0) return nullptr;
  int p = pos + 1;
  struct TCharge {
    long long& Budget;
    const int& End;
    int Start;
    ~TCharge() { Budget -= End - Start; }
  } charge{FInlineBudget, p, pos};
  int lineBreaks = 0;
  // Skips white space from P; false when a second line break is met.
  auto skipWhite = [&](int& p) {
    while (IsAsciiWhite(scan.At(p))) {
      if (scan.At(p) == u'\r' && ++lineBreaks >= 2) return false;
      ++p;
    }
    return true;
  };
  if (!skipWhite(p)) return nullptr;
  auto link = std::make_unique<TLinkDefinition>();
  std::u16string& destination = link->Destination;
  const bool pointed = scan.At(p) == u'<';
  if (pointed) ++p;
  bool escaped = false;
  int depth = 1;
  while (p <= scan.Length) {
    const char16_t c = scan.At(p);
    if (pointed) {
      if (!escaped && c == u'>') {
        ++p;
        break;
      }
      if (!escaped && c == u'\r') return nullptr;
    } else {
      if (c == u' ') break;
      if (!escaped) {
        if (c == u'\r') {
          if (++lineBreaks >= 2) return nullptr;
          ++p;
          break;
        }
        if (c == u'(') {
          ++depth;
        } else if (c == u')') {
          if (depth == 1) break;
          --depth;
        }
      }
    }
    destination += c;
    escaped = !escaped && c == u'\\';
    ++p;
  }
  if (!skipWhite(p)) return nullptr;
  const char16_t opener = scan.At(p);
  if (opener == u'"' || opener == u'\'' || opener == u'(') {
    const char16_t closer = opener == u'(' ? u')' : opener;
    ++p;
    escaped = false;
    for (;; ++p) {
      if (p > scan.Length) return nullptr;
      const char16_t c = scan.At(p);
      if (!escaped && c == closer) break;
      link->Title += c;
      escaped = !escaped && c == u'\\';
    }
    ++p;
    if (!skipWhite(p)) return nullptr;
  }
  if (scan.At(p) != u')') return nullptr;
  link->EndPosition = p;
  return link;
}

bool TMarkdownConverter::ContainsLink(std::u16string_view text) {
  if (!MayHoldLink(text)) return false;
  // Too deep, or out of work: the text is not taken as a link.
  if (FInlineDepth >= MaxInlineDepth || FInlineBudget < 0) return true;
  TWikiNode probe(TNodeType::Text, std::u16string(text), false);
  {
    TCounterGuard probing(FProbeDepth);
    ParseInlineNode(probe);
  }
  return HoldsAnchor(probe);
}

std::u16string TMarkdownConverter::GetPlainText(const TWikiNode& node) {
  std::u16string text;
  if (node.NodeType() == TNodeType::Image) {
    if (const std::u16string* alt = node.Attribute(u"alt")) text = *alt;
  } else {
    text = node.Value();
  }
  for (const auto& child : node.ChildNodes()) text += GetPlainText(*child);
  return text;
}

bool TMarkdownConverter::ParseLinkOrImage(TInlineScan& scan, TWikiNode& node, bool isImage) {
  const std::unique_ptr<TLinkDefinition> link = ParseLink(scan, isImage ? scan.Pos + 1 : scan.Pos, isImage);
  if (!link) return false;
  if (!isImage) {
    auto anchor = std::make_unique<TWikiNode>(TNodeType::Anchor);
    anchor->SetAttribute(u"href", UnescapeText(link->Destination, false));
    if (!link->Title.empty()) anchor->SetAttribute(u"title", UnescapeText(link->Title, true));
    anchor->AddChild(std::make_unique<TWikiNode>(TNodeType::Text, link->Name, false));
    ParseInlineNode(*anchor);
    EmitConstruct(scan, node, std::move(anchor), link->EndPosition);
    return true;
  }
  auto image = std::make_unique<TWikiNode>(TNodeType::Image);
  {
    TWikiNode description(TNodeType::Text, link->Name, false);
    ParseInlineNode(description);
    image->SetAttribute(u"alt", GetPlainText(description));
  }
  image->SetAttribute(u"src", UnescapeText(link->Destination, false));
  if (!link->Title.empty()) image->SetAttribute(u"title", UnescapeText(link->Title, true));
  ParseInlineNode(*image);
  EmitConstruct(scan, node, std::move(image), link->EndPosition);
  return true;
}

}  // namespace pevrana
