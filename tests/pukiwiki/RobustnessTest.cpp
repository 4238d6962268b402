// Hostile and broken input: every document converts, in time roughly linear in its size, with
// trees shallow enough for the recursive passes.
#include "PukiwikiTestSupport.h"
#include "support/MemoryPageSource.h"

#include <chrono>
#include <functional>

namespace pevrana {
namespace {

using testing::MakePlugins;

// The single reservation holds the whole result, so a source of several million characters is
// built without being copied again as it grows.
std::u16string Repeat(std::u16string_view piece, size_t count) {
  std::u16string text;
  text.reserve(piece.size() * count);
  for (size_t k = 0; k < count; ++k) text.append(piece);
  return text;
}

// Matches are counted without overlap, because the search goes on behind the whole match: "((" is
// found twice in "((((". The text looked for must not be empty, or find would return the same
// position again and the loop would not end.
size_t CountOf(const std::u16string& text, std::u16string_view what) {
  size_t count = 0;
  for (size_t at = text.find(what); at != std::u16string::npos; at = text.find(what, at + what.size())) ++count;
  return count;
}

// The table is built on the first call and lives until the program ends, so its address stays
// valid for each converter that gets it. Its one plug-in, "name", is the target of the "&name" and
// "#name" calls in the cases.
const TWikiPluginTable& Plugins() {
  static const TWikiPluginTable plugins = MakePlugins({
      R"({"FormatVersion":1,"Plugin":{"Name":"name"},"Process":{"Kind":"embedded","Format":["<b>{0}</b>","<i>{1}</i>"]}})",
  });
  return plugins;
}

// Make is a function and not a ready text, so that a source of several megabytes exists only while
// its case runs. Check gets the HTML and compares it with counts, sizes or text worked out from
// the repeats.
struct TStressCase {
  const char* Name;
  std::function<std::u16string()> Make;
  std::function<void(const std::u16string& html)> Check;
};

// Generous against a slow, busy or instrumented build (a linear pass takes well under a second in
// an optimised one), yet far below the hours a quadratic pass would take on these sizes.
constexpr double SecondsAllowed = 30.0;

TEST(PukiwikiRobustness, HostileDocumentsConvertInLinearTime) {
  // Exact sizes include the paragraph around the text: "<p>", "</p>" and CR LF are 3 + 4 + 2 = 9
  // characters, hence 5000000 + 9 for the apostrophes. The percent signs add 2 more, as their LF
  // comes out as CR LF, and the blanks give 11, which is "a", "b" and the 9, with the trailing
  // blanks dropped. In the pipe rows "~" joins the cell above: the first "~" has none and the last
  // "a" has no "~" after it, which leaves 49999 joined cells.
  const std::vector<TStressCase> cases = {
      {"5 MB line of mixed text",
       [] { return Repeat(u"abc ''d'' &amp; [[x>y (( %%%z \u3042 http://e.org/ ~ ", 110000); },
       [](const std::u16string& html) { EXPECT_EQ(CountOf(html, u"<strong>d</strong>"), 110000u); }},
      {"5 MB of apostrophes", [] { return Repeat(u"'", 5000000); },
       [](const std::u16string& html) { EXPECT_EQ(html.size(), 5000000u + 9); }},
      {"5 MB of percent signs and one line end", [] { return Repeat(u"%", 2500000) + u"\n" + Repeat(u"%", 2500000); },
       [](const std::u16string& html) { EXPECT_EQ(html.size(), 5000002u + 9); }},
      {"footnote openers 10,000 deep, never closed", [] { return Repeat(u"((", 10000) + u"x"; },
       [](const std::u16string& html) { EXPECT_EQ(html, u"<p>" + Repeat(u"((", 10000) + u"x</p>\r\n"); }},
      {"5 MB of footnote openers", [] { return Repeat(u"(", 5000000) + u"\r\n))"; },
       [](const std::u16string& html) { EXPECT_EQ(CountOf(html, u"fnref"), 0u); }},
      {"footnotes nested 10,000 deep", [] { return Repeat(u"((", 10000) + u"x" + Repeat(u"))", 10000); },
       // Each footnote holds the next; the section stops unfolding them once their texts add up to
       // a few times the document.
       [](const std::u16string& html) {
         EXPECT_GT(CountOf(html, u"<li id=\"fn-"), 3u);
         // The source has 20000 + 1 + 20000 = 40001 characters, so this allows about fifty times
         // its size. Writing the full text of 10,000 footnotes, each with those inside it, would
         // go far beyond that.
         EXPECT_LT(html.size(), 2000000u);
       }},
      {"100,000 plug-in openers", [] { return Repeat(u"&name(", 100000) + u"\n" + Repeat(u"&name{", 100000); },
       [](const std::u16string& html) { EXPECT_EQ(CountOf(html, u"&amp;name("), 100000u); }},
      {"100,000 emphasis runs", [] { return Repeat(u"''x", 100000) + u"\n" + Repeat(u"'''y", 100000); },
       [](const std::u16string& html) {
         // The marks pair up from the left: in "''x''x" the first opens, the second closes and the
         // next x is plain text. So 100,000 marks make 50,000 elements, and the line of triple
         // marks behaves alike.
         EXPECT_EQ(CountOf(html, u"<strong>x</strong>"), 50000u);
         EXPECT_EQ(CountOf(html, u"<em>y</em>"), 50000u);
       }},
      {"500,000 link openers", [] { return Repeat(u"[[a>", 500000) + u"]]" + Repeat(u"[[", 500000); },
       [](const std::u16string& html) { EXPECT_EQ(CountOf(html, u"<a href"), 0u); }},
      {"references without their end", [] { return Repeat(u"&", 1000000) + u"x" + Repeat(u"a", 1000000) + u";"; },
       [](const std::u16string& html) { EXPECT_EQ(CountOf(html, u"&amp;"), 1000000u); }},
      {"5 MB of blanks in a paragraph", [] { return u"a" + Repeat(u" ", 5000000) + u"b" + Repeat(u"\t ", 1000000); },
       [](const std::u16string& html) { EXPECT_EQ(html.size(), 5000000u + 11); }},
      {"100,000 cells on a line", [] { return u"|" + Repeat(u"BOLD:x|", 100000); },
       [](const std::u16string& html) { EXPECT_EQ(CountOf(html, u"<td style=\"font-weight:bold;\">x</td>"), 100000u); }},
      {"one cell of 100,000 prefixes", [] { return u"|" + Repeat(u"COLOR(red):", 100000) + u"x|"; },
       [](const std::u16string& html) { EXPECT_NE(html.find(u"<td style=\"color:red;\">x</td>"), std::u16string::npos); }},
      {"100,000 list lines of three levels", [] { return Repeat(u"-a\n--b\n---c\n", 33334); },
       [](const std::u16string& html) { EXPECT_EQ(CountOf(html, u"<li>"), 100002u); }},
      {"quotations and lists alternating 100,000 times", [] { return Repeat(u"-a\n>b\n", 50000); },
       [](const std::u16string& html) { EXPECT_EQ(CountOf(html, u"<blockquote>"), 50000u); }},
      {"descriptions and quotations alternating", [] { return Repeat(u":a|b\n>c\n", 50000); },
       [](const std::u16string& html) { EXPECT_EQ(CountOf(html, u"<dt>a</dt>"), 50000u); }},
      {"100,000 unclosed block calls", [] { return Repeat(u"#name{{\n", 100000); },
       [](const std::u16string& html) { EXPECT_EQ(CountOf(html, u"#name{{"), 100000u); }},
      {"100,000 pipe rows of one cell", [] { return Repeat(u"|~|\n|a|\n", 50000); },
       [](const std::u16string& html) { EXPECT_EQ(CountOf(html, u"rowspan=\"2\""), 49999u); }},
  };
  for (const TStressCase& item : cases) {
    SCOPED_TRACE(item.Name);
    // The source is built before the clock starts and the result is checked after it stops, so the
    // limit applies to the conversion alone.
    const std::u16string source = item.Make();
    TPukiwikiConverter converter;
    converter.SetGiveIdToHeader(true);
    converter.SetPlugins(&Plugins());
    const auto start = std::chrono::steady_clock::now();
    const std::u16string html = converter.WikiToHtml(source);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LT(seconds, SecondsAllowed);
    item.Check(html);
  }
}

TEST(PukiwikiRobustness, HostileDocumentsOfASiteConvertInLinearTime) {
  testing::TMemoryPageSource site;
  site.Pages[u"a"] = u"";
  // Each inclusion of this page asks for four more of itself. If nested calls were followed
  // without a guard, their number would grow fourfold with each level.
  site.Pages[u"Self"] = u"#include(Self)\n#include(Self)\n#include(Self)\n#include(Self)";
  const std::vector<TStressCase> cases = {
      {"500,000 link openers before one end", [] { return Repeat(u"[[", 500000) + u"a]]"; },
       [](const std::u16string& html) { EXPECT_EQ(CountOf(html, u"<a href=\"pages/a.txt\">"), 1u); }},
      {"500,000 labels before one page", [] { return Repeat(u"[[x>", 500000) + u"a]]"; },
       [](const std::u16string& html) { EXPECT_EQ(CountOf(html, u"<a href=\"pages/a.txt\">"), 1u); }},
      {"a page that includes itself, 100,000 times", [] { return Repeat(u"#include(Self,notitle)\n", 100000); },
       [](const std::u16string& html) {
         EXPECT_GT(CountOf(html, u"is already included here"), 0u);
         // If at most MaxSiteCalls inclusions are read, at least the rest of the 100,000 calls on
         // the page must end in this note. It is a lower bound, so it also holds when nested calls
         // use up part of the allowance.
         EXPECT_GE(CountOf(html, u"too many pages read here"), 100000u - TPukiwikiConverter::MaxSiteCalls);
       }},
  };
  for (const TStressCase& item : cases) {
    SCOPED_TRACE(item.Name);
    const std::u16string source = item.Make();
    TPukiwikiConverter converter;
    converter.SetPageSource(&site);
    const auto start = std::chrono::steady_clock::now();
    const std::u16string html = converter.WikiToHtml(source);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LT(seconds, SecondsAllowed);
    item.Check(html);
  }
}

TEST(PukiwikiRobustness, BrokenTextPassesThrough) {
  // Invalid UTF-8 arrives as replacement characters; NUL and lone surrogates are text like any other.
  EXPECT_EQ(testing::ConvertPukiwiki(std::string("a\xff\xfe", 3) + std::string(1, '\0') + "''b''"),
            std::string("<p>a\xEF\xBF\xBD\xEF\xBF\xBD", 10) + std::string(1, '\0') + "<strong>b</strong></p>\r\n");
  TPukiwikiConverter converter;
  // Lone surrogates have no valid UTF-8 form, so this source goes to the converter directly as
  // UTF-16 instead of through ConvertPukiwiki.
  const std::u16string lone = u"\xD800''x''\xDC00";
  EXPECT_EQ(converter.WikiToHtml(lone), u"<p>\xD800<strong>x</strong>\xDC00</p>\r\n");
}

TEST(PukiwikiRobustness, DeepNestingStaysBounded) {
  // Alternating list and quotation lines nest each in the one before; past the depth bound the
  // next block starts at the top again, so the tree stays shallow and the output is written.
  TPukiwikiConverter converter;
  const std::u16string html = converter.WikiToHtml(Repeat(u"-a\n>b\n", 5000));
  // Both counts equal the number of repeated pairs, so starting again at the top loses no block.
  EXPECT_EQ(CountOf(html, u"<blockquote>"), 5000u);
  EXPECT_EQ(CountOf(html, u"<ul class=\"list1\">"), 5000u);
  // A document within the bound nests as written.
  const std::u16string nested = converter.WikiToHtml(u"-a\n>b\n-c");
  // The quotation stands inside the item "a" and the second list inside the quotation. That list
  // is again "list1", since its class follows the number of dashes and not the depth in the tree.
  EXPECT_EQ(nested,
            u"<ul class=\"list1\">\r\n<li>a\r\n<blockquote>\r\n<p>b</p>\r\n<ul class=\"list1\">\r\n<li>c</li>\r\n"
            u"</ul>\r\n</blockquote>\r\n</li>\r\n</ul>\r\n");
}

}  // namespace
}  // namespace pevrana
