#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "document/HeadingLinks.h"
#include "markdown/MarkdownTestSupport.h"

namespace pevrana::testing {
namespace {

// The table the page script's rule is checked against as well: the shown text of each heading of
// one document and its slug.
std::vector<std::pair<std::string, std::string>> SlugTable() {
  std::ifstream in(PEVRANA_HEADING_SLUGS);
  std::vector<std::pair<std::string, std::string>> rows;
  for (std::string line; std::getline(in, line);) {
    const size_t tab = line.find('\t');
    if (line.empty() || line[0] == '#' || tab == std::string::npos) continue;
    rows.emplace_back(line.substr(0, tab), line.substr(tab + 1));
  }
  return rows;
}

const THeader& HeadingsOf(TMarkdownConverter& converter, const std::string& markdown) {
  converter.SetGiveIdToHeader(true);
  converter.WikiToHtml(Utf8ToUtf16(markdown));
  return converter.Header();
}

TEST(HeadingSlugs, FollowTheTableInDocumentOrder) {
  const auto rows = SlugTable();
  ASSERT_FALSE(rows.empty());
  std::string markdown;
  for (const auto& [text, slug] : rows) markdown += "## " + text + "\n\n";
  TMarkdownConverter converter;
  const std::vector<std::u16string> slugs = HeadingSlugs(HeadingsOf(converter, markdown));
  ASSERT_EQ(slugs.size(), rows.size());
  for (size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(Utf16ToUtf8(slugs[i]), rows[i].second) << rows[i].first;
}

TEST(HeadingSlugs, AreMadeFromTheShownTextNotTheSource) {
  EXPECT_EQ(HeadingSlug(u"Use the *fast* path"), u"use-the-fast-path");
  TMarkdownConverter converter;
  const auto slugs = HeadingSlugs(HeadingsOf(converter, "# Use **`make`** &amp; [run](x)\n"));
  EXPECT_EQ(slugs, std::vector<std::u16string>{u"use-make--run"});
}

TEST(HeadingTargets, TakeTheIdThenTheSlugThenTheIdInAnyCase) {
  TMarkdownConverter converter;
  // The second heading's slug "setup-1" is also the last heading's id.
  const THeader& header = HeadingsOf(converter, "# Setup\n\n# SETUP\n\n# Read Me\n\n# setup-1\n");
  const THeadingTargets targets(header);
  const std::pair<std::u16string, std::optional<std::u16string>> cases[] = {
      {u"Setup", u"Setup"},          // an id as it is
      {u"setup", u"Setup"},          // the first heading's slug
      {u"setup-1", u"setup-1"},      // an id wins over the slug of the second heading
      {u"read-me", u"Read-Me"},      // a slug
      {u"READ-ME", u"Read-Me"},      // an id in another letter case
      {u"setup-1-1", u"setup-1"},    // the last heading's slug, numbered past the second's
      {u"nothing", std::nullopt},
      {u"", std::nullopt},
  };
  for (const auto& [fragment, id] : cases) EXPECT_EQ(targets.IdOf(fragment), id) << Utf16ToUtf8(fragment);
}

TEST(HeadingLinks, AreWrittenWithTheHeadingsIds) {
  struct TCase {
    const char* Name;
    std::string Markdown;
    std::string Expected;  // a piece of the HTML
  } cases[] = {
      {"slug", "[a](#getting-started)\n\n## Getting Started\n", "href=\"#Getting-Started\""},
      {"slug of a non-ASCII heading", "[a](#%C3%BCber-uns)\n\n## Über uns\n", "href=\"#%C3%9Cber-uns\""},
      {"an id stays", "[a](#Getting-Started)\n\n## Getting Started\n", "href=\"#Getting-Started\""},
      {"an unknown fragment stays", "[a](#elsewhere)\n\n## Getting Started\n", "href=\"#elsewhere\""},
      {"a footnote's id stays", "x[^1] [b](#fn-1)\n\n# FN-1\n\n[^1]: y\n", "href=\"#fn-1\""},
      {"raw HTML links too", "<a href=\"#getting-started\">a</a>\n\n## Getting Started\n",
       "<a href=\"#Getting-Started\">"},
      {"another document's fragment stays", "[a](other.md#getting-started)\n\n## Getting Started\n",
       "href=\"other.md#getting-started\""},
  };
  for (const TCase& item : cases) {
    SCOPED_TRACE(item.Name);
    TMarkdownConverter converter;
    converter.SetGiveIdToHeader(true);
    std::u16string html = converter.WikiToHtml(Utf8ToUtf16(item.Markdown));
    ResolveHeadingLinks(html, converter.Header());
    EXPECT_NE(Utf16ToUtf8(html).find(item.Expected), std::string::npos) << Utf16ToUtf8(html);
  }
}

}  // namespace
}  // namespace pevrana::testing
