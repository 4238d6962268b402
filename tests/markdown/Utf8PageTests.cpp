// The UTF-8 page, written block by block while the document is converted, against the page and
// the headings of a whole conversion.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "markdown/MarkdownConverter.h"
#include "support/Utf8Page.h"
#include "text/Utf.h"

namespace pevrana::testing {
namespace {

struct TPageCase {
  const char* Name;
  std::string_view Markdown;
};

TEST(Utf8Page, IsThePageOfAWholeConversion) {
  const TPageCase cases[] = {
      {"empty document", ""},
      {"headings with markup, references and footnotes, one used inside another",
       "# A *b* `c` [^1]\n\ntext[^2] [x]\n\nSetext &amp; <i>d</i>\n---\n\n# A *b* `c` [^1]\n\n"
       "[^1]: one [^2]\n[^2]: two\n[x]: /u \"t\"\n"},
      {"loose and nested lists, quotes and code between headings",
       "- a\n\n  > q\n  - b\n\n    ```\n    code\n    ```\n- c\n\n## Next\n\n1. x\n2. y\n\n    indented\n"},
      {"a table, an HTML block and a rule at the end", "|a|b|\n|-|-|\n|1|2|\n\n<div>\nx\n</div>\n\n***"},
      {"a footnote whose text is never used, and a heading inside a list", "- # inner\n\n[^9]: unused\n"},
  };
  // One converter writes every page, so each conversion must start from nothing.
  TMarkdownConverter byBlocks;
  byBlocks.SetGiveIdToHeader(true);
  for (const TPageCase& item : cases) {
    SCOPED_TRACE(item.Name);
    TMarkdownConverter whole;
    whole.SetGiveIdToHeader(true);
    ExpectUtf8PageOfWholeConversion(byBlocks, whole, item.Markdown);
  }
}

}  // namespace
}  // namespace pevrana::testing
