// Hostile documents that would multiply their size: every page stays within 32 times its document
// plus 1 MiB (in UTF-16 code units, as the writer counts), and what is written is still the
// document, in order, with unique heading ids.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "markdown/MarkdownConverter.h"
#include "plugins/PluginTable.h"
#include "plugins/WikiPlugin.h"
#include "pukiwiki/PukiwikiConverter.h"
#include "support/MemoryPageSource.h"
#include "text/Utf.h"

namespace pevrana::testing {
namespace {

constexpr size_t UnitsPerDocumentUnit = 32;
constexpr size_t FixedUnits = size_t{1} << 20;

std::string Repeat(std::string_view piece, size_t count) {
  std::string text;
  text.reserve(piece.size() * count);
  for (size_t i = 0; i < count; ++i) text += piece;
  return text;
}

size_t Occurrences(std::string_view text, std::string_view piece) {
  size_t count = 0;
  for (size_t at = text.find(piece); at != std::string_view::npos; at = text.find(piece, at + piece.size())) ++count;
  return count;
}

// A plug-in whose template is four thousand characters long, called inline and on lines of its own.
const TWikiPluginTable& Plugins() {
  static const TWikiPluginTable plugins = [] {
    TWikiPluginTable table;
    auto plugin = std::make_unique<TWikiPlugin>();
    plugin->SetJsonString(Utf8ToUtf16(R"({"FormatVersion":1,"Plugin":{"Name":"big"},"Process":{"Kind":"fixed","Value":"<b>)" +
                                      Repeat("x", 4000) + R"(</b>"}})"));
    table.emplace(u"big", std::move(plugin));
    return table;
  }();
  return plugins;
}

// A page whose address is four thousand characters long.
const TPageList& Pages() {
  static const TPageList pages = {{u"a", u"/" + std::u16string(4000, u'p')}};
  return pages;
}

// A site whose pages and attachments have addresses four thousand characters long, a page with
// three thousand children and a long page.
const TPageSource& Site() {
  static const TMemoryPageSource site = [] {
    TMemoryPageSource made;
    made.HrefPrefix = u"/" + std::u16string(4000, u'p');
    made.Pages[u"s"] = u"";
    for (int k = 0; k < 3000; ++k) made.Pages[u"s/" + IntToText(k)] = u"";
    made.Pages[u"t"] = Utf8ToUtf16(Repeat("text ", 8000));
    made.Attachments[{u"FrontPage", u"f.png"}] = u"/" + std::u16string(4000, u'p');
    return made;
  }();
  return site;
}

struct TBoundCase {
  const char* Name;
  bool Pukiwiki;
  std::string Source;
  // Checks that the page still says what the document says.
  std::function<void(const std::string& html, const THeader& header)> Check;
};

// Uses of a construct that expands: some are expanded (Expanded), the budget refuses the others,
// written as their source (Literal); together they are all of them, and the expanded come first.
auto ExpandedThenLiteral(std::string expanded, std::string literal, size_t uses) {
  return [=](const std::string& html, const THeader&) {
    const size_t done = Occurrences(html, expanded);
    const size_t left = Occurrences(html, literal);
    EXPECT_GT(done, 0u);
    EXPECT_GT(left, 0u);
    EXPECT_EQ(done + left, uses);
    EXPECT_LT(html.rfind(expanded), html.find(literal));
  };
}

auto RepeatedIds(std::u16string caption, size_t count) {
  return [=](const std::string&, const THeader& header) {
    const auto& items = header.HeaderList();
    ASSERT_EQ(items.size(), count);
    std::unordered_set<std::u16string> ids;
    for (const auto& item : items) EXPECT_TRUE(ids.insert(item->Id).second) << Utf16ToUtf8(item->Id);
    EXPECT_EQ(items[1]->Id, caption + u"-1");
    EXPECT_EQ(items.back()->Id, caption + u"-" + IntToText(static_cast<int>(count - 1)));
  };
}

std::string ManyCaptions() {
  std::string text;
  for (int k = 0; k < 40; ++k) text += Repeat("# a" + std::to_string(k) + "\n", THeader::MaxAccumulatedSuffixes);
  return text;
}

