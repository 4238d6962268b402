// The names of a site's files, the site's encoding and the order names are shown in.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "shell/folder/FolderFixtures.h"
#include "shell/folder/NaturalOrder.h"
#include "shell/folder/PageFileNames.h"
#include "text/Utf.h"

namespace pevrana {
namespace {

using namespace pevrana::testing;

// Checks the path from a site's file names to the names shown: hexadecimal file names become
// bytes, all names together decide the site's encoding, and each name is then decoded with that
// encoding tried first. The last test covers the order in which decoded names are sorted. Most
// tests walk a table of cases and print the case that failed. None of them needs a file on disk,
// since the functions work on strings alone.
TEST(PageFileNames, DecodeFileNames) {
  struct TCase {
    std::string File;
    std::optional<std::string> Bytes;
  };
  // Two upper-case digits make one byte: 46 is "F" and 72 is "r", so the first case reads
  // "FrontPage". The result stays in raw bytes, as the EUC-JP case shows; decoding is a later
  // step.
  const TCase cases[] = {
      {"46726F6E7450616765.txt", "FrontPage"},
      {"446F63732F4775696465.txt", "Docs/Guide"},
      {HexOf(NihongoEucJp) + ".txt", NihongoEucJp},
      {"46726f6e7450616765.txt", std::nullopt},  // lower case is no page name
      {"4672F.txt", std::nullopt},               // odd length
      {"46ZZ.txt", std::nullopt},
      {".txt", std::nullopt},
      {"46726F6E7450616765", std::nullopt},      // no ending
      {"46726F6E7450616765.txt.log", std::nullopt},
  };
  for (const TCase& c : cases) EXPECT_EQ(PageNameBytes(c.File), c.Bytes) << c.File;
}

TEST(PageFileNames, AttachmentNames) {
  struct TCase {
    std::string File;
    bool Attachment;
    std::string Page, Name;
  };
  // The name is the page in hexadecimal, an underscore and the file in hexadecimal: 612E706E67
  // gives "a.png". Both the underscore and a page before it are required, and anything after the
  // second part, such as ".log" or ".1", rules the file out.
  const TCase cases[] = {
      {"46726F6E7450616765_612E706E67", true, "FrontPage", "a.png"},
      {"446F63732F4775696465_622E706466", true, "Docs/Guide", "b.pdf"},
      {"46726F6E7450616765_612E706E67.log", false, "", ""},
      {"46726F6E7450616765_612E706E67.1", false, "", ""},
      {"46726F6E7450616765612E706E67", false, "", ""},
      {"_612E706E67", false, "", ""},
  };
  for (const TCase& c : cases) {
    const std::optional<TAttachmentName> name = AttachmentNameBytes(c.File);
    // Stops the test on a mismatch; the two names are compared only when there is a result.
    ASSERT_EQ(name.has_value(), c.Attachment) << c.File;
    if (name) {
      EXPECT_EQ(name->PageBytes, c.Page);
      EXPECT_EQ(name->FileBytes, c.Name);
    }
  }
}

TEST(PageFileNames, SiteEncodingFromAllNames) {
  struct TCase {
    const char* What;
    std::vector<std::string> Names;
    TSiteEncoding Expected;
  };
  // ASCII names are valid in both encodings and decide nothing. Among the others the majority
  // wins, two against one in the mixed cases, and UTF-8 is the answer when no name speaks for
  // either.
  const TCase cases[] = {
      {"ASCII only", {"FrontPage", "Docs/Guide"}, TSiteEncoding::Utf8},
      {"UTF-8", {"FrontPage", NihongoUtf8, NihongoUtf8 + "/" + ShitaUtf8}, TSiteEncoding::Utf8},
      {"EUC-JP", {"FrontPage", NihongoEucJp, NihongoEucJp + "/" + ShitaEucJp}, TSiteEncoding::EucJp},
      {"mostly EUC-JP", {NihongoEucJp, ShitaEucJp, NihongoUtf8}, TSiteEncoding::EucJp},
      {"mostly UTF-8", {NihongoUtf8, ShitaUtf8, NihongoEucJp}, TSiteEncoding::Utf8},
      {"neither", {"\xFF\xFF", "FrontPage"}, TSiteEncoding::Utf8},
  };
  for (const TCase& c : cases) EXPECT_EQ(DecideSiteEncoding(c.Names), c.Expected) << c.What;
}

TEST(PageFileNames, NamesReadOneByOne) {
  struct TCase {
    std::string Bytes;
    TSiteEncoding Site;
    std::optional<std::u16string> Name;
    // Compared only when a name was decoded, so its value in the two undecodable cases has no
    // effect.
    TSiteEncoding ReadIn;
  };
  const TCase cases[] = {
      {NihongoUtf8, TSiteEncoding::Utf8, Nihongo, TSiteEncoding::Utf8},
      {NihongoEucJp, TSiteEncoding::EucJp, Nihongo, TSiteEncoding::EucJp},
      // A name of the other encoding in a mixed site.
      {NihongoEucJp, TSiteEncoding::Utf8, Nihongo, TSiteEncoding::EucJp},
      {NihongoUtf8, TSiteEncoding::EucJp, Nihongo, TSiteEncoding::Utf8},
      {"\xFF\xFE\xFF", TSiteEncoding::Utf8, std::nullopt, TSiteEncoding::Utf8},
      {"\xFF\xFE\xFF", TSiteEncoding::EucJp, std::nullopt, TSiteEncoding::Utf8},
  };
  for (const TCase& c : cases) {
    const std::optional<TDecodedName> name = DecodeName(c.Bytes, c.Site);
    ASSERT_EQ(name.has_value(), c.Name.has_value()) << HexOf(c.Bytes);
    if (name) {
      EXPECT_EQ(name->Name, *c.Name);
      EXPECT_EQ(name->Encoding, c.ReadIn) << HexOf(c.Bytes);
    }
  }
  EXPECT_EQ(EncodeStrictly(Nihongo, TSiteEncoding::EucJp), NihongoEucJp);
  // A character that EUC-JP lacks makes the whole result empty instead of being replaced by
  // another.
  EXPECT_EQ(EncodeStrictly(u"\U0001F600", TSiteEncoding::EucJp), std::nullopt);
}

TEST(NaturalOrder, NamesInTheOrderPeopleExpect) {
  struct TCase {
    std::vector<std::u16string> Sorted;
  };
  // Runs of digits compare as numbers and case does not separate names: "Chapter3" stands between
  // "chapter2" and "chapter10".
  const TCase cases[] = {
      {{u"2 notes.md", u"10 notes.md", u"100 notes.md"}},
      {{u"chapter1", u"chapter2", u"Chapter3", u"chapter10"}},
      {{u"a.md", u"B.md", u"c.md"}},
      // Kana in gojuon order, katakana beside hiragana.
      {{u"\u3042", u"\u30A4", u"\u3046", u"\u304B"}},
  };
  const TNaturalOrder order;
  for (const TCase& c : cases) {
    // The names go in reversed, so the expected order can only come from the sort.
    std::vector<std::u16string> names(c.Sorted.rbegin(), c.Sorted.rend());
    std::sort(names.begin(), names.end(), [&order](const auto& a, const auto& b) { return order.Less(a, b); });
    EXPECT_EQ(names, c.Sorted) << Utf16ToUtf8(c.Sorted.front());
  }
  // A page's children come right after it, before the next page of its level.
  std::vector<std::u16string> pages{u"Docs-old", u"Docs/10", u"Docs", u"Docs/2", u"Docs/2/a"};
  // By character code "-" comes before "/", which would put "Docs-old" between "Docs" and its
  // children. PageLess keeps the children together, and "Docs/2/a" likewise comes before
  // "Docs/10".
  std::sort(pages.begin(), pages.end(), [&order](const auto& a, const auto& b) { return order.PageLess(a, b); });
  EXPECT_EQ(pages, (std::vector<std::u16string>{u"Docs", u"Docs/2", u"Docs/2/a", u"Docs/10", u"Docs-old"}));
}

}  // namespace
}  // namespace pevrana
