/*
 * Checks how plug-in definitions are read from JSON files, singly through TWikiPlugin and together
 * through LoadPluginFolder, and what the shipped definitions produce. The tests with a fixture
 * write their files into a temporary folder made for each test, so messages that contain a path
 * are put together at run time. A file that cannot be used leaves its message in the plug-in
 * object, whereas a folder that cannot be listed throws. The shipped plug-ins are read from
 * PEVRANA_PLUGIN_FOLDER and need no fixture.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "plugins/PluginFolder.h"
#include "plugins/WikiPlugin.h"
#include "text/Utf.h"

namespace pevrana {
namespace {

namespace fs = std::filesystem;

// A fresh folder under the temporary folder, removed with everything in it.
class TempFolderTest : public ::testing::Test {
protected:
  void SetUp() override {
    // mkdtemp replaces the six X characters in place, so the pattern has to be a writable string
    // and holds the real folder name afterwards.
    std::string pattern = (fs::temp_directory_path() / "pevrana-plugins-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    Folder = pattern;
  }
  void TearDown() override {
    // With an error code remove_all reports failure without throwing, so a failed clean-up does
    // not fail the test.
    std::error_code error;
    fs::remove_all(Folder, error);
  }
  fs::path Write(const std::string& name, const std::string& bytes) {
    const fs::path path = Folder / name;
    // The unnamed stream is closed at the end of this statement, so the bytes are in the file
    // before a test loads it. Binary mode keeps line ends and marks as given.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  static std::u16string Text(const fs::path& path) { return Utf8ToUtf16(path.string()); }

  fs::path Folder;
};

// Builds the smallest definition used here, a plug-in whose output is the fixed value. Both
// arguments go into the JSON without escaping, so they must not contain quotes or backslashes.
std::string Fixed(const std::string& name, const std::string& value) {
  return R"({"FormatVersion":1,"Plugin":{"Name":")" + name +
         R"("},"Process":{"Kind":"fixed","Value":")" + value + R"("}})";
}

using LoadFromFileTest = TempFolderTest;

TEST_F(LoadFromFileTest, ReadableFiles) {
  const fs::path withMark = Write("mark.json", "\xEF\xBB\xBF" + Fixed("Box", "<hr>"));
  // One object loads both files, so the second load must replace the name and path left by the
  // first.
  TWikiPlugin plugin;
  plugin.LoadFromFile(withMark);
  EXPECT_EQ(plugin.ErrorMessage(), u"");
  EXPECT_EQ(plugin.Name(), u"Box");
  EXPECT_EQ(plugin.Filepath(), withMark);
  EXPECT_EQ(plugin.Execute(u"", u""), u"<hr>");

  // Exactly at the size limit, padded with white space.
  std::string padded = Fixed("Big", "v");
  // White space after the JSON value is allowed, so padding reaches the limit without changing the
  // definition. Together with "huge.json" below, one byte longer, this fixes the limit as
  // inclusive.
  padded.resize(TWikiPlugin::MaxFileSize, ' ');
  const fs::path big = Write("big.json", padded);
  plugin.LoadFromFile(big);
  EXPECT_EQ(plugin.ErrorMessage(), u"");
  EXPECT_EQ(plugin.Name(), u"Big");
  EXPECT_EQ(plugin.Filepath(), big);
}

TEST_F(LoadFromFileTest, UnusableFilesCarryTheirMessage) {
  struct Case {
    const char* What;
    std::string Name;
    std::string Bytes;  // not written when empty and Name has no extension
    std::u16string Before, After;  // message around the file path
    bool KeepsPath;
  };
  // Made before the loop because Write creates only files.
  fs::create_directory(Folder / "folder.json");
  // The UTF-16 bytes are given with their length since they contain zeros. The byte E9 in
  // "latin1.json" is followed by a quote instead of a continuation byte, which makes it invalid
  // UTF-8. "huge.json" holds nothing but blanks and must still be reported as too large, not as
  // empty.
  const Case cases[] = {
      {"missing", "missing.json", "", u"Cannot read plug-in file \"",
       u"\": No such file or directory.", false},
      {"a folder", "folder.json", "", u"Cannot read plug-in file \"", u"\": not a regular file.",
       false},
      {"empty", "empty.json", "", u"Plug-in file \"", u"\" is empty.", false},
      {"only a mark and blanks", "blank.json", "\xEF\xBB\xBF \r\n\t", u"Plug-in file \"",
       u"\" is empty.", false},
      {"invalid UTF-8", "latin1.json", "{\"Plugin\":{\"Name\":\"caf\xE9\"}}", u"Plug-in file \"",
       u"\" is not valid UTF-8 text.", false},
      {"UTF-16", "utf16.json", std::string("\xFF\xFE{\0}\0", 6), u"Plug-in file \"",
       u"\" is not valid UTF-8 text.", false},
      {"too large", "huge.json", std::string(TWikiPlugin::MaxFileSize + 1, ' '), u"Plug-in file \"",
       u"\" is too large (the limit is 1 MiB).", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    const fs::path path = Folder / c.Name;
    // These two names are not written: one has to be missing and the other is already a folder.
    // "empty.json" is created with no bytes.
    if (c.Name != "missing.json" && c.Name != "folder.json") Write(c.Name, c.Bytes);
    TWikiPlugin plugin;
    plugin.LoadFromFile(path);
    EXPECT_EQ(plugin.ErrorMessage(), c.Before + Text(path) + c.After);
    EXPECT_EQ(plugin.Name(), u"");
    EXPECT_TRUE(plugin.Filepath().empty());
    EXPECT_EQ(plugin.PluginSettings(), nullptr);
    // Every call shows the message.
    EXPECT_EQ(plugin.Execute(u"a", u"b"), plugin.ExecuteMultiline(u"", u""));
    // The comparison above would also hold for two empty results; this rules that out.
    EXPECT_NE(plugin.Execute(u"a", u"b"), u"");
  }
}

TEST_F(LoadFromFileTest, MalformedJsonKeepsParserMessageAndPath) {
  // In the third line the unquoted x stands at column 22, which is the position the message has to
  // name.
  const fs::path path = Write("bad.json", "{\n  \"FormatVersion\": 1,\n  \"Plugin\": {\"Name\": x}\n}");
  TWikiPlugin plugin;
  plugin.LoadFromFile(path);
  EXPECT_EQ(plugin.ErrorMessage(),
            u"JSON parse error at line 3, column 22: syntax error while parsing value - invalid "
            u"literal; last read: '\"Name\": x'");
  // Unlike the unreadable files above, a file with valid text but broken JSON keeps its path,
  // while the name stays empty.
  EXPECT_EQ(plugin.Filepath(), path);
  EXPECT_EQ(plugin.Name(), u"");
}

using LoadPluginFolderTest = TempFolderTest;

// Keys are names in lower case, and files are taken in an order that ignores case, so "a.json"
// beats "b.json" for "box" and "a2.json" beats "B2.json" for "same". The files are written in
// another order to show that creation does not decide.
TEST_F(LoadPluginFolderTest, FirstFileOfANameWins) {
  Write("b.json", Fixed("Box", "from b"));
  Write("a.json", Fixed("box", "from a"));
  Write("B2.json", Fixed("Same", "upper B2"));   // bytes would put "B2" before "a2"
  Write("a2.json", Fixed("same", "lower a2"));
  Write("C.JSON", Fixed("Shout", "capital extension"));
  Write("d.txt", Fixed("Text", "not a definition"));
  Write("broken.json", "{");
  Write("empty.json", "");
  fs::create_directory(Folder / "sub.json");
  Write("sub.json/inner.json", Fixed("Inner", "in a sub-folder"));

  const TWikiPluginTable table = LoadPluginFolder(Folder);
  std::set<std::u16string> keys;
  for (const auto& [key, plugin] : table) keys.insert(key);
  // The text file and the folder named "sub.json", with the definition inside it, add no key.
  // "C.JSON" counts in spite of its capitals, and both files without a usable name share the empty
  // key.
  EXPECT_EQ(keys, (std::set<std::u16string>{u"", u"box", u"same", u"shout"}));
  EXPECT_EQ(table.at(u"box")->Execute(u"", u""), u"from a");
  EXPECT_EQ(table.at(u"box")->Filepath(), Folder / "a.json");
  EXPECT_EQ(table.at(u"same")->Execute(u"", u""), u"lower a2");
  EXPECT_EQ(table.at(u"shout")->Execute(u"", u""), u"capital extension");
  // "broken.json" comes before "empty.json", so the empty key holds its parse error.
  EXPECT_EQ(table.at(u"")->ErrorMessage(),
            u"JSON parse error at line 1, column 2: syntax error while parsing object key - "
            u"unexpected end of input; expected string literal");
}

TEST_F(LoadPluginFolderTest, FolderThatCannotBeListed) {
  // The folder exists but this entry does not, so listing it must fail.
  const fs::path missing = Folder / "plugin";
  try {
    LoadPluginFolder(missing);
    // Reached only when nothing was thrown. A try block is used because the text of the error is
    // checked as well as its type.
    FAIL() << "no error for a missing folder";
  } catch (const EPluginFolderError& error) {
    EXPECT_EQ(std::string(error.what()),
              "Cannot list the plug-in folder \"" + missing.string() +
                  "\": No such file or directory.");
  }
  // The name is still free, since the failed listing created nothing; now the same path is a plain
  // file.
  const fs::path file = Write("plugin", "not a folder");
  EXPECT_THROW(LoadPluginFolder(file), EPluginFolderError);
}

TEST(ShippedPlugins, LoadWithoutErrorsAndDocumentThemselves) {
  const TWikiPluginTable table = LoadPluginFolder(PEVRANA_PLUGIN_FOLDER);
  std::set<std::u16string> keys;
  for (const auto& [key, plugin] : table) {
    SCOPED_TRACE(plugin->Filepath().string());
    keys.insert(key);
    // A broken definition would not throw but sit in the table with its message, so each entry has
    // to be asked.
    EXPECT_EQ(plugin->ErrorMessage(), u"");
    // Assertions end the test here because the following lines follow these pointers.
    ASSERT_NE(plugin->PluginSettings(), nullptr);
    ASSERT_NE(plugin->PluginSettings()->Plugin, nullptr);
    EXPECT_NE(plugin->PluginSettings()->Plugin->Usage, u"");
    EXPECT_NE(plugin->PluginSettings()->Plugin->Example, u"");
  }
  // The set must match exactly, so a plug-in added to or removed from the shipped folder also
  // needs a change here.
  EXPECT_EQ(keys, (std::set<std::u16string>{u"clear", u"color", u"kbd", u"math", u"note",
                                            u"pagebreak", u"ruby"}));
}

TEST(ShippedPlugins, Output) {
  const TWikiPluginTable table = LoadPluginFolder(PEVRANA_PLUGIN_FOLDER);
  struct Case {
    std::u16string Name;
    // Selects the call: ExecuteMultiline when true, Execute otherwise.
    bool Block;
    std::u16string Arguments, Body, Expected;
  };
  // Names are the lower-case keys of the table. "kbd" uses its body when there are no arguments,
  // but "Ctrl,S" becomes two keys joined by "+". For "color" the first argument is the text colour
  // and the second the background. The bodies of "note" are already HTML and pass through
  // unescaped.
  const Case cases[] = {
      {u"color", false, u"red", u"Attention",
       u"<span class=\"plugin-color\" style=\"color:red\">Attention</span>"},
      {u"color", false, u"#fff,navy", u"x",
       u"<span class=\"plugin-color\" style=\"color:#fff;background-color:navy\">x</span>"},
      {u"kbd", false, u"", u"Enter", u"<kbd class=\"plugin-kbd\">Enter</kbd>"},
      {u"kbd", false, u"Ctrl,S", u"",
       u"<kbd class=\"plugin-kbd\">Ctrl</kbd>+<kbd class=\"plugin-kbd\">S</kbd>"},
      {u"ruby", false, u"かんじ", u"漢字",
       u"<ruby class=\"plugin-ruby\">漢字<rp>(</rp><rt>かんじ</rt><rp>)</rp></ruby>"},
      {u"note", true, u"", u"<p>x</p>\r\n", u"<div class=\"plugin-note\"><p>x</p>\r\n</div>"},
      {u"note", true, u"Tip", u"<p>x</p>\r\n",
       u"<div class=\"plugin-note\"><p class=\"plugin-note-title\">Tip</p><p>x</p>\r\n</div>"},
      {u"pagebreak", true, u"", u"",
       u"<div class=\"plugin-pagebreak\" style=\"break-after:page\"></div>"},
      {u"clear", true, u"", u"", u"<div class=\"plugin-clear\" style=\"clear:both\"></div>"},
      {u"math", false, u"a^2", u"", u"$<code>a^2</code>$"},
      {u"math", true, u"", u"\\frac{1}{3}", u"$<code>\\frac{1}{3}</code>$"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Utf16ToUtf8(c.Name + u"(" + c.Arguments + u")"));
    const auto found = table.find(c.Name);
    // Must stop the test on a missing plug-in, because the iterator is followed right after.
    ASSERT_NE(found, table.end());
    const TWikiPlugin& plugin = *found->second;
    EXPECT_EQ(c.Block ? plugin.ExecuteMultiline(c.Arguments, c.Body)
                      : plugin.Execute(c.Arguments, c.Body),
              c.Expected);
  }
  EXPECT_TRUE(table.at(u"note")->ParseMultiline());
  EXPECT_FALSE(table.at(u"kbd")->ParseMultiline());
}

}  // namespace
}  // namespace pevrana
