// The exported page stands alone: application style sheets inlined, viewer scripts left out.
#include <gtest/gtest.h>

#include "shell/StandalonePage.h"
#include "support/TempFolder.h"

namespace pevrana {
namespace {

class StandalonePageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FApp.WriteFile("css/base.css", "body { margin: 0; }\n");
    // The import is relative to the sheet's own folder, not to the page: "../base.css" seen from
    // css/light is css/base.css.
    FApp.WriteFile("css/light/style.css", "@import url(\"../base.css\");\n:root { --text: #111; }\n");
    // This sheet imports itself, so inlining has to notice the circle to come to an end.
    FApp.WriteFile("css/loop/style.css", "@import 'style.css';\np { color: red; }\n");
    FApp.WriteFile("template/copy.js", "window.copied = true;\n");
  }
  // Leaves out the nonce argument, so the expected pages carry a plain "<style>".
  std::string Standalone(const std::string& page) { return MakeStandalonePage(page, FApp.Path().string()); }

  testing::TempFolder FApp;
};

// In the first row the import gives way to the text of base.css. That text ends in a line break,
// and the break after the import statement is kept, hence the empty line before ":root". Tag and
// attribute names match in any letter case, with either kind of quote and in any order. A link is
// replaced only if its rel is "stylesheet" and its address is the application's.
TEST_F(StandalonePageTest, InlinesApplicationSheetsAndDropsApplicationScripts) {
  const std::pair<std::string, std::string> cases[] = {
      {"<link rel=\"stylesheet\" href=\"pevrana://app/css/light/style.css\">",
       "<style>\nbody { margin: 0; }\n\n:root { --text: #111; }\n</style>"},
      {"<LINK href='pevrana://app/css/base.css' REL='stylesheet'>", "<style>\nbody { margin: 0; }\n</style>"},
      {"<script src=\"pevrana://app/template/copy.js\"></script>", ""},
      {"<Script defer src=\"pevrana://app/template/copy.js\">\n</SCRIPT>x", "x"},
      // Not the application's: left as it stands.
      {"<link rel=\"stylesheet\" href=\"https://example.org/a.css\">",
       "<link rel=\"stylesheet\" href=\"https://example.org/a.css\">"},
      {"<link rel=\"icon\" href=\"pevrana://app/css/base.css\">", "<link rel=\"icon\" href=\"pevrana://app/css/base.css\">"},
      {"<script>inline()</script>", "<script>inline()</script>"},
      {"<img src=\"pic.png\"><link data-rel=\"x\">", "<img src=\"pic.png\"><link data-rel=\"x\">"},
      // A missing sheet, or one outside the application folder, is left out.
      {"<link rel=\"stylesheet\" href=\"pevrana://app/css/none.css\">", "<style>\n</style>"},
      {"<link rel=\"stylesheet\" href=\"pevrana://app/../../etc/passwd\">", "<style>\n</style>"},
  };
  for (const auto& [page, standalone] : cases) EXPECT_EQ(Standalone(page), standalone) << page;
}

// A content security policy that names a nonce lets an inline style apply only if the element
// carries the same one. Without the attribute the exported page would lose its styling.
TEST_F(StandalonePageTest, InlinedSheetsCarryTheNonceThePolicyNames) {
  EXPECT_EQ(MakeStandalonePage("<link rel=\"stylesheet\" href=\"pevrana://app/css/base.css\">",
                               FApp.Path().string(), "n1"),
            "<style nonce=\"n1\">\nbody { margin: 0; }\n</style>");
}

TEST_F(StandalonePageTest, ASheetThatImportsItselfStops) {
  const std::string page = Standalone("<link rel=\"stylesheet\" href=\"pevrana://app/css/loop/style.css\">");
  // rfind from position 0 asks whether the page starts with this text, since it can match only
  // there.
  EXPECT_EQ(page.rfind("<style>\n", 0), 0u) << page;
  // The import must be gone, not just left unfollowed, or the browser would still try to load a
  // sheet the exported page does not have. The sheet's own rule has to survive, which the next
  // check confirms.
  EXPECT_EQ(page.find("@import"), std::string::npos) << page;
  EXPECT_NE(page.find("p { color: red; }"), std::string::npos) << page;
}

// Two replaced elements stand side by side, one growing and one vanishing, so a position not moved
// along after the first change would damage what follows. The entity and the relative image
// address must come through unchanged.
TEST_F(StandalonePageTest, KeepsTheDocumentAroundWhatItReplaces) {
  const std::string page =
      "<head><link rel=\"stylesheet\" href=\"pevrana://app/css/base.css\">"
      "<script src=\"pevrana://app/template/copy.js\"></script></head>"
      "<body><p>a &lt; b</p><img src=\"images/x.png\"></body>";
  EXPECT_EQ(Standalone(page),
            "<head><style>\nbody { margin: 0; }\n</style></head><body><p>a &lt; b</p><img src=\"images/x.png\"></body>");
}

// A refresh in the document's text would lead the reader away from the exported page, while the
// policy in the head has to stay. The rows cover the spellings a browser accepts: any letter case,
// values without quotes, and "/" instead of a space before an attribute. In "content=a=b" the
// value runs on past the second "=". Only the attribute's name decides, so a meta whose name
// attribute has the value "http-equiv" is kept.
TEST_F(StandalonePageTest, LeavesOutTheDocumentsMetaDirectives) {
  const std::pair<std::string, std::string> cases[] = {
      {"<body><meta http-equiv=\"refresh\" content=\"0;url=https://example.org/\">x</body>", "<body>x</body>"},
      {"<body><META HTTP-EQUIV=Refresh content=0>x</body>", "<body>x</body>"},
      {"<body><meta/http-equiv=set-cookie content=a=b>x</body>", "<body>x</body>"},
      // A ">" inside a quoted value does not end the tag.
      {"<body><meta content=\">\" http-equiv=\"refresh\">x</body>", "<body>x</body>"},
      // Other meta elements, the template's head and look-alikes stay.
      {"<body><meta name=\"http-equiv\" content=\"a\">x</body>", "<body><meta name=\"http-equiv\" content=\"a\">x</body>"},
      {"<body><metadata http-equiv=\"refresh\"></body>", "<body><metadata http-equiv=\"refresh\"></body>"},
      {"<head><meta http-equiv=\"Content-Security-Policy\" content=\"p\"></head><body></body>",
       "<head><meta http-equiv=\"Content-Security-Policy\" content=\"p\"></head><body></body>"},
      // A page without a body keeps only its policy.
      {"<meta http-equiv=\"Content-Security-Policy\" content=\"p\"><p><meta http-equiv=\"refresh\" content=\"0\"></p>",
       "<meta http-equiv=\"Content-Security-Policy\" content=\"p\"><p></p>"},
  };
  for (const auto& [page, standalone] : cases) EXPECT_EQ(Standalone(page), standalone) << page;
}

}  // namespace
}  // namespace pevrana
