/*
 * Converts small Markdown quotes and compares the whole HTML, to fix when a block quote becomes an
 * alert box and when it stays an ordinary quote. The first test uses the default titles, the
 * second replaces one through the converter's extensions.
 */
#include "markdown/MarkdownTestSupport.h"

namespace pevrana::testing {
namespace {

// The marker must stand alone on the quote's first line, name a known kind and have content after
// it; otherwise the quote stays a blockquote and the marker is printed as text. Letter case and
// surrounding spaces don't matter, and a lazy line without ">" counts as content.
TEST(Alerts, AQuoteWhoseFirstLineNamesAKindIsAnAlert) {
  ExpectHtml({
      {"note", "> [!NOTE]\n> Useful *text*.\n>\n> More.\n",
       "<div class=\"markdown-alert markdown-alert-note\">\r\n<p class=\"markdown-alert-title\">Note</p>\r\n"
       "<p>Useful <em>text</em>.</p>\r\n<p>More.</p>\r\n</div>\r\n"},
      {"any letter case, spaces around", ">  [!wArNiNg]  \n> # Head\n",
       "<div class=\"markdown-alert markdown-alert-warning\">\r\n<p class=\"markdown-alert-title\">Warning</p>\r\n"
       "<h1>Head</h1>\r\n</div>\r\n"},
      {"in a list item", "- > [!TIP]\n  > in a list\n",
       "<ul>\r\n<li><div class=\"markdown-alert markdown-alert-tip\">\r\n<p class=\"markdown-alert-title\">Tip</p>\r\n"
       "<p>in a list</p>\r\n</div>\r\n</li>\r\n</ul>\r\n"},
      {"lazy continuation", "> [!CAUTION]\nlazy\n",
       "<div class=\"markdown-alert markdown-alert-caution\">\r\n<p class=\"markdown-alert-title\">Caution</p>\r\n"
       "<p>lazy</p>\r\n</div>\r\n"},
      {"later in the quote", "> Quote\n> [!NOTE]\n> x\n", "<blockquote>\r\n<p>Quote\r\n[!NOTE]\r\nx</p>\r\n</blockquote>\r\n"},
      {"text on the marker's line", "> [!NOTE] same line\n", "<blockquote>\r\n<p>[!NOTE] same line</p>\r\n</blockquote>\r\n"},
      {"a marker alone", "> [!IMPORTANT]\n>\n", "<blockquote>\r\n<p>[!IMPORTANT]</p>\r\n</blockquote>\r\n"},
      {"an unknown kind", "> [!INFO]\n> x\n", "<blockquote>\r\n<p>[!INFO]\r\nx</p>\r\n</blockquote>\r\n"},
      {"an escaped marker", "> \\[!NOTE]\n> x\n", "<blockquote>\r\n<p>[!NOTE]\r\nx</p>\r\n</blockquote>\r\n"},
  });
}

TEST(Alerts, AreTitledInTheGivenWords) {
  TMarkdownConverter converter;
  TExtensions extensions;
  // Titles are indexed by kind. The title is plain text, so "<&>" comes out escaped, while the CSS
  // class still uses the English kind name.
  extensions.AlertTitles[static_cast<size_t>(TAlertKind::Important)] = u"重要 <&>";
  converter.SetExtensions(extensions);
  EXPECT_EQ(ToHtml(converter, "> [!important]\n> x\n"),
            "<div class=\"markdown-alert markdown-alert-important\">\r\n"
            "<p class=\"markdown-alert-title\">重要 &lt;&amp;&gt;</p>\r\n<p>x</p>\r\n</div>\r\n");
}

}  // namespace
}  // namespace pevrana::testing
