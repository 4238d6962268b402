// The plug-ins a published PukiWiki site relies on, built into the converter: the contents of the
// page, the child pages, other pages included, line breaks, rules, sizes and anchors. The calls
// that only a running site can answer (forms, counters, calendars) show nothing. A loaded plug-in
// of the same name takes the call instead.
#include <algorithm>
#include <array>
#include <memory>
#include <utility>

#include "document/PageLinks.h"
#include "document/ShownText.h"
#include "plugins/PluginTable.h"
#include "pukiwiki/BlockState.h"
#include "pukiwiki/PageNames.h"
#include "pukiwiki/PukiwikiPatterns.h"
#include "text/Unicode.h"
#include "text/Utf.h"

namespace pevrana {

using namespace pukiwiki;

namespace {

// Calls that show nothing: page settings, and the calls that need the running site.
constexpr std::array<std::u16string_view, 10> SilentCalls = {
    u"freeze", u"author", u"nofollow", u"norelated", u"comment",
    u"pcomment", u"article", u"vote", u"counter", u"online",
};

bool IsSilentCall(std::u16string_view name) {
  return std::find(SilentCalls.begin(), SilentCalls.end(), name) != SilentCalls.end() ||
         name.substr(0, 8) == u"calendar";
}

// Pages included into each other at most this deep.
constexpr size_t MaxIncludeDepth = 4;

// The arguments of a call, split on "," and trimmed.
std::vector<std::u16string_view> SplitArguments(std::u16string_view arguments) {
  std::vector<std::u16string_view> parts;
  if (Trim(arguments).empty()) return parts;
  size_t start = 0;
  while (true) {
    const size_t comma = arguments.find(u',', start);
    parts.push_back(Trim(arguments.substr(start, comma == std::u16string_view::npos ? std::u16string_view::npos : comma - start)));
    if (comma == std::u16string_view::npos) break;
    start = comma + 1;
  }
  return parts;
}

bool IsDigits(std::u16string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; });
}

std::u16string Note(std::u16string_view text) {
  return u"<p class=\"plugin-note\">" + TPukiwikiConverter::EscapeHtml(text) + u"</p>";
}

// A link to Href with the text Name.
std::u16string PageLinkHtml(std::u16string_view href, std::u16string_view name) {
  return u"<a href=\"" + TWikiConverter::EncodeUrl(href) + u"\">" + TPukiwikiConverter::EscapeHtml(name) + u"</a>";
}

}  // namespace

bool TPukiwikiConverter::ListsContents(const std::vector<std::u16string_view>& lines) {
  return std::any_of(lines.begin(), lines.end(), [](std::u16string_view line) {
    return line.size() >= 9 && line[0] == u'#' && AsciiLower(line.substr(1, 8)) == u"contents" &&
           (line.size() == 9 || line[9] == u'(' || IsTrimmed(line[9]));
  });
}

std::u16string TPukiwikiConverter::IncludingPage() const {
  if (!FIncludeChain.empty()) return FIncludeChain.back();
  return FPageSource ? FPageSource->CurrentPage() : std::u16string();
}

bool TPukiwikiConverter::TakesBuiltinInline(std::u16string_view name, std::u16string_view arguments) const {
  if (name == u"br" || name == u"new") return true;
  const size_t comma = arguments.find(u',');
  const std::u16string_view first = Trim(arguments.substr(0, comma));
  if (name == u"ref") return FPageSource && !first.empty();
  if (name == u"size") return IsDigits(first) && first.size() <= 3;
  if (name == u"aname") return IsAnchorName(first);
  return false;
}

std::u16string TPukiwikiConverter::RunBuiltinInline(std::u16string_view name, std::u16string_view arguments,
                                                    std::u16string_view body) {
  if (name == u"br") return u"<br>";
  if (name == u"new") return u"";
  if (name == u"ref") return AttachmentHtml(arguments, false).value_or(std::u16string());
  const std::u16string first(Trim(arguments.substr(0, arguments.find(u','))));
  if (name == u"size") return u"<span style=\"font-size:" + first + u"px\">" + std::u16string(body) + u"</span>";
  return u"<a id=\"" + first + u"\">" + std::u16string(body) + u"</a>";
}

bool TPukiwikiConverter::ParseBuiltinBlock(TBlockState& state, std::u16string_view line) {
  Match match;
  if (!PluginLineRegex().Find(line, 0, match)) return false;
  const std::u16string name = AsciiLower(match.Group(1));
  // A loaded plug-in of the name that did not take the call leaves the line as it is.
  if (FWikiPlugins && FWikiPlugins->count(name)) return false;
  const std::u16string_view tail = match.Matched(2) ? TrimRight(match.Group(2)) : std::u16string_view();
  const std::u16string_view arguments = ExtractArguments(tail);

  TWikiNode* container = FindContainer(state.Current);
  std::u16string output;
  if (IsSilentCall(name)) {
    state.Current = container;
    ++state.Index;
    return true;
  } else if (name == u"contents") {
    TWikiNode* contents = container->AddChild(std::make_unique<TWikiNode>(TNodeType::Raw));
    // Only the page's own contents are listed, not those of a page it includes.
    if (&state.Parent == FRoot.get()) FContentsNodes.push_back(contents);
    state.Current = contents;
    ++state.Index;
    return true;
  } else if (name == u"br") {
    output = u"<br>";
  } else if (name == u"hr") {
    output = u"<hr>";
  } else if (name == u"clear") {
    output = u"<div class=\"plugin-clear\" style=\"clear:both\"></div>";
  } else if (name == u"ls" || name == u"ls2" || name == u"include") {
    if (!FPageSource) return false;
    // Each of these reads the site: a page may make only so many of them.
    if (FSiteCalls >= MaxSiteCalls) output = Note(u"#" + name + u": too many pages read here");
    else if (++FSiteCalls, name == u"include") output = IncludeHtml(arguments);
    else output = ChildListHtml(arguments);
  } else if (name == u"ref") {
    std::optional<std::u16string> html = AttachmentHtml(arguments, true);
    if (!html) return false;
    output = std::move(*html);
  } else {
    return false;
  }
  output.append(u"\r\n");
  if (!PayForPluginOutput(line.size() + 2, output.size())) return false;
  state.Current = container->AddChild(std::make_unique<TWikiNode>(TNodeType::Raw, std::move(output), false));
  ++state.Index;
  return true;
}

