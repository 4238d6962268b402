// The UTF-8 page, written block by block while the document is converted, against the page and
// the headings of a whole conversion.
#include <string>
#include <vector>

#include "PukiwikiTestSupport.h"
#include "support/Utf8Page.h"

namespace pevrana {
namespace {

using testing::ExpectUtf8PageOfWholeConversion;
using testing::MakePlugins;

// Source is a view that owns no text, which is enough here because the cases are string literals
// and live as long as the program.
struct TPageCase {
  const char* Name;
  std::string_view Source;
};

const TWikiPluginTable& Plugins() {
  // The second format of "note" uses {1} and {2}, which #note(t) with a body supplies, since the
  // body counts as the last argument.
  static const TWikiPluginTable plugins = MakePlugins({
      R"({"FormatVersion":1,"Plugin":{"Name":"note"},"Process":{"Kind":"embedded","ParseMultiline":true,
          "Format":["<div>{0}</div>","<div title='{1}'>{2}</div>"]}})",
      R"({"FormatVersion":1,"Plugin":{"Name":"box"},"Process":{"Kind":"embedded","Format":["<b>{0}</b>"]}})",
  });
  return plugins;
}

TEST(PukiwikiUtf8Page, IsThePageOfAWholeConversion) {
  const TPageCase cases[] = {
      {"empty document", ""},
      {"headings with markup and notes, the same heading twice, a note inside a note",
       "*A ''b'' [[c>http://c.example]]((one ((two))))\ntext((three))\n**A ''b'' [[c>http://c.example]]\n"
       "***&heart; ~\n"},
      {"a plug-in body with a note and a heading is converted before the text around it",
       "text((before))\n#note(t){{\n*inside\n-item((in body))\n}}\n&box(x){''y''};((after))\n#box\n*End"},
      {"nested lists, quotes and descriptions between headings",
       "-a\n--b((n))\n>q\n>>q2\n<back\n:t|d\n*Next\n+x\n++y\n ~pre\n ~pre2\n"},
      {"tables and alignment", "|a|b|h\n|~c|LEFT:d|\n|>|e|f\n,x,\"y, z\",==\nCENTER:mid((c))\n----\n*Last"},
      {"an unclosed plug-in body and a comment", "#note{{\n-x\n//c\n*H((h))"},
  };
  // One converter writes every page, so each conversion must start from nothing.
  TPukiwikiConverter byBlocks;
  // Both converters need the same settings, otherwise the heading ids or the plug-in output would
  // differ for reasons that have nothing to do with writing block by block.
  byBlocks.SetGiveIdToHeader(true);
  byBlocks.SetPlugins(&Plugins());
  for (const TPageCase& item : cases) {
    SCOPED_TRACE(item.Name);
    // This converter is new for each case and so carries nothing over. A mismatch that appears
    // only after an earlier case therefore points to state left behind in byBlocks.
    TPukiwikiConverter whole;
    whole.SetGiveIdToHeader(true);
    whole.SetPlugins(&Plugins());
    ExpectUtf8PageOfWholeConversion(byBlocks, whole, item.Source);
  }
}

}  // namespace
}  // namespace pevrana
