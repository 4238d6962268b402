// Links and images: the link text, inline destinations and titles, the reference forms, and the
// rule that a link may not contain another link.
#include <optional>

#include "markdown/InlineScan.h"
#include "markdown/LinkTarget.h"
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

// The destination and title of an inline link, as views into the text, and the position of its
// closing parenthesis.
struct TInlineTarget {
  std::u16string_view Destination;
  std::u16string_view Title;
  int EndPosition = 0;
};

// Reads the destination and optional title of an inline link from the 1-based P, the position
// after the opening parenthesis, through the closing parenthesis; P is left where reading stopped.
class TInlineTargetReader {
 public:
  TInlineTargetReader(std::u16string_view source, int& p) : FSource(source), FP(p) {}

  std::optional<TInlineTarget> Read() {
    TInlineTarget target;
    if (!SkipWhite()) return std::nullopt;
    if (!(At(FP) == u'<' ? ReadPointedDestination(target.Destination) : ReadDestination(target.Destination)))
      return std::nullopt;
    if (!SkipWhite()) return std::nullopt;
    if (markdown::TitleCloser(At(FP)) != u'\0' && !(ReadTitle(target.Title) && SkipWhite())) return std::nullopt;
    if (At(FP) != u')') return std::nullopt;
    target.EndPosition = FP;
    return target;
  }

 private:
  static constexpr int MaxLineBreaks = 1;

  int Length() const { return static_cast<int>(FSource.size()); }
  static size_t Index(int position) { return static_cast<size_t>(position) - 1; }
  static int Position(size_t index) { return static_cast<int>(index) + 1; }
  char16_t At(int position) const {
    return position >= 1 && position <= Length() ? FSource[Index(position)] : u'\0';
  }

  // Counts a line break; false when it is one more than a link target may hold.
  bool PassLineBreak() { return ++FLineBreaks <= MaxLineBreaks; }

  bool SkipWhite() {
    while (IsAsciiWhite(At(FP))) {
      if (At(FP) == u'\r' && !PassLineBreak()) return false;
      ++FP;
    }
    return true;
  }

  // "<", then everything up to the closing ">".
  bool ReadPointedDestination(std::u16string_view& destination) {
    const size_t from = Index(FP + 1);
    const size_t end = markdown::FindPointedDestinationEnd(FSource, from);
    FP = Position(end);
    if (!markdown::IsClosedDestination(FSource, end)) return false;
    destination = FSource.substr(from, end - from);
    ++FP;
    return true;
  }

  // From the opening delimiter at P through the first closing one that no backslash escapes.
  bool ReadTitle(std::u16string_view& title) {
    const size_t from = Index(FP + 1);
    const size_t end = markdown::FindTitleEnd(FSource, from, markdown::TitleCloser(At(FP)));
    if (end == std::u16string_view::npos) {
      FP = Length() + 1;
      return false;
    }
    title = FSource.substr(from, end - from);
    FP = Position(end) + 1;
    return true;
  }

  // Up to a space, a line break (passed over) or a closing parenthesis that balances none.
  bool ReadDestination(std::u16string_view& destination) {
    const int start = FP;
    bool escaped = false;
    int depth = 1;
    int end = 0;
    for (; FP <= Length(); ++FP) {
      const char16_t c = At(FP);
      if (c == u' ') break;
      if (!escaped) {
        if (c == u'\r') {
          if (!PassLineBreak()) return false;
          end = FP++;
          break;
        }
        if (c == u'(') ++depth;
        if (c == u')' && --depth == 0) break;
      }
      escaped = !escaped && c == u'\\';
    }
    if (end == 0) end = FP;
    destination = FSource.substr(Index(start), static_cast<size_t>(end - start));
    return true;
  }

  std::u16string_view FSource;
  int& FP;
  int FLineBreaks = 0;
};

std::optional<TInlineTarget> ReadInlineTarget(std::u16string_view source, int& p) {
  return TInlineTargetReader(source, p).Read();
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

}  // namespace

