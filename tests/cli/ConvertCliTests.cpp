// pevrana-convert run as a user runs it: files, standard input, options and exit codes.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

namespace fs = std::filesystem;

// What one run of the converter left behind; ExitCode stays -1 unless a normal exit was seen.
struct TRun {
  int ExitCode = -1;
  std::string Out;
  std::string Err;
};

// Binary mode keeps CR LF as written, which the expected outputs rely on. A file that cannot be
// opened reads as empty.
std::string ReadFile(const fs::path& path) {
  std::ifstream stream(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
}

// The temporary stream is closed at the end of the statement, so the bytes are in the file before
// a converter is started on it.
void WriteFile(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// Nothing can be escaped inside single quotes in the shell, so a quote in the text closes the
// string, adds an escaped quote and opens it again: it's becomes 'it'\''s'.
std::string Quote(const std::string& text) {
  std::string quoted = "'";
  for (const char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// Gives each test a folder of its own, named after the process id and the test, so that tests
// running side by side do not overwrite each other's files. TearDown deletes it with everything in
// it.
class ConvertCli : public ::testing::Test {
 protected:
  void SetUp() override {
    FFolder = fs::temp_directory_path() / ("pevrana-cli-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(FFolder);
  }
  void TearDown() override { fs::remove_all(FFolder); }

  fs::path File(const std::string& name, const std::string& bytes) {
    WriteFile(FFolder / name, bytes);
    return FFolder / name;
  }

  // Runs the converter with Arguments (already quoted where needed), standard input from Input.
  TRun Run(const std::string& arguments, const std::string& input = "",
           const std::string& program = PEVRANA_CONVERT) {
    // Input always goes through a file, even when empty, so the converter meets the end of its
    // input instead of waiting for a terminal. The three file names are reused by the next Run,
    // which is why the results are read into strings before returning.
    const fs::path in = File("stdin", input);
    const fs::path out = FFolder / "stdout";
    const fs::path err = FFolder / "stderr";
    const std::string command = Quote(program) + " " + arguments + " <" + Quote(in) + " >" + Quote(out) +
                                " 2>" + Quote(err);
    // std::system gives a wait status, not the exit code itself, so the code has to be taken out
    // with the macros below.
    const int status = std::system(command.c_str());
    TRun run;
    run.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.Out = ReadFile(out);
    run.Err = ReadFile(err);
    return run;
  }

  fs::path FFolder;
};

TEST_F(ConvertCli, ConvertsFilesAndStandardInputAlike) {
  const std::string markdown = "# Title\n\nSome *text*.\n";
  const std::string expected = "<h1 id=\"Title\">Title</h1>\r\n<p>Some <em>text</em>.</p>\r\n";
  // The same document as a file, as standard input without and with "-", with a UTF-8 byte-order
  // mark, and as UTF-16 LE with its mark. The last needs its length spelled out because it holds
  // NUL bytes: 2 for the mark and 2 for each of 22 characters make 46.
  const std::pair<std::string, std::string> sources[] = {
      {Quote(File("doc.md", markdown)), ""},
      {"", markdown},
      {"-", markdown},
      {"", "\xEF\xBB\xBF" + markdown},
      {"", std::string("\xFF\xFE#\0 \0T\0i\0t\0l\0e\0\n\0\n\0S\0o\0m\0e\0 \0*\0t\0e\0x\0t\0*\0.\0\n\0", 46)},
  };
  for (const auto& [arguments, input] : sources) {
    SCOPED_TRACE(arguments.empty() ? "stdin" : arguments);
    const TRun run = Run(arguments, input);
    EXPECT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_EQ(run.Out, expected);
  }
}

// Standard input is read in a buffer that grows, a file at its size: a document several times
// the first buffer must arrive whole either way.
TEST_F(ConvertCli, ReadsLongDocumentsWhole) {
  // The numbered paragraphs come to 348,890 bytes, and since each differs from the others, a lost,
  // repeated or swapped piece shows in the comparison.
  std::string markdown;
  std::string expected;
  for (int i = 0; i < 30000; ++i) {
    markdown += "line " + std::to_string(i) + "\n\n";
    expected += "<p>line " + std::to_string(i) + "</p>\r\n";
  }
  for (const std::string& arguments : {Quote(File("long.md", markdown)), std::string("-")}) {
    SCOPED_TRACE(arguments);
    const TRun run = Run(arguments, markdown);
    EXPECT_EQ(run.ExitCode, 0) << run.Err;
    // Compared inside EXPECT_TRUE so that a failure prints the two sizes and not both long texts.
    EXPECT_TRUE(run.Out == expected) << run.Out.size() << " bytes, " << expected.size() << " expected";
  }
}

// A file is decoded as it is read, standard input once it is read whole: they must agree, for
// UTF-8 whose characters straddle the pieces read and for a file found not to be UTF-8 far into it.
TEST_F(ConvertCli, DecodesAFileWhileReadingItAsStandardInputWhole) {
  // The growing number changes the length of the lines, so the two- and three-byte characters fall
  // at shifting offsets.
  std::string utf8;
  for (int i = 0; i < 20000; ++i) utf8 += "caf\xC3\xA9 \xE6\x97\xA5 " + std::to_string(i) + "\n";
  // The run of ASCII letters is well-formed UTF-8, so the first byte that is not, the \xE9 of
  // "caf\xE9", comes only at offset 100008.
  std::string latin1(100000, 'a');
  latin1 += "\n\nLe caf\xE9 cr\xE8me est tr\xE8s bon.\n";
  // What standard error says after the name of the input.
  const auto encodingNamed = [](const std::string& err) { return err.substr(std::min(err.find(" read as "), err.size())); };
  for (const std::string& markdown : {utf8, latin1}) {
    const TRun file = Run(Quote(File("doc.md", markdown)));
    const TRun standardInput = Run("-", markdown);
    EXPECT_EQ(file.ExitCode, 0) << file.Err;
    // Holds for both texts: the Latin-1 é must have been converted to its two UTF-8 bytes.
    EXPECT_NE(file.Out.find("caf\xC3\xA9"), std::string::npos);
    EXPECT_TRUE(file.Out == standardInput.Out);
    // The inputs have different names, so only the part from " read as " on is compared. When no
    // encoding is named, find returns npos, which the lambda cuts to the size, and that side is
    // empty.
    EXPECT_EQ(encodingNamed(file.Err), encodingNamed(standardInput.Err));
  }
}

// The literal is split after \xE7 because a hex escape takes in every hex digit that follows it,
// and a, d and e are such digits.
TEST_F(ConvertCli, ReadsOtherEncodingsAndNamesThemOnStandardError) {
  // Latin-1 text: not UTF-8, so the encoding is detected and named (as Windows-1252, which reads
  // every Latin-1 text the same).
  const TRun run = Run("", "# Caf\xE9\n\nLe caf\xE9 cr\xE8me est tr\xE8s bon, na\xEFve fa\xE7" "ade.\n");
  EXPECT_EQ(run.ExitCode, 0) << run.Err;
  EXPECT_NE(run.Out.find("<p>Le café crème est très bon, naïve façade.</p>"), std::string::npos) << run.Out;
  EXPECT_NE(run.Err.find("read as windows-1252"), std::string::npos) << run.Err;

  // The start of a PNG image. Without the explicit 16 the string would end at the first NUL, after
  // 8 bytes.
  const TRun binary = Run("", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16));
  EXPECT_EQ(binary.ExitCode, 1);
  EXPECT_NE(binary.Err.find("binary"), std::string::npos) << binary.Err;
  EXPECT_TRUE(binary.Out.empty()) << binary.Out;
}

TEST_F(ConvertCli, ListsTheHeadingsWithToc) {
  const TRun run = Run("--toc", "# A\n\ntext\n\n## B c\n# A\n");
  EXPECT_EQ(run.ExitCode, 0) << run.Err;
  // Each line holds the level, the id, the 0-based source line and the text, parted by tabs. The
  // second "A" gets the id A-1 to stay unique, and the space in "B c" becomes a hyphen in its id
  // only.
  EXPECT_EQ(run.Out, "1\tA\t0\tA\n2\tB-c\t4\tB c\n1\tA-1\t5\tA\n");
}

TEST_F(ConvertCli, TocShowsHeadingsAsTheReaderSeesThem) {
  const TRun run = Run("--toc", "# *A* `b` &amp; [c](d)\n");
  EXPECT_EQ(run.ExitCode, 0) << run.Err;
  // The id is built from the source, keeping the entity's name and the link's target, while the
  // text column has the markup resolved.
  EXPECT_EQ(run.Out, "1\tA-b-amp-cd\t0\tA b & c\n");
}

TEST_F(ConvertCli, ConvertsPukiwikiWithThePluginsOfAFolder) {
  const fs::path plugins = FFolder / "plugins";
  fs::create_directories(plugins);
  WriteFile(plugins / "hello.json",
            R"({"FormatVersion": 1, "Plugin": {"Name": "hello"}, "Process": {"Kind": "fixed", "Value": "<b>hi</b>"}})");
  const TRun run = Run("--notation pukiwiki --plugins " + Quote(plugins), "* Head\nsay &hello;\n");
  EXPECT_EQ(run.ExitCode, 0) << run.Err;
  EXPECT_NE(run.Out.find("Head</h"), std::string::npos) << run.Out;
  EXPECT_NE(run.Out.find("say <b>hi</b>"), std::string::npos) << run.Out;

  // The same call without the folder shows that the value above came from the plug-in.
  const TRun without = Run("--notation pukiwiki", "say &hello;\n");
  EXPECT_EQ(without.ExitCode, 0) << without.Err;
  EXPECT_EQ(without.Out.find("<b>hi</b>"), std::string::npos) << without.Out;
}

// The viewer's rule: the extension names the notation, in any letter case; --notation overrides it.
TEST_F(ConvertCli, TakesTheNotationFromTheExtensionUnlessNamed) {
  // Tells the notations apart: a list item in Markdown, a heading in PukiWiki. A missing <li>
  // therefore means PukiWiki was used.
  const std::string text = "* Head\n";
  struct TCase {
    std::string Name;
    std::string Options;
    bool Pukiwiki;
  };
  const TCase cases[] = {
      {"page.pukiwiki", "", true},
      {"page.PWiki", "", true},
      {"page.md", "", false},
      {"page.txt", "", false},
      {"page.pukiwiki", "--notation markdown", false},
      {"page.md", "--notation pukiwiki", true},
  };
  for (const auto& testCase : cases) {
    SCOPED_TRACE(testCase.Options + " " + testCase.Name);
    const TRun run = Run(testCase.Options + " " + Quote(File(testCase.Name, text)));
    EXPECT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_EQ(run.Out.find("<li>") == std::string::npos, testCase.Pukiwiki) << run.Out;
  }
  // Standard input has no extension to go by and is read as Markdown.
  const TRun standardInput = Run("", text);
  EXPECT_NE(standardInput.Out.find("<li>"), std::string::npos) << standardInput.Out;
}

// An installed converter finds the plug-ins of its installation in ../share/pevrana/plugin.
TEST_F(ConvertCli, LoadsTheInstalledPluginsUnlessToldOtherwise) {
  // The converter is copied into the test's folder so that ../share/pevrana/plugin, seen from its
  // bin folder, is the one filled below.
  const fs::path program = FFolder / "bin" / "pevrana-convert";
  fs::create_directories(program.parent_path());
  fs::copy_file(PEVRANA_CONVERT, program);
  fs::create_directories(FFolder / "share" / "pevrana" / "plugin");
  fs::create_directories(FFolder / "mine");
  // The value is put into the JSON as it stands, so it must not hold quotes or backslashes.
  const auto plugin = [](const std::string& value) {
    return R"({"FormatVersion": 1, "Plugin": {"Name": "hello"}, "Process": {"Kind": "fixed", "Value": ")" + value +
           R"("}})";
  };
  // Both folders define the same plug-in name with different values, so the output tells which
  // folder was used.
  WriteFile(FFolder / "share" / "pevrana" / "plugin" / "hello.json", plugin("<b>installed</b>"));
  WriteFile(FFolder / "mine" / "hello.json", plugin("<b>mine</b>"));
  const std::string document = Quote(File("doc.pukiwiki", "say &hello;\n"));
  struct TCase {
    std::string Options;
    std::string Said;
  };
  // A folder given with --plugins wins over the installed one; with --no-plugins the call stays as
  // text, its ampersand escaped.
  const TCase cases[] = {
      {"", "say <b>installed</b>"},
      {"--plugins " + Quote(FFolder / "mine"), "say <b>mine</b>"},
      {"--no-plugins", "say &amp;hello;"},
  };
  for (const auto& testCase : cases) {
    SCOPED_TRACE(testCase.Options);
    const TRun run = Run(testCase.Options + " " + document, "", program);
    EXPECT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_NE(run.Out.find(testCase.Said), std::string::npos) << run.Out;
  }
}

