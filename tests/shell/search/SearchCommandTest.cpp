/*
 * Runs the --search command inside the test process and checks its exit status, its output and its
 * error text. Run puts --search before the arguments, points the command at the test's cache
 * folder and collects both streams as strings. The runs of one test share that cache folder, and
 * files written between two runs are expected in the answers of the later one.
 */
#include <sstream>

#include "shell/search/SearchCommand.h"
#include "shell/search/SearchFixture.h"

namespace pevrana::search::testing {

namespace {

struct TCommandRun {
  int Status;
  std::string Out;
  std::string Errors;
};

class SearchCommandTest : public SearchFixture {
 protected:
  void SetUp() override {
    // The fixture writes the documents that the commands search, so its own SetUp has to run as
    // well.
    SearchFixture::SetUp();
    ::setenv("XDG_CONFIG_HOME", Config.Path().c_str(), 1);
    ::setenv("LC_ALL", "en_US.UTF-8", 1);
  }

  // The arguments are taken by value because --search is inserted at their front. Mark turns on
  // the escape sequences around matches.
  TCommandRun Run(std::vector<std::string> Arguments, bool Mark = false) {
    Arguments.insert(Arguments.begin(), "--search");
    TSearchCommandOptions options;
    options.AppFolder = PEVRANA_APP_SOURCE_DIR "/";
    options.CacheFolder = Cache.Path();
    options.MarkMatches = Mark;
    std::ostringstream out;
    std::ostringstream errors;
    const int status = RunSearchCommand(Arguments, options, out, errors);
    return {status, out.str(), errors.str()};
  }

  std::string Folder() const { return Docs.Path().string(); }

  pevrana::testing::TempFolder Config;
};

}  // namespace

TEST_F(SearchCommandTest, PrintsPathLineAndSnippetOfEachMatchBestFirst) {
  TCommandRun run = Run({"猫", Folder()});
  EXPECT_EQ(run.Status, 0) << run.Errors;
  EXPECT_EQ(run.Out, "wiki/46726F6E7450616765.txt (FrontPage):4: 吾輩は猫である。\n");
  run = Run({"\"alpha\"", Folder()});
  EXPECT_EQ(run.Out, "guide.md:11: …in code. left cell right cell alpha omega\n");
  run = Run({"omega", Folder()}, true);
  EXPECT_NE(run.Out.find("alpha \x1b[1;31momega\x1b[0m\n"), std::string::npos) << run.Out;

  Docs.WriteFile("more/lantern.md", "# Lantern\nlantern lantern lantern\n");
  Docs.WriteFile("more/once.md", "# Once\nA lantern, and then a lot of other words that are not it at all.\n");
  run = Run({"lantern", Folder()});
  EXPECT_EQ(run.Out, "more/lantern.md:2: lantern lantern lantern\nmore/once.md:2: A lantern, and then a lot of other words that are not it at all.\n");
  run = Run({"--limit", "1", "lantern", Folder()});
  EXPECT_EQ(run.Out, "more/lantern.md:2: lantern lantern lantern\n");
  EXPECT_EQ(run.Status, 0);
}

TEST_F(SearchCommandTest, SearchesTheCurrentFolderWhenNoneIsNamed) {
  const std::filesystem::path before = std::filesystem::current_path();
  // The current folder belongs to the whole process, so it is set back before the results are
  // checked. The printed path is relative to the folder searched and has no "notes/" in it.
  std::filesystem::current_path(Docs.Path() / "notes");
  const TCommandRun run = Run({"京都"});
  std::filesystem::current_path(before);
  EXPECT_EQ(run.Status, 0) << run.Errors;
  EXPECT_EQ(run.Out, "日本語.md:2: 全文検索は日本語にも対応します。東京と京都。\n");
}

TEST_F(SearchCommandTest, TheStatusTellsFoundNothingFoundAndErrors) {
  struct TCase {
    std::vector<std::string> Arguments;
    int Status;
    const char* Message;  // a part of the message to the error stream
  };
  // Status 0 means found, 1 nothing found, and 2 a query, folder or usage that is refused.
  // "-viewer" counts as a query with only an exclusion, not as an unknown option.
  const TCase cases[] = {
      {{"viewer", Folder()}, 0, ""},
      {{"nowhere", Folder()}, 1, ""},
      {{"'; DROP TABLE documents; --", Folder()}, 1, ""},
      {{"-viewer", Folder()}, 2, "no word to find"},
      {{"!!!", Folder()}, 1, ""},
      {{"viewer", Folder() + "/missing"}, 2, "There is no folder"},
      {{}, 2, "Usage: pevrana --search"},
      {{"a", "b", "c"}, 2, "Usage"},
      {{"--limit", "0", "viewer", Folder()}, 2, "Usage"},
      {{"--limit", "x", "viewer", Folder()}, 2, "Usage"},
      {{"viewer", Folder(), "--limit"}, 2, "Usage"},
  };
  for (const TCase& c : cases) {
    const TCommandRun run = Run(c.Arguments);
    EXPECT_EQ(run.Status, c.Status) << c.Arguments.size() << run.Errors;
    // An empty Message is found in any text, so the cases with "" check nothing about the error
    // stream.
    EXPECT_NE(run.Errors.find(c.Message), std::string::npos) << run.Errors;
    if (c.Status != 0) {
      EXPECT_EQ(run.Out, "");
    }
  }
}

TEST_F(SearchCommandTest, ADocumentCannotSpeakToTheTerminal) {
  // The literal is split after \x9b because a hexadecimal escape runs on through all digits that
  // follow and would take in the 31.
  Docs.WriteFile("hostile.md", "# Title\x1b]0;owned\x07 trap\x1b[2J text \xc2\x9b" "31m\n");
  // A page whose name, in hexadecimal in the file name, is a terminal's escape sequence.
  Docs.WriteFile("wiki/1B5D303B6F776E656407.txt", "a trap\n");
  Docs.WriteFile("trap\x1b[2J.md", "trap\n");
  // Marking stays off, since it writes \x1b itself and would defeat the search for that byte
  // below.
  const TCommandRun run = Run({"trap", Folder()});
  EXPECT_EQ(run.Status, 0);
  EXPECT_NE(run.Out.find(" ( ]0;owned ):1: a trap\n"), std::string::npos) << run.Out;
  // A heading with no text below it is its own snippet.
  EXPECT_NE(run.Out.find("hostile.md:1: Title"), std::string::npos) << run.Out;
  // The whole output is searched, so this covers snippets, page names and paths, among them the
  // file with an escape sequence in its own name.
  EXPECT_EQ(run.Out.find('\x1b'), std::string::npos);
  EXPECT_EQ(run.Out.find('\x07'), std::string::npos);
  EXPECT_EQ(run.Out.find("\xc2\x9b"), std::string::npos);
}

}  // namespace pevrana::search::testing
