// The page of a site's page written without a window: read in the site's encoding, in PukiWiki
// notation.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "shell/ExportHtml.h"
#include "shell/folder/FolderFixtures.h"

namespace pevrana {
namespace {

namespace fs = std::filesystem;
using namespace pevrana::testing;

TEST(FolderExport, SitePageIsReadAsThePageOfItsSite) {
  const TempFolder root;
  ::setenv("XDG_CONFIG_HOME", (root.Path() / "config").c_str(), 1);
  fs::copy(PEVRANA_APP_SOURCE_DIR, root.Path() / "app", fs::copy_options::recursive);
  const TempFolder site;
  WriteSite(site, NihongoEucJp, ShitaEucJp);
  // Too short for the detection of its encoding: only the site's names tell it is EUC-JP.
  site.WriteFile("wiki/" + HexOf(NihongoEucJp) + ".txt", "* " + ShitaEucJp + "\n");
  std::ostringstream errors;
  const fs::path out = root.Path() / "out.html";
  ASSERT_EQ(ExportHtml((root.Path() / "app").string() + "/", out.string(),
                       (site.Path() / "wiki" / (HexOf(NihongoEucJp) + ".txt")).string(), errors),
            0)
      << errors.str();
  std::ifstream in(out, std::ios::binary);
  const std::string page{std::istreambuf_iterator<char>(in), {}};
  // A PukiWiki heading of one star is a level-two heading.
  EXPECT_NE(page.find(">" + ShitaUtf8 + "</h2>"), std::string::npos) << page;
}

}  // namespace
}  // namespace pevrana
