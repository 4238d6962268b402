// The shown document as blocks: where each block ends, found anew for a changed text only where
// it changed.
#include "shell/PageBlocks.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <iterator>
#include <optional>
#include <utility>

namespace pevrana {

namespace {

// Elements without content or end tag.
constexpr std::array<std::u16string_view, 14> VoidElements = {
    u"area", u"base", u"br", u"col", u"embed", u"hr", u"img",
    u"input", u"link", u"meta", u"param", u"source", u"track", u"wbr"};

// Elements whose content is text up to their own end tag.
constexpr std::array<std::u16string_view, 9> RawTextElements = {
    u"script", u"style", u"textarea", u"title", u"xmp", u"iframe", u"noembed", u"noframes",
    u"noscript"};

// Elements in which "/>" closes a tag (SVG and MathML).
constexpr std::array<std::u16string_view, 2> ForeignElements = {u"svg", u"math"};

// Elements that the parser reopens in the text after them when an end tag closed them early.
constexpr std::array<std::u16string_view, 14> FormattingElements = {
    u"a", u"b", u"big", u"code", u"em", u"font", u"i", u"nobr", u"s", u"small", u"strike",
    u"strong", u"tt", u"u"};

// Elements beyond which an end tag does not reach.
constexpr std::array<std::u16string_view, 9> ScopeElements = {
    u"applet", u"caption", u"html", u"table", u"td", u"th", u"marquee", u"object", u"template"};

// Elements of the parser's "special" kind that may enclose text: an end tag of one of them closes
// the ordinary elements left open inside it; the end tag of an ordinary element does not reach
// past them.
constexpr std::array<std::u16string_view, 40> SpecialElements = {
    u"address", u"article", u"aside", u"blockquote", u"body", u"button", u"center", u"dd",
    u"details", u"dir", u"div", u"dl", u"dt", u"fieldset", u"figcaption", u"figure", u"footer",
    u"form", u"h1", u"h2", u"h3", u"h4", u"h5", u"h6", u"header", u"hgroup", u"li", u"listing",
    u"main", u"menu", u"nav", u"ol", u"p", u"pre", u"search", u"section", u"select", u"summary",
    u"ul", u"tbody"};

// End tags that make an element where nothing is open for them to close.
constexpr std::array<std::u16string_view, 2> LoneEndTagElements = {u"p", u"br"};

template <size_t N>
bool IsOneOf(std::u16string_view Name, const std::array<std::u16string_view, N>& Names) {
  return std::find(Names.begin(), Names.end(), Name) != Names.end();
}

bool IsAsciiLetter(char16_t ch) { return (ch >= u'a' && ch <= u'z') || (ch >= u'A' && ch <= u'Z'); }

bool IsSpace(char16_t ch) { return ch == u' ' || ch == u'\t' || ch == u'\r' || ch == u'\n' || ch == u'\f'; }

char16_t Lower(char16_t ch) { return ch >= u'A' && ch <= u'Z' ? static_cast<char16_t>(ch + 32) : ch; }

// A reload compares texts of many megabytes that mostly agree: they are compared a stretch of
// this many code units at a time before the place where they differ is looked for.
constexpr size_t CompareStretch = 4096;

bool SameUnits(const char16_t* A, const char16_t* B, size_t Count) {
  return std::memcmp(A, B, Count * sizeof(char16_t)) == 0;
}

// How many code units A and B have in common at their start.
size_t CommonPrefix(std::u16string_view A, std::u16string_view B) {
  const size_t common = std::min(A.size(), B.size());
  size_t at = 0;
  while (at + CompareStretch <= common && SameUnits(A.data() + at, B.data() + at, CompareStretch)) {
    at += CompareStretch;
  }
  return std::mismatch(A.begin() + at, A.begin() + common, B.begin() + at).first - A.begin();
}

// How many code units A and B have in common at their end, at most Limit.
size_t CommonSuffix(std::u16string_view A, std::u16string_view B, size_t Limit) {
  const size_t common = std::min({A.size(), B.size(), Limit});
  size_t at = 0;
  while (at + CompareStretch <= common &&
         SameUnits(A.data() + A.size() - at - CompareStretch, B.data() + B.size() - at - CompareStretch,
                   CompareStretch)) {
    at += CompareStretch;
  }
  return std::mismatch(A.rbegin() + at, A.rbegin() + common, B.rbegin() + at).first - A.rbegin();
}

// Finds Needle from From on, ASCII letters of either case matching; npos when absent.
size_t FindCaseless(std::u16string_view Text, std::u16string_view Needle, size_t From) {
  for (size_t at = From; at + Needle.size() <= Text.size(); ++at) {
    size_t i = 0;
    while (i < Needle.size() && Lower(Text[at + i]) == Needle[i]) ++i;
    if (i == Needle.size()) return at;
  }
  return std::u16string_view::npos;
}

// Walks the markup's tags, keeping the open elements, and notes where a top-level element may
// start a new block.
class TBlockScanner {
 public:
  // Tells whether the scan may stop at a block that starts at the offset given: the blocks from
  // there on are known already.
  using TKnownFrom = std::function<bool(size_t)>;

