/*
 * Calls the shell's helper functions directly and compares what they return: filled templates,
 * decoded documents, files behind request paths, the application folder, locale names, and the
 * texts of pages and messages. Most tests hold a local table of inputs with expected results, and
 * the loop over it usually sets SCOPED_TRACE so that a failure names its row. Tests that need
 * files build them in a TempFolder of their own and share nothing on disk. EnvironmentOrder is
 * different in that it rewrites the locale variables of the whole process.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "shell/AppFolder.h"
#include "shell/DocumentReader.h"
#include "shell/HostPath.h"
#include "shell/Locale.h"
#include "shell/PageProducer.h"
#include "shell/PageText.h"
#include "shell/TextFormat.h"
#include "text/Utf.h"
#include "support/TempFolder.h"

namespace pevrana {
namespace {

using testing::TempFolder;

namespace fs = std::filesystem;

// ---- template filler

std::string TagValue(const std::string& name) {
  // The values hold markup and an entity, so the expected strings also show that Fill inserts them
  // as they are, without escaping them a second time.
  if (name == "Main") return "<div id=\"content\">x</div>";
  if (name == "Title") return "a&amp;b";
  if (name == "CSSName") return "light";
  // An unknown name has an empty value, so "<#main>" and "<#MAIN>" vanish from the page instead of
  // staying as written.
  return "";
}

// The handler compares whole names, so a row passes only if Fill hands over the bare name. For
// "<#CSSName param="1" other>" it must pass "CSSName"; with the parameters still attached,
// TagValue would return nothing instead of "light".
TEST(PageProducerTest, FillsTagsByExactName) {
  struct Case {
    const char* Template;
    const char* Expected;
  } cases[] = {
      {"<title><#Title></title>", "<title>a&amp;b</title>"},
      {"<body><#Main></body>", "<body><div id=\"content\">x</div></body>"},
      {"<#main>|<#MAIN>", "|"},                              // letter case matters
      {"<#CSSName param=\"1\" other>", "light"},             // parameters are ignored
      {"<#Unknown>", ""},                                    // unknown names give nothing
      {"a < b <p>#1</p>", "a < b <p>#1</p>"},                // "<" without "#" is text
      {"<#Title", "<#Title"},                                // unfinished tag stays text
      {"<#Title><#Title>", "a&amp;ba&amp;b"},
      {"日本語<#CSSName>語", "日本語light語"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Template);
    EXPECT_EQ(TPageProducer::Fill(c.Template, TagValue), c.Expected);
  }
}

// The value of Main looks like a tag itself. If Fill scanned its own output again, the result
// would be "T", and a document that merely mentions "<#Title>" would be changed on its way into
// the page.
TEST(PageProducerTest, ValueIsNotScannedForTags) {
  const auto handler = [](const std::string& name) {
    return name == "Main" ? std::string("<#Title>") : std::string("T");
  };
  EXPECT_EQ(TPageProducer::Fill("<#Main>", handler), "<#Title>");
}

TEST(PageProducerTest, ReadsTemplateFileSkippingUtf8Mark) {
  TempFolder folder;
  // The three leading bytes are the UTF-8 mark. Left in, they would stand before "<p>" in Content
  // and break the exact comparison.
  const auto path = folder.WriteFile("main.html", "\xEF\xBB\xBF<p><#CSSName></p>");
  TPageProducer producer(TagValue);
  producer.SetHTMLFile(path.string());
  EXPECT_EQ(producer.Content(), "<p>light</p>");
  // A missing template is reported by SetHTMLFile itself, not put off until Content is called.
  EXPECT_THROW(producer.SetHTMLFile((folder.Path() / "missing.html").string()), TFileReadError);
}

// ---- document reader

TEST(DocumentReaderTest, DecodesByByteOrderMark) {
  TempFolder folder;
  // Characters outside ASCII make a swapped byte order visible, and the mix of CR LF and bare LF
  // shows that the reader leaves line ends as they are in the file.
  const std::u16string expected = u"# 見出し\r\nline\n";
  const std::string utf8 = Utf16ToUtf8(expected);
  std::string le = "\xFF\xFE", be = "\xFE\xFF";
  // Splits each UTF-16 unit into two bytes by hand, independent of the machine's own order. 見 is
  // U+898B, so it is written 8B 89 in le and 89 8B in be.
  for (char16_t ch : expected) {
    le += static_cast<char>(ch & 0xFF);
    le += static_cast<char>(ch >> 8);
    be += static_cast<char>(ch >> 8);
    be += static_cast<char>(ch & 0xFF);
  }
  struct Case {
    const char* Name;
    std::string Bytes;
  } cases[] = {{"plain.md", utf8}, {"bom.md", "\xEF\xBB\xBF" + utf8}, {"le.md", le}, {"be.md", be}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const TDecodedText text = ReadDocumentText(folder.WriteFile(c.Name, c.Bytes).string());
    EXPECT_EQ(text.Text, expected);
    // Nothing counts as assumed in these rows, not even in plain.md, which has no mark but holds
    // valid UTF-8.
    EXPECT_EQ(text.AssumedEncoding, "");
  }
}

TEST(DocumentReaderTest, UnreadableFilesRaiseClearMessages) {
  TempFolder folder;
  fs::create_directory(folder.Path() / "sub");
  // Kept out of the table because the outcome depends on the user running the tests.
  const auto locked = folder.WriteFile("locked.md", "secret");
  fs::permissions(locked, fs::perms::none);
  struct Case {
    std::string Path;
    const char* Reason;
  } cases[] = {
      {(folder.Path() / "missing.md").string(), "No such file or directory"},
      {(folder.Path() / "sub").string(), "it is a folder"},
      {"", "no file name"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Path);
    // The message is examined too, so EXPECT_THROW would not do. ADD_FAILURE is reached only when
    // the call returns normally.
    try {
      ReadDocumentText(c.Path);
      ADD_FAILURE() << "no error";
    } catch (const TFileReadError& error) {
      const std::string message = error.what();
      // The path must stand in quotes, so even the empty path leaves a visible "" in the message.
      EXPECT_NE(message.find("\"" + c.Path + "\""), std::string::npos) << message;
      EXPECT_NE(message.find(c.Reason), std::string::npos) << message;
    }
  }
  if (::geteuid() != 0) {  // root reads files whatever their permissions
    EXPECT_THROW(ReadDocumentText(locked.string()), TFileReadError);
  }
}

// ---- virtual host paths

TEST(HostPathTest, ServesOnlyFilesInsideTheFolder) {
  TempFolder folder;
  const fs::path root = folder.Path() / "doc";
  folder.WriteFile("doc/a b.md", "a");
  folder.WriteFile("doc/img/p+q.png", "p");
  // This file lies beside doc, not in it. The rows that climb out or follow link-out.txt aim at
  // it, so they are refused for where the file is and not because it is missing.
  folder.WriteFile("secret.txt", "s");
  fs::create_directory(root / "sub");
  // One link leads out of the folder and one stays inside. What counts is the place a link ends
  // at: link-in.md is accepted and gives the path of "a b.md".
  fs::create_symlink(folder.Path() / "secret.txt", root / "link-out.txt");
  fs::create_symlink(root / "a b.md", root / "link-in.md");
  // Results are canonical paths, so the expected root must be canonical too, or the test would
  // fail where the temporary folder is reached through a link.
  const std::string canonicalRoot = fs::canonical(root).string();

  struct Case {
    const char* Path;
    const char* Expected;  // relative to the folder, nullptr when refused
  } cases[] = {
      {"/a%20b.md", "a b.md"},
      {"/img/p+q.png", "img/p+q.png"},
      {"/img/../a%20b.md", "a b.md"},
      {"/link-in.md", "a b.md"},
      {"/../secret.txt", nullptr},
      {"/%2e%2e/secret.txt", nullptr},
      {"/img/%2E%2E%2F%2E%2E%2Fsecret.txt", nullptr},
      {"/link-out.txt", nullptr},
      {"/missing.md", nullptr},
      {"/sub", nullptr},
      {"/", nullptr},
      {"/a%00b.md", nullptr},
      {"/a%2", nullptr},
      {"/a%zzb", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Path);
    // Escapes are decoded before the place is judged: "/img/%2E%2E%2F%2E%2E%2Fsecret.txt" becomes
    // "/img/../../secret.txt" and is refused. A "+" stays a plus, while an encoded zero byte or a
    // broken escape such as "%2" or "%zz" refuses the whole path.
    const auto resolved = ResolveHostPath(root.string() + "/", c.Path);
    if (c.Expected == nullptr) {
      EXPECT_FALSE(resolved.has_value()) << *resolved;
    } else {
      ASSERT_TRUE(resolved.has_value());
      EXPECT_EQ(*resolved, canonicalRoot + "/" + c.Expected);
    }
  }
  // A folder whose name begins like the mapped one is outside it.
  folder.WriteFile("doc2/x.md", "x");
  // The file exists and the root is passed without its final slash, so a plain comparison of
  // beginnings would take ".../doc2/x.md" for something in ".../doc".
  EXPECT_FALSE(ResolveHostPath(root.string(), "/../doc2/x.md").has_value());
}

// ---- application folder

TEST(AppFolderTest, BesideTheProgramOrInTheInstalledTree) {
  TempFolder folder;
  // The expected folders are built from the canonical root, so a link on the way to the temporary
  // folder cannot make the comparison fail. The files can be empty because only their places
  // matter here.
  const fs::path root = fs::canonical(folder.Path());
  folder.WriteFile("build/pevrana", "");
  folder.WriteFile("build/template/normal/main.html", "");
  folder.WriteFile("usr/bin/pevrana", "");
  folder.WriteFile("usr/share/pevrana/template/normal/main.html", "");
  folder.WriteFile("bare/pevrana", "");
  EXPECT_EQ(FindAppFolder((root / "build/pevrana").string()), (root / "build").string() + "/");
  EXPECT_EQ(FindAppFolder((root / "usr/bin/pevrana").string()), (root / "usr/share/pevrana").string() + "/");
  // With no template in either place, the answer falls back to the program's own folder. As in the
  // other two results, it ends in a slash.
  EXPECT_EQ(FindAppFolder((root / "bare/pevrana").string()), (root / "bare").string() + "/");
}

// ---- locale

TEST(LocaleTest, PosixNamesBecomeLocaleNames) {
  // The encoding after "." and the modifier after "@" are dropped and "_" becomes "-", so
  // "de_DE@euro" gives "de-DE". "C" and "POSIX" name no language and give an empty name, also when
  // an encoding follows, as in "C.UTF-8".
  struct Case {
    const char* Posix;
    const char* Expected;
  } cases[] = {{"ja_JP.UTF-8", "ja-JP"}, {"en_US", "en-US"}, {"de_DE@euro", "de-DE"},
               {"fr", "fr"},             {"C", ""},          {"POSIX", ""},
               {"C.UTF-8", ""},          {"", ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Posix);
    EXPECT_EQ(LocaleNameFromPosix(c.Posix), c.Expected);
  }
}

// LC_ALL comes before LC_MESSAGES, and that before LANG. In the second row LC_ALL is set but
// empty, which counts as not set, so "en_GB.UTF-8" decides.
TEST(LocaleTest, EnvironmentOrder) {
  struct Case {
    const char* All;
    const char* Messages;
    const char* Lang;
    const char* Expected;
  } cases[] = {{"ja_JP.UTF-8", "en_US.UTF-8", "de_DE.UTF-8", "ja-JP"},
               {"", "en_GB.UTF-8", "de_DE.UTF-8", "en-GB"},
               {nullptr, nullptr, "pt_BR.UTF-8", "pt-BR"},
               {nullptr, nullptr, "C", ""},
               {nullptr, nullptr, nullptr, ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Expected);
    // A null pointer removes the variable while "" sets it to empty, two states the rows need to
    // tell apart. All three are written for each row, so nothing is left over from the row before
    // or from the user's own environment.
    const auto set = [](const char* name, const char* value) {
      if (value == nullptr) {
        ::unsetenv(name);
      } else {
        ::setenv(name, value, 1);
      }
    };
    set("LC_ALL", c.All);
    set("LC_MESSAGES", c.Messages);
    set("LANG", c.Lang);
    EXPECT_EQ(GetUserLocaleName(), c.Expected);
  }
}

// ---- page texts

TEST(PageTextTest, TitleOfFile) {
  // Only the last extension is cut, whatever it is, and the rest is escaped for HTML:
  // "archive.tar.md" keeps ".tar", and "&" becomes "&amp;". An apostrophe stays as it is.
  struct Case {
    const char* Name;
    const char* Expected;
  } cases[] = {{"note.md", "note"},
               {"a&b.md", "a&amp;b"},
               {"archive.tar.md", "archive.tar"},
               {"README", "README"},
               {"<\"x\">.txt", "&lt;&quot;x&quot;&gt;"},
               {"it's.md", "it's"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(TitleOfFile(c.Name), c.Expected);
  }
}

TEST(PageTextTest, MainTagWrapsTheDocument) {
  EXPECT_EQ(MainTagValue(u"<p>a</p>\r\n"), u"<div id=\"content\">\r\n<p>a</p>\r\n</div>\r\n");
}

// The id contains a quote followed by script. It must come out as \" in both places where the
// script uses the id; otherwise the string would end there and the rest would run as code.
TEST(PageTextTest, ScrollScriptKeepsTheIdInsideItsString) {
  const std::u16string script = ScrollToHeadingScript(u"a\");alert(1);//");
  EXPECT_NE(script.find(u"(window.pevranaDom, \"a\\\");alert(1);//\", 0);"), std::u16string::npos);
  EXPECT_NE(script.find(u"window.pevranaAwaitHeading(\"a\\\");alert(1);//\")"), std::u16string::npos);
}

// The last argument is the level that gets no indent, and each level below it adds three spaces:
// level 3 with base 1 gives (3 - 1) * 3 = 6.
TEST(PageTextTest, TocLineIndentsByLevel) {
  EXPECT_EQ(TocLine(u"A", 1, 1), u"A");
  EXPECT_EQ(TocLine(u"B", 3, 1), u"      B");
  EXPECT_EQ(TocLine(u"C", 2, 2), u"C");
  EXPECT_EQ(TocLine(u"D", 1, 2), u"D");  // negative count gives no spaces
}

// CR LF, a lone CR and a lone LF all become CR LF, and the last line gets one if it has none:
// "a\r\nb\rc\r\n" gives three lines with no extra break. Empty code gives an empty string, which
// differs from nullopt, the answer when the message is not an object with a string under "code".
TEST(PageTextTest, ClipboardTextOfMessage) {
  struct Case {
    const char* Json;
    std::optional<std::string> Expected;
  } cases[] = {
      {R"({"code":"a\nb"})", "a\r\nb\r\n"},
      {R"({"code":"a\r\nb\rc\r\n"})", "a\r\nb\r\nc\r\n"},
      {R"({"code":"","other":1})", ""},
      {R"({"code":"\u65e5\u672c"})", "日本\r\n"},
      {R"({"code":1})", std::nullopt},
      {R"(["code"])", std::nullopt},
      {R"("text")", std::nullopt},
      {R"({"code":)", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Json);
    EXPECT_EQ(ClipboardTextOfMessage(c.Json), c.Expected);
  }
}

TEST(PageTextTest, LinkAddresses) {
  EXPECT_TRUE(IsWebAddress("https://example.org/"));
  EXPECT_TRUE(IsWebAddress("HTTP://EXAMPLE.ORG/"));
  EXPECT_FALSE(IsWebAddress("pevrana://document/a.md"));
  EXPECT_TRUE(IsWebAddressForNewWindow("http://example.org/"));
  // Unlike IsWebAddress above, this check depends on letter case.
  EXPECT_FALSE(IsWebAddressForNewWindow("HTTPS://example.org/"));
  // Only these exact schemes go to the system, whatever their letter case.
  struct SchemeCase {
    const char* Uri;
    const char* Scheme;
    bool System;
  } schemes[] = {
      {"MailTo:a@example.org", "mailto", true}, {"HTTPS://x", "https", true},
      {"httpx://evil.example/", "httpx", false}, {"http-evil:x", "http-evil", false},
      {"ftp://example.org/", "ftp", false},   {"smb://host/share", "smb", false},
      {"javascript:alert(1)", "javascript", false}, {"data:text/html,x", "data", false},
      {"http//no-scheme", "", false},        {"1http://x", "", false},
      {" https://x", "", false},             {"", "", false},
  };
  for (const SchemeCase& c : schemes) {
    SCOPED_TRACE(c.Uri);
    // The scheme comes back in lower case, and empty when there is no colon or the text starts
    // with a digit or a space. "httpx" is a valid scheme, yet IsSystemAddress refuses it because
    // it compares the whole name, not its beginning.
    EXPECT_EQ(SchemeOf(c.Uri), c.Scheme);
    EXPECT_EQ(IsSystemAddress(c.Uri), c.System);
  }

  struct Case {
    const char* Uri;
    std::optional<std::string> Expected;
  } cases[] = {
      {"file:///home/u/a%20b.md", "/home/u/a b.md"},
      {"file:///home/u/a+b.md", "/home/u/a+b.md"},
      {"file:///home/u/x.md#part", "/home/u/x.md"},
      {"file://localhost/tmp/y.md", "/tmp/y.md"},
      {"file://server/share/x.md", std::nullopt},
      {"https://example.org/", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Uri);
    // An empty host or "localhost" means this machine, and another host gives no path. "%20" is
    // decoded, "+" is kept and the fragment is dropped.
    EXPECT_EQ(LocalPathOfFileUri(c.Uri), c.Expected);
  }
}

// The reason replaces the first "%s" and the number the format's own "%d". In the last row the
// reason is itself "%d": it must stay as text while 7 goes into the brackets, and the second "%s"
// is left standing. A format with no "%s" gets the reason on a line of its own.
TEST(TextFormatTest, MessagesNameTheProblemInWordsThenItsNumber) {
  struct Case {
    const char* Format;
    const char* Reason;
    int Number;
    const char* Expected;
  } cases[] = {
      {"The link cannot be opened: %s [%d]", "no handler", 5, "The link cannot be opened: no handler [5]"},
      {"リンクを開けません。%s [%d]", "no handler", -1, "リンクを開けません。no handler [-1]"},
      // A language file of an older release, without a place for the reason.
      {"The link cannot be opened. [%d]", "no handler", 5, "The link cannot be opened. [5]\nno handler"},
      {"%s%s [%d]", "%d", 7, "%d%s [7]"},  // a reason is not read as a format
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FormatError(c.Format, c.Reason, c.Number), c.Expected) << c.Format;
  }
}

}  // namespace
}  // namespace pevrana
