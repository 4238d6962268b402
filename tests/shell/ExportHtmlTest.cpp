// Writing the page of a document without a window.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "settings/AppSettings.h"
#include "shell/ExportHtml.h"
#include "support/TempFolder.h"

namespace pevrana {
namespace {

namespace fs = std::filesystem;

// Calls ExportHtml directly and checks its three results: the page it writes, its return code and
// the text it puts on the error stream. Every test gets a root folder with its own configuration
// folder and its own copy of the application's files, so a test can store settings, add a template
// or delete one without touching the source tree. A test writes its document, stores any settings
// in a block that ends before the export, runs the export and reads the page back from the root
// folder.
class ExportHtmlTest : public ::testing::Test {
 protected:
  // The environment is set for the whole process and replaced by the next SetUp. The checks for
  // lang="ja" and for Japanese messages rely on LC_ALL being set here, before the first export.
  void SetUp() override {
    FRoot = FTemp.Path();
    ::setenv("XDG_CONFIG_HOME", (FRoot / "config").c_str(), 1);
    ::setenv("LC_ALL", "ja_JP.UTF-8", 1);
    FApp = FRoot / "app";
    fs::copy(PEVRANA_APP_SOURCE_DIR, FApp, fs::copy_options::recursive);
  }

  // The temporary stream is closed at the end of the statement, so the text is in the file on
  // return. The parent folder must exist already, as a stream creates none.
  static void Write(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }
  // A file that cannot be opened reads as an empty string, so the tests check the return code
  // first.
  static std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // The target is the same out.html each time, so a second export in one test replaces the first
  // page. The old content of errors is replaced even when the export succeeds.
  int Export(const std::string& document, std::string& errors) {
    std::ostringstream stream;
    const int rc = ExportHtml(FApp.string() + "/", (FRoot / "out.html").string(), document, stream);
    errors = stream.str();
    return rc;
  }

