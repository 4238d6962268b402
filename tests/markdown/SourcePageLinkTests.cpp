// Page links in a Markdown document of a folder: "[[name]]", "[[label|name]]" and "[[label>name]]"
// lead to the folder's documents, or mark a missing one.
#include "MarkdownTestSupport.h"
#include "support/MemoryPageSource.h"

namespace pevrana {
namespace {

using testing::THtmlCase;
using testing::TMemoryPageSource;
using testing::ToHtml;

TEST(MarkdownSourcePageLinks, NamesLeadToDocumentsOfTheFolder) {
  TMemoryPageSource folder;
  folder.Current = u"docs/guide";
  folder.Pages[u"README"] = u"";
  folder.Pages[u"docs/setup"] = u"";
  TMarkdownConverter converter;
  converter.SetPageSource(&folder);
  const THtmlCase cases[] = {
      {"name", "[[README]]", "<p><a href=\"pages/README.txt\">README</a></p>\r\n"},
      {"label with a bar", "[[*Start*|README]]", "<p><a href=\"pages/README.txt\"><em>Start</em></a></p>\r\n"},
      {"label with a greater-than sign", "[[Set up>docs/setup]]", "<p><a href=\"pages/docs/setup.txt\">Set up</a></p>\r\n"},
      {"anchor", "[[docs/setup#install]]", "<p><a href=\"pages/docs/setup.txt#install\">docs/setup#install</a></p>\r\n"},
      {"anchor in the document", "[[Top|#top]]", "<p><a href=\"#top\">Top</a></p>\r\n"},
      {"missing", "see [[Nowhere]].", "<p>see <span class=\"page-missing\">Nowhere?</span>.</p>\r\n"},
      {"missing with label", "[[a <b>|Nowhere]]", "<p><span class=\"page-missing\">a <b>?</span></p>\r\n"},
      {"alias and address is still a web link", "[[Example|http://x.org]]", "<p><a href=\"http://x.org\">Example</a></p>\r\n"},
      {"empty label stays text", "[[|README]]", "<p>[[|README]]</p>\r\n"},
      {"in code it is code", "`[[README]]`", "<p><code>[[README]]</code></p>\r\n"},
  };
  for (const THtmlCase& item : cases) {
    SCOPED_TRACE(item.Name);
    EXPECT_EQ(ToHtml(converter, item.Markdown), item.Html);
  }
  // A link's text cannot hold a page link: the outer one stays text.
  EXPECT_EQ(ToHtml(converter, "[x [[README]]](/out)"), "<p>[x <a href=\"pages/README.txt\">README</a>](/out)</p>\r\n");

  // Without a source the brackets stay text.
  EXPECT_EQ(ToHtml("[[README]] [[a>README]]"), "<p>[[README]] [[a&gt;README]]</p>\r\n");
}

}  // namespace
}  // namespace pevrana