std::vector<TBoundCase> Cases() {
  const std::string longDefinition = "[a]: /" + Repeat("x", 4000) + " \"" + Repeat("t", 4000) + "\"\n\n";
  return {
      {"reference links", false, longDefinition + Repeat("[a] ", 80000),
       ExpandedThenLiteral("<a href=\"/x", "[a]", 80000)},
      {"image references", false, longDefinition + Repeat("![a] ", 64000),
       ExpandedThenLiteral("<img alt=\"a\"", "![a]", 64000)},
      {"a table padded", false, "|" + Repeat(":-:|", 2000) + "\n|" + Repeat(":-:|", 2000) + "\n" + Repeat("a\n", 3000),
       [](const std::string& html, const THeader&) {
         EXPECT_EQ(Occurrences(html, "<th align=\"center\">:-:</th>"), 2000u);
         // Every row keeps the cell it has.
         EXPECT_EQ(Occurrences(html, "<td align=\"center\">a</td>"), 3000u);
         EXPECT_EQ(Occurrences(html, "<tr>"), 3001u);
       }},
      {"footnote references", false, "[^a]: x\n\n" + Repeat("[^a]", 100000),
       ExpandedThenLiteral("<a class=\"fnref\"", "[^a]", 100000)},
      {"repeated captions", false, Repeat("# a\n", 200000), RepeatedIds(u"a", 200000)},
      {"many captions, each repeated as often as suffixes accumulate", false, ManyCaptions(),
       [](const std::string&, const THeader& header) {
         const auto& items = header.HeaderList();
         ASSERT_EQ(items.size(), 40u * THeader::MaxAccumulatedSuffixes);
         EXPECT_EQ(items[2]->Id, u"a0-1-2");
         std::unordered_set<std::u16string> ids;
         for (const auto& item : items) EXPECT_TRUE(ids.insert(item->Id).second) << Utf16ToUtf8(item->Id);
       }},
      {"repeated empty captions", false, Repeat("#\n", 200000), RepeatedIds(u"", 200000)},
      {"quotes nested to the bound", false, Repeat(Repeat(">", 64) + " a\n\n", 20000),
       [](const std::string& html, const THeader&) { EXPECT_EQ(Occurrences(html, "<blockquote>"), 64u * 20000); }},
      {"links to a listed page", false, Repeat("[[a]] ", 80000), ExpandedThenLiteral("<a href=\"/ppp", "[[a]]", 80000)},
      {"links to a listed page", true, Repeat("[[a]] ", 80000), ExpandedThenLiteral("<a href=\"/ppp", "[[a]]", 80000)},
      {"a format row's decorations on every cell below", true,
       "|BGCOLOR(#" + Repeat("f", 2000) + "):|c\n" + Repeat("|a|\n", 20000),
       [](const std::string& html, const THeader&) {
         const size_t styled = Occurrences(html, "<td style=\"background-color:#fff");
         EXPECT_GT(styled, 0u);
         EXPECT_EQ(styled + Occurrences(html, "<td>a</td>"), 20000u);
       }},
      {"notes", true, Repeat("(())", 400000), ExpandedThenLiteral("<a class=\"fnref\"", "(())", 400000)},
      {"inline plug-in calls", true, Repeat("&big;", 100000), ExpandedThenLiteral("<b>xxx", "&amp;big;", 100000)},
      {"block plug-in calls", true, Repeat("#big\n\n", 100000), ExpandedThenLiteral("<b>xxx", "<p>#big", 100000)},
      {"repeated captions", true, Repeat("* a\n", 200000), RepeatedIds(u"a", 200000)},
      {"links to a site's page", false, Repeat("[[s]] ", 80000), ExpandedThenLiteral("<a href=\"/ppp", "[[s]]", 80000)},
      {"links to a site's page", true, Repeat("[[s]] ", 80000), ExpandedThenLiteral("<a href=\"/ppp", "[[s]]", 80000)},
      {"links to a missing page", false, Repeat("[[m]] ", 200000),
       ExpandedThenLiteral("<span class=\"page-missing\">m?", "[[m]]", 200000)},
      {"links to a missing page", true, Repeat("[[m]] ", 200000),
       ExpandedThenLiteral("<span class=\"page-missing\">m?", "[[m]]", 200000)},
      {"attachments", true, Repeat("&ref(f.png);", 50000),
       ExpandedThenLiteral("<img class=\"attachment\" src=\"/ppp", "&amp;ref(f.png);", 50000)},
      {"inclusions of a long page", true, Repeat("#include(t,notitle)\n", 250),
       [](const std::string& html, const THeader&) {
         const size_t included = Occurrences(html, "<p>text text");
         EXPECT_GT(included, 0u);
         // The budget pays for the text first and for what it writes then: refused either way,
         // an inclusion is a note or its source.
         EXPECT_EQ(included + Occurrences(html, "#include: t is too long to include here") +
                       Occurrences(html, "#include(t,notitle)"),
                   250u);
       }},
      {"child lists of a large site", true, Repeat("#ls(s)\n", 300),
       [](const std::string& html, const THeader&) {
         // The first list is cut short, not refused.
         EXPECT_EQ(html.find("<ul class=\"list1\">\r\n<li><a href=\"/ppp"), 0u);
         EXPECT_EQ(Occurrences(html, "<p class=\"plugin-note\">#ls: too many pages read here</p>"),
                   300 - TPukiwikiConverter::MaxSiteCalls);
       }},
      {"contents of many headings, listed many times", true, Repeat("* a\n", 5000) + Repeat("#contents\n", 1000),
       [](const std::string& html, const THeader&) {
         const size_t lists = Occurrences(html, "<div class=\"contents\">");
         EXPECT_GT(lists, 0u);
         EXPECT_LT(lists, 1000u);
       }},
  };
}

TEST(OutputBound, HostileDocumentsStayWithinTheBoundAndSayWhatTheySay) {
  for (const TBoundCase& item : Cases()) {
    SCOPED_TRACE(std::string(item.Pukiwiki ? "PukiWiki: " : "Markdown: ") + item.Name);
    std::unique_ptr<TWikiConverter> converter;
    if (item.Pukiwiki) {
      auto pukiwiki = std::make_unique<TPukiwikiConverter>();
      pukiwiki->SetPlugins(&Plugins());
      converter = std::move(pukiwiki);
    } else {
      converter = std::make_unique<TMarkdownConverter>();
    }
    converter->SetGiveIdToHeader(true);
    converter->SetPageList(&Pages());
    converter->SetPageSource(&Site());
    const std::u16string source = Utf8ToUtf16(item.Source);
    const std::u16string html = converter->WikiToHtml(source);
    EXPECT_LE(html.size(), UnitsPerDocumentUnit * source.size() + FixedUnits);
    item.Check(Utf16ToUtf8(html), converter->Header());
    // The headings read without the page get the page's ids.
    std::vector<std::u16string> ids;
    for (const auto& heading : converter->Header().HeaderList()) ids.push_back(heading->Id);
    converter->SetHeader(source);
    ASSERT_EQ(converter->Header().HeaderList().size(), ids.size());
    for (size_t i = 0; i < ids.size(); ++i) ASSERT_EQ(converter->Header().HeaderList()[i]->Id, ids[i]);
  }
}

}  // namespace
}  // namespace pevrana::testing