TEST_F(ConvertCli, ReportsWhatItCannotDo) {
  struct TCase {
    std::string Arguments;
    int ExitCode;
    std::string Message;
  };
  // Each case must fail with code 1, name the cause on standard error and leave standard output
  // empty. The second passes a folder as FILE. Neither a.md nor b.md exists, yet the complaint
  // expected is about their number.
  const TCase cases[] = {
      {Quote((FFolder / "missing.md").string()), 1, "missing.md"},
      {Quote(FFolder.string()), 1, FFolder.filename().string()},
      {"--notation rst", 1, "unknown notation"},
      {"--bogus", 1, "unknown option --bogus"},
      {"a.md b.md", 1, "only one FILE"},
      {"--notation pukiwiki --plugins " + Quote((FFolder / "none").string()), 1, "none"},
      {"--plugins " + Quote(FFolder.string()) + " --no-plugins", 1, "cannot be given together"},
  };
  for (const auto& testCase : cases) {
    SCOPED_TRACE(testCase.Arguments);
    const TRun run = Run(testCase.Arguments);
    EXPECT_EQ(run.ExitCode, testCase.ExitCode);
    EXPECT_NE(run.Err.find(testCase.Message), std::string::npos) << run.Err;
    EXPECT_TRUE(run.Out.empty()) << run.Out;
  }
}

TEST_F(ConvertCli, AnswersHelpAndVersion) {
  const TRun help = Run("--help");
  EXPECT_EQ(help.ExitCode, 0);
  EXPECT_NE(help.Out.find("Usage: pevrana-convert"), std::string::npos);
  const TRun version = Run("--version");
  EXPECT_EQ(version.ExitCode, 0);
  // PEVRANA_VERSION has to be a string literal, since it is joined to its neighbours at compile
  // time.
  EXPECT_EQ(version.Out, "pevrana-convert " PEVRANA_VERSION "\n");
}

}  // namespace