  testing::TempFolder FTemp;
  fs::path FRoot;
  fs::path FApp;
};

TEST_F(ExportHtmlTest, WritesTheFilledPage) {
  // The ampersand shows that the title, taken from the file name without its extension, is
  // escaped. The CRLF line ends must come back in the page's body.
  Write(FRoot / "a&b.md", "# Head\r\n\r\ntext\r\n");
  std::string errors;
  ASSERT_EQ(Export((FRoot / "a&b.md").string(), errors), 0) << errors;
  const std::string page = Read(FRoot / "out.html");
  EXPECT_NE(page.find("<title>a&amp;b</title>"), std::string::npos) << page;
  EXPECT_NE(page.find("<html lang=\"ja\">"), std::string::npos);
  // The page stands alone: the light design's sheet inside, no address of the viewer left.
  EXPECT_NE(page.find("--page-bg: #ffffff"), std::string::npos);
  EXPECT_EQ(page.find("pevrana://"), std::string::npos);
  EXPECT_NE(page.find("<div id=\"content\">\r\n<h1 id=\"Head\">Head</h1>\r\n<p>text</p>\r\n</div>\r\n"),
            std::string::npos)
      << page;
  // Templates mark their gaps as <#Title> or <#Main>; one left over would be an unfilled gap.
  EXPECT_EQ(page.find("<#"), std::string::npos);
}

TEST_F(ExportHtmlTest, TheNotationFollowsTheFileAsInTheViewer) {
  // The same text is a list in Markdown and a heading in PukiWiki.
  for (const char* name : {"page.pwiki", "list.md", "chosen.txt", "other.txt"}) Write(FRoot / name, "* Item\n");
  {
    TAppSettings settings(TSettings::GetSettingsDirectory("Zerah", "Pevrana") + "/settings.db");
    // The general notation decides only for other.txt: two names are settled by their extension
    // and chosen.txt by the notation stored for it below.
    settings.SetNotation(TNotation::Pukiwiki);
    const std::vector<std::string> recent = {(FRoot / "chosen.txt").string()};
    settings.SetRecentFile(recent);
    settings.SetRecentFileNotations(recent, {{recent.front(), TNotation::Markdown}});
  }
  const struct {
    const char* Name;
    bool IsPukiwiki;
  } cases[] = {{"page.pwiki", true}, {"list.md", false}, {"chosen.txt", false}, {"other.txt", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    std::string errors;
    ASSERT_EQ(Export((FRoot / c.Name).string(), errors), 0) << errors;
    // Both sides are booleans, so a Markdown case also fails when a heading does appear.
    EXPECT_EQ(Read(FRoot / "out.html").find("<h2") != std::string::npos, c.IsPukiwiki);
  }
}

TEST_F(ExportHtmlTest, ThePageCarriesThePolicyAndOnlyTheTemplatesScriptsTheNonce) {
  fs::create_directories(FApp / "template" / "own");
  // This template has no policy of its own, so the meta element checked below can only come from
  // the export.
  Write(FApp / "template" / "own" / "main.html",
        "<html><head><title><#Title></title><script src=\"t.js\"></script></head><body><#Main></body></html>");
  {
    TAppSettings settings(TSettings::GetSettingsDirectory("Zerah", "Pevrana") + "/settings.db");
    settings.SetTemplate("own");
    settings.SetLoadRemoteImages(false);
  }
  Write(FRoot / "doc.md", "# Doc\n\n<script>steal()</script>\n");
  std::string errors;
  ASSERT_EQ(Export((FRoot / "doc.md").string(), errors), 0) << errors;
  const std::string page = Read(FRoot / "out.html");
  // The comparison starts at position 0, which proves that the policy comes directly after <head>,
  // before the title and the script.
  const std::string head = "<html><head><meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
                           "script-src 'nonce-";
  ASSERT_EQ(page.compare(0, head.size(), head), 0) << page;
  // The nonce runs from the end of the expected head to the next single quote.
  const std::string nonce = page.substr(head.size(), page.find('\'', head.size()) - head.size());
  EXPECT_EQ(nonce.size(), 32u);
  EXPECT_NE(page.find("<script nonce=\"" + nonce + "\" src=\"t.js\">"), std::string::npos) << page;
  // The document's script stays in the page but gets no nonce, unlike the template's script above.
  EXPECT_NE(page.find("<script>steal()</script>"), std::string::npos) << page;
  EXPECT_EQ(page.find("https:"), std::string::npos) << page;
}

TEST_F(ExportHtmlTest, LinksToHeadingSlugsAreWrittenWithTheHeadingsIds) {
  // The link #first-steps must become the heading's real id, First-Steps. No heading matches
  // #elsewhere, so that link stays as written.
  Write(FRoot / "doc.md", "[a](#first-steps) [b](#elsewhere)\n\n## First Steps\n");
  std::string errors;
  ASSERT_EQ(Export((FRoot / "doc.md").string(), errors), 0) << errors;
  const std::string page = Read(FRoot / "out.html");
  EXPECT_NE(page.find("<a href=\"#First-Steps\">a</a> <a href=\"#elsewhere\">b</a>"), std::string::npos) << page;
}

TEST_F(ExportHtmlTest, WithoutADocumentTheReadmeOfTheLanguage) {
  std::string errors;
  ASSERT_EQ(Export("", errors), 0) << errors;
  EXPECT_NE(Read(FRoot / "out.html").find("<title>Readme</title>"), std::string::npos);
}

TEST_F(ExportHtmlTest, FailuresGiveAMessageAndNoPage) {
  Write(FRoot / "doc.md", "# Doc\n");
  struct Case {
    const char* Name;
    std::function<void()> Damage;
    std::string Document;
    // Only a part of the error text has to match. The binary case passes the length 16 because its
    // bytes contain zeros: without it the string would end after the first 8.
    std::string Message;
  } cases[] = {  // in this order: the missing template stays missing
      {"missing document", [] {}, (FRoot / "none.md").string(), "No such file or directory"},
      {"binary document", [this] { Write(FRoot / "image.md", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)); },
       (FRoot / "image.md").string(), "「" + (FRoot / "image.md").string() + "」はバイナリファイルのため表示できません。"},
      {"missing template", [this] { fs::remove(FApp / "template" / "normal" / "main.html"); },
       (FRoot / "doc.md").string(), (FApp / "template" / "normal" / "main.html").string()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    c.Damage();
    std::string errors;
    EXPECT_EQ(Export(c.Document, errors), 1);
    EXPECT_NE(errors.find(c.Message), std::string::npos) << errors;
    EXPECT_FALSE(fs::exists(FRoot / "out.html"));
  }
}

TEST_F(ExportHtmlTest, TheDocumentsRefreshIsLeftOut) {
  Write(FRoot / "doc.md", "# Doc\n\n<meta http-equiv=\"refresh\" content=\"0;url=https://example.org/\">\n");
  std::string errors;
  ASSERT_EQ(Export((FRoot / "doc.md").string(), errors), 0) << errors;
  const std::string page = Read(FRoot / "out.html");
  // The word is searched in the whole page, so the template must not contain it either.
  EXPECT_EQ(page.find("refresh"), std::string::npos) << page;
  EXPECT_NE(page.find("http-equiv=\"Content-Security-Policy\""), std::string::npos) << page;
}

// A file size limit stands in for a full disk: the write of the page fails half-way.
TEST_F(ExportHtmlTest, AFailedWriteKeepsTheOldFileAndSaysWhyInTheLanguage) {
  Write(FRoot / "doc.md", "# Doc\n\n" + std::string(20000, 'x') + "\n");
  const std::string old = "the page of yesterday";
  Write(FRoot / "out.html", old);
  // The limit cannot be lifted again by an ordinary process, so it is set in a child. The child
  // shares no memory with the parent and hands its messages over in errors.txt, which must itself
  // stay below 4096 bytes.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    // The 20000 letters push the page past 4096 bytes. With SIGXFSZ ignored, the write returns an
    // error instead of killing the child.
    const rlimit limit{4096, 4096};
    // Code 3 keeps a failed setup apart from the 1 expected of a failed export.
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(3);
    std::string errors;
    const int rc = Export((FRoot / "doc.md").string(), errors);
    Write(FRoot / "errors.txt", errors);
    ::_exit(rc);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  const std::string errors = Read(FRoot / "errors.txt");
  EXPECT_NE(errors.find("ページを保存できませんでした"), std::string::npos) << errors;
  EXPECT_NE(errors.find((FRoot / "out.html").string()), std::string::npos) << errors;
  EXPECT_EQ(Read(FRoot / "out.html"), old);
  for (const auto& entry : fs::directory_iterator(FRoot)) {
    EXPECT_NE(entry.path().extension(), ".tmp") << entry.path();
  }
}

TEST_F(ExportHtmlTest, TargetThatIsTheDocumentItselfIsRefused) {
  const std::string text = "# Doc\n";
  Write(FRoot / "doc.md", text);
  // The folder must exist for the path sub/../doc.md to resolve to the document.
  fs::create_directories(FRoot / "sub");
  fs::create_symlink(FRoot / "doc.md", FRoot / "link.md");
  const std::string targets[] = {(FRoot / "doc.md").string(), (FRoot / "sub" / ".." / "doc.md").string(),
                                 (FRoot / "link.md").string()};
  for (const auto& target : targets) {
    SCOPED_TRACE(target);
    std::ostringstream errors;
    EXPECT_EQ(ExportHtml(FApp.string() + "/", target, (FRoot / "doc.md").string(), errors), 1);
    // The message of the language (Japanese here) names the target.
    EXPECT_NE(errors.str().find("書き出し先が文書そのものです"), std::string::npos) << errors.str();
    // The target is named as the caller spelled it, not as the resolved path.
    EXPECT_NE(errors.str().find(target), std::string::npos);
    EXPECT_EQ(Read(FRoot / "doc.md"), text);
  }
  // The Readme, exported without a document, is protected as well.
  std::ostringstream errors;
  EXPECT_EQ(ExportHtml(FApp.string() + "/", (FApp / "Readme.txt").string(), "", errors), 1);
}

}  // namespace
}  // namespace pevrana