  // Scans Html from From, where a block starts (the scanner knows nothing of the text before).
  TBlockScanner(std::u16string_view Html, size_t From, TKnownFrom Known = {})
      : FHtml(Html), FFrom(From), FKnown(std::move(Known)) {}

  // The block ends after From. From markup whose nesting it cannot follow on, the rest is one
  // block. When the scan stops at a known block, the ends end before it (StoppedAt tells where).
  std::vector<size_t> Scan() {
    size_t pos = FFrom;
    while (pos < FHtml.size()) {
      const size_t open = FHtml.find(u'<', pos);
      NoteText(pos, open == std::u16string_view::npos ? FHtml.size() : open);
      if (open == std::u16string_view::npos) break;
      const std::optional<size_t> next = Tag(open);
      if (!next) break;
      pos = *next;
    }
    if (!FStoppedAt) FEnds.push_back(FHtml.size());
    return std::move(FEnds);
  }

  std::optional<size_t> StoppedAt() const { return FStoppedAt; }

 private:
  void NoteText(size_t From, size_t To) {
    if (FOpen.empty() && std::any_of(FHtml.begin() + From, FHtml.begin() + To,
                                     [](char16_t ch) { return !IsSpace(ch); })) {
      FGapClean = false;
    }
  }

  // Handles the markup at the "<" at Open; gives where scanning goes on.
  std::optional<size_t> Tag(size_t Open) {
    const std::u16string_view rest = FHtml.substr(Open);
    if (rest.starts_with(u"<!--")) {
      return Skip(Open, u"-->");
    }
    if (rest.starts_with(u"<!") || rest.starts_with(u"<?")) {
      return Skip(Open, u">");
    }
    if (rest.starts_with(u"</") && rest.size() > 2 && IsAsciiLetter(rest[2])) {
      return EndTag(Open);
    }
    if (rest.size() > 1 && IsAsciiLetter(rest[1])) {
      return StartTag(Open);
    }
    if (FOpen.empty()) FGapClean = false;  // a "<" that is text
    return Open + 1;
  }

  // Something other than an element (a comment, a declaration) from Open to Close.
  std::optional<size_t> Skip(size_t Open, std::u16string_view Close) {
    const size_t end = FHtml.find(Close, Open);
    if (end == std::u16string_view::npos) return std::nullopt;
    if (FOpen.empty()) FGapClean = false;
    return end + Close.size();
  }

  std::u16string Name(size_t& Pos) const {
    std::u16string name;
    while (Pos < FHtml.size() && !IsSpace(FHtml[Pos]) && FHtml[Pos] != u'/' && FHtml[Pos] != u'>') {
      name += Lower(FHtml[Pos++]);
    }
    return name;
  }

  // The end of the tag from Pos on (after its ">"), quoted attribute values skipped; npos when
  // it never ends. SelfClosing tells whether "/>" ended it.
  size_t TagEnd(size_t Pos, bool& SelfClosing) const {
    char16_t quote = 0;
    bool afterEquals = false;  // a quote here opens an attribute value
    for (; Pos < FHtml.size(); ++Pos) {
      const char16_t ch = FHtml[Pos];
      if (quote != 0) {
        if (ch == quote) quote = 0;
      } else if ((ch == u'"' || ch == u'\'') && afterEquals) {
        quote = ch;
      } else if (ch == u'>') {
        SelfClosing = Pos > 0 && FHtml[Pos - 1] == u'/';
        return Pos + 1;
      }
      if (!IsSpace(ch)) afterEquals = quote == 0 && ch == u'=';
    }
    return std::u16string_view::npos;
  }

  std::optional<size_t> StartTag(size_t Open) {
    if (FOpen.empty() && FSawElement && FGapClean) {
      if (FKnown && FKnown(Open)) {
        FStoppedAt = Open;
        return std::nullopt;
      }
      FEnds.push_back(Open);
      FSawElement = false;
    }
    size_t pos = Open + 1;
    const std::u16string name = Name(pos);
    bool selfClosing = false;
    size_t end = TagEnd(pos, selfClosing);
    if (end == std::u16string_view::npos || name == u"plaintext") return std::nullopt;
    if (IsOneOf(name, RawTextElements)) {
      const size_t close = FindCaseless(FHtml, u"</" + name, end);
      if (close == std::u16string_view::npos) return std::nullopt;
      end = TagEnd(close, selfClosing);
      if (end == std::u16string_view::npos) return std::nullopt;
    } else if (!IsOneOf(name, VoidElements) && !(selfClosing && InForeignContent())) {
      FOpen.push_back(name);
      return end;
    }
    ElementClosed();
    return end;
  }