char16_t TMarkdownConverter::NextUnescapedChar(std::u16string_view source, int& pos) {
  return markdown::NextUnescaped(source, pos);
}

int TMarkdownConverter::FindLinkTextEnd(TInlineScan& scan, int pos) {
  // One walk from an opening bracket finds the closing bracket of every bracket it passes, so
  // each is remembered: the walk from an inner bracket would follow the same path.
  auto& known = scan.BracketEnd;
  known.IndexOnce(scan.View());
  if (known[pos] != 0) return std::max(known[pos], 0);
  // The opening brackets passed and not yet closed.
  std::vector<int>& open = FOpenBrackets;
  open.assign(1, pos);
  int p = pos + 1;
  auto giveUp = [&]() {
    for (int o : open) known[o] = -1;
    return 0;
  };
  for (;;) {
    const char16_t c = NextUnescapedChar(scan.View(), p);
    if (p > scan.Length) return giveUp();
    switch (c) {
      case u'`':
      case u'<':
        p = SkipCodeSpanOrTag(scan, p);
        break;
      case u'[': {
        const int inner = known[p];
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
        known[opening] = p;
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
    p = c == u'`' || c == u'<' ? SkipCodeSpanOrTag(scan, p) : p + 1;
  }
}

const markdown::TLinkReference* TMarkdownConverter::FindLinkDefinition(std::u16string_view label) const {
  return FLinkDefinitions.find(label);
}

bool TMarkdownConverter::ParseLink(TInlineScan& scan, int pos, bool isImage, TLinkMatch& link) {
  if (scan.At(pos) != u'[') return false;
  if (!isImage && scan.Links) {
    const auto known = scan.Links->find(pos);
    if (known != scan.Links->end()) {
      link = known->second;
      return link.EndPosition > 0;
    }
  }
  bool remember = false;
  const bool found = MatchLink(scan, pos, isImage, link, remember);
  if (!isImage && remember && scan.SearchingEmphasis) {
    if (!scan.Links) scan.Links = std::make_unique<std::unordered_map<int, TLinkMatch>>();
    (*scan.Links)[pos] = found ? link : TLinkMatch{};
  }
  return found;
}

bool TMarkdownConverter::MatchLink(TInlineScan& scan, int pos, bool isImage, TLinkMatch& link, bool& remember) {
  const int close = FindLinkTextEnd(scan, pos);
  if (close == 0) return false;
  const std::u16string_view name = scan.Slice(pos + 1, close - 1);
  // Remembered only when finding it took real work (a parse of the link text or a label look-up).
  const long long budget = FInlineBudget.Remaining();
  const bool containsLink = !isImage && ContainsLink(scan, name);
  remember = FInlineBudget.Remaining() != budget;
  if (containsLink) return false;
  auto byLabel = [&](std::u16string_view label, int endPosition) {
    if (FLinkDefinitions.empty()) return false;
    remember = true;
    if (!FInlineBudget.Spend(static_cast<long long>(label.size()))) return false;
    const markdown::TLinkReference* definition = FindLinkDefinition(NormalizeLabel(label));
    if (!definition) return false;
    link = TLinkMatch{definition->Destination(), definition->Title(), name, endPosition, definition};
    return true;
  };
  const char16_t next = scan.At(close + 1);
  if (next == u'(') {
    remember = true;
    if (ParseLinkDestination(scan, close + 1, link)) {
      link.Name = name;
      return true;
    }
    return byLabel(name, close);
  }
  if (next != u'[') return byLabel(name, close);
  if (scan.At(close + 2) == u']') return byLabel(name, close + 2);
  const int labelEnd = FindLabelEnd(scan, close + 2);
  if (labelEnd == 0) return byLabel(name, close);
  return byLabel(scan.Slice(close + 2, labelEnd - 1), labelEnd);
}

bool TMarkdownConverter::ParseLinkDestination(TInlineScan& scan, int pos, TLinkMatch& link) {
  // A destination or title that is never closed is searched to the end of the text; the work
  // counts against the block, so that many of them cannot make the parse quadratic.
  if (FInlineBudget.Exhausted()) return false;
  int p = pos + 1;
  const std::optional<TInlineTarget> target = ReadInlineTarget(scan.View(), p);
  FInlineBudget.Spend(p - pos);
  if (!target) return false;
  link = TLinkMatch{target->Destination, target->Title, {}, target->EndPosition};
  return true;
}

bool TMarkdownConverter::ContainsLink(const TInlineScan& scan, std::u16string_view text) {
  if (!MayHoldLink(text)) return false;
  // Too deep, or out of work: the text is not taken as a link.
  if (FInlineDepth >= MaxInlineDepth || FInlineBudget.Exhausted()) return true;
  TWikiNode probe(TNodeType::Text);
  {
    markdown::TCounterGuard probing(FProbeDepth);
    ParseNestedText(scan, probe, text);
  }
  return HoldsAnchor(probe);
}

std::u16string TMarkdownConverter::GetPlainText(const TWikiNode& node) {
  std::u16string text;
  if (node.NodeType() == TNodeType::Image) {
    if (const std::optional<std::u16string_view> alt = node.Attribute(u"alt")) text = *alt;
  } else {
    AppendWrittenValue(node, text);
  }
  for (const auto& child : node.ChildNodes()) text += GetPlainText(*child);
  return text;
}

bool TMarkdownConverter::PayForReference(const markdown::TLinkReference& reference) {
  // Measured once per definition, so that the links the budget refuses cost no more than the
  // look-up of their label.
  if (!reference.WrittenSize()) {
    const std::u16string_view title = reference.Title();
    reference.SetWrittenSize(EncodedUrlSize(UnescapeText(reference.Destination(), false)) +
                             (title.empty() ? 0 : AttributeValueSize(UnescapeText(title, true))));
  }
  // Only what the definition adds counts: the link's own text is in the document.
  return PayForExpansion(*reference.WrittenSize(), 0, FProbeDepth == 0);
}

bool TMarkdownConverter::ParseLinkOrImage(TInlineScan& scan, TWikiNode& node, bool isImage) {
  TLinkMatch link;
  if (!ParseLink(scan, isImage ? scan.Pos + 1 : scan.Pos, isImage, link)) return false;
  if (link.Reference && !PayForReference(*link.Reference)) return false;
  std::u16string destination = UnescapeText(link.Destination, false);
  std::u16string title = link.Title.empty() ? std::u16string() : UnescapeText(link.Title, true);
  if (!isImage) {
    // The link text is parsed as the anchor's own text: its escaped text and inline nodes print
    // inside the anchor just as they would from a text node under it, without that node.
    auto anchor = std::make_unique<TWikiNode>(TNodeType::Anchor);
    anchor->SetAttribute(u"href", std::move(destination));
    if (!title.empty()) anchor->SetAttribute(u"title", std::move(title));
    {
      markdown::TCounterGuard inLink(FInLinkCheck);
      ParseNestedText(scan, *anchor, link.Name);
    }
    EmitConstruct(scan, node, std::move(anchor), link.EndPosition);
    return true;
  }
  auto image = std::make_unique<TWikiNode>(TNodeType::Image);
  {
    TWikiNode description(TNodeType::Text);
    markdown::TCounterGuard inLink(FInLinkCheck);
    ParseNestedText(scan, description, link.Name);
    image->SetAttribute(u"alt", GetPlainText(description));
  }
  image->SetAttribute(u"src", std::move(destination));
  if (!title.empty()) image->SetAttribute(u"title", std::move(title));
  ParseInlineNode(*image);
  EmitConstruct(scan, node, std::move(image), link.EndPosition);
  return true;
}

}  // namespace pevrana