std::u16string TPukiwikiConverter::ContentsHtml() {
  const THeader::TItemList& items = FHeader.HeaderList();
  if (items.empty()) return {};
  int top = items.front()->Level;
  for (const auto& item : items) top = std::min(top, item->Level);
  // The headings as the reader sees them, without their notes: those are numbered in the page,
  // not here.
  std::unique_ptr<TFootnote> notes = std::exchange(FFootnote, std::make_unique<TFootnote>());
  const TShownTextRules rules{HtmlEntities(), PageAliasSeparator()};
  std::u16string html = u"<div class=\"contents\">";
  int depth = 0;
  for (const auto& item : items) {
    const int level = item->Level - top + 1;
    if (level > depth) {
      for (; depth < level; ++depth) html.append(u"\r\n<ul class=\"list").append(IntToText(depth + 1)).append(u"\">\r\n<li>");
    } else {
      for (; depth > level; --depth) html.append(u"</li>\r\n</ul>\r\n");
      html.append(u"</li>\r\n<li>");
    }
    TWikiNode caption(TNodeType::Text, item->Caption, false);
    ParseInlineNode(caption);
    html.append(u"<a href=\"#").append(EncodeUrl(item->Id)).append(u"\">");
    html.append(EscapeHtml(ShownText(caption, rules))).append(u"</a>");
  }
  for (; depth > 0; --depth) html.append(u"</li>\r\n</ul>");
  html.append(u"\r\n</div>\r\n");
  FFootnote = std::move(notes);
  return html;
}

void TPukiwikiConverter::FillContents() {
  if (FContentsNodes.empty()) return;
  const std::u16string html = ContentsHtml();
  for (TWikiNode* node : FContentsNodes)
    if (PayForPluginOutput(sizeof("#contents"), html.size())) node->SetText(html);
  FContentsNodes.clear();
}

std::u16string TPukiwikiConverter::ChildListHtml(std::u16string_view arguments) {
  std::u16string base = IncludingPage();
  bool reverse = false;
  for (const std::u16string_view part : SplitArguments(arguments)) {
    if (part == u"reverse") {
      reverse = true;
    } else if (!part.empty() && part != u"title" && part != u"include" && part != u"link" && part != u"compact") {
      std::u16string_view written = part;
      while (written.size() > 1 && written.back() == u'/') written.remove_suffix(1);
      base = ResolvePageName(IncludingPage(), written == u"." ? u"./" : written);
    }
  }
  std::vector<std::u16string> children = FPageSource->ChildPages(base);
  if (reverse) std::reverse(children.begin(), children.end());
  std::u16string html = u"<ul class=\"list1\">";
  for (const std::u16string& child : children) {
    const std::optional<TPageSource::TPage> page = FPageSource->FindPage(child);
    if (!page) continue;
    std::u16string item = u"\r\n<li>" + PageLinkHtml(page->Href, child) + u"</li>";
    // The entries are written from the site, not from the call: the list ends where the budget
    // could no longer pay for it.
    if (html.size() + item.size() > FExpansion.Left()) break;
    html.append(item);
  }
  html.append(u"\r\n</ul>");
  return html;
}

std::u16string TPukiwikiConverter::IncludeHtml(std::u16string_view arguments) {
  const std::vector<std::u16string_view> parts = SplitArguments(arguments);
  if (parts.empty() || parts[0].empty()) return Note(u"#include: no page named");
  const std::u16string name = ResolvePageName(IncludingPage(), parts[0]);
  const bool title = std::find(parts.begin() + 1, parts.end(), u"notitle") == parts.end();
  if (name == FPageSource->CurrentPage() || std::find(FIncludeChain.begin(), FIncludeChain.end(), name) != FIncludeChain.end())
    return Note(u"#include: " + name + u" is already included here");
  if (FIncludeChain.size() >= MaxIncludeDepth) return Note(u"#include: " + name + u" is included too deep");
  const std::optional<TPageSource::TPage> page = FPageSource->FindPage(name);
  std::optional<std::u16string> text = page ? FPageSource->PageText(name) : std::nullopt;
  if (!text) return MissingPageHtml(EscapeHtml(name));
  // The included text is paid for before it is read, so that many or long inclusions stay bounded.
  if (!FExpansion.Spend(text->size())) return Note(u"#include: " + name + u" is too long to include here");
  std::u16string html;
  if (title) html = u"<div class=\"include-title\">" + PageLinkHtml(page->Href, name) + u"</div>\r\n";
  FIncludeChain.push_back(name);
  struct TPop {
    std::vector<std::u16string>& Chain;
    ~TPop() { Chain.pop_back(); }
  } pop{FIncludeChain};
  html.append(ConvertBlockText(*text));
  return html;
}

}  // namespace pevrana