  std::optional<size_t> EndTag(size_t Open) {
    size_t pos = Open + 2;
    const std::u16string name = Name(pos);
    bool selfClosing = false;
    const size_t end = TagEnd(pos, selfClosing);
    if (end == std::u16string_view::npos) return std::nullopt;
    const auto match = std::find(FOpen.rbegin(), FOpen.rend(), name);
    if (match == FOpen.rend()) {
      // Nothing to close: the tag is dropped, or makes an element of its own.
      if (FOpen.empty()) FGapClean = false;
      if (IsOneOf(name, LoneEndTagElements)) ElementClosed();
      return end;
    }
    // Elements left open inside are closed with it, as the parser does, where that leaves
    // nothing behind for the text after the block.
    const bool special = IsOneOf(name, SpecialElements);
    for (auto inner = FOpen.rbegin(); inner != match; ++inner) {
      if (IsOneOf(*inner, FormattingElements) || IsOneOf(*inner, ScopeElements) ||
          (!special && IsOneOf(*inner, SpecialElements))) {
        return std::nullopt;
      }
    }
    FOpen.erase(std::prev(match.base()), FOpen.end());
    ElementClosed();
    return end;
  }

  void ElementClosed() {
    if (FOpen.empty()) {
      FSawElement = true;
      FGapClean = true;
    }
  }

  bool InForeignContent() const {
    return std::any_of(FOpen.begin(), FOpen.end(),
                       [](const std::u16string& name) { return IsOneOf(name, ForeignElements); });
  }

  std::u16string_view FHtml;
  size_t FFrom;
  TKnownFrom FKnown;
  std::optional<size_t> FStoppedAt;
  std::vector<std::u16string> FOpen;
  std::vector<size_t> FEnds;
  bool FSawElement = false;  // the block holds a whole top-level element
  bool FGapClean = true;     // nothing but white space since that element ended
};

}  // namespace

std::vector<size_t> BlockEnds(std::u16string_view Html) {
  if (Html.empty()) return {};
  return TBlockScanner(Html, 0).Scan();
}

TBlockList::TBlockList(std::u16string Text, const TBlockList& Before) : Html(std::move(Text)) {
  if (Html.empty()) return;
  const std::u16string_view now(Html);
  const std::u16string_view was(Before.Html);
  const size_t common = std::min(now.size(), was.size());
  const size_t prefix = CommonPrefix(now, was);
  const size_t suffix = CommonSuffix(now, was, common - prefix);
  SharedStart = prefix;
  SharedEnd = suffix;
  // A block start is found from the text before it and its first two characters ("<" and a
  // letter): the starts that lie that far within the common beginning stay where they were.
  const auto starts = Before.Ends.empty() ? Before.Ends.end() : std::prev(Before.Ends.end());
  const auto kept = prefix < 2 ? Before.Ends.begin() : std::upper_bound(Before.Ends.begin(), starts, prefix - 2);
  Ends.assign(Before.Ends.begin(), kept);
  // From a block start within the common end on, the old text was scanned from the same state
  // (nothing open), so its blocks from there on are the new ones, moved by the change in length.
  const size_t tail = now.size() - suffix;
  const auto moved = [&](size_t At) { return At + was.size() - now.size(); };
  TBlockScanner scanner(now, Ends.empty() ? 0 : Ends.back(), [&](size_t Start) {
    return Start >= tail && std::binary_search(kept, starts, moved(Start));
  });
  const std::vector<size_t> changed = scanner.Scan();
  Ends.insert(Ends.end(), changed.begin(), changed.end());
  if (const std::optional<size_t> stop = scanner.StoppedAt()) {
    for (auto end = std::lower_bound(kept, Before.Ends.end(), moved(*stop)); end != Before.Ends.end(); ++end) {
      Ends.push_back(*end + now.size() - was.size());
    }
  }
}

std::u16string_view TBlockList::Block(size_t Index) const {
  return std::u16string_view(Html).substr(Start(Index), Ends[Index] - Start(Index));
}

size_t TBlockList::Start(size_t Index) const { return Index == 0 ? 0 : Ends[Index - 1]; }

size_t TBlockList::LeadingBlocksAsIn(const TBlockList& Before) const {
  // Blocks that end at the same place within the shared start are the same text.
  const size_t count = std::min(Count(), Before.Count());
  size_t lead = 0;
  while (lead < count && Ends[lead] <= SharedStart && Ends[lead] == Before.Ends[lead]) ++lead;
  while (lead < count && Block(lead) == Before.Block(lead)) ++lead;
  return lead;
}

size_t TBlockList::TrailingBlocksAsIn(const TBlockList& Before, size_t Lead) const {
  // Blocks that lie as far from the end within the shared end are the same text.
  const size_t count = std::min(Count(), Before.Count()) - Lead;
  const auto fromEnd = [](const TBlockList& List, size_t Index) { return List.Html.size() - List.Start(Index); };
  size_t trail = 0;
  const auto newIndex = [&] { return Count() - 1 - trail; };
  const auto oldIndex = [&] { return Before.Count() - 1 - trail; };
  while (trail < count && fromEnd(*this, newIndex()) <= SharedEnd &&
         fromEnd(*this, newIndex()) == fromEnd(Before, oldIndex())) {
    ++trail;
  }
  while (trail < count && Block(newIndex()) == Before.Block(oldIndex())) ++trail;
  return trail;
}

size_t TBlockList::RunLength(size_t From, size_t Count) const {
  if (Count == 0) return 0;
  return Ends[From + Count - 1] - Start(From);
}

}  // namespace pevrana
